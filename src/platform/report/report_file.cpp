/*
 * Turns a Report into layout XML and back, and saves or loads that XML as a file. reportToXml
 * walks the report, its pages, their bands and each band's objects, writing each as an element
 * with attributes built by the enum tables and text helpers above it. Reader walks the same shape
 * back, choosing by element name and skipping names it does not know. Reader keeps one depth
 * counter in step with every start and end tag. Each read step must therefore stop on its own
 * element's end tag before the next sibling is read. loadReport reads the bytes with a size cap
 * and hands them to reportFromXml; saveReport writes through QSaveFile.
 */
#include "platform/report/report_file.h"

#include "platform/error.h"
#include "platform/outside_file.h"

#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cerrno>

namespace nv::report {

namespace {

// --- enum texts ---------------------------------------------------------------------------------

template <typename E> struct EnumText {
    // The first entry of each table is the default in both directions: enumText writes it for a
    // value it lacks, and enumAttr returns it for a text it does not know.
    E value;
    const char *text;
};

// These texts are what the file stores, so a file holding a text not listed here reads as the
// table's first value.
const EnumText<PaperKind> PaperTexts[] = {{PaperKind::A4, "A4"},
                                          {PaperKind::A5, "A5"},
                                          {PaperKind::Letter, "Letter"},
                                          {PaperKind::Custom, "Custom"}};
const EnumText<Orientation> OrientationTexts[] = {{Orientation::Portrait, "Portrait"},
                                                  {Orientation::Landscape, "Landscape"}};
const EnumText<HAlign> HAlignTexts[] = {{HAlign::Left, "Left"},
                                        {HAlign::Center, "Center"},
                                        {HAlign::Right, "Right"},
                                        {HAlign::Justify, "Justify"}};
const EnumText<VAlign> VAlignTexts[] = {
    {VAlign::Top, "Top"}, {VAlign::Center, "Center"}, {VAlign::Bottom, "Bottom"}};
const EnumText<DisplayFormat::Kind> FormatKindTexts[] = {{DisplayFormat::None, "None"},
                                                         {DisplayFormat::Number, "Number"},
                                                         {DisplayFormat::DateTime, "DateTime"},
                                                         {DisplayFormat::Text, "Text"}};

// Linear search. A value not found in the table is written as the first entry's text, so an
// unlisted PaperKind would be written as "A4".
template <typename E, size_t N> QString enumText(const EnumText<E> (&table)[N], E value)
{
    for (const auto &t : table)
        if (t.value == value)
            return QString::fromLatin1(t.text);
    return QString::fromLatin1(table[0].text);
}

// --- writing ------------------------------------------------------------------------------------

QString boolText(bool b)
{
    // boolAttr takes only "1" as true, so these two texts round-trip exactly.
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

QString number(double d)
{
    // Shortest form with 12 significant digits: 0.1 + 0.2 is written "0.3", and 1234567.891234
    // becomes "1234567.89123".
    return QString::number(d, 'g', 12);
}

QString colorText(const QColor &c)
{
    // An invalid color is written as an empty attribute. colorAttr reads an empty attribute that
    // is present as an invalid color rather than its default, so "no fill" survives a save and
    // load.
    return c.isValid() ? c.name(QColor::HexArgb) : QString();
}

// Writes the four attributes readFont reads. The highlight font uses the same names on its own
// element, so callers here pass no prefix.
void writeFont(QXmlStreamWriter &w, const TextFont &f, const QString &prefix = {})
{
    w.writeAttribute(prefix + QStringLiteral("fontName"), f.name);
    w.writeAttribute(prefix + QStringLiteral("fontSize"), number(f.size));
    w.writeAttribute(prefix + QStringLiteral("fontStyle"), QString::number(f.style));
    w.writeAttribute(prefix + QStringLiteral("fontColor"), colorText(f.color));
}

void writeObjectBase(QXmlStreamWriter &w, const ReportObject &o)
{
    w.writeAttribute(QStringLiteral("name"), o.name);
    w.writeAttribute(QStringLiteral("left"), number(o.geometry.left()));
    w.writeAttribute(QStringLiteral("top"), number(o.geometry.top()));
    w.writeAttribute(QStringLiteral("width"), number(o.geometry.width()));
    w.writeAttribute(QStringLiteral("height"), number(o.geometry.height()));
    w.writeAttribute(QStringLiteral("visible"), boolText(o.visible));
}

void writeText(QXmlStreamWriter &w, const TextObject &t)
{
    w.writeStartElement(QStringLiteral("Text"));
    writeObjectBase(w, t);
    writeFont(w, t.font);
    w.writeAttribute(QStringLiteral("fill"), colorText(t.fill));
    w.writeAttribute(QStringLiteral("hAlign"), enumText(HAlignTexts, t.hAlign));
    w.writeAttribute(QStringLiteral("vAlign"), enumText(VAlignTexts, t.vAlign));
    w.writeAttribute(QStringLiteral("wordWrap"), boolText(t.wordWrap));
    w.writeAttribute(QStringLiteral("autoGrow"), boolText(t.autoGrow));
    w.writeAttribute(QStringLiteral("dotMatrix"), boolText(t.dotMatrix));
    // Edges become letters, so left and bottom give "LB". readText tests each letter with
    // contains, so their order does not matter when reading.
    QString edges;
    if (t.frame.left)
        edges += u'L';
    if (t.frame.top)
        edges += u'T';
    if (t.frame.right)
        edges += u'R';
    if (t.frame.bottom)
        edges += u'B';
    w.writeAttribute(QStringLiteral("frame"), edges);
    w.writeAttribute(QStringLiteral("frameWidth"), number(t.frame.width));
    w.writeAttribute(QStringLiteral("frameColor"), colorText(t.frame.color));
    w.writeAttribute(QStringLiteral("formatKind"), enumText(FormatKindTexts, t.displayFormat.kind));
    w.writeAttribute(QStringLiteral("format"), t.displayFormat.format);
    // A null separator is left out. charAttr gives null back for a missing attribute, which
    // withSeparators takes as "use the program's own separator".
    if (!t.displayFormat.decimalSeparator.isNull())
        w.writeAttribute(QStringLiteral("decimalSeparator"), t.displayFormat.decimalSeparator);
    if (!t.displayFormat.thousandSeparator.isNull())
        w.writeAttribute(QStringLiteral("thousandSeparator"), t.displayFormat.thousandSeparator);
    w.writeTextElement(QStringLiteral("Value"), t.text);
    // Highlight is written only when it has a condition. When the element is absent, the read
    // TextObject keeps its default highlight.
    if (!t.highlight.condition.isEmpty()) {
        w.writeStartElement(QStringLiteral("Highlight"));
        w.writeAttribute(QStringLiteral("condition"), t.highlight.condition);
        w.writeAttribute(QStringLiteral("active"), boolText(t.highlight.active));
        writeFont(w, t.highlight.font);
        w.writeAttribute(QStringLiteral("fill"), colorText(t.highlight.fill));
        w.writeEndElement();
    }
    w.writeEndElement();
}

void writeObject(QXmlStreamWriter &w, const ReportObject &o)
{
    // The static casts rely on kind() naming the object's real type.
    switch (o.kind()) {
    case ObjectKind::Text:
        writeText(w, static_cast<const TextObject &>(o));
        return;
    case ObjectKind::Picture: {
        const auto &p = static_cast<const PictureObject &>(o);
        w.writeStartElement(QStringLiteral("Picture"));
        writeObjectBase(w, p);
        w.writeAttribute(QStringLiteral("fileName"), p.fileName);
        w.writeAttribute(QStringLiteral("keepAspectRatio"), boolText(p.keepAspectRatio));
        w.writeAttribute(QStringLiteral("center"), boolText(p.center));
        // The picture bytes go in as base64 character content; readObjects trims that text before
        // decoding it.
        w.writeCharacters(QString::fromLatin1(p.data.toBase64()));
        w.writeEndElement();
        return;
    }
    case ObjectKind::Line: {
        const auto &l = static_cast<const LineObject &>(o);
        w.writeStartElement(QStringLiteral("Line"));
        writeObjectBase(w, l);
        w.writeAttribute(QStringLiteral("color"), colorText(l.color));
        w.writeAttribute(QStringLiteral("lineWidth"), number(l.width));
        w.writeEndElement();
        return;
    }
    }
}

// --- reading ------------------------------------------------------------------------------------

class Reader
{
public:
    Reader(const QByteArray &xml, const QString &name) : m_xml(xml), m_name(name) {}

    void read(Report &report)
    {
        // Finding the root leaves m_depth at 1. nextChild(1) below then yields the root's children
        // at depth 2 and stops at the root's end tag.
        if (!nextElement())
            fail(QStringLiteral("is empty"));
        if (m_xml.name() != QLatin1String(FileRootElement))
            throw Error(QStringLiteral("%1 is not a report layout (its root element is \"%2\")")
                            .arg(m_name, m_xml.name().toString()));
        // toInt gives 0 for a missing or non-numeric version, so the range check refuses it just
        // like a version above FileVersion.
        const int version = attr(QStringLiteral("version")).toInt();
        if (version < 1 || version > FileVersion)
            fail(QStringLiteral("has layout version \"%1\", which this program does not read")
                     .arg(attr(QStringLiteral("version"))));
        // Sections may come in any order. Pages are added in file order, and unknown elements are
        // consumed by skip.
        while (nextChild(1)) {
            const auto n = m_xml.name();
            if (n == QLatin1String("DataSources")) {
                // Each child is taken by its attributes alone, whatever its element name. skip()
                // then passes over its content so the loop resumes at the next sibling.
                while (nextChild(2)) {
                    report.dataSourceNames << attr(QStringLiteral("name"));
                    skip();
                }
            } else if (n == QLatin1String("Variables")) {
                while (nextChild(2)) {
                    report.setVariable(attr(QStringLiteral("name")), attr(QStringLiteral("value")));
                    skip();
                }
            } else if (n == QLatin1String("Script")) {
                report.script = elementText();
            } else if (n == QLatin1String("Page")) {
                readPage(*report.addPage(attr(QStringLiteral("name"))));
            } else {
                skip();
            }
        }
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        // For example, "layout.fr3 ends too early": every reading error starts with the name the
        // caller gave.
        throw Error(QStringLiteral("%1 %2").arg(m_name, what));
    }

    void check()
    {
        // Runs after every token. A document type declaration refuses the whole file as soon as it
        // is met, and any stream error stops reading with the parser's message and line.
        if (m_xml.tokenType() == QXmlStreamReader::DTD)
            fail(QStringLiteral("holds a document type declaration and is refused"));
        if (m_xml.hasError())
            fail(QStringLiteral("is no readable layout: %1 (line %2)")
                     .arg(m_xml.errorString())
                     .arg(m_xml.lineNumber()));
    }

    // The next start element at any depth below the current one; false at the end.
    bool nextElement()
    {
        // m_depth counts open elements. enter raises it at every start tag and each end tag lowers
        // it. This loop does not stop at end tags, so it can leave the current element.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            check();
            if (m_xml.isStartElement()) {
                enter();
                return true;
            }
            if (m_xml.isEndElement())
                --m_depth;
        }
        check();
        return false;
    }

    // The next child element of the element at `depth`; false at its end.
    bool nextChild(int depth)
    {
        // This returns at any start tag, not only at direct children. Callers must consume each
        // returned element fully so the next start tag is a sibling. Example: inside a Page at
        // depth 2, a Band start makes depth 3 and returns true. The Page's end tag drops depth to
        // 1, below 2, and returns false.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            check();
            if (m_xml.isStartElement()) {
                enter();
                return true;
            }
            if (m_xml.isEndElement()) {
                --m_depth;
                if (m_depth < depth)
                    return false;
            }
        }
        check();
        // The stream ran out before the element at `depth` closed; fail never returns.
        fail(QStringLiteral("ends too early"));
    }

