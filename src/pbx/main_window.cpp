#include "pbx/main_window.h"

#include "core/connections.h"
#include "core/ddset.h"
#include "core/fsdm.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/sql_helpers.h"
#include "pbx/hotel_link_sql.h"
#include "pbx/hotel_tables.h"
#include "core/translate.h"
#include "platform/app_folder.h"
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

} // namespace

TFMain::TFMain(QWidget *parent)
    : QMainWindow(parent), m_records([this](const QString &line) { LogKayit(line); })
{
    FMain = this;
    buildComponents();

    connect(tmGonder, &QTimer::timeout, this, [this] { guarded([this] { tmGonderTimer(); }); });
    connect(btnKaydet, &QPushButton::clicked, this,
            [this] { guarded([this] { btnKaydetClick(); }); });
    connect(ServerCmd, &PbxLink::connected, this,
            [this] { guarded([this] { ServerCmdConnect(); }); });
    connect(ServerCmd, &PbxLink::disconnected, this,
            [this] { guarded([this] { ServerCmdDisconnect(); }); });
    connect(ServerCmd, &PbxLink::frameReceived, this,
            [this](const QString &frame) { guarded([&] { ServerCmdRead(frame); }); });
    connect(ServerCmd, &PbxLink::logLine, this,
            [this](const QString &line) { guarded([&] { LogKayit(line); }); });
    connect(ServerCmd, &PbxLink::sequenceEnded, this,
            [this](const PbxSequenceEnd &end) { guarded([&] { recordSequence(end); }); });
    connect(ServerCmd->socket(), &QAbstractSocket::errorOccurred, this,
            [this] { guarded([this] { onSocketError(); }); });

    // While the link runs, boxes of the searches and recordings go to its log: nothing modal
    // may stop the poll.
    m_prompts = std::make_unique<prompt::ScopedHandler>([this](const prompt::Request &r) {
        LogKayit(r.formattedText());
        return prompt::Answer::Ok;
    });
    m_previousStatusHook = std::exchange(
        core::hooks().showStatus, [this](const QString &text) { SB->setPanelText(0, text); });
}

TFMain::~TFMain()
{
    tmGonder->stop();
    // Nothing from the socket's last signals may reach a window that is going away.
    ServerCmd->socket()->disconnect(this);
    ServerCmd->disconnect(this);
    delete ServerCmd;
    ServerCmd = nullptr;
    core::hooks().showStatus = std::move(m_previousStatusHook);
    m_prompts.reset();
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
    // A database that is not there yet does not stop the poll: it keeps trying.
    try {
        txtIP->setText(readAddress());
        txtPort->setText(core::ReadConfig(kSection, kPortKey, kDefaultPort));
    } catch (const std::exception &e) {
        LogKayit(exceptionText(e));
    }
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
    if (!core::MainConnectionConfigured() && !core::ChooseDatabase())
        return;
    bool ok = false;
    const uint port = txtPort->text().trimmed().toUInt(&ok);
    if (!ok || port < 1 || port > 65535) {
        // Not saved: a port that is no port would be replaced by 15374 without a word.
        const QString text =
            translated(QStringLiteral("Port 1 ile 65535 arasında bir sayı olmalı: ")) + txtPort->text();
        SB->setPanelText(0, text);
        prompt::show(prompt::Kind::Warning, text);
        return;
    }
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
        m_target = host + u':' + QString::number(port);
        m_connectStarted.start();
        ServerCmd->connectToExchange(host, port);
    } catch (const std::exception &e) {
        LogKayit(kNotConnected + exceptionText(e));
    }
}

void TFMain::onSocketError()
{
    const auto error = ServerCmd->socket()->error();
    // A drop is told by the disconnect; a zero-time read check is no failure.
    if (error == QAbstractSocket::RemoteHostClosedError
        || error == QAbstractSocket::SocketTimeoutError)
        return;
    LogKayit(kNotConnected + ServerCmd->socket()->errorString() + QStringLiteral(" (")
             + m_target + u')');
}

void TFMain::ServerCmdConnect()
{
    SB->setPanelText(0, QStringLiteral("Santrale Bağlandı"));
    LogKayit(QStringLiteral("Santrale Bağlandı"));
    btnKaydet->setEnabled(false);
}

void TFMain::ServerCmdDisconnect()
{
    SB->setPanelText(0, QStringLiteral("Santrale Bağlantı Koptu"));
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
    if (mainConnection())
        m_records.ensureTables();
}

