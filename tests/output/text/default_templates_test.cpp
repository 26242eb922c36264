// The default record form and list template of the dispatcher's callers, on both back ends.
#include "report_fixture.h"

#include "core/text/text_templates.h"
#include "core/data/values.h"
#include "output/text/default_templates.h"
#include "output/text/text_template_file.h"
#include "platform/grid/editors/data_source.h"
#include "platform/grid/views/db_grid.h"
#include "platform/grid/controller/grid_column.h"
#include "platform/grid/controller/grid_controller.h"

using namespace nv::output;
using outtest::blanks;

namespace {

class DefaultTemplates : public outtest::ReportTest
{
protected:
    QStringList saved(const QString &name) const
    {
        return ReadTemplateFile(nv::core::TemplatePath(name)).value_or(QStringList{"<none>"});
    }
    // A grid over R with AD and TARIH 40 pixels wide and TUTAR, a number, as wide.
    nv::grid::DBGrid *grid()
    {
        nv::db::DataSet *ds = query("SELECT AD, TARIH, TUTAR FROM R");
        source = std::make_unique<nv::grid::DataSource>(ds);
        g = std::make_unique<nv::grid::DBGrid>();
        g->controller()->setDataSource(source.get());
        for (const char *f : {"AD", "TARIH", "TUTAR"}) {
            nv::grid::GridColumn *c = g->controller()->addColumn(QString::fromUtf8(f));
            c->setWidth(40);
            c->setCaption(QString::fromUtf8(f).toLower());
        }
        return g.get();
    }

    std::unique_ptr<nv::grid::DataSource> source;
    std::unique_ptr<nv::grid::DBGrid> g;
};

TEST_P(DefaultTemplates, TheListTemplateOfAGridsColumns)
{
    const struct
    {
        const char *language;
        bool translating;
        const char *date, *time, *user;
        QChar mark;
    } cases[] = {
        {"TR", true, "Tarih ", "Saat  ", "Yetki.", u'|'},
        // The labels are Turkish only for "TR" itself, as the session's default "tr" is not.
        {"tr", false, "Date  ", "Time  ", "User  ", u'>'},
        {"en", true, "Date  ", "Time  ", "User  ", u'|'},
    };
    nv::grid::DBGrid *gr = grid();
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        nv::core::gv().LanguageCode = QString::fromUtf8(c.language);
        nv::core::gv().TranslationOn = c.translating;
        // Names differ by more than case: the Tsr folder finds a name whatever its case.
        const QString name = QStringLiteral("L%1.Lst").arg(++n);
        EnsureTsrTemplate(gr, name, "Liste");
        const QStringList lines = saved(name);
        ASSERT_EQ(lines.size(), 9);
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines[1], " Norvani Bilisim" + blanks(71) + QString::fromUtf8(c.date) +
                                ": [BUGUN   ]");
        EXPECT_EQ(lines[2],
                  " [UNVAN1" + blanks(77) + "] " + QString::fromUtf8(c.time) + ": [>BUSAAT ]");
        EXPECT_EQ(lines[3],
                  " [UNVAN2" + blanks(77) + "] " + QString::fromUtf8(c.user) + ": [PYETKILI]");
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(lines[i].size(), 105) << i;
        EXPECT_EQ(lines[4], " Liste");
        EXPECT_EQ(lines[5], "");
        // AD 5 wide (the name and a blank), TARIH at least 10, TUTAR with its marker 8.
        EXPECT_EQ(lines[6], " ad    tarih      tutar   ");
        EXPECT_EQ(lines[7], " ----- ---------- --------");
        EXPECT_EQ(lines[8], "{[AD ] [TARIH   ] [" + QString(c.mark) + "TUTAR]}");
    }
    // A template that is there is left as it is.
    nv::core::SaveTextTemplate("L1.Lst", {"own"});
    EnsureTsrTemplate(gr, "l1.lst", "Liste");
    EXPECT_EQ(saved("L1.Lst"), QStringList{"own"});
}

TEST_P(DefaultTemplates, TheListTemplateFillsAsItsColumnsSay)
{
    addRows({{1, "A", "Ali", 1234.0}});
    nv::core::gv().LanguageCode = "TR";
    EnsureTsrTemplate(grid(), "COLS.Lst", "Liste");
    nv::db::DataSet *ds = query("SELECT AD, TARIH, TUTAR FROM R");
    const QStringList lines = fill("COLS.Lst", saved("COLS.Lst"), nullptr, ds);
    const auto row = std::find_if(lines.begin(), lines.end(),
                                  [](const QString &l) { return l.contains("Ali"); });
    ASSERT_NE(row, lines.end()) << lines.join('\n').toStdString();
    // Each filled cell stands under its title, the number right-aligned in its column.
    EXPECT_EQ(row->left(26), " Ali" + blanks(17) + "1.234");
    EXPECT_EQ(lines[6].size(), 26);
}

TEST_P(DefaultTemplates, TheRecordFormIsMadeOnceAndErrorsAreShown)
{
    nv::db::DataSet *ds = query("SELECT ID, AD FROM R");
    GenerateRpfTemplate(ds, "FMUSTERIKARTI");
    // PostgreSQL gives the names in lower case.
    EXPECT_EQ(saved("FMUSTERI.Rpf").join('|').toUpper(),
              "ID       :        [ID]|AD       :        [AD]");
    nv::core::SaveTextTemplate("FMUSTERI.Rpf", {"own"});
    GenerateRpfTemplate(query("SELECT TUTAR FROM R"), "FMUSTERI");
    EXPECT_EQ(saved("fmusteri.rpf"), QStringList{"own"});
    nvtest::expectPrompt(nv::prompt::Kind::Information, "Gecersiz sablon adi");
    GenerateRpfTemplate(ds, "../x");
}

INSTANTIATE_TEST_SUITE_P(Backends, DefaultTemplates, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