    void enter()
    {
        // Checked at every start tag, so m_depth never exceeds MaxFileDepth (32) without the file
        // being refused.
        if (++m_depth > MaxFileDepth)
            fail(QStringLiteral("nests deeper than %1 levels").arg(MaxFileDepth));
    }

    void countObject()
    {
        // Pages, bands, Text, Picture and Line elements all share this one count for the whole
        // file.
        if (++m_objects > MaxFileObjects)
            fail(QStringLiteral("holds more than %1 objects").arg(MaxFileObjects));
    }

    void skip()
    {
        // nextChild stops at every start tag, so this loop passes over descendants at any depth.
        // It ends only when this element's own end tag brings m_depth below the value it had on
        // entry.
        const int depth = m_depth;
        while (nextChild(depth))
            ;
    }

    QString elementText()
    {
        // Character data of nested elements is joined in as well: <Value>a<b>c</b>d</Value> gives
        // "acd". The method returns right after the element's own end tag.
        QString text;
        const int depth = m_depth;
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            check();
            if (m_xml.isCharacters())
                text += m_xml.text();
            else if (m_xml.isStartElement())
                enter();
            else if (m_xml.isEndElement() && --m_depth < depth)
                return text;
        }
        check();
        fail(QStringLiteral("ends too early"));
    }

