#include "pbx/main_window.h"

#include "core/data/connections.h"
#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/data/settings.h"
#include "core/data/sql_helpers.h"
#include "pbx/hotel_link_sql.h"
#include "pbx/hotel_tables.h"
#include "platform/text/translate.h"
#include "platform/app_folder.h"
#include "platform/db/db_error.h"
#include "platform/db/dataset.h"
#include "platform/deployment.h"
#include "platform/error.h"
#include "platform/text/formats.h"
#include "platform/ui/guard.h"
#include "platform/ui/status_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace nv::pbx {

TFMain *FMain = nullptr;

namespace {

const QString kSection = QStringLiteral("SANTRAL");
const QString kAddressKey = QStringLiteral("MiTEL Santral IP Adres");
const QString kPortKey = QStringLiteral("MiTEL Santral Port");
const QString kWakeUpFormatKey = QStringLiteral("WakeUp Komut Saat Formati");
const QString kDefaultPort = QStringLiteral("15374");
const QString kNotConnected = QStringLiteral("Santrale Bağlanılamadı. Hata:");

// The lock file that keeps a second instance on the same program folder off the exchange.
const QString kLockFile = QStringLiteral("Santral.lck");

constexpr int kMaxLogLines = 200;
// A run of one repeated line gets its count written at the latest this long after it began.
constexpr int kRepeatFlushMs = 1000;
// A notice of the user's stays in panel 0 this long before the link's state takes it again.
constexpr qint64 kNoticeMs = 60 * 1000;

const QStringList kHotelTables = {QStringLiteral("RES"), QStringLiteral("REZKISI"),
                                  QStringLiteral("ICHAT"), QStringLiteral("WAKEUP")};
// The hotel tables the probe reads; REZKISI is read by the guest query alone, which fails by
// its own rules.
const QStringList kProbedTables = {QStringLiteral("RES"), QStringLiteral("ICHAT"),
                                   QStringLiteral("WAKEUP")};
const QString kProbeStep = QStringLiteral("probe");

// The hotel tables the catalogue does not list, from one statement that no server refuses.
QStringList missingHotelTables(db::Connection &c)
{
    const QStringList there = c.tableNames();
    QStringList missing;
    for (const QString &table : kHotelTables)
        if (!there.contains(table, Qt::CaseInsensitive))
            missing << table;
    return missing;
}

// The boxes a step of the poll raises repeat with it.
QString boxSource(const QString &step)
{
    return step + QStringLiteral(" kutu");
}

QString clockText(const QDateTime &t)
{
    return fmt::formatDateTime(QStringLiteral("hh:nn"), t);
}
// A connect that has not gone through by then is given up and tried again.
constexpr qint64 kConnectTimeoutMs = 15000;

db::Connection *mainConnection()
{
    return core::FSDM ? core::FSDM->DB : nullptr;
}

// The main connection's statement time-out for a scope.
class ScopedCommandTimeout
{
public:
    explicit ScopedCommandTimeout(int seconds) : m_connection(mainConnection())
    {
        if (m_connection) {
            m_saved = m_connection->commandTimeout();
            m_connection->setCommandTimeout(seconds);
        }
    }
    ~ScopedCommandTimeout()
    {
        if (m_connection)
            m_connection->setCommandTimeout(m_saved);
    }
    ScopedCommandTimeout(const ScopedCommandTimeout &) = delete;
    ScopedCommandTimeout &operator=(const ScopedCommandTimeout &) = delete;

private:
    QPointer<db::Connection> m_connection;
    int m_saved = 0;
};

bool hasRow(core::TDDSet *dataset)
{
    return dataset && dataset->isActive() && !dataset->eof();
}

core::TFSDM &dataModule()
{
    if (!core::FSDM)
        throw Error(QStringLiteral("Veri modülü yok"));
    return *core::FSDM;
}

QString translated(const QString &text)
{
    return core::Translate(text);
}

QString extensionOf(const QString &room)
{
    return core::SqlLookup(linksql::extensionLookup(), nullptr,
                           linksql::extensionLookupParams(room));
}

} // namespace

// The link's own work: its boxes go to the log, nothing modal may stop the poll.
class TFMain::LinkWork
{
public:
    explicit LinkWork(TFMain &window) : m_window(window)
    {
        if (m_window.m_linkWork++ == 0)
            m_handler.emplace([&window](const prompt::Request &r) { return window.logBox(r); });
    }
    ~LinkWork()
    {
        m_handler.reset();
        --m_window.m_linkWork;
    }
    LinkWork(const LinkWork &) = delete;
    LinkWork &operator=(const LinkWork &) = delete;

private:
    TFMain &m_window;
    std::optional<prompt::ScopedHandler> m_handler;
};

