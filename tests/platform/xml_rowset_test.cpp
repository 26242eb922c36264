// The XML persistence format of datasets on both back ends: every field kind and nulls written
// and read back, a hand-made file in the documented form, and the files that are refused
// without a change.
#include "db_fixture.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/xml_rowset.h"

#include <QBuffer>
#include <QFile>
#include <QSqlQuery>

using namespace nv::db;

namespace
{

// One column of the round trip: its name in both tables, its kind, the size given to its column
// type (only String, WideString and Guid use one), and the value written into the first row.
struct KindCase {
    const char *column;
    FieldKind kind;
    int size;
    QVariant value;
};

// Shared by the Date and DateTime cases; the Date case keeps only its day, at midnight.
const QDateTime kWhen(QDate(2026, 12, 16), QTime(6, 30, 15));

// The values are chosen to stress the format. S holds all five XML reserved characters, W has
// leading and trailing spaces, and M mixes CR LF, LF and a tab. L is 2^53+1, which a double cannot
// hold exactly, and F is 0.1 + 0.2, which is not exactly 0.3. A round trip that loses text or
// precision therefore fails.
std::vector<KindCase> kindCases()
{
    return {
        {"S", FieldKind::String, 20, QString("düz <metin> & \"tırnak\" 'tek'")},
        {"W", FieldKind::WideString, 30, QString::fromUtf8("  İĞÜŞÖÇ ığüşöç  ")},
        {"M", FieldKind::Memo, 0, QString("satır 1\r\nsatır 2\n\tsekme")},
        {"WM", FieldKind::WideMemo, 0, QString::fromUtf8("uzun metin ∑ €")},
        {"SI", FieldKind::Smallint, 0, qint64(-12345)},
        {"WO", FieldKind::Word, 0, qint64(32000)},
        {"I", FieldKind::Integer, 0, qint64(-2147483647)},
        {"L", FieldKind::Largeint, 0, qint64(9007199254740993LL)},
        {"B", FieldKind::Boolean, 0, true},
        {"F", FieldKind::Float, 0, 0.1 + 0.2},
        {"C", FieldKind::Currency, 0, 1234567.25},
        {"N", FieldKind::BCD, 0, -98765.4321},
        {"FB", FieldKind::FMTBcd, 0, 0.0001},
        {"D", FieldKind::Date, 0, QDateTime(kWhen.date(), QTime(0, 0))},
        {"T", FieldKind::Time, 0, QDateTime(QDate(1899, 12, 30), QTime(23, 59, 58))},
        {"DT", FieldKind::DateTime, 0, kWhen},
        {"BL", FieldKind::Blob, 0, QByteArray("\x00\x01\xFEz\xFF", 5)},
        {"G", FieldKind::Guid, 38, QString("{8AC68D3D-8A09-4403-8860-D0E494BBE894}")},
    };
}

class XmlRowsetTest : public BackendDbTest
{
protected:
    // ALANLAR and KOPYA get identical columns, an auto-increment ID plus one column per kind, so a
    // file saved from one loads into the other.
    void createTables(const Dialect &d) override
    {
        for (const char *table : {"ALANLAR", "KOPYA"}) {
            QString sql = QString("CREATE TABLE %1 (ID %2").arg(table, d.autoIncrementKey());
            for (const KindCase &k : kindCases())
                sql += QString(", %1 %2").arg(k.column, d.columnType(k.kind, k.size));
            conn.execute(sql + ")");
        }
        // SIRKET is required and unique, and the seeded row 100 'Eski' is the one that the refusal
        // tests collide with and count.
        conn.execute("CREATE TABLE NAKLIYECI (ID INTEGER PRIMARY KEY, SIRKET " +
                     d.columnType(FieldKind::WideString, 40) + " NOT NULL UNIQUE, TELEFON " +
                     d.columnType(FieldKind::WideString, 24) + ", KAYIT " +
                     d.columnType(FieldKind::DateTime) + ")");
        conn.execute("INSERT INTO NAKLIYECI (ID, SIRKET) VALUES (100, 'Eski')");
    }