    // A missing attribute gives an empty string.
    QString attr(const QString &name) const { return m_xml.attributes().value(name).toString(); }
    // One character; null when missing or empty.
    QChar charAttr(const QString &name) const
    {
        const QString v = attr(name);
        return v.isEmpty() ? QChar() : v.front();
    }
    bool boolAttr(const QString &name, bool def) const
    {
        const auto a = m_xml.attributes();
        // A present attribute is true only when it is exactly "1"; "true" or "yes" read as false.
        // The default applies only when the attribute is missing.
        return a.hasAttribute(name) ? a.value(name) == QLatin1String("1") : def;
    }
    double numberAttr(const QString &name, double def = 0) const
    {
        const auto a = m_xml.attributes();
        if (!a.hasAttribute(name))
            return def;
        bool ok = false;
        const double d = a.value(name).toDouble(&ok);
        // Text that is no number, or that gives an infinite or NaN value, refuses the file rather
        // than falling back to the default. The range check refuses 2e6 and passes -999999.
        if (!ok || !std::isfinite(d))
            fail(QStringLiteral("has no number in \"%1\" (line %2)").arg(name).arg(m_xml.lineNumber()));
        // Places and sizes become whole pixels on the screen: none comes near this.
        if (std::fabs(d) > MaxFileNumber)
            fail(QStringLiteral("has a number out of range in \"%1\" (line %2)")
                     .arg(name)
                     .arg(m_xml.lineNumber()));
        return d;
    }
    QColor colorAttr(const QString &name, const QColor &def = {}) const
    {
        const QString s = attr(name);
        // Three cases: a missing attribute gives the default, an empty one gives an invalid color
        // (no color), and text QColor cannot parse gives the default.
        if (s.isEmpty())
            return m_xml.attributes().hasAttribute(name) ? QColor() : def;
        const QColor c = QColor::fromString(s);
        return c.isValid() ? c : def;
    }
    template <typename E, size_t N> E enumAttr(const QString &name, const EnumText<E> (&table)[N]) const
    {
        // The match is exact and case-sensitive, so orientation="landscape" reads as Portrait, the
        // table's first value.
        const QString s = attr(name);
        for (const auto &t : table)
            if (s == QLatin1String(t.text))
                return t.value;
        return table[0].value;
    }