TFMain::TFMain(QWidget *parent)
    : QMainWindow(parent),
      m_records([this](const QString &line) { LogKayit(line); }, [this] { return now(); },
                [this] { return lineBusy(); })
{
    FMain = this;
    buildComponents();

    // The link's own work, with the handler guard's boxes of it.
    const auto linkWork = [this](auto work) {
        return [this, work] {
            const LinkWork linkScope(*this);
            guarded([&] { work(); });
        };
    };
    connect(tmGonder, &QTimer::timeout, this, linkWork([this] { tmGonderTimer(); }));
    connect(btnKaydet, &QPushButton::clicked, this,
            [this] { guarded([this] { btnKaydetClick(); }); });
    connect(ServerCmd, &PbxLink::connected, this, linkWork([this] { ServerCmdConnect(); }));
    connect(ServerCmd, &PbxLink::disconnected, this, linkWork([this] { ServerCmdDisconnect(); }));
    connect(ServerCmd, &PbxLink::frameReceived, this, [this](const QString &frame) {
        const LinkWork linkScope(*this);
        guarded([&] { ServerCmdRead(frame); });
    });
    connect(ServerCmd, &PbxLink::logLine, this, [this](const QString &line) {
        const LinkWork linkScope(*this);
        guarded([&] { LogKayit(line); });
    });
    connect(ServerCmd, &PbxLink::sequenceEnded, this, [this](const PbxSequenceEnd &end) {
        const LinkWork linkScope(*this);
        guarded([&] { recordSequence(end); });
    });
    connect(ServerCmd->socket(), &QAbstractSocket::errorOccurred, this,
            linkWork([this] { onSocketError(); }));

    m_previousStatusHook = std::exchange(
        core::hooks().showStatus, [this](const QString &text) { SB->setPanelText(0, text); });
}

TFMain::~TFMain()
{
    tmGonder->stop();
    guarded([this] { flushRepeatedLines(); });
    // Nothing from the socket's last signals may reach a window that is going away.
    ServerCmd->socket()->disconnect(this);
    ServerCmd->disconnect(this);
    delete ServerCmd;
    ServerCmd = nullptr;
    core::hooks().showStatus = std::move(m_previousStatusHook);
    if (FMain == this)
        FMain = nullptr;
}

void TFMain::buildComponents()
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Norvani Interface CheckIn CheckOut"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(640, 420);

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel1 = new QFrame(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedHeight(41);
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(8, 4, 8, 4);
    Label1 = new QLabel(QStringLiteral("Santral Ip"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtIP = new QLineEdit(Panel1);
    txtIP->setObjectName(QStringLiteral("txtIP"));
    Label2 = new QLabel(QStringLiteral("Port"), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    txtPort = new QLineEdit(Panel1);
    txtPort->setObjectName(QStringLiteral("txtPort"));
    txtPort->setMaximumWidth(80);
    btnKaydet = new QPushButton(QStringLiteral("Bağlan"), Panel1);
    btnKaydet->setObjectName(QStringLiteral("btnKaydet"));
    QFont bold = btnKaydet->font();
    bold.setBold(true);
    btnKaydet->setFont(bold);
    row->addWidget(Label1);
    row->addWidget(txtIP, 1);
    row->addWidget(Label2);
    row->addWidget(txtPort);
    row->addWidget(btnKaydet);
    column->addWidget(Panel1);

    Panel2 = new QFrame(central);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *fill = new QVBoxLayout(Panel2);
    fill->setContentsMargins(0, 0, 0, 0);
    mmLog = new QPlainTextEdit(Panel2);
    mmLog->setObjectName(QStringLiteral("mmLog"));
    mmLog->setReadOnly(true);
    mmLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Every line logged would stay in the undo history: about 0.25 kB a line, for ever.
    mmLog->setUndoRedoEnabled(false);
    fill->addWidget(mmLog);
    column->addWidget(Panel2, 1);
    setCentralWidget(central);

    SB = new ui::StatusBar(this);
    SB->setObjectName(QStringLiteral("SB"));
    SB->addPanel(250);
    SB->addPanel();
    setStatusBar(SB);

    ServerCmd = new PbxLink(this);
    ServerCmd->setObjectName(QStringLiteral("ServerCmd"));

    tmGonder = new QTimer(this);
    tmGonder->setObjectName(QStringLiteral("tmGonder"));
    tmGonder->setInterval(5000);

    m_repeatFlush = new QTimer(this);
    m_repeatFlush->setSingleShot(true);
    m_repeatFlush->setInterval(kRepeatFlushMs);
    connect(m_repeatFlush, &QTimer::timeout, this,
            [this] { guarded([this] { flushRepeatedLines(); }); });
    m_exchangeDown = translated(QStringLiteral("Santrale bağlı değil"));
}

void TFMain::setPollInterval(int ms)
{
    tmGonder->setInterval(ms);
}

int TFMain::pollInterval() const
{
    return tmGonder->interval();
}

void TFMain::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void TFMain::setStatementTimeout(int seconds)
{
    m_statementTimeout = seconds;
    m_records.setStatementTimeout(seconds);
}

void TFMain::setLinkTimings(const PbxTimings &timings)
{
    ServerCmd->setTimings(timings);
}

QDateTime TFMain::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

bool TFMain::isConnected() const
{
    return ServerCmd->state() == QAbstractSocket::ConnectedState;
}

void TFMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] { FormShow(); });
}

