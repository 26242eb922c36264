#pragma once
// TFRehber ("Rehber"), the address book over REHBER: people and companies with their work and
// home addresses, phones, e-mail, web address and notes; labels and envelopes of the list,
// SMS and e-mail to the selected rows, and the accounting system's current accounts copied in.
//
// Web and mail addresses leave the window only as checked, percent-encoded URLs: a stored file
// path, program or extra mail header is refused.
#include "forms/list/std_list_window.h"
#include "platform/db/dialect.h"

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QTabWidget;

namespace nv::grid
{
class DBComboBox;
class DBEdit;
class DBMemo;
} // namespace nv::grid

namespace nv::messaging
{

// "mailto:" + each address followed by ";", percent-encoded; throws nv::Error naming an
// address that holds "?", "&", a line break or no "@". Empty addresses are skipped.
QString MailtoList(const QStringList &addresses);
// "mailto:" + the address + "?body=" + the text, both percent-encoded; the address checked as
// above.
QString MailtoWithBody(const QString &address, const QString &body);
// The http or https address of a stored web value ("example.org" gives
// "http://example.org"); throws nv::Error for anything else (a file, a program, no host).
QString CheckedWebAddress(const QString &value);

class TFRehber : public forms::TFStdDev
{
    Q_OBJECT
public:
    explicit TFRehber(QWidget *parent = nullptr);

    void FormShow() override;

    void EtiketBasClick();
    void KucukZarfBasClick();
    void BuyukZarfBasClick();
    void SMSGonderClick();
    void CariKartlariEkleClick();
    void EMailAtClick();
    void btnGrupClick();
    void btnWebClick();
    void btnEmailClick();

    // The F3 statement on this connection's back end.
    static QString CariEkleSql(const db::Dialect &dialect);

    QMenu *AdresYazdir1;
    QAction *EtiketBas1;
    QAction *KucukZarfBas1;
    QAction *BuyukZarfBas1;
    QAction *SMSGonder1;
    QAction *CariKartlariEkle1;
    QAction *EMailAt1;

    QGroupBox *GBOzet;
    QTabWidget *PCAdres;
    QWidget *TSAdresler;
    QWidget *TSNotlar;
    QGroupBox *GBIsAdresi;
    QGroupBox *GBEvAdresi;
    grid::DBComboBox *cbYAZISMA;
    grid::DBComboBox *cbGRUBU;
    grid::DBComboBox *cbCINSIYETI;
    QPushButton *btnGrup;
    QPushButton *btnWeb;
    QPushButton *btnEmail;
    grid::DBMemo *mmNOT;
    grid::DBMemo *mmNOTLAR;

private:
    void printLabels(const QString &question, const QString &templateName);
    QString rowValue(const QString &field) const;
    // The selected rows of the list, from the last selected to the first, the dataset on each.
    template <typename F> void forSelectedLastFirst(F visit);
};

// Registers TFRehber and TFSendSMS.
void RegisterSmsWindows();

} // namespace nv::messaging