    TextFont readFont() const
    {
        TextFont f;
        f.name = attr(QStringLiteral("fontName"));
        // An empty or missing fontName takes the name of a default TextFont.
        if (f.name.isEmpty())
            f.name = TextFont().name;
        f.size = numberAttr(QStringLiteral("fontSize"), f.size);
        // The style passes through numberAttr, so it is bounded by MaxFileNumber and then
        // truncated to int. toQFont tests its style bits.
        f.style = int(numberAttr(QStringLiteral("fontStyle"), 0));
        f.color = colorAttr(QStringLiteral("fontColor"), Qt::black);
        return f;
    }

    void readObjectBase(ReportObject &o) const
    {
        o.name = attr(QStringLiteral("name"));
        o.geometry = QRectF(numberAttr(QStringLiteral("left")), numberAttr(QStringLiteral("top")),
                            numberAttr(QStringLiteral("width")),
                            numberAttr(QStringLiteral("height")));
        o.visible = boolAttr(QStringLiteral("visible"), true);
    }

    void readPage(Page &page)
    {
        // The page itself counts toward MaxFileObjects.
        countObject();
        PaperKind kind = enumAttr(QStringLiteral("paper"), PaperTexts);
        // Width and height default to 210 by 297 when missing, and are passed to setPaper together
        // with the kind.
        page.setPaper(kind, numberAttr(QStringLiteral("width"), 210),
                      numberAttr(QStringLiteral("height"), 297));
        page.orientation = enumAttr(QStringLiteral("orientation"), OrientationTexts);
        page.leftMarginMm = numberAttr(QStringLiteral("leftMargin"), 10);
        page.topMarginMm = numberAttr(QStringLiteral("topMargin"), 10);
        page.rightMarginMm = numberAttr(QStringLiteral("rightMargin"), 10);
        page.bottomMarginMm = numberAttr(QStringLiteral("bottomMargin"), 10);
        page.dotMatrix = boolAttr(QStringLiteral("dotMatrix"), false);
        // This is the Page element's own depth; nextChild(depth) ends at the Page's end tag.
        const int depth = m_depth;
        while (nextChild(depth)) {
            if (m_xml.name() != QLatin1String("Band")) {
                skip();
                continue;
            }
            countObject();
            BandKind bk;
            // An unknown band kind refuses the whole file, unlike unknown element names, which are
            // skipped.
            if (!bandKindFromName(attr(QStringLiteral("kind")), &bk))
                fail(QStringLiteral("has a band of unknown kind \"%1\" (line %2)")
                         .arg(attr(QStringLiteral("kind")))
                         .arg(m_xml.lineNumber()));
            Band *band = page.addBand(bk, attr(QStringLiteral("name")));
            band->top = numberAttr(QStringLiteral("top"));
            band->height = numberAttr(QStringLiteral("height"), 20);
            band->stretch = boolAttr(QStringLiteral("stretch"), false);
            band->visible = boolAttr(QStringLiteral("visible"), true);
            band->dataSource = attr(QStringLiteral("dataSource"));
            band->link = attr(QStringLiteral("link"));
            band->condition = attr(QStringLiteral("condition"));
            band->reprintOnNewPage = boolAttr(QStringLiteral("reprintOnNewPage"), false);
            // readObjects consumes up to the Band's end tag, so the next nextChild(depth) finds
            // the following Band.
            readObjects(*band);
        }
    }