// ---- settings and connecting ----

QString TFMain::readAddress()
{
    return core::ReadConfig(kSection, kAddressKey, deploymentValue(kSection, kAddressKey));
}

quint16 TFMain::readPort()
{
    bool ok = false;
    const uint port = core::ReadConfig(kSection, kPortKey, kDefaultPort).trimmed().toUInt(&ok);
    return ok && port > 0 && port <= 65535 ? quint16(port) : quint16(kDefaultPort.toUInt());
}

void TFMain::FormShow()
{
    const LinkWork linkScope(*this);
    showExchangeSettings();
    ServerCmd->resetSlots();
    // The start's focus is on the button, which does not blink as an edit's cursor does.
    btnKaydet->setFocus();
    if (!takeProgramFolder())
        return;
    try {
        ensureSantralCin();
    } catch (const std::exception &e) {
        LogKayit(exceptionText(e));
    }
    tmGonder->start();
}

void TFMain::showExchangeSettings()
{
    // A database that is not there yet does not stop the poll: it keeps trying, and the fields
    // show the defaults meanwhile (a read that failed gives no value).
    const QString defaultAddress = deploymentValue(kSection, kAddressKey);
    QString address = defaultAddress;
    QString port = kDefaultPort;
    try {
        address = core::ReadConfigChecked(kSection, kAddressKey, defaultAddress)
                      .value_or(defaultAddress);
        port = core::ReadConfigChecked(kSection, kPortKey, kDefaultPort).value_or(kDefaultPort);
    } catch (const std::exception &e) {
        LogKayit(exceptionText(e));
    }
    // What the user typed since the last fill stays.
    if (txtIP->text() == m_shownAddress)
        txtIP->setText(address);
    if (txtPort->text() == m_shownPort)
        txtPort->setText(port);
    m_shownAddress = address;
    m_shownPort = port;
}

bool TFMain::takeProgramFolder()
{
    if (m_lock)
        return true;
    auto lock = std::make_unique<QLockFile>(programPath(kLockFile));
    // Only a lock whose process is gone is stale, however old it is.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return true;
    }
    qint64 pid = 0;
    QString host, application;
    lock->getLockInfo(&pid, &host, &application);
    const QString text = translated(QStringLiteral("Bu program klasöründe başka bir Santral çalışıyor "
                                           "(pid %1); santrale bağlanılmıyor."))
                             .arg(pid);
    LogKayit(text);
    SB->setPanelText(0, text);
    return false;
}

void TFMain::btnKaydetClick()
{
    if (!takeProgramFolder())
        return;
    // Without connection parameters the button opens the database choice the first start
    // offered; without a database nothing can be saved.
    if (!core::MainConnectionConfigured()) {
        if (!core::ChooseDatabase())
            return;
        // The fields showed no database's settings: the chosen one's come now.
        showExchangeSettings();
    }
    bool ok = false;
    const uint port = txtPort->text().trimmed().toUInt(&ok);
    if (!ok || port < 1 || port > 65535) {
        // Not saved: a port that is no port would be replaced by 15374 without a word. The
        // field shows the port in use again.
        const QString text =
            translated(QStringLiteral("Port 1 ile 65535 arasında bir sayı olmalı: ")) + txtPort->text();
        setExchangePanel(text);
        m_noticeUntil = now().addMSecs(kNoticeMs);
        prompt::show(prompt::Kind::Warning, text);
        txtPort->setText(QString::number(readPort()));
        return;
    }
    m_noticeUntil = QDateTime();
    if (ServerCmd->isActive())
        ServerCmd->close();
    core::WriteConfig(kSection, kAddressKey, txtIP->text());
    core::WriteConfig(kSection, kPortKey, txtPort->text().trimmed());
    ServerSocketBaglan();
}

void TFMain::ServerSocketBaglan()
{
    try {
        const QString host = readAddress();
        const quint16 port = readPort();
        if (host.trimmed().isEmpty()) {
            // Nothing to connect to: said once, not as a failed name look-up at every poll.
            m_exchangeDown = translated(QStringLiteral("Santral adresi girilmemiş"));
            logFailure(QStringLiteral("connect"), kNotConnected + m_exchangeDown);
            updateStatus();
            return;
        }
        m_target = host + u':' + QString::number(port);
        m_connectStarted.start();
        ServerCmd->connectToExchange(host, port);
    } catch (const std::exception &e) {
        logFailure(QStringLiteral("connect"), kNotConnected + exceptionText(e));
    }
}

void TFMain::onSocketError()
{
    const auto error = ServerCmd->socket()->error();
    // A drop is told by the disconnect; a zero-time read check is no failure.
    if (error == QAbstractSocket::RemoteHostClosedError
        || error == QAbstractSocket::SocketTimeoutError)
        return;
    m_exchangeDown = kNotConnected + ServerCmd->socket()->errorString();
    logFailure(QStringLiteral("connect"), m_exchangeDown + QStringLiteral(" (") + m_target + u')');
    updateStatus();
}

