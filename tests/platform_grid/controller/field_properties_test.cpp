// Field properties over real tables on both back ends: display texts by format, labels,
// display values, tags, and lookup fields following their keys.
#include "grid_fixture.h"

using namespace nv::db;
namespace
{

class FieldPropertiesTest : public gridtest::GridDbTest
{
};

TEST_P(FieldPropertiesTest, DisplayTextsFollowFormatsLabelsAndDisplayValues)
{
    openUlke();
    // The callback edits each FieldDef before the dataset opens, so the properties hold from the
    // first row on.
    openKisi([](FieldDef &d) {
        if (d.name == "TUTAR")
            d.properties.displayFormat = "#,##0.00";
        if (d.name == "AKTIF")
            d.properties.displayValues = QString::fromUtf8("Evet;Hayır");
        if (d.name == "AD") {
            d.properties.displayLabel = QString::fromUtf8("Adı");
            d.properties.tag = 98;
            d.properties.visible = false;
        }
    });
    // The same TARIH field shown by several formats.
    struct Case {
        const char *format;
        const char *text;
    };
    // In "dd.mm.yyyy" mm is the month, and in "HH:MM" MM is the minutes. An empty format shows
    // date and time in full.
    const Case dates[] = {{"dd.mm.yyyy", "20.03.2024"},
                          {"HH:MM", "10:05"},
                          {"yyyy", "2024"},
                          {"", "20.03.2024 10:05:00"}};
    Field *tarih = kisi.fieldByName("TARIH");
    for (const Case &c : dates) {
        tarih->displayFormat = c.format;
        EXPECT_EQ(tarih->displayText(), QString::fromUtf8(c.text)) << c.format;
    }
    // editText ignores displayFormat, whichever format was set last.
    EXPECT_EQ(tarih->editText(), "20.03.2024 10:05:00");

    Field *tutar = kisi.fieldByName("TUTAR");
    Field *aktif = kisi.fieldByName("AKTIF");
    Field *ad = kisi.fieldByName("AD");
    // The display format groups thousands with '.' and writes decimals with ','. Edit text has no
    // grouping and no trailing zeros, so 1234.5 gives "1234,5".
    EXPECT_EQ(tutar->displayText(), "1.234,50");
    EXPECT_EQ(tutar->editText(), "1234,5");
    // displayValues holds the true text and then the false text, split by ';', and edit text uses
    // them too.
    EXPECT_EQ(aktif->displayText(), "Evet");
    EXPECT_EQ(aktif->editText(), "Evet");
    EXPECT_EQ(ad->displayName(), QString::fromUtf8("Adı"));
    // With no label set, displayName falls back to the field name.
    EXPECT_EQ(tutar->displayName(), "TUTAR");
    EXPECT_EQ(ad->tag, 98);
    EXPECT_FALSE(ad->visible);
    EXPECT_TRUE(tutar->visible);

    kisi.next();
    EXPECT_EQ(tutar->displayText(), "0,25");
    EXPECT_EQ(aktif->displayText(), QString::fromUtf8("Hayır"));
    kisi.next(); // nulls show nothing
    EXPECT_EQ(tutar->displayText(), "");
    EXPECT_EQ(aktif->displayText(), "");
    EXPECT_EQ(tarih->displayText(), "");

    // A Boolean field takes its display values back as edited text.
    kisi.first();
    kisi.edit();
    // Edited text is matched to the display values regardless of case, and "True" is accepted as
    // well; any other text throws.
    aktif->setEditText(QString::fromUtf8("hayır"));
    EXPECT_FALSE(aktif->asBoolean());
    aktif->setEditText("True");
    EXPECT_TRUE(aktif->asBoolean());
    EXPECT_THROW(aktif->setEditText("belki"), nv::Error);
    kisi.cancel();
}

TEST_P(FieldPropertiesTest, LookupFieldShowsTheResultOfEachRowAndFollowsItsKey)
{
    openUlke();
    openKisi();
    Field *lookup = kisi.fieldByName("ULKEADI");
    // The lookup field takes its data type from the result field ADI.
    EXPECT_EQ(lookup->dataType(), ulke.fieldByName("ADI")->dataType());
    QStringList shown;
    for (kisi.first(); !kisi.eof(); kisi.next())
        shown << lookup->asString();
    // The third row has no country, so its lookup shows empty.
    EXPECT_EQ(shown, QStringList({QString::fromUtf8("Türkiye"), QString::fromUtf8("İran"), ""}));

    // A key change in edit is followed at once, and told as a change of the lookup field.
    QList<QString> told;
    QObject::connect(&kisi, &DataSet::fieldChanged, [&](Field *f) { told << f->fieldName(); });
    kisi.first();
    kisi.edit();
    kisi.fieldByName("ULKE")->setValue(2);
    EXPECT_EQ(lookup->asString(), QString::fromUtf8("İran"));
    // Setting ULKE signals ULKE first and then ULKEADI.
    EXPECT_EQ(told, QList<QString>({"ULKE", "ULKEADI"}));
    // No ULKE row has key 7, so the lookup becomes null, as it does when the key is cleared.
    kisi.fieldByName("ULKE")->setValue(7);
    EXPECT_TRUE(lookup->isNull());
    kisi.fieldByName("ULKE")->clear();
    EXPECT_TRUE(lookup->isNull());
    // Cancel brings back the old key and with it the old lookup.
    kisi.cancel();
    EXPECT_EQ(lookup->asString(), QString::fromUtf8("Türkiye"));

    // After a post the value is found again; a new row starts without one.
    kisi.edit();
    kisi.fieldByName("ULKE")->setValue(2);
    kisi.post();
    EXPECT_EQ(lookup->asString(), QString::fromUtf8("İran"));
    EXPECT_EQ(scalar("SELECT ULKE FROM KISI WHERE AD = 'ali'").toInt(), 2);
    kisi.append();
    EXPECT_TRUE(lookup->isNull());
    kisi.fieldByName("AD")->setValue("yeni");
    kisi.fieldByName("ULKE")->setValue(1);
    EXPECT_EQ(lookup->asString(), QString::fromUtf8("Türkiye"));
    kisi.post();
    kisi.refresh();
    ASSERT_TRUE(kisi.locate("AD", "yeni"));
    EXPECT_EQ(kisi.fieldByName("ULKEADI")->asString(), QString::fromUtf8("Türkiye"));
}

TEST_P(FieldPropertiesTest, LookupFieldWithoutAnOpenListIsEmptyAndAnIncompleteOneRefusesToOpen)
{
    // With ULKE closed, the lookup field has no list to search and reads as null instead of
    // throwing.
    openKisi(); // ULKE is not open
    EXPECT_TRUE(kisi.fieldByName("ULKEADI")->isNull());
    kisi.close();
    kisi.clearFieldDefs();
    openUlke();
    // Two key fields against one lookup key field: open throws with the dataset's name in the
    // message and leaves the dataset closed.
    FieldDef bad{"ULKEADI"};
    bad.lookup = true;
    bad.properties.keyFields = "ULKE;AD";
    bad.properties.lookupDataSet = &ulke;
    bad.properties.lookupKeyFields = "KODU";
    bad.properties.lookupResultField = "ADI";
    kisi.addFieldDef({"ULKE"});
    kisi.addFieldDef({"AD"});
    kisi.addFieldDef(bad);
    try {
        kisi.open();
        FAIL() << "opened with an incomplete lookup";
    } catch (const nv::Error &e) {
        EXPECT_EQ(e.message(), "tKisi: Lookup information for field 'ULKEADI' is incomplete");
    }
    EXPECT_FALSE(kisi.isActive());
}

INSTANTIATE_TEST_SUITE_P(Backends, FieldPropertiesTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