    void readObjects(Band &band)
    {
        // Each branch must end on its element's end tag. Picture gets there through elementText,
        // Line and unknown elements through skip, and Text through readText's loop.
        const int depth = m_depth;
        while (nextChild(depth)) {
            const auto n = m_xml.name();
            if (n == QLatin1String("Text")) {
                countObject();
                band.add(readText());
            } else if (n == QLatin1String("Picture")) {
                countObject();
                auto p = std::make_unique<PictureObject>();
                readObjectBase(*p);
                p->fileName = attr(QStringLiteral("fileName"));
                p->keepAspectRatio = boolAttr(QStringLiteral("keepAspectRatio"), true);
                p->center = boolAttr(QStringLiteral("center"), true);
                p->data = QByteArray::fromBase64(elementText().trimmed().toLatin1());
                band.add(std::move(p));
            } else if (n == QLatin1String("Line")) {
                countObject();
                auto l = std::make_unique<LineObject>();
                readObjectBase(*l);
                l->color = colorAttr(QStringLiteral("color"), Qt::black);
                l->width = numberAttr(QStringLiteral("lineWidth"), 1);
                band.add(std::move(l));
                skip();
            } else {
                skip();
            }
        }
    }

    std::unique_ptr<TextObject> readText()
    {
        auto t = std::make_unique<TextObject>();
        readObjectBase(*t);
        t->font = readFont();
        t->fill = colorAttr(QStringLiteral("fill"));
        t->hAlign = enumAttr(QStringLiteral("hAlign"), HAlignTexts);
        t->vAlign = enumAttr(QStringLiteral("vAlign"), VAlignTexts);
        t->wordWrap = boolAttr(QStringLiteral("wordWrap"), true);
        t->autoGrow = boolAttr(QStringLiteral("autoGrow"), false);
        t->dotMatrix = boolAttr(QStringLiteral("dotMatrix"), false);
        // Every attribute is read before the loop below. Once nextChild moves on, attributes()
        // returns the child's attributes, not the Text's.
        const QString edges = attr(QStringLiteral("frame"));
        t->frame.left = edges.contains(u'L');
        t->frame.top = edges.contains(u'T');
        t->frame.right = edges.contains(u'R');
        t->frame.bottom = edges.contains(u'B');
        t->frame.width = numberAttr(QStringLiteral("frameWidth"), 1);
        t->frame.color = colorAttr(QStringLiteral("frameColor"), Qt::black);
        t->displayFormat.kind = enumAttr(QStringLiteral("formatKind"), FormatKindTexts);
        t->displayFormat.format = attr(QStringLiteral("format"));
        t->displayFormat.decimalSeparator = charAttr(QStringLiteral("decimalSeparator"));
        t->displayFormat.thousandSeparator = charAttr(QStringLiteral("thousandSeparator"));
        const int depth = m_depth;
        while (nextChild(depth)) {
            if (m_xml.name() == QLatin1String("Value")) {
                t->text = elementText();
            } else if (m_xml.name() == QLatin1String("Highlight")) {
                // The highlight attributes are read while the Highlight start tag is current;
                // skip() then consumes the element.
                t->highlight.condition = attr(QStringLiteral("condition"));
                t->highlight.active = boolAttr(QStringLiteral("active"), true);
                t->highlight.font = readFont();
                t->highlight.fill = colorAttr(QStringLiteral("fill"));
                skip();
            } else {
                skip();
            }
        }
        return t;
    }