void TFMain::ServerCmdConnect()
{
    m_refusingSince = QDateTime();
    setExchangePanel(QStringLiteral("Santrale Bağlandı"));
    LogKayit(QStringLiteral("Santrale Bağlandı"));
    btnKaydet->setEnabled(false);
    cleared(QStringLiteral("connect"));
    // After a reconnect what waited for the exchange goes now, not at the next tick.
    if (std::exchange(m_wasConnected, true) && tmGonder->isActive())
        QTimer::singleShot(0, this, [this] {
            const LinkWork linkScope(*this);
            if (tmGonder->isActive())
                guarded([this] { tmGonderTimer(); });
        });
}

void TFMain::ServerCmdDisconnect()
{
    m_refusingSince = QDateTime();
    m_exchangeDown = QStringLiteral("Santrale Bağlantı Koptu");
    setExchangePanel(m_exchangeDown);
    LogKayit(QStringLiteral("Santrale Bağlantı Koptu"));
    btnKaydet->setEnabled(true);
    // The socket is unconnected again: the next tick connects.
}

void TFMain::ServerCmdRead(const QString &)
{
    // The link has logged and acknowledged the exchange's own message; nothing else is done
    // with it.
}

void TFMain::MsgGonder(const QString &text)
{
    ServerCmd->MsgGonder(text);
}

// ---- the poll ----

void TFMain::ensureSantralCin()
{
    db::Connection *c = mainConnection();
    if (!c)
        return;
    const bool hotelTables = findHotelTables(*c);
    m_records.ensureTables();
    if (!hotelTables)
        return;
    // Each made once. Without the in-house index the probe reads the in-house reservations
    // through any index on DURUM, which costs more but finds the same.
    ensureIndex(*c, m_inHouseIndex, &EnsureInHouseIndex);
    ensureIndex(*c, m_wakeUpIndex, &EnsureWakeUpIndex);
}

bool TFMain::findHotelTables(db::Connection &c)
{
    if (m_hotelTables.value_or(false))
        return true;
    // Unknown until the catalogue answers: when it does not, the probe runs and tells why.
    m_hotelTables.reset();
    const QStringList missing = missingHotelTables(c);
    for (const QString &table : missing) {
        if (kProbedTables.contains(table)) {
            tablesMissing(missing);
            return false;
        }
    }
    m_hotelTables = true;
    return true;
}

void TFMain::failingSince()
{
    if (!m_dbFailureSince.isValid() || (m_dbFailure.isEmpty() && m_missingTables.isEmpty()))
        m_dbFailureSince = now();
}

void TFMain::tablesMissing(const QStringList &missing)
{
    failingSince();
    m_missingTables = missing;
    m_dbFailure.clear();
    // The catalogue is asked again at the next poll, not the probe.
    m_hotelTables = false;
    logFailure(kProbeStep, translated(QStringLiteral("Otelin tabloları bu veri tabanında yok: "
                                                     "%1. Santrale gönderilecek bir şey "
                                                     "aranmıyor."))
                               .arg(missing.join(QStringLiteral(", "))));
}

void TFMain::ensureIndex(db::Connection &c, std::optional<bool> &state,
                         bool (*make)(db::Connection &))
{
    if (state)
        return;
    try {
        if (make(c))
            state = true;
    } catch (const std::exception &e) {
        const auto *dbError = dynamic_cast<const db::DbError *>(&e);
        if (dbError && dbError->kind() == db::ErrorKind::ConnectionLost)
            throw;
        state = false;
        LogKayit(translated(QStringLiteral("Santral bağlantısının indeksi yapılamadı, yoklama "
                                           "onsuz sürüyor. Hata:"))
                 + exceptionText(e));
    }
}

bool TFMain::lineBusy() const
{
    return ServerCmd->protocol().isRunning() || ServerCmd->protocol().queuedCount() > 0;
}

void TFMain::recordWhenLineFree()
{
    // No write may stand between an acknowledged ENQ and its message.
    if (!lineBusy())
        m_records.retryPending();
}

