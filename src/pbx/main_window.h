#pragma once
// The exchange link window: the exchange's address, a connect button, the log of every line
// exchanged, and the poll that sends the hotel's check-ins, check-outs, room moves and wake-up
// calls to the exchange, recording each once the exchange has answered it.
#include "pbx/link_records.h"
#include "pbx/log_repeats.h"
#include "pbx/protocol/pbx_link.h"
#include "platform/ui/prompt.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QLockFile;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace nv::core {
class TDDSet;
}
namespace nv::db {
class Connection;
}
namespace nv::ui {
class StatusBar;
}

namespace nv::pbx {

class TFMain : public QMainWindow
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit TFMain(QWidget *parent = nullptr);
    ~TFMain() override;

    // Components, by the names they carry as objectName.
    QFrame *Panel1;
    QLabel *Label1;
    QLineEdit *txtIP;
    QLabel *Label2;
    QLineEdit *txtPort;
    QPushButton *btnKaydet;
    QFrame *Panel2;
    QPlainTextEdit *mmLog;
    // Panel 0: the exchange (connected, connected but not answering or refusing since when, not
    // connected) and status texts; panel 1: the database (reachable, or what fails since when),
    // the commands the exchange refuses and the last one it acknowledged.
    ui::StatusBar *SB;
    PbxLink *ServerCmd;
    QTimer *tmGonder;

    // Tests: the poll interval (5000 ms), the clock of dates and log stamps, the link's waits.
    void setPollInterval(int ms);
    int pollInterval() const;
    void setClock(Clock clock);
    void setLinkTimings(const PbxTimings &timings);
    // Seconds a poll statement may run (searches, lookups, recordings).
    void setStatementTimeout(int seconds);
    // False when another instance runs on the program folder: this one does not connect.
    bool ownsProgramFolder() const { return m_lock != nullptr; }
    // Recordings that failed and wait for their retry.
    int pendingRecordings() const { return m_records.pendingCount(); }

    // The memo's lines, newest first.
    QStringList logLines() const;
    // Writes the count of a run of repeated lines now, instead of at the next other line.
    void flushRepeatedLines();
    // The day file of the log: "dd.MM.yyyy.cincout".
    QString dayFileName() const;

    // Event handlers.
    void FormShow();
    void btnKaydetClick();
    void tmGonderTimer();
    void ServerCmdConnect();
    void ServerCmdDisconnect();
    void ServerCmdRead(const QString &frame);

    // Routines.
    void ServerSocketBaglan();
    void CinGonder();
    void COUTGonder();
    void WakeUpGonder();
    void CINKomutIsle(core::TDDSet &row);
    void COUTKomutIsle(core::TDDSet &row);
    void WakeUpKomutIsle(core::TDDSet &row);
    void MsgGonder(const QString &text);
    void LogKayit(const QString &line);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // A command sent earlier whose outcome was never recorded (SANTRALKOMUT).
    struct Unsettled
    {
        qint64 reservation = 0;
        QString room;
        QString command;
        QString guest;
        bool staying = false; // the guest is in house in that room
        int refusals = 0;     // of the command by the exchange so far
        QDateTime refusedAt;
        bool roomAwaited = false; // another guest waits for the room's check-in
    };

    void buildComponents();
    QDateTime now() const;
    // Logs a failure of one step of the poll once, then only when it changes or every ten
    // minutes with a count; cleared() when the step works again.
    void logFailure(const QString &source, const QString &line);
    void cleared(const QString &source);
    void writeLogLine(const QString &text);
    // A sequence is on the line or waits for it.
    bool lineBusy() const;
    void recordWhenLineFree();
    void updateStatus();
    void setExchangePanel(const QString &text);
    QString databaseFailure(const std::exception &e) const;
    bool isConnected() const;
    void ensureSantralCin();
    // Runs `make` until it made its index (state true) or failed (false, logged).
    void ensureIndex(db::Connection &c, std::optional<bool> &state,
                     bool (*make)(db::Connection &));
    bool takeProgramFolder();
    // What the poll may find (linksql::pollProbe); all of it when the probe failed.
    struct PollWork
    {
        bool arrivals = true;
        bool departures = true;
        bool wakeUps = true;
        bool commands = true;
        bool hotelTables = true; // false: a hotel table is missing, nothing to search
    };
    PollWork probe();
    // Whether the tables the probe reads are there, from the catalogue while that is not known
    // (at the start, and while one is missing); false when one is missing (told once).
    bool findHotelTables(db::Connection &c);
    void tablesMissing(const QStringList &missing);
    // The database fails from now on, unless it failed already.
    void failingSince();
    void readUnsettled();
    std::optional<Unsettled> nextUnsettled(bool staying);
    QString guestName(qint64 reservation);
    void recordSequence(const PbxSequenceEnd &end);
    void onSocketError();
    QString readAddress();
    quint16 readPort();
    // Fills the address and port from their settings (their defaults while the database cannot
    // be read); a field changed by the user since the last fill keeps what was typed.
    void showExchangeSettings();
    void checkIn(qint64 reservation, const QString &room, const QString &guest,
                 int refusals = 0);
    void departure(qint64 reservation, const QString &room, int refusals = 0);

    Clock m_clock;
    int m_statementTimeout = 5;
    bool m_shown = false;
    LinkRecords m_records;
    QList<Unsettled> m_unsettled;
    // The kind on the line when the link was lost goes last in the next poll.
    std::optional<PbxSequenceKind> m_lostKind;
    std::unique_ptr<QLockFile> m_lock;
    QString m_target; // "address:port" of the last connect
    QElapsedTimer m_connectStarted;
    // While the link does its own work (the poll, recordings, socket events) its boxes go to
    // the log; a box of any other window is a box.
    class LinkWork;
    prompt::Answer logBox(const prompt::Request &request);
    int m_linkWork = 0;
    QSet<QString> m_boxSteps; // the steps of this poll that raised a box
    RepeatedFailures m_failures;
    QString m_step; // the poll's step that is running, for the boxes it raises
    QString m_lastLine; // the last line written, and how often it came again since
    qint64 m_lastRepeats = 0;
    QTimer *m_repeatFlush = nullptr;
    QString m_exchangeDown; // panel 0 while not connected
    QString m_dbFailure;    // short text; empty while the database answers
    QDateTime m_dbFailureSince;
    QStringList m_missingTables;
    // The tables the probe reads: there, missing (the catalogue is asked at every poll until
    // they are), or not known yet.
    std::optional<bool> m_hotelTables;
    // The link's indexes: there, could not be made, or not made yet.
    std::optional<bool> m_inHouseIndex;
    std::optional<bool> m_wakeUpIndex;
    QString m_lastAcknowledged;
    int m_refusedCommands = 0;
    QDateTime m_refusingSince; // the first refusal since the last acknowledged command
    bool m_wasConnected = false;
    QDateTime m_noticeUntil; // panel 0 holds a notice of the user's until then
    QString m_shownAddress;  // what showExchangeSettings() put into the fields
    QString m_shownPort;
    std::function<void(const QString &)> m_previousStatusHook;
};

// The window's instance; null when there is none.
extern TFMain *FMain;

} // namespace nv::pbx
