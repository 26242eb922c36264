/*
 * Implements the layout model's ownership tree: a report owns its pages and variables, a page owns
 * its bands, and a band owns its objects, each through unique_ptr. Adding a child through its
 * owner also sets the child's back pointer, so band(), page() and report() lead back up. Name
 * lookups walk pages, then bands, then objects in stored order, compare without case, and return
 * the first match. The host-facing edits find their target by name and return false or null
 * without changing anything when it is missing or of another kind.
 */
#include "platform/report/report_model.h"

#include "platform/outside_file.h"

#include <QSet>

namespace nv::report {

namespace {
struct KindName {
    BandKind kind;
    const char *name;
};
// Maps each BandKind to its name. All ten kinds are listed, and both converters below search the
// table from the top.
const KindName BandKindNames[] = {
    {BandKind::ReportTitle, "ReportTitle"},     {BandKind::PageHeader, "PageHeader"},
    {BandKind::Header, "Header"},               {BandKind::MasterData, "MasterData"},
    {BandKind::DetailData, "DetailData"},       {BandKind::Footer, "Footer"},
    {BandKind::GroupHeader, "GroupHeader"},     {BandKind::GroupFooter, "GroupFooter"},
    {BandKind::ReportSummary, "ReportSummary"}, {BandKind::PageFooter, "PageFooter"},
};

} // namespace

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString bandKindName(BandKind kind)
{
    for (const KindName &k : BandKindNames)
        if (k.kind == kind)
            return QString::fromLatin1(k.name);
    // Only reached for a value outside the table, which yields an empty string.
    return {};
}

bool bandKindFromName(const QString &name, BandKind *kind)
{
    for (const KindName &k : BandKindNames) {
        // Unlike sameName, this match is exact and case-sensitive. On failure `*kind` is left
        // untouched.
        if (name == QLatin1String(k.name)) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

// --- Band ---------------------------------------------------------------------------------------

ReportObject *Band::add(std::unique_ptr<ReportObject> object)
{
    // The back pointer is set before the move, so the object's band() is already right once it is
    // stored. The band takes ownership of the object.
    object->m_band = this;
    m_objects.push_back(std::move(object));
    // The pointer stays valid after later adds, because a growing vector moves the unique_ptr but
    // not the object it holds.
    return m_objects.back().get();
}

TextObject *Band::addText(const QString &name, const QRectF &geometry, const QString &text)
{
    auto t = std::make_unique<TextObject>();
    t->name = name;
    t->geometry = geometry;
    t->text = text;
    // The cast holds because the object was just created as a TextObject.
    return static_cast<TextObject *>(add(std::move(t)));
}

bool Band::remove(ReportObject *object)
{
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
        if (it->get() == object) {
            // Erasing the unique_ptr deletes the object, so the caller's pointer dangles
            // afterwards.
            m_objects.erase(it);
            return true;
        }
    }
    return false;
}

// --- Page ---------------------------------------------------------------------------------------

void Page::setPaper(PaperKind kind, double customWidthMm, double customHeightMm)
{
    paper = kind;
    // Stores the portrait size for the kind. Custom takes the given sizes, which default to 0.
    switch (kind) {
    case PaperKind::A4:
        paperWidthMm = 210;
        paperHeightMm = 297;
        break;
    case PaperKind::A5:
        paperWidthMm = 148;
        paperHeightMm = 210;
        break;
    case PaperKind::Letter:
        paperWidthMm = 215.9;
        paperHeightMm = 279.4;
        break;
    case PaperKind::Custom:
        paperWidthMm = customWidthMm;
        paperHeightMm = customHeightMm;
        break;
    }
}

QSizeF Page::paperSizeMm() const
{
    // Landscape swaps width and height, so the stored fields always stay in portrait.
    if (orientation == Orientation::Landscape)
        return {paperHeightMm, paperWidthMm};
    return {paperWidthMm, paperHeightMm};
}

QSizeF Page::contentSize() const
{
    const QSizeF paperMm = paperSizeMm();
    // Example: A4 portrait with 10 mm margins gives (210-20)*96/25.4 ≈ 718.1 px by
    // (297-20)*96/25.4 ≈ 1046.9 px.
    return {(paperMm.width() - leftMarginMm - rightMarginMm) * PixelsPerMm,
            (paperMm.height() - topMarginMm - bottomMarginMm) * PixelsPerMm};
}

Band *Page::addBand(BandKind kind, const QString &name)
{
    auto b = std::make_unique<Band>(kind, name);
    b->m_page = this;
    // A new band goes 4 px below the lowest bottom of the existing bands, and the first band goes
    // at 0. Example: bands at top 0 with height 20 and at top 30 with height 40 give max(24, 74) =
    // 74.
    double top = 0;
    for (const auto &other : m_bands)
        top = std::max(top, other->top + other->height + 4);
    b->top = top;
    m_bands.push_back(std::move(b));
    return m_bands.back().get();
}

Band *Page::findBand(const QString &name) const
{
    for (const auto &b : m_bands)
        if (sameName(b->name, name))
            return b.get();
    return nullptr;
}

bool Page::removeBand(Band *band)
{
    for (auto it = m_bands.begin(); it != m_bands.end(); ++it) {
        if (it->get() == band) {
            // Deletes the band together with all its objects.
            m_bands.erase(it);
            return true;
        }
    }
    return false;
}

// --- Report -------------------------------------------------------------------------------------

Report::Report() = default;
Report::~Report() = default;

Page *Report::addPage(const QString &name)
{
    auto p = std::make_unique<Page>(name);
    p->m_report = this;
    m_pages.push_back(std::move(p));
    return m_pages.back().get();
}

ReportObject *Report::findObject(const QString &name, bool firstPageOnly) const
{
    for (const auto &page : m_pages) {
        for (const auto &band : page->bands())
            for (const auto &o : band->objects())
                if (sameName(o->name, name))
                    return o.get();
        // With firstPageOnly set, the loop stops after the first page's bands have been searched.
        if (firstPageOnly)
            break;
    }
    return nullptr;
}

TextObject *Report::findText(const QString &name, bool firstPageOnly) const
{
    ReportObject *o = findObject(name, firstPageOnly);
    // Returns null both when no object has the name and when the first object with it is not a
    // text.
    return o && o->kind() == ObjectKind::Text ? static_cast<TextObject *>(o) : nullptr;
}

std::vector<TextObject *> Report::textObjects() const
{
    std::vector<TextObject *> out;
    for (const auto &page : m_pages)
        for (const auto &band : page->bands())
            for (const auto &o : band->objects())
                if (o->kind() == ObjectKind::Text)
                    out.push_back(static_cast<TextObject *>(o.get()));
    return out;
}

Band *Report::findBand(const QString &name) const
{
    for (const auto &page : m_pages)
        if (Band *b = page->findBand(name))
            return b;
    return nullptr;
}

bool Report::setText(const QString &objectName, const QString &text)
{
    TextObject *t = findText(objectName);
    if (!t)
        return false;
    t->text = text;
    return true;
}

bool Report::loadPicture(const QString &objectName, const QString &path)
{
    ReportObject *o = findObject(objectName);
    if (!o || o->kind() != ObjectKind::Picture)
        return false;
    std::optional<QByteArray> bytes;
    try {
        // A FileRefused throw is treated as a failure, like an empty result. Other exceptions
        // propagate to the caller.
        bytes = readOutsideFile(path, MaxPictureFileBytes);
    } catch (const FileRefused &) {
    }
    if (!bytes)
        return false;
    auto *p = static_cast<PictureObject *>(o);
    // The picture's bytes and file name change only after a successful read.
    p->data = *bytes;
    p->fileName = path;
    return true;
}

bool Report::hideObject(const QString &objectName)
{
    ReportObject *o = findObject(objectName);
    if (!o)
        return false;
    o->visible = false;
    return true;
}

QString Report::uniqueName(const QString &base) const
{
    // Band and object names from every page are gathered in upper case, so the check is
    // case-insensitive. Variable names are not included.
    QSet<QString> used;
    for (const auto &page : m_pages)
        for (const auto &band : page->bands()) {
            used.insert(band->name.toUpper());
            for (const auto &o : band->objects())
                used.insert(o->name.toUpper());
        }
    // Counting starts at 1. For example, with Memo1 and Memo2 taken, the result is Memo3. The loop
    // ends because the set of used names is finite.
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!used.contains(name.toUpper()))
            return name;
    }
}