    // A dataset on `table` with a persistent field of each kind.
    void openAll(DataSet &ds, const QString &table)
    {
        // ID is declared AutoInc so that the database assigns keys on load. The fourth value marks
        // only S as required, so the saved schema must show S as its one non-nullable column.
        ds.addFieldDef({"ID", FieldKind::AutoInc});
        for (const KindCase &k : kindCases())
            ds.addFieldDef({k.column, k.kind, k.size, QString(k.column) == "S"});
        ds.setConnection(&conn);
        ds.setCommandText("SELECT * FROM " + table + " ORDER BY ID");
        ds.setUpdateTable(table);
        ds.open();
    }
    void openShippers(DataSet &ds)
    {
        // The object name "tRec" is what error messages carry, and the tests check for it.
        ds.setObjectName("tRec");
        ds.setConnection(&conn);
        ds.setCommandText("SELECT * FROM NAKLIYECI ORDER BY ID");
        ds.setUpdateTable("NAKLIYECI");
        ds.open();
    }
    QString write(const QString &name, const QByteArray &content)
    {
        home.writeFile(name, content);
        return home.file(name);
    }
    // Reads the table directly, past the dataset. Each row becomes ID|SIRKET|TELEFON|KAYIT, with
    // nulls as "null" and KAYIT cut to its first ten characters, so only the day of a time is
    // compared.
    QStringList shippers()
    {
        QStringList out;
        QSqlQuery q = conn.runQuery("SELECT ID, SIRKET, TELEFON, KAYIT FROM NAKLIYECI ORDER BY ID",
                                    {}, true);
        while (q.next())
            out << QString("%1|%2|%3|%4")
                       .arg(q.value(0).toString(), q.value(1).toString(),
                            q.value(2).isNull() ? "null" : q.value(2).toString(),
                            q.value(3).isNull() ? "null" : q.value(3).toString().left(10));
        return out;
    }
};

TEST_P(XmlRowsetTest, EveryFieldKindAndNullsGoThereAndBack)
{
    DataSet source;
    openAll(source, "ALANLAR");
    source.append();
    for (const KindCase &k : kindCases())
        source.fieldByName(k.column)->setValue(k.value);
    source.post();
    // S is required, so the second row sets it to an empty string. Every other field stays null
    // and must come back null, which tells an empty string apart from a null.
    source.append(); // all null but the required one
    source.fieldByName("S")->setValue("");
    source.post();
    const QString path = home.file("alanlar.xml");
    saveDataSetXml(source, path);

    // Read back raw, before any load, to check the schema and values as the file holds them.
    const XmlRowset read = readXmlRowsetFile(path);
    // One column per kind plus ID, with ID first as in the field definitions.
    ASSERT_EQ(read.columns.size(), kindCases().size() + 1);
    EXPECT_EQ(read.columns[0].kind, FieldKind::AutoInc);
    for (const KindCase &k : kindCases()) {
        const int c = read.columnOf(k.column);
        ASSERT_GE(c, 0) << k.column;
        const XmlColumn &col = read.columns[size_t(c)];
        EXPECT_EQ(col.kind, k.kind) << k.column;
        EXPECT_EQ(col.nullable, QString(k.column) != "S") << k.column;
        // Only the two string kinds are checked for size; the Guid's 38 is not checked.
        if (k.kind == FieldKind::String || k.kind == FieldKind::WideString) {
            EXPECT_EQ(col.size, k.size) << k.column;
        }
        ASSERT_EQ(read.rows.size(), 2u);
        EXPECT_TRUE(sameValue(k.kind, read.rows[0][size_t(c)], k.value))
            << k.column << ": " << read.rows[0][size_t(c)].toString().toStdString();
        EXPECT_EQ(read.rows[1][size_t(c)].isNull(), QString(k.column) != "S") << k.column;
    }

    // Loaded into another table, the database holds the same values; the keys are its own.
    DataSet copy;
    openAll(copy, "KOPYA");
    // A row inserted first takes the lowest key, so the loaded rows must get new keys from KOPYA
    // instead of the IDs stored in the file.
    conn.execute("INSERT INTO KOPYA (S) VALUES ('önce')");
    copy.refresh();
    // The return value is the number of rows loaded, both of them here.
    EXPECT_EQ(loadDataSetXml(copy, path), 2);
    DataSet check;
    openAll(check, "KOPYA");
    ASSERT_EQ(check.recordCount(), 3);
    // Position 1 is the first loaded row, after the 'önce' row; its ID above 1 shows that the key
    // was assigned anew.
    check.moveTo(1);
    EXPECT_GT(check.fieldByName("ID")->asInteger(), 1);
    for (const KindCase &k : kindCases())
        EXPECT_TRUE(sameValue(k.kind, check.fieldByName(k.column)->value(), k.value))
            << k.column << ": " << check.fieldByName(k.column)->asString().toStdString();
    check.next();
    for (const KindCase &k : kindCases())
        EXPECT_EQ(check.fieldByName(k.column)->isNull(), QString(k.column) != "S") << k.column;
}

// The documented form as another program writes it: its own prefixes, single quotes, an alias
// for a name that is no XML name, a type on the attribute type itself, a column without a type,
// entities of the five reserved characters, a pending insert, change and delete, and
// attributes the schema does not name.
const char *kHandMade = R"(<xml xmlns:x='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'
    xmlns:t='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
    xmlns:r='urn:schemas-microsoft-com:rowset' xmlns:q='#RowsetSchema'>
  <x:Schema id='RowsetSchema'>
    <x:ElementType name='row' content='eltOnly' r:updatable='true'>
      <x:AttributeType name='ID' r:number='1' r:keycolumn='true'>
        <x:datatype t:type='int' t:maxLength='4' r:precision='10' r:fixedlength='true'
          r:maybenull='false'/>
      </x:AttributeType>
      <x:AttributeType name='c1' r:name='Sirket' r:number='2' r:nullable='true' r:write='true'>
        <x:datatype t:type='string' r:dbtype='str' t:maxLength='40'/>
      </x:AttributeType>
      <x:AttributeType name='Telefon' r:number='3' r:nullable='true'/>
      <x:AttributeType name='Kayit' t:type='dateTime' r:number='4'/>
      <x:AttributeType name='Bolge' r:number='5'/>
      <x:extends type='r:rowbase'/>
    </x:ElementType>
  </x:Schema>
  <r:data>
    <q:row ID='1' c1='Speedy Express' Telefon='(503) 555-9831' Kayit='2008-01-25T13:04:00'
      Bolge='Batı' Baska='yok sayılır'/>
    <q:row ID='2' c1='Joe&apos;s &amp; &lt;Garage&gt; &quot;A&quot; &#231;'/>
    <r:insert>
      <q:row ID='3' c1='Federal Shipping' Telefon='(503) 555-9931'/>
    </r:insert>
    <r:update>
      <r:original>
        <q:row ID='4' c1='United Package' Telefon='(503) 555-3199'/>
      </r:original>
      <q:row Telefon='(503) 552-7134'/>
    </r:update>
    <r:delete>
      <q:row ID='5' c1='Gone'/>
    </r:delete>
  </r:data>
</xml>
)";

