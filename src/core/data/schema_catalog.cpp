/*
 * Describes database tables as plain data: small helpers turn names and kinds into ColumnDef
 * values, and keyed() wraps a column list into a TableDef whose first column becomes the non-null
 * key. The definitions are used in two ways. StdTableDefinitions returns a new list on each call.
 * The catalog accessors, MenuTables and LangSentenceTables build their data once as function-local
 * statics and hand out references that stay valid for the rest of the run. Callers then look
 * tables up by name through TableCatalog::table or CatalogByName, ask KeyOf for a table's key
 * columns, and can overlay one definition list on another with MergeTableDefs.
 */
#include "core/data/schema_catalog.h"

#include "platform/db/schema_reader.h"

namespace nv::core
{

using db::FieldKind;

namespace
{

// Makes a WideString column of the given size. QString::fromLatin1 maps each byte of the literal
// to one character, so the plain ASCII names used below come through unchanged.
ColumnDef txt(const char *name, int size)
{
    return {QString::fromLatin1(name), FieldKind::WideString, size};
}
// A Guid column that, unlike the other non-text kinds, carries a size; every guid column in the
// catalogs below passes 38.
ColumnDef guid(const char *name, int size)
{
    return {QString::fromLatin1(name), FieldKind::Guid, size};
}
// The base for all the unsized helpers that follow: each column it makes has size 0, whatever its
// kind.
ColumnDef col(const char *name, FieldKind kind)
{
    return {QString::fromLatin1(name), kind, 0};
}
ColumnDef integer(const char *name)
{
    return col(name, FieldKind::Integer);
}
ColumnDef smallint(const char *name)
{
    return col(name, FieldKind::Smallint);
}
ColumnDef boolean(const char *name)
{
    return col(name, FieldKind::Boolean);
}
ColumnDef real(const char *name)
{
    return col(name, FieldKind::Float);
}
ColumnDef when(const char *name)
{
    return col(name, FieldKind::DateTime);
}
// WideMemo, unsized. The XML columns of REPORTS and DESIGNES call col() with FieldKind::Memo
// directly, so they are not WideMemo.
ColumnDef memo(const char *name)
{
    return col(name, FieldKind::WideMemo);
}
// An AutoInc column. When one is listed first in keyed() it becomes the declared key; otherwise
// KeyOf falls back to the first such column only when no key was declared.
ColumnDef identity(const char *name)
{
    return col(name, FieldKind::AutoInc);
}

// Several columns of one kind and size.
QList<ColumnDef> texts(std::initializer_list<const char *> names, int size)
{
    // Each name becomes a WideString column of the same size, in the order given: texts({"VD",
    // "VDNO"}, 50) yields two columns, both 50 wide.
    QList<ColumnDef> out;
    for (const char *n : names)
        out << txt(n, size);
    return out;
}
// Like texts() but unsized: every name gets the given kind with size 0, so it fits kinds such as
// Integer, Boolean, Float or WideMemo.
QList<ColumnDef> of(std::initializer_list<const char *> names, FieldKind kind)
{
    QList<ColumnDef> out;
    for (const char *n : names)
        out << col(n, kind);
    return out;
}

// A table keyed by its first column.
TableDef keyed(const char *name, QList<ColumnDef> columns, QList<QStringList> indexes = {})
{
    // Only the first column is used as the key. A table whose key spans more columns has to change
    // t.key afterwards, as LangSentenceTables does for LANGSENTD.
    TableDef t;
    t.name = QString::fromLatin1(name);
    t.columns = std::move(columns);
    // With an empty column list the table gets no key and no column is touched; KeyOf then returns
    // an empty list, since there is no AutoInc column to fall back on.
    if (!t.columns.isEmpty()) {
        t.key = QStringList{t.columns.first().name};
        // Only the key column's notNull is set here; no other column is changed.
        t.columns.first().notNull = true;
    }
    // Each inner QStringList is one index's column list, in order: {{"KODU", "FORM"}} is a single
    // two-column index, not two separate indexes.
    t.indexes = std::move(indexes);
    return t;
}

// A table known only by its name, with no columns, key or indexes, so KeyOf gives an empty list
// for it.
TableDef named(const QString &name)
{
    TableDef t;
    t.name = name;
    return t;
}

// Wraps each name in named(), keeping the given order; duplicate names are kept as separate
// entries.
QList<TableDef> namesOnly(const QStringList &names)
{
    QList<TableDef> out;
    for (const QString &n : names)
        out << named(n);
    return out;
}

// Columns and lists of columns, in order.
template <typename... Parts> QList<ColumnDef> cols(Parts &&...parts)
{
    // A left fold over operator<<. A ColumnDef part is appended as one element and a
    // QList<ColumnDef> part element by element, so cols(a, of({"X", "Y"}, k), b) gives a, X, Y, b
    // in that order.
    QList<ColumnDef> out;
    (out << ... << std::forward<Parts>(parts));
    return out;
}

// Used by both StdTableDefinitions and the setup catalog. Each call builds a new copy, so the two
// stay identical without sharing storage; TABLENAME is the key and so is not null.
TableDef sayaclar()
{
    return keyed("SAYACLAR", {txt("TABLENAME", 50), integer("SIRANO")});
}

// Report definitions: the same table in the company catalog and in the setup database.
TableDef rtReports()
{
    // Because GUID comes first, it is the declared key. KeyOf therefore returns {GUID} and never
    // falls back to the AutoInc REPORTID further down the list.
    return keyed(
        "RT_REPORTS",
        cols(txt("GUID", 50),
             of({"KULLANICI_ID", "SOL", "UST", "GENISLIK", "YUKSEKLIK"}, FieldKind::Integer),
             txt("BASLIK", 50), memo("MESAJ"), boolean("SILINDI"),
             of({"RENK", "GORUNURLUK", "YENI_MI"}, FieldKind::Integer), when("TARIH"),
             of({"FIRMAID", "STAKIPID"}, FieldKind::Integer), identity("REPORTID"),
             of({"REPORTTYPE", "MODULEID"}, FieldKind::Integer), txt("TITLE", 100),
             of({"SQL", "GRIDDESIGN", "FRDESIGN", "PAGEDESIGN"}, FieldKind::WideMemo),
             txt("STYLESNAME", 50), of({"DEFAULTFORMAT", "PARENTID"}, FieldKind::Integer),
             of({"VIEW1", "VIEW2", "VIEW3", "VIEW4", "VIEW5"}, FieldKind::WideMemo),
             integer("ORDERNO"),
             texts({"VIEW1_TITLE", "VIEW2_TITLE", "VIEW3_TITLE", "VIEW4_TITLE", "VIEW5_TITLE"}, 50),
             of({"PIVOTDESIGN", "PIVOT_VIEW1", "PIVOT_VIEW2", "PIVOT_VIEW3", "PIVOT_VIEW4",
                 "PIVOT_VIEW5"},
                FieldKind::WideMemo),
             texts({"MASTERGUID", "KEYFIELDS", "RPRNAME"}, 50)));
}

// Keyed by the AutoInc CONFIGID, plus one three-column index over PROGNAME, SECTIONSTR and KEYNAME
// together.
TableDef config()
{
    return keyed("CONFIG",
                 {identity("CONFIGID"), txt("PROGNAME", 50), txt("SECTIONSTR", 200),
                  txt("KEYNAME", 200), txt("VALUESTR", 200), smallint("TYPES"),
                  txt("ALTERNATIVES", 255)},
                 {{"PROGNAME", "SECTIONSTR", "KEYNAME"}});
}

} // namespace

// Scans the catalog's tables in order, comparing names with db::sameName. The first match wins if
// two entries share a name. The pointer refers into this catalog's own list, so it is only usable
// while that list is left unchanged; for the static catalogs below that is the whole run. Returns
// nullptr when nothing matches.
const TableDef *TableCatalog::table(const QString &tableName) const
{
    for (const TableDef &t : tables)
        if (db::sameName(t.name, tableName))
            return &t;
    return nullptr;
}

// Takes the first of three answers that applies. The declared key comes first: CONFIG gives
// {CONFIGID} and RT_REPORTS gives {GUID}. Next is a one-element list naming the first AutoInc
// column. Last is an empty list, as for FORMDETAY or any names-only table.
QStringList KeyOf(const TableDef &table)
{
    if (!table.key.isEmpty())
        return table.key;
    // Reached only when no key was declared. keyed() with a non-empty column list always declares
    // one, so this step serves TableDefs built without keyed().
    for (const ColumnDef &c : table.columns)
        if (c.kind == FieldKind::AutoInc)
            return {c.name};
    return {};
}

// Overlays preferred on order by name. The result keeps order's sequence, swapping in preferred
// entries where names match, and then appends the preferred tables that order lacks.
QList<TableDef> MergeTableDefs(const QList<TableDef> &order, const QList<TableDef> &preferred)
{
    QList<TableDef> out;
    // Returns the first same-named entry or nullptr. Both passes call it once per table, so the
    // merge does work proportional to the product of the two list sizes.
    auto find = [](const QList<TableDef> &list, const QString &name) -> const TableDef * {
        for (const TableDef &t : list)
            if (db::sameName(t.name, name))
                return &t;
        return nullptr;
    };
    // A matching preferred entry replaces the order entry whole (columns, key and indexes
    // together), not field by field.
    for (const TableDef &t : order) {
        const TableDef *p = find(preferred, t.name);
        out << (p ? *p : t);
    }
    // Preferred tables absent from order are appended in their own order. For example, order {A,
    // B} with preferred {B2, C}, where B2 is named B, gives {A, B2, C}. A name repeated in order
    // is repeated in the output, each time as the first matching preferred entry.
    for (const TableDef &p : preferred)
        if (!find(order, p.name))
            out << p;
    return out;
}

// Builds and returns a new list on every call, with nothing cached. Where a table's first column
// is text (SAYACLAR, DOVIZ, OTEL, FORMLAR), keyed() makes that text column the non-null key.
QList<TableDef> StdTableDefinitions()
{
    return {
        sayaclar(),
        config(),
        keyed("SUBELER",
              {integer("SUBEID"), txt("SUBEKODU", 10), txt("SUBEADI", 50), txt("HOTELCONNSTR", 500),
               txt("PERSONELCONNSTR", 500), txt("ZEBCONNSTR", 500)}),
        keyed("USER",
              cols(identity("USERID"), txt("KODU", 15), txt("ADI", 30), txt("GOREVI", 15),
                   txt("DEPT", 15), txt("SIFRESI", 100), smallint("YETKISI"), txt("DIL", 15),
                   txt("GRUBU", 15), txt("SKODU", 10), integer("SUBEID"), boolean("YGRUBU"),
                   of({"ONBURO", "STOK", "SANTRAL", "POS", "PARVEN", "MUHASEBE", "PERSONEL", "ZEB",
                       "RAPORLAR", "SATINALMA", "MOLDAR", "QUORVELL"},
                      FieldKind::Smallint),
                   integer("DEPOID"), integer("MUHONAY"), txt("MASRAFMERKEZLERI", 500),
                   txt("OZELKODLAR", 500), integer("DEPARTID"), integer("USERGRUPID"),
                   smallint("COKLUCALISMA"), txt("ESIFRESI", 50), boolean("SIFRESIFRELI")),
              {{"KODU"}}),
        keyed("USERD",
              cols(identity("USERDID"), txt("KODU", 15), txt("FGRUBU", 15), txt("FORM", 50),
                   of({"LISTE", "EKLE", "YENILE", "SIL", "SEC", "COGALT", "YAZDIR", "RAPOR",
                       "DETAY", "GORUNTULE"},
                      FieldKind::Boolean)),
              {{"KODU", "FORM"}}),
        keyed("DOVIZ", {txt("KODU", 5), txt("ADI", 25), txt("TCMBKODU", 5), txt("ISONUM", 3)}),
        keyed("DOVIZISL",
              cols(identity("ID"), when("TARIH"), txt("KODU", 5),
                   of({"KUR1", "KUR2", "KUR3", "KUR4", "MBDOVSATIS", "MBEFALIS", "MBEFSATIS"},
                      FieldKind::Float)),
              {{"KODU", "TARIH"}}),
        keyed("DOVIZBOZISL",
              {identity("DOVIZBOZID"), when("TARIH"), when("SAAT"), txt("ADOVIZKODU", 5),
               real("ADOVIZTUTAR"), txt("VDOVIZKODU", 5), real("VDOVIZTUTAR"), txt("YETKILI", 15),
               txt("ENO", 50), txt("ODANO", 15), txt("ACIKLAMA", 50), real("TLTUTAR"),
               integer("SIRANO"), real("KUR"), txt("DEPT", 5)}),
        keyed("LOG",
              {identity("LOGID"), when("TARIH"), txt("SAAT", 11), txt("USER", 50), txt("ISLEM", 50),
               txt("TABLE", 50), txt("KAYITNO", 50), txt("DEGISIKLIK", 100), memo("ICERIK1")}),
        keyed("PTARIH", {when("TARIH")}),
        keyed("OTEL",
              cols(txt("OTEL", 50), txt("LISANSNO", 50), integer("ODASAYI"), integer("KISISAYI"),
                   texts({"UNVAN", "ADRES"}, 250),
                   texts({"VD", "VDNO", "YETKILI", "TEL", "FAX"}, 50),
                   texts({"BEACHRESORT", "CEP"}, 20), txt("OTELADI", 100), txt("PARABIRIMI", 5),
                   txt("WEB", 100), txt("KONSEPT", 50), txt("LOGO", 100),
                   boolean("GUNSONUALINIYOR"), texts({"ODADEPT", "ODAGG"}, 10), txt("EMAIL", 200),
                   texts({"MERSISNO", "TSICILNO"}, 50),
                   texts({"EFATURA_GONETIKET", "EFATURA_PKUTUSU", "EFATURA_WSDL"}, 250),
                   texts({"EFATURA_KULLANICI", "EFATURA_PAROLA"}, 50), txt("EFATURA_PREFIKS", 3),
                   txt("EFATURA_SUBEKODU", 50), txt("EARSIV_WSDL", 250),
                   texts({"EARSIV_KULLANICI", "EARSIV_PAROLA"}, 50), txt("EARSIV_PREFIKS", 3),
                   txt("EARSIV_KASAKODU", 100), txt("EARSIV_SUBEKODU", 20),
                   boolean("EFATURA_SUBEDENOKU"),
                   texts({"EFATURA_ONLINE_PREFIKS", "EARSIV_ONLINE_PREFIKS"}, 3),
                   txt("SUBDOMAIN", 100), integer("BEBEKYATAKSAYISI"), integer("EKYATAKSAYISI"),
                   txt("EFATURA_SGKPREFIKS", 3), when("EFATURA_FIRMA_GUNCELEME_TARIHI"))),
        keyed("SBIRIM", {identity("BIRIMID"), txt("BIRIM", 15)}),
        keyed("TAKVIM", {when("TARIH")}),
        keyed("DEPO", {integer("DEPOID"), txt("DEPOADI", 40), boolean("ANADEPO"),
                       integer("DEPOMUH"), txt("SKODU", 10), txt("KODU", 5), txt("MUHKODU", 25),
                       txt("MUHKODUSARF", 25), integer("MASMERID"), integer("SUBEID"),
                       integer("MASMERID2"), boolean("MIKTARKONTROL")}),
        keyed("FORMLAR",
              cols(txt("FORMADI", 50), txt("CAPTION", 100), col("WSTATE", FieldKind::Word),
                   integer("MAXKAYIT"), texts({"LBASLIK", "KBASLIK", "DBASLIK"}, 100),
                   col("LGIRIS", FieldKind::Word), col("DGIRIS", FieldKind::Word),
                   texts({"TARIHALANI", "TABALAN"}, 15), integer("TABGENISLIK"), txt("TABSQL", 250),
                   txt("TABS", 150), txt("ETABLENAME", 50), txt("ECOLUMNS", 100), txt("EORDER", 15),
                   txt("ZORUNLUALAN", 100), txt("ETIKETLER", 250), memo("RDBDDIZAYN"),
                   memo("DBDDIZAYN"),
                   of({"WIDTH", "HEIGHT", "ETIKETPASIF", "TASARIMAKTIF", "KAYITSAYFASIAKTIF"},
                      FieldKind::Integer),
                   texts({"DETAYTABLO", "DETAYKEY", "MASTERKEY"}, 30), memo("FSCRIPT"),
                   memo("SCRIPTEVENTS"), txt("CLASSNAME", 50), integer("KAYITAKTIF"),
                   txt("EFILTER", 150), integer("TARIHARALIGI"), integer("FLEFT"),
                   integer("FTOP"))),
        keyed("MESAJ", {identity("ID"), when("TARIH"), boolean("OKUNDU"), txt("GONDEREN", 15),
                        txt("ALAN", 15), memo("MESAJ")}),
        keyed("TBL_NOTLAR",
              cols(identity("NOT_ID"),
                   of({"KULLANICI_ID", "SOL", "UST", "GENISLIK", "YUKSEKLIK"}, FieldKind::Integer),
                   txt("BASLIK", 50), memo("MESAJ"), boolean("SILINDI"),
                   of({"RENK", "GORUNURLUK", "YENI_MI"}, FieldKind::Integer), when("TARIH"),
                   integer("FIRMAID"), integer("STAKIPID"))),
        keyed("REHBER",
              {identity("COUNTER"), txt("ADISOYADI", 50), txt("DYERI", 15),    txt("BABAADI", 15),
               when("DTARIHI"),     txt("CINSIYETI", 20), txt("YAZISMA", 2),   txt("NOT", 1500),
               txt("FIRMA", 100),   txt("ISADRES", 55),   txt("ISADRES2", 40), txt("ISADRES3", 20),
               txt("ISPKODU", 7),   txt("VD", 25),        txt("VDNO", 15),     txt("EMAIL", 50),
               txt("ISTEL", 20),    txt("ISTEL2", 14),    txt("ISTEL3", 14),   txt("ISFAXNO", 14),
               txt("CEPTEL", 14),   txt("EVADRES", 40),   txt("EVADRES2", 40), txt("EVADRES3", 20),
               txt("EVPKODU", 7),   txt("EVTEL", 14),     txt("EVFAX", 14),    txt("GRUBU", 10),
               txt("GOREVI", 15),   txt("ARACTEL", 14),   txt("NOTLAR", 2000), txt("WEB", 100),
               txt("OzelKod1", 15), txt("OzelKod2", 15),  txt("ADRESTUR", 50), integer("FIRMAID")}),
        keyed("ERISIM", {identity("ERISIMID"), integer("USERID"), integer("SUBEID"), when("TARIH"),
                         when("SAAT"), txt("STATU", 1)}),
        keyed("GENELBILGI",
              {identity("GENELBILGIID"), when("TARIH"), when("SAAT"), txt("FORMADI", 50),
               integer("KAYITNO"), txt("ACIKLAMA", 250), txt("TUR", 15), txt("YETKILI", 15)}),
        keyed("ISTAKIP",
              {identity("ISTAKIPID"), when("TARIH"), when("SAAT"), integer("ONEMI"),
               txt("ISTIPI", 15), txt("DEPARTMAN", 15), txt("ISTEYEN", 10), txt("GOREVLI", 50),
               when("ISTTARIH"), when("BITISTARIH"), txt("STATU", 10),
               integer("ISTAKIPDEPARTMANID"), memo("ISTANIMI"), memo("ACIKLAMA")}),
        keyed("ISTAKIPDEPARTMAN", {integer("ISTAKIPDEPARTMANID"), txt("DEPARTMAN", 50)}),
        rtReports(),
        // The designed field rows of a window: several rows per FORMADI, so FORMADI is the
        // detail column the rows are found by, not a key.
        [] {
            // Built without keyed(), so FORMDETAY has no declared key and FORMADI is not marked
            // notNull. It has no AutoInc column either, so KeyOf returns an empty list for it.
            TableDef t;
            t.name = QStringLiteral("FORMDETAY");
            t.columns = {txt("FORMADI", 50)};
            // One index holding the single column FORMADI.
            t.indexes = {{QStringLiteral("FORMADI")}};
            return t;
        }(),
        keyed("SUBEFIRMALAR",
              cols(integer("ID"), txt("ADI", 100), txt("UNVANI", 200),
                   texts({"VD",        "VDNO",      "CADDE",      "SOKAK",         "NUMARA",
                          "POSTAKODU", "SEHIR",     "ULKE",       "NACEKODU",      "EMAIL",
                          "WEB",       "FAX",       "TEL",        "YETKILI",       "MUH_ADI",
                          "MUH_SOKAK", "MUH_CADDE", "MUH_NUMARA", "MUH_POSTAKODU", "MUH_SEHIR",
                          "MUH_ULKE",  "MUH_EMAIL", "MUH_WEB",    "MUH_SOZLESMENO"},
                         50),
                   when("MUH_SOZLESMETARIHI"), texts({"MUH_TEL", "MUH_FAX"}, 50),
                   texts({"TICSICILNO", "ALANKODU"}, 20), txt("EDEFTERCONNSTR", 500),
                   col("LOGO", FieldKind::Blob))),
    };
}

// Built on the first call and kept for the rest of the run; C++ runs a function-local static's
// initialiser once, even when first calls race. Its tables come from FrameworkTables(), not from
// StdTableDefinitions above.
const TableCatalog &StdTableCatalog()
{
    static const TableCatalog c{QStringLiteral("TFDMSTDTABLO"), FrameworkTables()};
    return c;
}

const TableCatalog &SetupTableCatalog()
{
    // Unlike the names-only catalogs, this one carries full column definitions. It reuses
    // sayaclar() and rtReports(), so SAYACLAR and RT_REPORTS have the same columns here as in
    // StdTableDefinitions.
    static const TableCatalog c{
        QStringLiteral("TFDMSETUPTABLO"),
        {
            sayaclar(),
            keyed("OPTIONS",
                  {identity("ID"), txt("NAME", 200), txt("VALUE", 50), txt("SECTION", 200),
                   when("CREATED"), when("MODIFIED"), boolean("ACTIVE"), boolean("DELETED")}),
            keyed("CITIES",
                  {identity("ID"), txt("COUNTRY_CODE", 10), txt("NAME", 10), txt("CODE", 10)}),
            keyed("EFATURA_FIRMA", {identity("ID"), txt("VDNO", 50), txt("KODU", 250),
                                    txt("UNVANI", 500), txt("TIPI", 10), when("KAYITTARIHI")}),
            keyed("LANGCODE", {txt("LANGCODE", 3), txt("LANGNAME", 20)}),
            keyed("LANGDICT", cols(identity("ID"), txt("APPNAME", 20), smallint("TYPE"),
                                   txt("TR", 300), txt("EN", 500), txt("NOTE", 50),
                                   texts({"DE", "NL", "FR", "RU", "IT", "AR", "FA"}, 500))),
            keyed("REPORTS", {guid("UUID", 38), integer("MODULID"), txt("FORMCLASS", 50),
                              txt("REPORTNAME", 100), col("XML", FieldKind::Memo),
                              boolean("DELETED"), when("CREATED")}),
            rtReports(),
            keyed("RT_USERRIGHTS", {identity("RT_USERRIGHTSID"), txt("USERCODE", 15),
                                    smallint("RIGHTS"), integer("REPORTID")}),
            keyed("SIRKETLER", {identity("SIRKETID"), txt("SIRKETADI", 50), txt("SIRKETCS", 500),
                                smallint("ZEBVERSION"), smallint("MODUL")}),
            keyed("SIRKETLER_YETKI", {identity("SIRKETYETKIID"), integer("SIRKETID"),
                                      txt("DATABASE", 50), txt("KULLANICILAR", 500)}),
            keyed("TRANSACTION_LOG",
                  cols(guid("UUID", 38), texts({"PROGRAM", "KULLANICI", "BILGISAYAR"}, 50),
                       when("BASLANGIC"), when("BITIS"), txt("SONUC", 10), memo("SONUC_LOG"))),
            keyed("TRANSACTION_SQLS",
                  {identity("ID"), guid("UUID", 38), memo("SQL"), when("SAAT")}),
            keyed("KDVMUAFTANIM", {identity("ID"), txt("KODU", 10), txt("ACIKLAMA", 2000),
                                   txt("ORAN", 10), integer("TIP")}),
            keyed("FATURA_TEVORAN", {txt("TEVORAN", 5), txt("TEVKANUNKODU", 20),
                                     txt("TEVKANUNACIKLAMA", 2000), txt("TEVKANUNPERCENT", 10)}),
            keyed("LOCATIONS",
                  {identity("ID"), txt("NAME", 50), integer("REFID"), smallint("REFTYPE")}),
            keyed("DESIGNES",
                  {identity("ID"), integer("MODULID"), txt("LANG", 2), integer("USERID"),
                   txt("FORMCLASS", 50), txt("OBJECTNAME", 50), col("XML", FieldKind::Memo)}),
            keyed("VERGIKODLARI", {txt("KODU", 4), txt("ADI", 100), txt("KISALTMA", 50)}),
        },
        true};
    return c;
}

const TableCatalog &FrontOfficeTableCatalog()
{
    // Table names only: each entry has no columns, key or indexes. Lookups by name work, but KeyOf
    // returns an empty list for every table here.
    static const TableCatalog c{QStringLiteral("TFDMONTABLO"), namesOnly({"ACENTA",
                                                                          "ACENTAFIYATTIPI",
                                                                          "ACENTAINDIRIMGRUP",
                                                                          "ACENTAINDIRIMTANIM",
                                                                          "ACENTA_FIYAT",
                                                                          "ACENTA_FIYAT_INDIRIM",
                                                                          "ACENTA_FIYAT_OZELDURUM",
                                                                          "ACENTA_INDIRIM",
                                                                          "ACENTA_INDIRIM_INDIRIM",
                                                                          "ACENTA_ODATIP",
                                                                          "ACENTA_REZARALIK",
                                                                          "ACENTA_SEZON",
                                                                          "ACFIYATALTLIMIT",
                                                                          "AKTIVITETANIM",
                                                                          "AKTIVITEYERI",
                                                                          "ANKET",
                                                                          "ANKETCEVAP",
                                                                          "ANKETDEPART",
                                                                          "ANKETKATEGORI",
                                                                          "BANKET",
                                                                          "CRMCEVAP",
                                                                          "CRMMAIL",
                                                                          "CRMMAILLIST",
                                                                          "CRMMISAFIREKKOSUL",
                                                                          "CRMSoru",
                                                                          "CRMTERCIH",
                                                                          "DEPART",
                                                                          "DTKONTRAT",
                                                                          "DUYURU",
                                                                          "ENERJICIHAZ",
                                                                          "ENERJIFIYAT",
                                                                          "ENERJITUKETIM",
                                                                          "FCOTELLER",
                                                                          "FOBUTCEAY",
                                                                          "FOBUTCEDEPARTMAN",
                                                                          "FOBUTCEMARKET",
                                                                          "FOBUTCEODATIPI",
                                                                          "FOLYOISL",
                                                                          "FOLYOROUTE",
                                                                          "FORECAST_GENEL_GECMIS",
                                                                          "FORECAST_MARKET_GECMIS",
                                                                          "GELIRGRUP",
                                                                          "GENELBILGI",
                                                                          "GYRAP",
                                                                          "HAVADRM",
                                                                          "HKDURUM",
                                                                          "ISTAKIPDEPARTMAN",
                                                                          "KAYIP",
                                                                          "MISAFIRGECMIS",
                                                                          "ODALAR",
                                                                          "ODAOO",
                                                                          "ODATIP",
                                                                          "ODATIPRESIM",
                                                                          "OTELBUTCE",
                                                                          "OTELSEZON",
                                                                          "OTEL_CARI_ODEME",
                                                                          "OTEL_KASABANKA",
                                                                          "OTEL_SEZON",
                                                                          "OTOBILGILENDIRME",
                                                                          "OTOBILGIRAPOR",
                                                                          "OTOBILGIRAPORTANIMI",
                                                                          "OTOBILGIZAMAN",
                                                                          "OTOBILGIZAMANTANIMI",
                                                                          "PANFIYAT",
                                                                          "PROFATURA",
                                                                          "REKLAMASYON",
                                                                          "RES",
                                                                          "RESDAYS",
                                                                          "RESDAYSUPDATE",
                                                                          "RESOPS",
                                                                          "RESSTOP",
                                                                          "RESTREZERV",
                                                                          "REZDURUM",
                                                                          "REZEKFIYAT",
                                                                          "REZEVENT",
                                                                          "REZHIZLILISTE",
                                                                          "REZINDTUR",
                                                                          "REZKISI",
                                                                          "REZONODEME",
                                                                          "REZPUAN",
                                                                          "REZSEGMENT",
                                                                          "SADAKATKART",
                                                                          "SADAKATKARTLOG",
                                                                          "SIKAYET",
                                                                          "SIKAYETTUR",
                                                                          "STKAYNAK",
                                                                          "STMARKET",
                                                                          "YONRAP",
                                                                          "YONRAPACIKLAMA",
                                                                          "YONRAPALTBASLIK",
                                                                          "YONRAPBASLIK",
                                                                          "YONRAPDATABANK",
                                                                          "YONRAPGRUP",
                                                                          "YONRAPGRUPSATIR"})};
    return c;
}

const TableCatalog &SalesTableCatalog()
{
    // Names only, like the front office catalog. Names such as ANKET, BANKET and SADAKATKART
    // appear in both lists, as separate TableDef copies in each catalog.
    static const TableCatalog c{
        QStringLiteral("TFDMONSATISTABLO"),
        namesOnly({"AKTIVITE",       "AKTIVITETANIM", "ANKET",          "ANKETCEVAP",
                   "ANKETDEPART",    "ANKETKATEGORI", "ANKETSORU",      "BANEKIPMAN",
                   "BANKET",         "BANKETEKIPISL", "BANKETGELIR",    "BANKETMENUISL",
                   "BANKETPAKET",    "BANKETYER",     "BANMASA",        "BANMENU",
                   "BANSAAT",        "BANSALON",      "BANSARTLAR",     "BANSERVIS",
                   "BANTUR",         "CRMCEVAP",      "CRMEKMAIL",      "CRMEKSBL",
                   "CRMMAIL",        "CRMMAILLIST",   "CRMMAILSBL",     "CRMMISAFIREKKOSUL",
                   "CRMSBL",         "CRMSMS",        "CRMSMSSBL",      "CRMSORU",
                   "CRMSORUSECENEK", "CRMTERCIH",     "HAVADRM",        "KAYIP",
                   "MISYORUM",       "REKLAMASYON",   "RESTMASA",       "RESTREZERV",
                   "RESTTANIM",      "SADAKATKART",   "SADAKATKARTLOG", "SIKAYET",
                   "STFIRMA",        "STGORUSME",     "STKAYNAK",       "STKONTRAT",
                   "STMARKET",       "STMETIN",       "STRAKIP",        "STSTAKIP",
                   "STSTEMSILCI",    "STTEKLIF",      "STURUN",         "STYETKILI"})};
    return c;
}

const TableCatalog &PosTableCatalog()
{
    // Names only. DEPO appears here without columns, while StdTableDefinitions gives it full
    // columns; each list keeps its own entry. Mixed-case names such as YEMEKSEPETI_Options are
    // stored as written and matched through db::sameName.
    static const TableCatalog c{QStringLiteral("TFDMPOSTABLO"),
                                namesOnly({"ADISYONODEME",
                                           "ADISYONODEMETURU",
                                           "ADSIADE",
                                           "ADSODEME",
                                           "ADSONODEME",
                                           "ADSSATIR_BARKOD",
                                           "CARIISL",
                                           "COMOSENSE_ASSETS",
                                           "DEPO",
                                           "ZEB_CARI",
                                           "FISARSIV",
                                           "FSSTRARV",
                                           "GARSON",
                                           "GARSONGRUP",
                                           "GARSONGRUPYETKI",
                                           "GARSONMSG",
                                           "GARSONPRIM",
                                           "HHOUR",
                                           "INDTANIM",
                                           "KLAVUZ",
                                           "KONTURTAKIP",
                                           "MASALAR",
                                           "MUSTERI",
                                           "OZELLIK",
                                           "PLAN",
                                           "POSDEPARTMANPUAN",
                                           "POSPARAPUAN",
                                           "SIPARAMALOG",
                                           "SIPDAGITIM",
                                           "STOK",
                                           "STOKGRUP",
                                           "UFIYAT",
                                           "XRAP",
                                           "YEMEKSEPETI_Options",
                                           "YEMEKSEPETI_OrderProductOptions",
                                           "YEMEKSEPETI_OrderProducts",
                                           "YEMEKSEPETI_Orders",
                                           "YEMEKSEPETI_Products"})};
    return c;
}

const TableCatalog &AccountingTableCatalog()
{
    // An empty table list, so table() on this catalog always returns nullptr; only its name takes
    // part in CatalogByName.
    static const TableCatalog c{QStringLiteral("TFDMZEBTABLO"), {}};
    return c;
}

const TableCatalog &SpaTableCatalog()
{
    // Also empty. Its name is stored in the mixed case shown and, like the others, compared only
    // through db::sameName.
    static const TableCatalog c{QStringLiteral("TFdmSPATable"), {}};
    return c;
}

const TableCatalog *CatalogByName(const QString &name)
{
    // The initializer list calls all seven accessors before the loop runs, so the first call
    // builds every catalog even when the first one matches. Catalogs are tried in this fixed
    // order, the first name match is returned, and nullptr comes back when none matches.
    for (const TableCatalog *c :
         {&StdTableCatalog(), &SetupTableCatalog(), &FrontOfficeTableCatalog(),
          &SalesTableCatalog(), &PosTableCatalog(), &AccountingTableCatalog(), &SpaTableCatalog()})
        if (db::sameName(c->name, name))
            return c;
    return nullptr;
}

const QList<TableDef> &MenuTables()
{
    // Built once and returned by reference. Both tables are keyed by their AutoInc first column,
    // so KeyOf gives MENUID and TDCONNSTRID.
    static const QList<TableDef> tables = {
        keyed("TDMENU", {identity("MENUID"), txt("FORMADI", 50), txt("CAPTION", 200),
                         integer("USTMENU"), txt("TUR", 15), txt("KOMUT", 200)}),
        keyed("TDCONNSTR", {identity("TDCONNSTRID"), txt("DEFAULTSTR", 250), txt("CONNSTR", 250),
                            txt("ADI", 50), txt("DBNAME", 50)}),
    };
    return tables;
}

const QList<TableDef> &LangSentenceTables()
{
    // An immediately called lambda, so the key change below happens once, inside the static's
    // one-time initialisation.
    static const QList<TableDef> tables = [] {
        // keyed() first makes LANGSENTID the only key and marks it not null; the next two lines
        // widen the key.
        TableDef translations = keyed("LANGSENTD", {integer("LANGSENTID"), txt("LANGCODE", 3),
                                                    txt("TRANSLATION", 500), boolean("TRANSLATED")});
        // The key becomes the pair, so each LANGSENTID can have one row per LANGCODE, and KeyOf
        // returns both names in this order.
        translations.key = QStringList{QStringLiteral("LANGSENTID"), QStringLiteral("LANGCODE")};
        // Index 1 is LANGCODE only because of the column order above; reordering those columns
        // would mark the wrong one. LANGSENTID was already marked by keyed().
        translations.columns[1].notNull = true;
        return QList<TableDef>{
            keyed("LANGSENT", {identity("LANGSENTID"), txt("LANGSENT", 500), txt("FORMNAME", 50),
                               txt("COMPNAME", 50)}),
            translations,
        };
    }();
    return tables;
}

} // namespace nv::core
