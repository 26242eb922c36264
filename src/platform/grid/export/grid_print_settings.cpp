/*
 * Saves the print settings to the INI section PrintSettings and restores them from it, maps the
 * paper to and from numeric platform paper codes, and builds a Qt page layout from lengths kept in
 * thousandths of a millimetre. write and read do the work. toSection and fromSection run them over
 * INI text, and toText and fromText add and check a marker line before that section. read fills a
 * local copy and assigns it only when every check passes, so a refused text leaves the settings
 * unchanged.
 */
#include "platform/grid/export/grid_print_settings.h"

#include "platform/grid/model/grid_ini_text.h"
#include "platform/ini/ini_file.h"

#include <optional>

namespace nv::grid
{

namespace
{
const QString sec = QStringLiteral("PrintSettings");

// Returns the integer under key, or nothing when the key is absent or its trimmed text is not an
// integer: " 12 " gives 12, "12mm" gives nothing.
std::optional<int> number(const ini::IniFile &f, const QString &key)
{
    const std::optional<QString> v = f.value(sec, key);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const int n = v->trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Key suffixes in the order left, centre, right. The centre text is stored as "Center", so
// header.centre goes under "HeaderCenter".
const char *const partKeys[] = {"Left", "Center", "Right"};
} // namespace

QPageLayout PrintSettings::pageLayout() const
{
    QPageSize size(paper);
    // Custom sizes are in thousandths of a millimetre, so 210000 by 297000 becomes a 210 by 297 mm
    // page. ExactMatch keeps Qt from snapping it to a standard size.
    if (paper == QPageSize::Custom)
        size = QPageSize(QSizeF(paperWidth / 1000.0, paperHeight / 1000.0),
                         QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    // A size Qt rejects, such as a zero width, falls back to A4, so the layout is always built on
    // a valid page.
    if (!size.isValid())
        size = QPageSize(QPageSize::A4);
    const QMarginsF margins(marginLeft / 1000.0, marginTop / 1000.0, marginRight / 1000.0,
                            marginBottom / 1000.0);
    return QPageLayout(size, orientation, margins, QPageLayout::Millimeter);
}

int PrintSettings::paperCode() const
{
    switch (paper) {
    case QPageSize::A4:
        return paperCodeA4;
    case QPageSize::A5:
        return paperCodeA5;
    case QPageSize::Letter:
        return paperCodeLetter;
    case QPageSize::Custom:
        return paperCodeCustom;
    default:
        return 0;
    }
}

bool PrintSettings::setPaperCode(int code, int width, int height)
{
    switch (code) {
    case paperCodeA4:
        paper = QPageSize::A4;
        return true;
    case paperCodeA5:
        paper = QPageSize::A5;
        return true;
    case paperCodeLetter:
        paper = QPageSize::Letter;
        return true;
    case paperCodeCustom:
        // A custom code without a positive size is refused, and paper, width and height stay as
        // they were.
        if (width <= 0 || height <= 0)
            return false;
        paper = QPageSize::Custom;
        paperWidth = width;
        paperHeight = height;
        return true;
    default:
        return false;
    }
}

void PrintSettings::write(ini::IniFile &f) const
{
    // Every value goes through IniFile::oneLine, and read passes the texts back through
    // IniFile::multiLine. The two must stay paired for texts to read back as written.
    const auto put = [&](const QString &key, const QString &value) {
        f.writeString(sec, key, ini::IniFile::oneLine(value));
    };
    const auto num = [&](const QString &key, int value) { put(key, QString::number(value)); };
    // The paper is stored as Qt's page size id, not as the code paperCode gives. read checks it
    // against LastPageSize.
    num("Paper", int(paper));
    num("PaperWidth", paperWidth);
    num("PaperHeight", paperHeight);
    put("Orientation", orientation == QPageLayout::Landscape ? "Landscape" : "Portrait");
    num("MarginLeft", marginLeft);
    num("MarginTop", marginTop);
    num("MarginRight", marginRight);
    num("MarginBottom", marginBottom);
    const Parts *parts[] = {&header, &footer};
    const char *const names[] = {"Header", "Footer"};
    for (int p = 0; p < 2; ++p) {
        const QString texts[] = {parts[p]->left, parts[p]->centre, parts[p]->right};
        for (int i = 0; i < 3; ++i)
            put(QString::fromLatin1(names[p]) + partKeys[i], texts[i]);
    }
    num("HeaderDistance", headerDistance);
    num("FooterDistance", footerDistance);
    put("Title", title);
    put("TitleFont", titleFont.toString());
    num("ShrinkToPageWidth", shrinkToPageWidth ? 1 : 0);
}

bool PrintSettings::read(const ini::IniFile &f)
{
    if (!f.sectionExists(sec))
        return false;
    // Changes go into this copy and reach *this only at the end, so any early false leaves the
    // current settings untouched.
    PrintSettings s;
    const auto paperId = number(f, "Paper"), width = number(f, "PaperWidth"),
               height = number(f, "PaperHeight"), ml = number(f, "MarginLeft"),
               mt = number(f, "MarginTop"), mr = number(f, "MarginRight"),
               mb = number(f, "MarginBottom"), hd = number(f, "HeaderDistance"),
               fd = number(f, "FooterDistance"), shrink = number(f, "ShrinkToPageWidth");
    const QString orient = f.readString(sec, "Orientation").trimmed();
    // Every numeric key is required: a missing, non-numeric or negative value refuses the whole
    // section.
    for (const auto &n : {paperId, width, height, ml, mt, mr, mb, hd, fd, shrink})
        if (!n || *n < 0)
            return false;
    if (*paperId > int(QPageSize::LastPageSize) || (orient != u"Landscape" && orient != u"Portrait"))
        return false;
    s.paper = QPageSize::PageSizeId(*paperId);
    s.paperWidth = *width;
    s.paperHeight = *height;
    s.orientation = orient == u"Landscape" ? QPageLayout::Landscape : QPageLayout::Portrait;
    s.marginLeft = *ml;
    s.marginTop = *mt;
    s.marginRight = *mr;
    s.marginBottom = *mb;
    Parts *parts[] = {&s.header, &s.footer};
    const char *const names[] = {"Header", "Footer"};
    for (int p = 0; p < 2; ++p) {
        QString *texts[] = {&parts[p]->left, &parts[p]->centre, &parts[p]->right};
        for (int i = 0; i < 3; ++i)
            *texts[i] = ini::IniFile::multiLine(f.readString(sec, QString::fromLatin1(names[p]) + partKeys[i]));
    }
    s.headerDistance = *hd;
    s.footerDistance = *fd;
    s.title = ini::IniFile::multiLine(f.readString(sec, "Title"));
    const QString font = f.readString(sec, "TitleFont");
    // An empty TitleFont keeps the default font. A text QFont cannot parse refuses the section.
    if (!font.isEmpty() && !s.titleFont.fromString(font))
        return false;
    s.shrinkToPageWidth = *shrink != 0;
    *this = s;
    return true;
}

QString PrintSettings::toSection() const
{
    return initext::write([&](ini::IniFile &f) { write(f); });
}

bool PrintSettings::fromSection(const QString &ini)
{
    bool ok = false;
    // ok stays false when initext::read cannot put the text in its temporary file, because the
    // callback then never runs.
    initext::read(ini, [&](const ini::IniFile &f) { ok = read(f); });
    return ok;
}

QString PrintSettings::toText() const
{
    return QString::fromLatin1(printSettingsMarker) + QStringLiteral("\r\n") + toSection();
}

bool PrintSettings::fromText(const QString &text)
{
    // A first line that is not exactly the marker, such as "NVPRINT 2", is refused before any INI
    // is read.
    if (initext::firstLine(text) != QLatin1String(printSettingsMarker))
        return false;
    return fromSection(initext::afterFirstLine(text));
}

} // namespace nv::grid
