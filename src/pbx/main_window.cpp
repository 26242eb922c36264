#include "pbx/main_window.h"

#include "core/ddset.h"
#include "core/fsdm.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/sql_helpers.h"
#include "pbx/hotel_link_sql.h"
#include "pbx/hotel_tables.h"
#include "platform/deployment.h"
#include "platform/error.h"
#include "platform/text/formats.h"
#include "platform/ui/guard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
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

// On SQLite a statement that waits for another writer's lock waits the connection's busy
// time-out (the connect time-out): a recording waits only the poll's own time-out.
class ScopedBusyTimeout
{
public:
    explicit ScopedBusyTimeout(int seconds) : m_connection(mainConnection())
    {
        if (!m_connection || m_connection->dialect().isPostgres() || !m_connection->isOpen())
            return;
        QSqlQuery q(m_connection->qsql());
        if (q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next()) {
            m_saved = q.value(0).toInt();
            m_set = QSqlQuery(m_connection->qsql())
                        .exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(seconds * 1000));
        }
    }
    ~ScopedBusyTimeout()
    {
        if (m_set && m_connection && m_connection->isOpen())
            QSqlQuery(m_connection->qsql())
                .exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(m_saved));
    }
    ScopedBusyTimeout(const ScopedBusyTimeout &) = delete;
    ScopedBusyTimeout &operator=(const ScopedBusyTimeout &) = delete;

private:
    QPointer<db::Connection> m_connection;
    int m_saved = 0;
    bool m_set = false;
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

} // namespace

TFMain::TFMain(QWidget *parent) : QMainWindow(parent)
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
        LogKayit(r.text);
        return prompt::Answer::Ok;
    });
    m_previousStatusHook = std::exchange(
        core::hooks().showStatus, [this](const QString &text) { SB->showMessage(text); });

    m_recorder = std::make_unique<core::TDDSet>();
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
    fill->addWidget(mmLog);
    column->addWidget(Panel2, 1);
    setCentralWidget(central);

    SB = new QStatusBar(this);
    SB->setObjectName(QStringLiteral("SB"));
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
    try {
        ensureSantralCin();
    } catch (const std::exception &e) {
        LogKayit(exceptionText(e));
    }
    tmGonder->start();
}

void TFMain::btnKaydetClick()
{
    if (ServerCmd->isActive())
        ServerCmd->close();
    core::WriteConfig(kSection, kAddressKey, txtIP->text());
    core::WriteConfig(kSection, kPortKey, txtPort->text());
    ServerSocketBaglan();
}