TEST_P(XmlRowsetTest, AHandMadeFileInTheDocumentedFormLoads)
{
    // The schema gives five columns even though Bolge has no match in NAKLIYECI; Baska, an
    // attribute the schema does not name, adds none.
    const XmlRowset read = readXmlRowsetFile(write("elle.xml", kHandMade));
    ASSERT_EQ(read.columns.size(), 5u);
    EXPECT_EQ(read.columns[0].kind, FieldKind::Integer);
    EXPECT_FALSE(read.columns[0].nullable);
    EXPECT_TRUE(read.columns[0].key);
    // The alias c1 is only the attribute name in the rows; the column takes its name from r:name.
    EXPECT_EQ(read.columns[1].name, "Sirket");
    EXPECT_EQ(read.columns[1].kind, FieldKind::String);
    EXPECT_EQ(read.columns[1].size, 40);
    // Telefon has no type and reads as WideString; Kayit's type sits on the AttributeType itself
    // and still gives DateTime.
    EXPECT_EQ(read.columns[2].kind, FieldKind::WideString);
    EXPECT_EQ(read.columns[3].kind, FieldKind::DateTime);

    DataSet rec;
    openShippers(rec);
    // Four rows load: the two plain rows, the pending insert, and the changed row built from its
    // original with Telefon replaced. The pending delete adds nothing, and with row 100 the
    // dataset holds five rows.
    EXPECT_EQ(loadDataSetXml(rec, home.file("elle.xml")), 4);
    EXPECT_EQ(rec.recordCount(), 5);
    EXPECT_EQ(rec.state(), DataSetState::Browse);
    // Sirket in the file fills SIRKET, so names match regardless of case. Entities come back as
    // their characters, and columns a row omits stay null.
    EXPECT_EQ(shippers(),
              QStringList({"1|Speedy Express|(503) 555-9831|2008-01-25",
                           QString::fromUtf8("2|Joe's & <Garage> \"A\" ç|null|null"),
                           "3|Federal Shipping|(503) 555-9931|null",
                           "4|United Package|(503) 552-7134|null", "100|Eski|null|null"}));
}

