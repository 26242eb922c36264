#pragma once
// Small list windows over real tables for the list window tests: TESTLISTE (ID, ADI, GRUP)
// with the groups of TESTGRUP (KODU, ADI). What a form row would give (record page kept,
// detail table, page captions, a filter before the show) comes from a `ListSetup` given when
// the class is registered.
#include "prompts/look_and_feel_fixture.h"

#include "forms/base/form_registry.h"
#include "forms/list/std_list_window.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

namespace nv::grid {
class DBComboBox;
class DBEdit;
class DBLookupCombo;
class DBMemo;
} // namespace nv::grid

class QLabel;

namespace listwin {

struct ListSetup
{
    bool recordEditors = true;  // editors on the record page
    bool keepRecordPage = false; // KayitSayfasiAktif
    QString detailTable;         // DETAYTABLO (key GRUP of TESTGRUP's KODU)
    QString CTSG, CTSR, CTSD;    // null: as the window has them
    QString gridFilter;          // the list filter before the show
    QString commandText;         // a statement of its own (kept at the show)
    QString missingColumn;       // a persistent field the table lacks
    int menuItems = 0;           // top-level items of the main menu
    bool formRow = false;        // the form row (FORMLAR) is read and made first
    // Runs before the list opens (the list's BeforeOpen).
    std::function<void(nv::core::TDDSet &)> beforeOpen;
};

class TFOrnekListe : public nv::forms::TFStdDev
{
    Q_OBJECT
public:
    TFOrnekListe(QWidget *parent, const ListSetup &setup);

    void ReadFormValues() override;
    void FormResize() override;
    void AYenileExecute() override { ++edits; }
    QString gridFilter() const { return FGridFilter; }
    void setGridFilter(const QString &filter) { FGridFilter = filter; }

    nv::grid::DBEdit *EADI = nullptr;
    nv::grid::DBMemo *MNOT = nullptr;
    nv::grid::DBComboBox *CBADI = nullptr;
    nv::grid::DBLookupCombo *LCGRUP = nullptr;
    QLabel *LBilgi = nullptr;
    nv::core::TDDSet *tGrup = nullptr;
    int opens = 0;   // how often the list opened
    int resizes = 0; // how often the resize rule ran
    int edits = 0;   // how often the edit action ran

private:
    ListSetup m_setup;
};

// The caption of the example window.
inline const QString kCaption = QStringLiteral("Örnek Liste");

// Registers "TFOrnekListe" with the setup for the scope and installs the opener.
class ListClass
{
public:
    explicit ListClass(const ListSetup &setup);
    ~ListClass();
    ListClass(const ListClass &) = delete;
    ListClass &operator=(const ListClass &) = delete;
};

// Fixture of the list window tests: a shown MDI main window, the rights check off, and the
// example window opened through the opener (non-modal) with idle updates off.
class ListWindowTest : public lftest::LayerModuleTest
{
protected:
    void showMain();
    // The empty tables of the example window, TESTLISTE and TESTGRUP.
    static void createTables();
    void TearDown() override;
    TFOrnekListe *openList(const ListSetup &setup, int mode = 0, const QString &filter = {});

    std::unique_ptr<QMainWindow> main;
    std::unique_ptr<ListClass> classes;
    QPointer<QWidget> instance;
};

} // namespace listwin