void TFMain::ServerSocketBaglan()
{
    try {
        const QString host = readAddress();
        const quint16 port = readPort();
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
    LogKayit(kNotConnected + ServerCmd->socket()->errorString());
}

void TFMain::ServerCmdConnect()
{
    SB->showMessage(QStringLiteral("Santrale Bağlandı"));
    LogKayit(QStringLiteral("Santrale Bağlandı"));
    btnKaydet->setEnabled(false);
}

void TFMain::ServerCmdDisconnect()
{
    SB->showMessage(QStringLiteral("Santrale Bağlantı Koptu"));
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
    if (m_santralCinReady)
        return;
    db::Connection *c = mainConnection();
    if (!c)
        return;
    EnsureSantralCin(*c);
    m_santralCinReady = true;
}

void TFMain::tmGonderTimer()
{
    tmGonder->stop();
    struct Restart
    {
        QTimer *timer;
        ~Restart() { timer->start(); }
    } restart{tmGonder};

    try {
        if (!ServerCmd->isActive()) {
            ServerSocketBaglan();
        } else if (!isConnected() && m_connectStarted.isValid()
                   && m_connectStarted.elapsed() > kConnectTimeoutMs) {
            ServerCmd->close();
            LogKayit(kNotConnected + QStringLiteral("Bağlantı zaman aşımına uğradı"));
            ServerSocketBaglan();
        }
        if (!isConnected())
            return;
        ensureSantralCin();
    } catch (const std::exception &e) {
        LogKayit(exceptionText(e));
        return;
    }

    ScopedCommandTimeout timeout(m_statementTimeout);
    const core::ScopedQueryTimeout searchTimeout(m_statementTimeout);
    // Each kind on its own: a failing search of one kind does not hold up the others. A kind
    // whose sequence still waits for the exchange is not searched again.
    const std::pair<PbxSequenceKind, void (TFMain::*)()> searches[] = {
        {PbxSequenceKind::CheckIn, &TFMain::CinGonder},
        {PbxSequenceKind::CheckOut, &TFMain::COUTGonder},
        {PbxSequenceKind::WakeUp, &TFMain::WakeUpGonder},
    };
    for (const auto &[kind, search] : searches) {
        if (!isConnected() || ServerCmd->hasQueued(kind))
            continue;
        try {
            (this->*search)();
        } catch (const std::exception &e) {
            LogKayit(exceptionText(e));
        }
    }
}

void TFMain::CinGonder()
{
    core::RunSqlQ4(linksql::checkInSearch());
    if (hasRow(dataModule().q4))
        CINKomutIsle(*dataModule().q4);
}

void TFMain::COUTGonder()
{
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
    core::RunSqlQ2(linksql::wakeUpSearch(now().date()));
    if (hasRow(dataModule().q2))
        WakeUpKomutIsle(*dataModule().q2);
}

void TFMain::CINKomutIsle(core::TDDSet &row)
{
    const QString room = row.fieldByName(QStringLiteral("ODANO"))->asString();
    const qint64 reservation = row.fieldByName(QStringLiteral("KNO"))->asLargeInt();
    const QString guest = row.fieldByName(QStringLiteral("MADI1"))->asString();

    const QString extension = core::SqlLookup(linksql::extensionLookup(room));
    LogKayit(QStringLiteral("CheckIn OdaNo:") + room);

    QString name;
    if (core::OpenReportQuery2(linksql::guestNameQuery(reservation))) {
        core::TDDSet *g = dataModule().qRapor2;
        name = g->fieldByName(QStringLiteral("SOYAD"))->asString() + u','
               + g->fieldByName(QStringLiteral("UNVAN"))->asString() + u' '
               + g->fieldByName(QStringLiteral("AD"))->asString();
    }
    LogKayit(QStringLiteral("CheckIn Ichat:") + rightAlignedExtension(extension));

    ServerCmd->startCheckIn(extension, name,
                            {{QStringLiteral("KNO"), reservation},
                             {QStringLiteral("ODANO"), room},
                             {QStringLiteral("MADI"), guest}});
}

void TFMain::COUTKomutIsle(core::TDDSet &row)
{
    const QString room = row.fieldByName(QStringLiteral("ODANO"))->asString();
    const qint64 reservation = row.fieldByName(QStringLiteral("KNO"))->asLargeInt();

    const QString extension = core::SqlLookup(linksql::extensionLookup(room));
    LogKayit(QStringLiteral("CheckOut OdaNo-Dahili:") + room + u' ' + extension);

    ServerCmd->startCheckOut(extension, {{QStringLiteral("KNO"), reservation},
                                         {QStringLiteral("ODANO"), room}});
}

void TFMain::WakeUpKomutIsle(core::TDDSet &row)
{
    const QString room = row.fieldByName(QStringLiteral("ODANO"))->asString();
    const qint64 wakeUp = row.fieldByName(QStringLiteral("WUPID"))->asLargeInt();
    const QDateTime at = row.fieldByName(QStringLiteral("SAAT"))->asDateTime();

    const QString extension = core::SqlLookup(linksql::extensionLookup(room));
    const QString field = rightAlignedExtension(extension);
    const QString format = core::ReadConfig(kSection, kWakeUpFormatKey, QStringLiteral("hhnn"));
    const QString time = fmt::formatDateTime(format, at);
    LogKayit(QStringLiteral("Wake Up :") + field + u' ' + time);

    ServerCmd->startWakeUp(extension, time, {{QStringLiteral("WUPID"), wakeUp},
                                             {QStringLiteral("ODANO"), room}});
}

void TFMain::recordSequence(const PbxSequenceEnd &end)
{
    // Only what the exchange answered is recorded; a sequence that got no answer or lost the
    // link is found again by a later poll.
    if (end.reason != PbxEndReason::Acknowledged && end.reason != PbxEndReason::Refused)
        return;

    core::TDDSet &q = *m_recorder;
    q.close();
    q.params().clear();
    const auto bind = [&](const char *name) {
        q.setParam(QLatin1String(name), end.values.value(QLatin1String(name)));
    };
    switch (end.kind) {
    case PbxSequenceKind::CheckIn:
        q.setCommandText(linksql::recordCheckIn());
        bind("KNO");
        bind("ODANO");
        bind("MADI");
        break;
    case PbxSequenceKind::CheckOut:
        q.setCommandText(linksql::recordCheckOut());
        bind("KNO");
        break;
    case PbxSequenceKind::WakeUp:
        q.setCommandText(linksql::recordWakeUp());
        bind("WUPID");
        break;
    }
    q.setCommandTimeout(m_statementTimeout);
    try {
        ensureSantralCin();
        ScopedBusyTimeout busy(m_statementTimeout);
        q.execSql();
    } catch (const std::exception &e) {
        LogKayit(QStringLiteral("Kayıt yapılamadı (%1, %2). Hata:")
                     .arg(kindName(end.kind), endReasonText(end.reason))
                 + exceptionText(e));
    }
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
