#pragma once
// TFSendSMS ("Mobilus SMS"): a message to one number, or to each selected row of the address
// book, through the SOAP service, the URL form, the XML post or the gateway, chosen by the
// settings. Every exchange blocks the GUI thread with the time-outs of smsValues().
//
// Every value reaches a request XML-escaped (or form-encoded); the password reaches no log, box
// or error text.
#include "forms/base/form_ml.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <utility>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace nv::grid
{
class GridController;
}

namespace nv::messaging
{

class TFSendSMS : public forms::TFormML
{
    Q_OBJECT
public:
    explicit TFSendSMS(QWidget *parent = nullptr);

    // The grid whose selected rows the bulk send visits (the address book's list); without one
    // the bulk send serves the front office.
    void setRecipientGrid(grid::GridController *grid);

    void FormCreate() override;

    void btnSendClick();
    void btnGetCreditOriginatorClick();
    void BitBtn1Click();

    QString TTMesajSendSMS(const QString &message, const QString &number);
    QString TTMesajSMSDurum(const QString &messageId);
    // The reply of a form post to "URL Post SMS Adresi"; a failure throws
    // "<" + address + "> Sayfa Açılamadı." + the reason.
    QString URLPostSMS(const QList<std::pair<QString, QString>> &fields);
    // Posts `body`; the daily log gets `shownBody` (the body with "***" for the password) and
    // the reply. A failure throws.
    QString XMLPOST(const QString &body, const QString &address, const QString &shownBody);
    // The gateway's reply to `body`; a code reply is shown and gives an empty result. A failing
    // step throws its text.
    QString GetInfo(const QString &body);

    bool urlPostOn() const { return m_urlPost; }
    bool xmlPostOn() const { return m_xmlPost; }

    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QGroupBox *GroupBox1;
    QPlainTextEdit *memMsg;
    QPushButton *BitBtn2;
    QPushButton *BitBtn1;
    QGroupBox *GroupBox2;
    QLineEdit *txtCredit;
    QComboBox *cmbOriginator;
    QPushButton *btnGetCreditOriginator;
    QGroupBox *GroupBox3;
    QLineEdit *txtUser;
    QLineEdit *txtPw;
    QLineEdit *txtCompany;
    QGroupBox *GroupBox4;
    QLineEdit *txtGSMNu;
    QPushButton *btnSend;

private:
    // The run log's line: under the bulk send's name, or the name it would give now.
    void logLine(const QString &line);
    QString message() const;

    QPointer<grid::GridController> m_recipients;
    bool m_urlPost = false;
    bool m_xmlPost = false;
};

} // namespace nv::messaging
