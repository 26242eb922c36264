#pragma once
// TFLangDict, the dictionary editor: LANGDICT of the setup database as a list window, with
// the items that collect the texts of windows and data modules, exchange translations with the
// central copy of the dictionary, save and load the dictionary as an XML file and merge rows
// whose keys differ only by Turkish letters or case.
//
// The window and the collecting items are in lang_dict_window.cpp, the central copy in
// lang_dict_server.cpp, the XML file in lang_dict_xml.cpp and the merge in lang_dict_fix.cpp.
#include "forms/list/std_list_window.h"

#include <QPointer>
#include <QStringList>

class QAction;
class QMenu;

namespace nv::db
{
class DataSet;
}

namespace nv::shell
{

class TFLangDict : public forms::TFStdDev
{
    Q_OBJECT
public:
    explicit TFLangDict(QWidget *parent = nullptr);
    ~TFLangDict() override;

    void FormCreate() override;

    // --- the menu's items -------------------------------------------------------------------
    void FormdakiKelimeleriEkle1Click();
    void SunucudanCevir1Click();
    void AnaFormdakiKelimeleriEkle1Click();
    void DataModuldekiKelimeleriEkle1Click();
    void XMLOlarakSakla1Click();
    void XMLdenGuncelle1Click();
    void FixDictonary1Click();
    void SecilliKelimeleriSunucudaGuncelle1Click();

    // Collects the texts of a registered window class into the dictionary: an instance made
    // without its create step and without a component name, walked and freed.
    void KelimeleriEkle(const QString &className);
    // Collects the texts of a live component (a data module) into the dictionary.
    void KelimeleriEkle(QObject *component);

    // The central copy's connection string from Deployment.ini section "Central Server"; empty
    // when its settings are missing.
    static QString CentralConnectionString();

    QAction *FormdakiKelimeleriEkle1;
    QAction *SunucudanCevir1;
    QMenu *Dier1;
    QAction *AnaFormdakiKelimeleriEkle1;
    QAction *DataModuldekiKelimeleriEkle1;
    QAction *XMLOlarakSakla1;
    QAction *XMLdenGuncelle1;
    QAction *FixDictonary1;
    QAction *SecilliKelimeleriSunucudaGuncelle1;
    db::DataSet *tServer;
    // The window the editor was opened for.
    QPointer<QWidget> Form;

    // The language columns the central copy exchanges, in order; NL, FA and NOTE never.
    static const QStringList &ServerColumns();
    // The text columns the merge carries into the merged rows.
    static const QStringList &MergedColumns();

private:
    // The three collecting items' common end: focus, list reopened, wait window closed.
    void afterCollect();
    // Refuses when translation is off.
    static void requireTranslation();
    // The rows the server items work on: the selected rows, else the focused one (row ids).
    QList<qint64> selectedRows() const;
    // Opens the central copy on dbNORVANI; refuses when its settings are missing.
    void openCentral();
    void exchangeWithServer(bool upload);
};

} // namespace nv::shell