    QXmlStreamReader m_xml;
    QString m_name;
    // The number of open elements, kept in step by enter and the end-tag handling in each reading
    // loop.
    int m_depth = 0;
    int m_objects = 0;
};

} // namespace

// Sections are always written in this order: DataSources, Variables, Script, then Pages. Empty
// values are still written as attributes, which the reader takes as empty texts.
QByteArray reportToXml(const Report &report)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QLatin1String(FileRootElement));
    w.writeAttribute(QStringLiteral("version"), QString::number(FileVersion));
    w.writeStartElement(QStringLiteral("DataSources"));
    for (const QString &name : report.dataSourceNames) {
        w.writeStartElement(QStringLiteral("DataSource"));
        w.writeAttribute(QStringLiteral("name"), name);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Variables"));
    for (const Variable &v : report.variables()) {
        w.writeStartElement(QStringLiteral("Variable"));
        w.writeAttribute(QStringLiteral("name"), v.name);
        w.writeAttribute(QStringLiteral("value"), v.value);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeTextElement(QStringLiteral("Script"), report.script);
    for (const auto &page : report.pages()) {
        w.writeStartElement(QStringLiteral("Page"));
        w.writeAttribute(QStringLiteral("name"), page->name);
        w.writeAttribute(QStringLiteral("paper"), enumText(PaperTexts, page->paper));
        w.writeAttribute(QStringLiteral("width"), number(page->paperWidthMm));
        w.writeAttribute(QStringLiteral("height"), number(page->paperHeightMm));
        w.writeAttribute(QStringLiteral("orientation"),
                         enumText(OrientationTexts, page->orientation));
        w.writeAttribute(QStringLiteral("leftMargin"), number(page->leftMarginMm));
        w.writeAttribute(QStringLiteral("topMargin"), number(page->topMarginMm));
        w.writeAttribute(QStringLiteral("rightMargin"), number(page->rightMarginMm));
        w.writeAttribute(QStringLiteral("bottomMargin"), number(page->bottomMarginMm));
        w.writeAttribute(QStringLiteral("dotMatrix"), boolText(page->dotMatrix));
        for (const auto &band : page->bands()) {
            w.writeStartElement(QStringLiteral("Band"));
            w.writeAttribute(QStringLiteral("kind"), bandKindName(band->kind));
            w.writeAttribute(QStringLiteral("name"), band->name);
            w.writeAttribute(QStringLiteral("top"), number(band->top));
            w.writeAttribute(QStringLiteral("height"), number(band->height));
            w.writeAttribute(QStringLiteral("stretch"), boolText(band->stretch));
            w.writeAttribute(QStringLiteral("visible"), boolText(band->visible));
            w.writeAttribute(QStringLiteral("dataSource"), band->dataSource);
            w.writeAttribute(QStringLiteral("link"), band->link);
            w.writeAttribute(QStringLiteral("condition"), band->condition);
            w.writeAttribute(QStringLiteral("reprintOnNewPage"), boolText(band->reprintOnNewPage));
            for (const auto &o : band->objects())
                writeObject(w, *o);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

void reportFromXml(Report &report, const QByteArray &xml, const QString &name)
{
    Report read;
    // The layout is read into a fresh Report and swapped in only after read returns. If Reader
    // throws, `report` keeps its contents.
    Reader(xml, name).read(read);
    report.swap(read);
}

void saveReport(const Report &report, const QString &path)
{
    // QSaveFile replaces the file at path only on commit. A failed open skips the write, and the
    // error text comes from the same object.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(reportToXml(report)) < 0 || !f.commit())
        throw Error(QStringLiteral("%1 cannot be written: %2").arg(path, f.errorString()));
}

void loadReport(Report &report, const QString &path)
{
    // The read is capped at MaxLayoutFileBytes. Each refusal reason is turned into an nv::Error
    // naming the path.
    std::optional<QByteArray> xml;
    try {
        xml = readOutsideFile(path, MaxLayoutFileBytes);
    } catch (const FileRefused &e) {
        switch (e.reason()) {
        case FileRefused::Reason::NotRegular:
            throw Error(QStringLiteral("%1 is no regular file and is refused").arg(path));
        case FileRefused::Reason::TooLarge:
            // The limit is shown in whole megabytes by integer division: 8388608 gives "8 MB", and
            // a 1.5 MB limit would show 1.
            throw Error(QStringLiteral("%1 is larger than %2 MB and is refused")
                            .arg(path)
                            .arg(e.limit() / (1024 * 1024)));
        case FileRefused::Reason::Unreadable:
            // An unreadable file falls through to the general "cannot be read" error with the
            // refusal's detail.
            break;
        }
        throw Error(QStringLiteral("%1 cannot be read: %2").arg(path, e.detail()));
    }
    // When no bytes come back, the error carries the system's text for ENOENT.
    if (!xml)
        throw Error(QStringLiteral("%1 cannot be read: %2").arg(path, qt_error_string(ENOENT)));
    reportFromXml(report, *xml, path);
}

} // namespace nv::report