void TFMain::tmGonderTimer()
{
    if (!ownsProgramFolder())
        return;
    const LinkWork linkScope(*this);
    m_boxSteps.clear();
    tmGonder->stop();
    struct Restart
    {
        TFMain *window;
        ~Restart()
        {
            window->m_step.clear();
            guarded([this] { window->updateStatus(); });
            window->tmGonder->start();
        }
    } restart{this};

    ScopedCommandTimeout timeout(m_statementTimeout);
    const core::ScopedQueryTimeout searchTimeout(m_statementTimeout);
    m_step = QStringLiteral("tables");
    try {
        ensureSantralCin();
        cleared(m_step);
    } catch (const std::exception &e) {
        logFailure(m_step, exceptionText(e));
    }
    // Recordings that failed are tried again whether or not the exchange is there.
    recordWhenLineFree();
    m_step = kProbeStep;
    const PollWork work = probe();

    m_step = QStringLiteral("connect");
    try {
        if (!ServerCmd->isActive()) {
            ServerSocketBaglan();
        } else if (!isConnected() && m_connectStarted.isValid()
                   && m_connectStarted.elapsed() > kConnectTimeoutMs) {
            ServerCmd->close();
            const QString timedOut = translated(QStringLiteral("Bağlantı zaman aşımına uğradı"));
            logFailure(m_step, kNotConnected + timedOut + QStringLiteral(" (") + m_target + u')');
            ServerSocketBaglan();
        }
        if (!isConnected())
            return;
    } catch (const std::exception &e) {
        logFailure(m_step, exceptionText(e));
        return;
    }
    if (!work.hotelTables)
        return;
    m_unsettled.clear();
    m_refusedCommands = 0;
    if (work.commands) {
        m_step = QStringLiteral("commands");
        try {
            readUnsettled();
            cleared(m_step);
        } catch (const std::exception &e) {
            m_unsettled.clear();
            logFailure(m_step, exceptionText(e));
        }
    }

    // Each kind on its own: a failing search of one kind does not hold up the others. A kind
    // whose sequence still waits for the exchange is not searched again. The kind that was on
    // the line when the link was lost goes last, so that it cannot hold up the others for good.
    // A kind with nothing to find is not searched.
    using Step = std::pair<PbxSequenceKind, void (TFMain::*)()>;
    QList<Step> steps;
    if (work.arrivals || work.commands)
        steps.append({PbxSequenceKind::CheckIn, &TFMain::CinGonder});
    if (work.departures || work.commands)
        steps.append({PbxSequenceKind::CheckOut, &TFMain::COUTGonder});
    if (work.wakeUps)
        steps.append({PbxSequenceKind::WakeUp, &TFMain::WakeUpGonder});
    if (const auto lost = std::exchange(m_lostKind, std::nullopt)) {
        std::stable_partition(steps.begin(), steps.end(),
                              [&](const Step &s) { return s.first != *lost; });
    }
    for (const auto &[kind, search] : steps) {
        if (!isConnected() || ServerCmd->hasQueued(kind))
            continue;
        m_step = kindName(kind);
        try {
            (this->*search)();
            cleared(m_step);
        } catch (const std::exception &e) {
            logFailure(m_step, exceptionText(e));
        }
    }
}

QString TFMain::databaseFailure(const std::exception &e) const
{
    const auto *dbError = dynamic_cast<const db::DbError *>(&e);
    if (dbError && dbError->kind() == db::ErrorKind::ConnectionLost)
        return translated(QStringLiteral("bağlantı yok"));
    QString text = exceptionText(e).section(u'\n', 0, 0).simplified();
    if (text.size() > 60)
        text = text.left(57) + QStringLiteral("...");
    return text;
}

TFMain::PollWork TFMain::probe()
{
    // A probe that fails leaves the searches to run and report by their own rules, unless a
    // hotel table is missing: that is told once, in plain words, and nothing is searched. While
    // one the probe reads is missing it does not run: the server would log it whole as an
    // error at every poll.
    const PollWork none{false, false, false, false, false};
    if (m_hotelTables == false)
        return none;
    try {
        if (!core::FSDM || !core::FSDM->DB)
            throw Error(QStringLiteral("Veri modülü yok"));
        db::DataSet ds;
        ds.setConnection(core::FSDM->DB);
        ds.setCommandText(linksql::pollProbe(m_inHouseIndex.value_or(false)));
        ds.params() = linksql::pollProbeParams(now().date());
        ds.open();
        m_dbFailure.clear();
        m_missingTables.clear();
        cleared(m_step);
        if (ds.eof())
            return {};
        const auto some = [&ds](const char *name) {
            return ds.fieldByName(QLatin1String(name))->asInteger() > 0;
        };
        return {some("GELEN"), some("GIDEN"), some("UYANDIRMA"), some("KOMUT")};
    } catch (const std::exception &e) {
        QStringList missing;
        try {
            if (core::FSDM && core::FSDM->DB)
                missing = missingHotelTables(*core::FSDM->DB);
        } catch (const std::exception &) {
            missing.clear(); // the catalogue does not answer either: the database is down
        }
        if (!missing.isEmpty()) {
            tablesMissing(missing);
            return none;
        }
        failingSince();
        m_missingTables.clear();
        m_dbFailure = databaseFailure(e);
        logFailure(m_step, translated(QStringLiteral("Veri tabanına ulaşılamıyor: "))
                               + exceptionText(e));
        return {};
    }
}

