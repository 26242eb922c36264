// The close step's size row in FORMLAR, on both back ends.
#include "nvtest.h"
#include "base/test_windows.h"

#include "core/data/fsdm.h"
#include "core/data/settings.h"
#include "platform/db/connection.h"

#include <QSqlQuery>
#include <memory>

using namespace nv::forms;
using nvtest::Backend;

namespace {

class FormSizes : public nvtest::ModuleTest
{
protected:
    struct Row
    {
        QString name;
        int state, width, height, left, top;
        bool operator==(const Row &) const = default;
    };

    // The rows of FORMLAR, read on a connection of its own.
    QList<Row> rows()
    {
        nv::db::Connection c;
        c.setConnectionString(database->connectionString());
        QSqlQuery q = c.runQuery(QStringLiteral("SELECT FORMADI, WSTATE, WIDTH, HEIGHT, FLEFT, "
                                                "FTOP FROM FORMLAR"),
                                 {}, true);
        QList<Row> out;
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(),
                        q.value(3).toInt(), q.value(4).toInt(), q.value(5).toInt()});
        return out;
    }

    void showAndClose(testwin::TFTest *form, QRect geometry)
    {
        form->closeAction = CloseAction::Hide;
        form->show();
        form->setGeometry(geometry);
        // Closing runs the close step, which is where the size row is written.
        form->close();
    }

    testwin::FormsStateGuard state;
};

TEST_P(FormSizes, CloseStepSavesTheSizeRowUnderTheClassName)
{
    nv::core::WriteConfig(QStringLiteral("StdForm"),
                          QStringLiteral("Form Boyutlarını Otomatik Kaydet"), QStringLiteral("1"));
    std::unique_ptr<testwin::TFTest> form(MakeForm<testwin::TFTest>());
    showAndClose(form.get(), QRect(30, 40, 400, 300));
    const QRect frame = form->frameGeometry();
    // Width and height are the size that was set, while left and top come from the frame geometry,
    // so the row holds frame.x() and frame.y(), not 30 and 40.
    EXPECT_EQ(rows(), QList<Row>{(Row{"TFTest", 0, 400, 300, frame.x(), frame.y()})});

    // The next close updates the same row, found without regard to case.
    nv::core::FSDM->TFORMLAR->close();
    nv::core::FSDM->DB->execute(QStringLiteral("UPDATE FORMLAR SET FORMADI = 'tftest'"));
    showAndClose(form.get(), QRect(30, 40, 420, 310));
    // Still one row, still named "tftest": it was updated, not added beside the old one.
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].name, "tftest");
    EXPECT_EQ(rows()[0].width, 420);
}

TEST_P(FormSizes, NothingIsSavedWithMaximumSizeOrWithoutAutomaticSaving)
{
    std::unique_ptr<testwin::TFTest> form(MakeForm<testwin::TFTest>());
    showAndClose(form.get(), QRect(30, 40, 400, 300));
    // Automatic saving is off by default, so the first close writes nothing.
    EXPECT_TRUE(rows().isEmpty());
    // Read with default "x", the max-size setting returns "0" because the close step's own read
    // stored its default.
    EXPECT_EQ(nv::core::ReadConfig(QStringLiteral("StdForm"),
                                   QStringLiteral("Form Boyutu Max Olsun"), QStringLiteral("x")),
              "0"); // the read left its default

    nv::core::WriteConfig(QStringLiteral("StdForm"),
                          QStringLiteral("Form Boyutlarını Otomatik Kaydet"), QStringLiteral("1"));
    nv::core::WriteConfig(QStringLiteral("StdForm"), QStringLiteral("Form Boyutu Max Olsun"),
                          QStringLiteral("1"));
    // With both settings on, the max-size setting prevails and no row is written.
    showAndClose(form.get(), QRect(30, 40, 400, 300));
    EXPECT_TRUE(rows().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, FormSizes, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