void TFMain::tmGonderTimer()
{
    if (!ownsProgramFolder())
        return;
    tmGonder->stop();
    struct Restart
    {
        QTimer *timer;
        ~Restart() { timer->start(); }
    } restart{tmGonder};

    ScopedCommandTimeout timeout(m_statementTimeout);
    const core::ScopedQueryTimeout searchTimeout(m_statementTimeout);
    try {
        ensureSantralCin();
    } catch (const std::exception &e) {
        LogKayit(exceptionText(e));
    }
    // Recordings that failed are tried again whether or not the exchange is there.
    m_records.retryPending();

    try {
        if (!ServerCmd->isActive()) {
            ServerSocketBaglan();
        } else if (!isConnected() && m_connectStarted.isValid()
                   && m_connectStarted.elapsed() > kConnectTimeoutMs) {
            ServerCmd->close();
            LogKayit(kNotConnected + translated(QStringLiteral("Bağlantı zaman aşımına uğradı"))
                     + QStringLiteral(" (") + m_target + u')');
            ServerSocketBaglan();
        }
        if (!isConnected())
            return;
    } catch (const std::exception &e) {
        LogKayit(exceptionText(e));
        return;
    }
    const PollWork work = probe();
    m_unsettled.clear();
    if (work.commands) {
        try {
            readUnsettled();
        } catch (const std::exception &e) {
            m_unsettled.clear();
            LogKayit(exceptionText(e));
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
        try {
            (this->*search)();
        } catch (const std::exception &e) {
            LogKayit(exceptionText(e));
        }
    }
}

TFMain::PollWork TFMain::probe()
{
    // A probe that fails leaves the searches to run and report by their own rules.
    try {
        db::DataSet ds;
        ds.setConnection(core::FSDM->DB);
        ds.setCommandText(linksql::pollProbe(now().date()));
        ds.open();
        if (ds.eof())
            return {};
        const auto some = [&ds](const char *name) {
            return ds.fieldByName(QLatin1String(name))->asInteger() > 0;
        };
        return {some("GELEN"), some("GIDEN"), some("UYANDIRMA"), some("KOMUT")};
    } catch (const std::exception &) {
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
        m_unsettled << u;
    }
}

std::optional<TFMain::Unsettled> TFMain::nextUnsettled(bool staying)
{
    for (const Unsettled &u : m_unsettled) {
        if (u.staying != staying || m_records.isBusy(u.reservation))
            continue;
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
        checkIn(u->reservation, u->room, u->guest);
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
        departure(u->reservation, u->room);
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
    core::RunSqlQ2(linksql::wakeUpSearch(now().date(), m_records.busyWakeUps()));
    if (hasRow(dataModule().q2))
        WakeUpKomutIsle(*dataModule().q2);
}

void TFMain::CINKomutIsle(core::TDDSet &row)
{
    checkIn(row.fieldByName(QStringLiteral("KNO"))->asLargeInt(),
            row.fieldByName(QStringLiteral("ODANO"))->asString(),
            row.fieldByName(QStringLiteral("MADI1"))->asString());
}

QString TFMain::guestName(qint64 reservation)
{
    if (!core::OpenReportQuery2(linksql::guestNameQuery(reservation)))
        return {};
    core::TDDSet *g = dataModule().qRapor2;
    return g->fieldByName(QStringLiteral("SOYAD"))->asString() + u','
           + g->fieldByName(QStringLiteral("UNVAN"))->asString() + u' '
           + g->fieldByName(QStringLiteral("AD"))->asString();
}

void TFMain::checkIn(qint64 reservation, const QString &room, const QString &guest)
{
    const QString extension = core::SqlLookup(linksql::extensionLookup(room));
    LogKayit(QStringLiteral("CheckIn OdaNo:") + room);
    const QString name = guestName(reservation);
    LogKayit(QStringLiteral("CheckIn Ichat:") + rightAlignedExtension(extension));

    PbxSequence s = checkInSequence(extension, name,
                                    {{QStringLiteral("KNO"), reservation},
                                     {QStringLiteral("ODANO"), room},
                                     {QStringLiteral("MADI"), guest}});
    if (m_records.beginCommand(s.kind, s.values))
        ServerCmd->enqueue(std::move(s));
}

void TFMain::COUTKomutIsle(core::TDDSet &row)
{
    departure(row.fieldByName(QStringLiteral("KNO"))->asLargeInt(),
              row.fieldByName(QStringLiteral("ODANO"))->asString());
}

void TFMain::departure(qint64 reservation, const QString &room)
{
    const QString extension = core::SqlLookup(linksql::extensionLookup(room));
    LogKayit(QStringLiteral("CheckOut OdaNo-Dahili:") + room + u' ' + extension);
    const QVariantMap values{{QStringLiteral("KNO"), reservation},
                             {QStringLiteral("ODANO"), room}};
    if (extension.isEmpty()) {
        // Nothing to check out at the exchange: only the record goes.
        m_records.recordWithoutSending(reservation, room);
        return;
    }
    // Another guest of the room stays: the room stays checked in and shows that guest's name,
    // the last name the exchange was sent.
    const QString staying = core::SqlLookup(linksql::stayingGuestLookup(room, reservation));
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

    const QString extension = core::SqlLookup(linksql::extensionLookup(room));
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
    // Only what the exchange answered is recorded; a sequence that got no answer or lost the
    // link stays unsettled and a later poll resolves it.
    m_records.ended(end);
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

void TFMain::LogKayit(const QString &line)
{
    const QString text = ShowControlChars(line);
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