void TFMain::readUnsettled()
{
    db::DataSet ds;
    ds.setConnection(core::FSDM->DB);
    ds.setCommandText(linksql::unsettledCommands());
    ds.open();
    for (; !ds.eof(); ds.next()) {
        Unsettled u;
        u.reservation = ds.fieldByName(QStringLiteral("KNO"))->asLargeInt();
        u.room = ds.fieldByName(QStringLiteral("ODANO"))->asString();
        u.command = ds.fieldByName(QStringLiteral("KOMUT"))->asString();
        u.guest = ds.fieldByName(QStringLiteral("MADI1"))->asString();
        u.staying = ds.fieldByName(QStringLiteral("KALIYOR"))->asInteger() == 1;
        u.refusals = ds.fieldByName(QStringLiteral("RET"))->asInteger();
        u.refusedAt = ds.fieldByName(QStringLiteral("ZAMAN"))->asDateTime();
        u.roomAwaited = ds.fieldByName(QStringLiteral("BEKLENEN"))->asInteger() == 1;
        // Refused now: given up, or waiting to be offered again.
        if (u.refusals > 0)
            ++m_refusedCommands;
        m_unsettled << u;
    }
}

std::optional<TFMain::Unsettled> TFMain::nextUnsettled(bool staying)
{
    const QDateTime t = now();
    for (const Unsettled &u : m_unsettled) {
        if (u.staying != staying || m_records.isBusy(u.reservation))
            continue;
        // A refused command waits its pause; one given up goes again only to check the room
        // out before the next guest of it is checked in.
        if (u.refusals >= LinkRecords::kMaxRefusals) {
            const bool paused =
                u.refusedAt.isValid() && u.refusedAt.msecsTo(t) < LinkRecords::kRefusalPauseMs;
            if (staying || !u.roomAwaited || paused)
                continue;
        } else if (!LinkRecords::mayOfferAgain(u.refusals, u.refusedAt, t)) {
            continue;
        }
        LogKayit(translated(QStringLiteral("Sonucu kaydedilmemiş komut: KNO:%1 Oda:%2 %3"))
                     .arg(u.reservation)
                     .arg(u.room, u.command));
        return u;
    }
    return std::nullopt;
}

void TFMain::CinGonder()
{
    // A check-in left unsettled while its guest is still in house is sent again.
    if (const auto u = nextUnsettled(true)) {
        checkIn(u->reservation, u->room, u->guest, u->refusals);
        return;
    }
    core::RunSqlQ4(linksql::checkInSearch());
    if (hasRow(dataModule().q4))
        CINKomutIsle(*dataModule().q4);
}

void TFMain::COUTGonder()
{
    // A command left unsettled for a guest who is gone from its room: the room is checked out.
    if (const auto u = nextUnsettled(false)) {
        // A refused check-in is counted apart from the check-out that follows it.
        departure(u->reservation, u->room, u->command == QLatin1String("CHK0") ? u->refusals : 0);
        return;
    }
    core::RunSqlQ2(linksql::checkOutSearch());
    if (hasRow(dataModule().q2)) {
        COUTKomutIsle(*dataModule().q2);
        return;
    }
    core::RunSqlQ4(linksql::roomMoveSearch());
    if (hasRow(dataModule().q4))
        COUTKomutIsle(*dataModule().q4);
}

void TFMain::WakeUpGonder()
{
    // The calls to pass over are passed over here, so that the search stays one statement: it
    // reads one row more than there are of them, and twice as many again while that was not
    // enough (a call of a room with two guests comes once for each).
    const QList<qint64> skip = m_records.busyWakeUps();
    core::TDDSet *q2 = dataModule().q2;
    for (qsizetype rows = skip.size() + 1;; rows *= 2) {
        core::RunSqlQ2(linksql::wakeUpSearch(), linksql::wakeUpSearchParams(now().date(), rows));
        qsizetype read = 0;
        for (; hasRow(q2); q2->next(), ++read) {
            if (!skip.contains(q2->fieldByName(QStringLiteral("WUPID"))->asLargeInt())) {
                WakeUpKomutIsle(*q2);
                return;
            }
        }
        if (read < rows)
            return;
    }
}

void TFMain::CINKomutIsle(core::TDDSet &row)
{
    checkIn(row.fieldByName(QStringLiteral("KNO"))->asLargeInt(),
            row.fieldByName(QStringLiteral("ODANO"))->asString(),
            row.fieldByName(QStringLiteral("MADI1"))->asString());
}

QString TFMain::guestName(qint64 reservation)
{
    if (!core::OpenReportQuery2(linksql::guestNameQuery(),
                                linksql::guestNameQueryParams(reservation)))
        return {};
    core::TDDSet *g = dataModule().qRapor2;
    return g->fieldByName(QStringLiteral("SOYAD"))->asString() + u','
           + g->fieldByName(QStringLiteral("UNVAN"))->asString() + u' '
           + g->fieldByName(QStringLiteral("AD"))->asString();
}