TEST_P(XmlRowsetTest, FilesThatAreRefusedChangeNothing)
{
    // A minimal schema: ID typed int, SIRKET with no type.
    const QByteArray schema =
        "<s:Schema id='RowsetSchema' xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
        "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'><s:ElementType name='row'>"
        "<s:AttributeType name='ID'><s:datatype dt:type='int'/></s:AttributeType>"
        "<s:AttributeType name='SIRKET'/></s:ElementType></s:Schema>";
    const QByteArray open = "<xml xmlns:rs='urn:schemas-microsoft-com:rowset' "
                            "xmlns:z='#RowsetSchema'>";
    // Each case must throw an nv::Error whose message holds the given fragment and the file name.
    struct Case {
        const char *name;
        QByteArray content;
        const char *error;
    } cases[] = {
        {"dtd entity",
         "<?xml version='1.0'?><!DOCTYPE xml [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;'>]>" +
             open + schema + "<rs:data><z:row ID='1' SIRKET='&b;'/></rs:data></xml>",
         "DTD"},
        {"external entity",
         "<!DOCTYPE xml [<!ENTITY e SYSTEM 'file:///etc/passwd'>]>" + open + schema +
             "<rs:data><z:row ID='1' SIRKET='&e;'/></rs:data></xml>",
         "DTD"},
        {"undeclared entity", open + schema + "<rs:data><z:row ID='1' SIRKET='&e;'/></rs:data></xml>",
         "okunamadı"},
        {"binary form", QByteArray("\x01\x00\x00\x00\x0d\x0a\xd0\xcf\x11" "ADTG", 13), "ADTG"},
        {"text", "ID;SIRKET\n1;a\n", "XML kayıt kümesi değil"},
        {"empty", "", "XML kayıt kümesi değil"},
        {"not well formed", open + schema + "<rs:data><z:row ID='1' SIRKET='a'></rs:data></xml>",
         "satır"},
        {"no schema", open + "<rs:data><z:row ID='1' SIRKET='a'/></rs:data></xml>", "şema"},
        {"bad value", open + schema + "<rs:data><z:row ID='1' SIRKET='a'/><z:row ID='x'/></rs:data></xml>",
         "'ID'"},
        // A second schema in a changed row would give the row more values than its original.
        {"second schema",
         open + schema + "<rs:data><rs:update><rs:original><z:row ID='1' SIRKET='a'/></rs:original>" +
             QByteArray(schema).replace("SIRKET", "YENI") + "<z:row YENI='b'/></rs:update></rs:data></xml>",
         "ikinci bir kayıt kümesi şeması"},
        // The data inside a schema left open: a column after a changed row's original would
        // give the row more values than its original.
        {"column after the data",
         open + "<s:Schema id='RowsetSchema' xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'>"
                "<s:ElementType name='row'><s:AttributeType name='ID'/><rs:data><rs:update>"
                "<rs:original><z:row ID='1'/></rs:original><s:AttributeType name='YENI'/>"
                "<z:row YENI='b'/></rs:update></rs:data></s:ElementType></s:Schema></xml>",
         "verilerden sonra"},
    };
    DataSet rec;
    openShippers(rec);
    const QStringList before = shippers();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            loadDataSetXml(rec, write("bad.xml", c.content));
            ADD_FAILURE() << "loaded";
        } catch (const nv::Error &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.error))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("bad.xml")) << e.message().toStdString();
        }
        // After each refusal the dataset still holds only row 100 and is in Browse, and at the end
        // the table equals its earlier contents.
        EXPECT_EQ(rec.recordCount(), 1);
        EXPECT_EQ(rec.state(), DataSetState::Browse);
    }
    EXPECT_EQ(shippers(), before);
}

