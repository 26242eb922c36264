/*
 * Builds a database for each back end in a fresh temporary home, with a connection to it, and
 * drives the table wizard through its named controls. SetUp makes the home, database and
 * connection in that order, and TearDown frees them the other way round. Helpers that look up a
 * table, field or sort entry pass the name through spelled first. A test either opens a non-modal
 * wizard with openWizard or runs the real modal ShowWizard through runShowWizard with a script.
 */
#pragma once
// A database with two tables sharing fields, a table USER and a view "Satış Özeti", and the
// table wizard worked on it through its named controls.
#include "nvtest.h"
#include "platform/db/connection.h"
#include "platform/db/schema_reader.h"
#include "qt_print.h"
#include "reporting/windows/table_wizard.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringListModel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace nvtest {

using nv::reporting::TFReportingTableWizard;

class TableWizardTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        NV_REQUIRE_BACKEND(GetParam());
        home = std::make_unique<TempHome>();
        database = std::make_unique<TestDatabase>(GetParam(), home->path());
        // Plain names are folded to lower case by PostgreSQL; quoted ones keep their spelling.
        database->exec({
            "CREATE TABLE MUSTERI (ID integer, ADI varchar(30), \"SOY AD\" varchar(30), "
            "\"ORDER\" integer, SEHIR varchar(30))",
            "INSERT INTO MUSTERI VALUES (1, 'Cem', 'Yılmaz', 3, 'İzmir')",
            "INSERT INTO MUSTERI VALUES (2, 'Ali', 'Kaya', 1, 'Ankara')",
            "INSERT INTO MUSTERI VALUES (3, 'Zeki', 'Acar', 4, 'Bursa')",
            "INSERT INTO MUSTERI VALUES (4, 'Ali', 'Demir', 2, 'Ankara')",
            "CREATE TABLE PERSONEL (ID integer, ADI varchar(30), \"SOY AD\" varchar(30), "
            "\"KOD\"\"NO\" varchar(10))",
            "INSERT INTO PERSONEL VALUES (1, 'Deniz', 'Ak', 'P-2')",
            "INSERT INTO PERSONEL VALUES (2, 'Ece', 'Bal', 'P-1')",
            "CREATE TABLE \"USER\" (KODU integer, ADI varchar(30))",
            "INSERT INTO \"USER\" VALUES (2, 'Veli')",
            "INSERT INTO \"USER\" VALUES (3, 'Can')",
            "INSERT INTO \"USER\" VALUES (1, 'Ayşe')",
            "CREATE VIEW \"Satış Özeti\" AS SELECT \"SOY AD\", ADI, SEHIR FROM MUSTERI",
        });
        cnn = std::make_unique<nv::db::Connection>();
        cnn->setConnectionString(database->connectionString());
    }

    void TearDown() override
    {
        // Freed in reverse order of creation: the connection before its database, and the database
        // before the home whose path it was made under.
        cnn.reset();
        database.reset();
        home.reset();
    }

    bool postgres() const { return GetParam() == Backend::PostgreSQL; }

    // A fixture name as the catalogue spells it.
    QString spelled(const QString &name) const
    {
        // On PostgreSQL a plain name that is not reserved is lowered to ASCII lower case, so ADI
        // becomes adi while SOY AD and ORDER stay; other back ends keep every name.
        if (postgres() && nv::db::isPlainIdentifier(name) &&
            !nv::db::Dialect::isReservedWord(name))
            return nv::db::asciiLower(name);
        return name;
    }
    QStringList spelled(const QStringList &names) const
    {
        QStringList out;
        for (const QString &n : names)
            out << spelled(n);
        return out;
    }

    // A wizard on the connection, shown and active, as ShowWizard makes it but not modal.
    std::unique_ptr<TFReportingTableWizard> openWizard()
    {
        // The window is not modal, so the test keeps running and can call BuildSql or work the
        // controls directly.
        auto w = std::make_unique<TFReportingTableWizard>();
        w->FCnn = cnn.get();
        w->LoadTables();
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }

    // Runs ShowWizard; `script` works the modal window from a zero timer. A window the script
    // leaves open is cancelled. Returns the window's modal result.
    int runShowWizard(QString &sql, const std::function<void(TFReportingTableWizard &)> &script)
    {
        // ShowWizard blocks in its modal loop, so the script is queued on a zero timer first and
        // runs inside that loop against the visible wizard found among the top-level widgets.
        // result stays -1 if finished is never emitted, and ran stays false if no wizard was
        // found.
        int result = -1;
        bool ran = false;
        QTimer::singleShot(0, [&] {
            TFReportingTableWizard *w = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *found = qobject_cast<TFReportingTableWizard *>(top))
                    if (found->isVisible())
                        w = found;
            if (!w) {
                ADD_FAILURE() << "the wizard is not shown";
                return;
            }
            ran = true;
            QObject::connect(w, &QDialog::finished, [&result](int r) { result = r; });
            EXPECT_TRUE(w->isModal());
            EXPECT_EQ(w->parentWidget(), nullptr);
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            script(*w);
            // Closing a window the script left open lets ShowWizard return.
            if (w->isVisible()) {
                ADD_FAILURE() << "the script left the wizard open";
                w->done(TFReportingTableWizard::mrCancel);
            }
        });
        TFReportingTableWizard::ShowWizard(*cnn, sql);
        EXPECT_TRUE(ran);
        return result;
    }

    // --- working the controls ---

    void chooseTable(TFReportingTableWizard &w, const QString &table)
    {
        const int index = w.txtTables->findText(spelled(table));
        ASSERT_GE(index, 0) << table.toStdString();
        w.txtTables->setCurrentIndex(index);
    }
    QListWidgetItem *fieldItem(TFReportingTableWizard &w, const QString &text)
    {
        // Texts starting with * are looked up as written rather than through spelled. Exactly one
        // item must match, and nullptr comes back when none does.
        const QString t = text.startsWith(u'*') ? text : spelled(text);
        const auto items = w.lstFields->findItems(t, Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1) << text.toStdString();
        return items.isEmpty() ? nullptr : items.first();
    }
    // Ticks or unticks an item of the check list with the space bar.
    void toggle(TFReportingTableWizard &w, const QString &text)
    {
        // The field list's tab is made current before the item is chosen and the space bar
        // pressed.
        w.cxPageControl1->setCurrentWidget(w.cxTabSheet1);
        QListWidgetItem *item = fieldItem(w, text);
        ASSERT_NE(item, nullptr);
        w.lstFields->setCurrentItem(item);
        QTest::keyClick(w.lstFields, Qt::Key_Space);
    }
    bool ticked(TFReportingTableWizard &w, const QString &text)
    {
        QListWidgetItem *item = fieldItem(w, text);
        return item && item->checkState() == Qt::Checked;
    }
    void setSort(TFReportingTableWizard &w, int number, const QString &field)
    {
        // number is 1-based, and an empty field selects the box's first entry, index 0.
        QComboBox *box = w.txtSort[number - 1];
        const int index = field.isEmpty() ? 0 : box->findText(spelled(field));
        ASSERT_GE(index, 0) << field.toStdString();
        box->setCurrentIndex(index);
    }
    QStringList sorts(TFReportingTableWizard &w)
    {
        QStringList out;
        for (QComboBox *box : w.txtSort)
            out << box->currentText();
        return out;
    }
    QStringList chosen(TFReportingTableWizard &w)
    {
        QStringList out;
        for (int i = 0; i < w.lstVisibleFlds->count(); ++i)
            out << w.lstVisibleFlds->item(i)->text();
        return out;
    }
    // Clicks a field of the chosen list.
    void selectChosen(TFReportingTableWizard &w, const QString &field)
    {
        w.cxPageControl1->setCurrentWidget(w.cxTabSheet2);
        const auto items = w.lstVisibleFlds->findItems(spelled(field), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << field.toStdString();
        // A real mouse click at the middle of the item, so the list's own click handling selects
        // it.
        QTest::mouseClick(w.lstVisibleFlds->viewport(), Qt::LeftButton, {},
                          w.lstVisibleFlds->visualItemRect(items.first()).center());
    }
    QString selectedChosen(TFReportingTableWizard &w)
    {
        const auto items = w.lstVisibleFlds->selectedItems();
        return items.isEmpty() ? QString() : items.first()->text();
    }

    // The rows of a statement, each as its values joined by "|".
    QStringList rows(const QString &sql)
    {
        return rowTexts(*cnn, sql);
    }

    std::unique_ptr<TempHome> home;
    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<nv::db::Connection> cnn;
};

} // namespace nvtest