void TFMain::checkIn(qint64 reservation, const QString &room, const QString &guest,
                     int refusals)
{
    const QString extension = extensionOf(room);
    LogKayit(QStringLiteral("CheckIn OdaNo:") + room);
    const QString name = guestName(reservation);
    LogKayit(QStringLiteral("CheckIn Ichat:") + rightAlignedExtension(extension));

    PbxSequence s = checkInSequence(extension, name,
                                    {{QStringLiteral("KNO"), reservation},
                                     {QStringLiteral("ODANO"), room},
                                     {QStringLiteral("MADI"), guest},
                                     {QStringLiteral("RET"), refusals}});
    if (m_records.beginCommand(s.kind, s.values))
        ServerCmd->enqueue(std::move(s));
}

void TFMain::COUTKomutIsle(core::TDDSet &row)
{
    departure(row.fieldByName(QStringLiteral("KNO"))->asLargeInt(),
              row.fieldByName(QStringLiteral("ODANO"))->asString());
}

void TFMain::departure(qint64 reservation, const QString &room, int refusals)
{
    const QString extension = extensionOf(room);
    LogKayit(QStringLiteral("CheckOut OdaNo-Dahili:") + room + u' ' + extension);
    const QVariantMap values{{QStringLiteral("KNO"), reservation},
                             {QStringLiteral("ODANO"), room},
                             {QStringLiteral("RET"), refusals}};
    if (extension.isEmpty()) {
        // Nothing to check out at the exchange: only the record goes.
        m_records.recordWithoutSending(reservation, room);
        return;
    }
    // Another guest of the room stays: the room stays checked in and shows that guest's name,
    // the last name the exchange was sent.
    const QString staying =
        core::SqlLookup(linksql::stayingGuestLookup(), nullptr,
                        linksql::stayingGuestLookupParams(room, reservation));
    PbxSequence s;
    if (!staying.isEmpty()) {
        LogKayit(translated(QStringLiteral("Odada kalan misafir var, KNO:%1 tekrar gönderiliyor"))
                     .arg(staying));
        s = checkInSequence(extension, guestName(staying.toLongLong()), values);
        s.kind = PbxSequenceKind::CheckOut;
    } else {
        s = checkOutSequence(extension, values);
    }
    if (m_records.beginCommand(s.kind, s.values))
        ServerCmd->enqueue(std::move(s));
}

void TFMain::WakeUpKomutIsle(core::TDDSet &row)
{
    const QString room = row.fieldByName(QStringLiteral("ODANO"))->asString();
    const qint64 wakeUp = row.fieldByName(QStringLiteral("WUPID"))->asLargeInt();
    const QDateTime day = row.fieldByName(QStringLiteral("TARIH"))->asDateTime();
    const QDateTime at = row.fieldByName(QStringLiteral("SAAT"))->asDateTime();

    const QString extension = extensionOf(room);
    const QString field = rightAlignedExtension(extension);
    const QString format = core::ReadConfig(kSection, kWakeUpFormatKey, QStringLiteral("hhnn"));
    const QString time = fmt::formatDateTime(format, at);
    LogKayit(QStringLiteral("Wake Up :") + field + u' ' + time);

    PbxSequence s = wakeUpSequence(extension, time,
                                   {{QStringLiteral("WUPID"), wakeUp},
                                    {QStringLiteral("ODANO"), room},
                                    {QStringLiteral("TARIH"), day},
                                    {QStringLiteral("SAAT"), at}});
    if (m_records.beginCommand(s.kind, s.values))
        ServerCmd->enqueue(std::move(s));
}

void TFMain::recordSequence(const PbxSequenceEnd &end)
{
    if (end.reason == PbxEndReason::LinkLost && end.wasRunning)
        m_lostKind = end.kind;
    // Since when the exchange refuses what it is sent: until it takes a command again.
    if (end.reason == PbxEndReason::Refused && !m_refusingSince.isValid())
        m_refusingSince = now();
    if (end.reason == PbxEndReason::Acknowledged) {
        m_refusingSince = QDateTime();
        m_lastAcknowledged = kindName(end.kind) + u' '
                             + end.values.value(QStringLiteral("ODANO")).toString() + u' '
                             + fmt::formatDateTime(QStringLiteral("hh:nn:ss"), now());
        // A command refused before and taken now is no longer refused.
        if (end.values.value(QStringLiteral("RET")).toInt() > 0 && m_refusedCommands > 0)
            --m_refusedCommands;
    }
    // Only what the exchange answered is recorded; a sequence that got no answer or lost the
    // link stays unsettled and a later poll resolves it.
    m_records.ended(end);
    // The sequence is over and the next one starts only after this: nothing is on the line, so
    // the recording goes now (with the short lock wait), not when the queue runs dry.
    m_records.retryPending();
    updateStatus();
}

// ---- the status ----

void TFMain::setExchangePanel(const QString &text)
{
    SB->setPanelText(0, text);
    // A text that does not fit widens the panel, up to half the window.
    QLabel *label = SB->panel(0);
    const int wanted = label->fontMetrics().horizontalAdvance(text) + 16;
    label->setFixedWidth(std::clamp(wanted, 250, std::max(250, width() / 2)));
    label->setToolTip(text);
}