// A row the database refuses takes back the rows before it, written or kept as changes.
TEST_P(XmlRowsetTest, ARefusedRowTakesBackTheWholeLoad)
{
    // Row 2's SIRKET 'Eski' equals that of the existing row 100.
    const QByteArray file =
        "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
        "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
        "<s:Schema id='RowsetSchema'><s:ElementType name='row'><s:AttributeType name='ID'/>"
        "<s:AttributeType name='SIRKET'/></s:ElementType></s:Schema><rs:data>"
        "<z:row ID='1' SIRKET='Bir'/><z:row ID='2' SIRKET='Eski'/></rs:data></xml>";
    const QString path = write("yarim.xml", file);
    // Without cached updates, row 2 is written and meets the table's unique SIRKET. With cached
    // updates nothing reaches the table, so onBeforePost refuses 'Eski' instead.
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached);
        DataSet rec;
        openShippers(rec);
        rec.setCachedUpdates(cached);
        if (cached) // the second row meets the first in the cache, not the table
            rec.onBeforePost = [](DataSet &ds) {
                if (ds.fieldByName("SIRKET")->asString() == "Eski")
                    throw nv::Error("Bu şirket zaten var");
            };
        // In both modes row 1 'Bir' is already posted when row 2 fails, yet afterwards none of it
        // is left in the dataset, its pending changes or the table.
        EXPECT_THROW(loadDataSetXml(rec, path), nv::Error);
        EXPECT_EQ(rec.recordCount(), 1);
        EXPECT_EQ(rec.state(), DataSetState::Browse);
        EXPECT_FALSE(rec.hasPendingUpdates());
        EXPECT_EQ(shippers(), QStringList({"100|Eski|null|null"}));
    }
}

TEST_P(XmlRowsetTest, KeptFieldsAndColumnsInCommon)
{
    const QByteArray file =
        "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
        "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
        "<s:Schema id='RowsetSchema'><s:ElementType name='row'><s:AttributeType name='ID'/>"
        "<s:AttributeType name='SIRKET'/><s:AttributeType name='TELEFON'/></s:ElementType>"
        "</s:Schema><rs:data><z:row ID='1' SIRKET='Bir' TELEFON='111'/></rs:data></xml>";
    DataSet rec;
    openShippers(rec);
    // Loading with "id" kept leaves this key 7 on the new row; the lower-case name still keeps ID.
    rec.onNewRecord = [](DataSet &ds) { ds.fieldByName("ID")->setValue(7); };
    // One row is loaded, with its ID from onNewRecord and SIRKET and TELEFON from the file.
    EXPECT_EQ(loadDataSetXml(rec, write("tut.xml", file), {"id"}), 1);
    EXPECT_EQ(shippers(), QStringList({"7|Bir|111|null", "100|Eski|null|null"}));

    // A file whose only column X has no counterpart in NAKLIYECI.
    const QByteArray other =
        "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
        "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
        "<s:Schema id='RowsetSchema'><s:ElementType name='row'><s:AttributeType name='X'/>"
        "</s:ElementType></s:Schema><rs:data><z:row X='1'/></rs:data></xml>";
    try {
        loadDataSetXml(rec, write("baska.xml", other));
        ADD_FAILURE() << "loaded";
    } catch (const nv::Error &e) {
        // The error names the dataset by its object name, and the two rows already there remain.
        EXPECT_TRUE(e.message().contains("tRec")) << e.message().toStdString();
    }
    EXPECT_EQ(rec.recordCount(), 2);
}

// Each test runs once for each back end in nvtest::AllBackends.
INSTANTIATE_TEST_SUITE_P(Backends, XmlRowsetTest, ::testing::ValuesIn(nvtest::AllBackends),
                         nvtest::BackendParamName());

} // namespace