TextObject *Report::createText(const QString &bandName, const QRectF &geometry,
                               const QString &text, const QString &name)
{
    Band *band = findBand(bandName);
    if (!band)
        return nullptr;
    QString useName = name;
    // The given name is replaced when it is empty or already used by any object or band on any
    // page.
    if (useName.isEmpty() || findObject(useName) || findBand(useName))
        useName = uniqueName(QStringLiteral("Memo"));
    return band->addText(useName, geometry, text);
}

bool Report::removeBand(const QString &bandName)
{
    Band *band = findBand(bandName);
    // The band is removed by the page it records as its owner.
    return band && band->page()->removeBand(band);
}

bool Report::setGroupCondition(const QString &bandName, const QString &condition)
{
    Band *band = findBand(bandName);
    // Only group headers take a condition, so any other band kind returns false.
    if (!band || band->kind != BandKind::GroupHeader)
        return false;
    band->condition = condition;
    return true;
}

void Report::setOrientation(Orientation orientation, int pageIndex)
{
    // An index outside the pages is ignored without any signal.
    if (pageIndex >= 0 && pageIndex < int(m_pages.size()))
        m_pages[size_t(pageIndex)]->orientation = orientation;
}

bool Report::hasVariable(const QString &name) const
{
    for (const Variable &v : m_variables)
        if (sameName(v.name, name))
            return true;
    return false;
}

QString Report::variable(const QString &name) const
{
    for (const Variable &v : m_variables)
        if (sameName(v.name, name))
            return v.value;
    return {};
}

void Report::setVariable(const QString &name, const QString &value)
{
    for (Variable &v : m_variables) {
        if (sameName(v.name, name)) {
            v.value = value;
            return;
        }
    }
    // A new variable is appended, so the list keeps the order in which names were first set.
    m_variables.push_back({name, value});
}

bool Report::removeVariable(const QString &name)
{
    for (auto it = m_variables.begin(); it != m_variables.end(); ++it) {
        if (sameName(it->name, name)) {
            m_variables.erase(it);
            return true;
        }
    }
    return false;
}

void Report::swap(Report &other)
{
    std::swap(m_pages, other.m_pages);
    std::swap(m_variables, other.m_variables);
    std::swap(dataSourceNames, other.dataSourceNames);
    std::swap(script, other.script);
    // The unique_ptrs changed owners, so each page's report pointer is re-aimed. Bands and objects
    // point to pages and bands, which did not move, so they need no change.
    for (auto &p : m_pages)
        p->m_report = this;
    for (auto &p : other.m_pages)
        p->m_report = &other;
}

void Report::clear()
{
    // Clearing the pages deletes every band and object they own.
    m_pages.clear();
    m_variables.clear();
    dataSourceNames.clear();
    script.clear();
}

} // namespace nv::report