void TFMain::updateStatus()
{
    if (!m_noticeUntil.isValid() || now() >= m_noticeUntil) {
        m_noticeUntil = QDateTime();
        QString exchange = m_exchangeDown;
        if (isConnected()) {
            exchange = QStringLiteral("Santrale Bağlandı");
            if (const auto since = ServerCmd->protocol().silentSince()) {
                const QDateTime at = now().addMSecs(-(ServerCmd->now() - *since));
                exchange = translated(QStringLiteral("Santrale bağlı, %1 itibarıyla cevap "
                                                     "vermiyor"))
                               .arg(clockText(at));
            } else if (m_refusingSince.isValid()) {
                exchange = translated(QStringLiteral("Santrale bağlı, %1 itibarıyla komutları "
                                                     "reddediyor"))
                               .arg(clockText(m_refusingSince));
            }
        }
        if (SB->panelText(0) != exchange)
            setExchangePanel(exchange);
    }

    QStringList parts;
    if (!m_missingTables.isEmpty())
        parts << translated(QStringLiteral("Veri tabanında otel tablosu yok: %1"))
                     .arg(m_missingTables.join(QStringLiteral(", ")));
    else if (!m_dbFailure.isEmpty())
        parts << translated(QStringLiteral("Veri tabanı: %1 (%2 itibarıyla)"))
                     .arg(m_dbFailure, clockText(m_dbFailureSince));
    else
        parts << translated(QStringLiteral("Veri tabanı bağlı"));
    // The refusals before the last acknowledged command, which is the part cut at a narrow
    // width (the tip holds all).
    const int refused = m_refusedCommands + m_records.refusedWakeUps();
    if (refused > 0)
        parts << translated(QStringLiteral("Reddedilen komut: %1")).arg(refused);
    if (!m_lastAcknowledged.isEmpty())
        parts << translated(QStringLiteral("Son onaylanan: ")) + m_lastAcknowledged;
    const QString text = parts.join(QStringLiteral(" | "));
    SB->setPanelText(1, text);
    SB->panel(1)->setToolTip(text);
}

// ---- the log ----

QString TFMain::dayFileName() const
{
    return fmt::shortDate(now().date()) + QStringLiteral(".cincout");
}

QStringList TFMain::logLines() const
{
    const QString text = mmLog->toPlainText();
    return text.isEmpty() && mmLog->document()->blockCount() <= 1 ? QStringList()
                                                                   : text.split(u'\n');
}

void TFMain::cleared(const QString &source)
{
    m_failures.cleared(source);
    // A step that raised a box and went on is no step that worked.
    if (!m_boxSteps.contains(source))
        m_failures.cleared(boxSource(source));
}

prompt::Answer TFMain::logBox(const prompt::Request &request)
{
    // A box of no step (a recording, a socket event) repeats as the link's own lines do.
    const QString step = m_step.isEmpty() ? QStringLiteral("link") : m_step;
    m_boxSteps.insert(step);
    logFailure(boxSource(step), request.formattedText());
    return prompt::Answer::Ok;
}

void TFMain::logFailure(const QString &source, const QString &line)
{
    if (const auto out = m_failures.pass(source, line, now()))
        LogKayit(*out);
}

void TFMain::LogKayit(const QString &line)
{
    const QString text = ShowControlChars(line);
    // A run of one line is written once; its count follows when the run ends.
    if (!m_lastLine.isNull() && text == m_lastLine) {
        ++m_lastRepeats;
        if (!m_repeatFlush->isActive())
            m_repeatFlush->start();
        return;
    }
    flushRepeatedLines();
    m_lastLine = text;
    writeLogLine(text);
}

void TFMain::flushRepeatedLines()
{
    const qint64 repeats = std::exchange(m_lastRepeats, 0);
    m_repeatFlush->stop();
    if (repeats > 0)
        writeLogLine(repeats == 1 ? m_lastLine : withRepeatCount(m_lastLine, repeats));
}

void TFMain::writeLogLine(const QString &text)
{
    QTextDocument *doc = mmLog->document();
    const auto lineCount = [doc] { return doc->isEmpty() ? 0 : doc->blockCount(); };
    while (lineCount() > kMaxLogLines) {
        QTextCursor c(doc);
        c.movePosition(QTextCursor::End);
        c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        const int end = c.selectionEnd();
        const int start = c.selectionStart();
        // The line break before the last line goes with it.
        c.setPosition(start > 0 ? start - 1 : 0);
        c.setPosition(end, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }

    const QDateTime t = now();
    const QString stamped = u'[' + fmt::formatDateTime(QStringLiteral("yyyy.mm.dd"), t) + u' '
                            + fmt::formatDateTime(QStringLiteral("hh:nn:ss"), t)
                            + QStringLiteral("]>") + text;
    QTextCursor top(doc);
    top.movePosition(QTextCursor::Start);
    top.insertText(doc->isEmpty() ? stamped : stamped + u'\n');

    core::AppendActionLog(dayFileName(), text);
}

} // namespace nv::pbx
