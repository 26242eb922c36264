/*
 * Keeps a page's items either open, a shared vector while built or edited, or packed: pack()
 * writes each distinct look and each distinct number once, then every item as indices into them
 * with its row and its text, line or picture index, and compresses the whole. items() hands out a
 * shared vector, the open one, one still alive from an earlier unpack, or a fresh unpack, and
 * records unpacked ones in a per-thread list of the last KeptPages. editItems() copies when the
 * vector is shared and drops the packed form, so handed-out PageItems keep what they held.
 */
#include "platform/report/prepared_report.h"

#include <QHash>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <deque>

namespace nv::report
{

namespace
{

// Packed form: the looks (everything but the place, row, text, line and picture), each once;
// the numbers of the places and lines, each once; then the items, each as its look's index,
// row, the indices of its rectangle's numbers and what is its own. Counts and indices are
// written in 7-bit groups, texts as UTF-8 (or as UTF-16 when they are not valid UTF-16); the
// whole is kept compressed.
class PackWriter
{
public:
    QByteArray out;
    // Writes a value's raw bytes in the machine's byte order; get<T> reads them back the same way,
    // so the packed bytes depend on that order.
    template <class T> void put(T v) { out.append(reinterpret_cast<const char *>(&v), sizeof v); }
    // Seven bits per byte, lowest first, the top bit set on all but the last; e.g. 300 is written
    // as 0xAC 0x02, and a 64-bit value needs at most 10 bytes.
    void count(quint64 v)
    {
        char bytes[10];
        int n = 0;
        for (; v >= 0x80; v >>= 7)
            bytes[n++] = char(v | 0x80);
        bytes[n++] = char(v);
        out.append(bytes, n);
    }
    void put(const QString &s)
    {
        // The head is the length shifted left once, its low bit telling the form: even for a UTF-8
        // byte count, odd for a count of raw UTF-16 units; e.g. "abc" gives head 6 then three
        // bytes.
        if (QStringView(s).isValidUtf16()) {
            // At most three bytes a UTF-16 unit.
            m_utf8.resize(s.size() * 3);
            // appendToBuffer returns the end of what it wrote, so n is the UTF-8 byte count; the
            // stateless encoder treats every string on its own.
            const qsizetype n = m_toUtf8.appendToBuffer(m_utf8.data(), s) - m_utf8.data();
            count(quint64(n) << 1);
            out.append(m_utf8.constData(), n);
            return;
        }
        count(quint64(s.size()) << 1 | 1);
        out.append(reinterpret_cast<const char *>(s.constData()),
                   s.size() * qsizetype(sizeof(QChar)));
    }
    void put(const QColor &c)
    {
        // A validity byte comes first so an invalid colour reads back as invalid rather than as
        // the colour its rgba64 would give.
        put(quint8(c.isValid()));
        put(c.rgba64());
    }

private:
    QStringEncoder m_toUtf8{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    QByteArray m_utf8;
};

class PackReader
{
public:
    explicit PackReader(const QByteArray &in)
        : m_p(in.constData()), m_end(in.constData() + in.size())
    {
    }
    bool atEnd() const { return m_p >= m_end; }
    template <class T> T get()
    {
        T v;
        std::memcpy(&v, m_p, sizeof v);
        m_p += sizeof v;
        return v;
    }
    quint64 count()
    {
        quint64 v = 0;
        for (int shift = 0;; shift += 7) {
            // Undoes PackWriter::count: the low seven bits of each byte at a growing shift until a
            // byte without the top bit, e.g. 0xAC 0x02 gives 44 + (2 << 7) = 300.
            const auto b = quint8(*m_p++);
            v |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80))
                return v;
        }
    }
    QString string()
    {
        const quint64 head = count();
        const auto n = qsizetype(head >> 1);
        // An odd head means raw UTF-16 units copied as written; an even one a UTF-8 byte count.
        if (head & 1) {
            QString s(reinterpret_cast<const QChar *>(m_p), n);
            m_p += n * qsizetype(sizeof(QChar));
            return s;
        }
        QString s = QString::fromUtf8(m_p, n);
        m_p += n;
        return s;
    }
    QColor color()
    {
        const bool valid = get<quint8>();
        const QRgba64 c = get<QRgba64>();
        return valid ? QColor::fromRgba64(c) : QColor();
    }

private:
    const char *m_p;
    const char *m_end;
};

// The numbers of a page's places, each written once and named by its index.
class NumberTable
{
public:
    quint64 index(double v)
    {
        // Numbers are keyed by their bit pattern, so 0.0 and -0.0 get separate entries and each
        // comes back exactly; indices follow first use, e.g. the rect (0,0,10,10) gives 0,0,1,1.
        quint64 bits;
        std::memcpy(&bits, &v, sizeof v);
        if (const auto at = m_ids.constFind(bits); at != m_ids.cend())
            return at.value();
        m_ids.insert(bits, quint64(m_values.size()));
        m_values.push_back(v);
        return quint64(m_values.size() - 1);
    }
    void write(PackWriter &w) const
    {
        w.count(m_values.size());
        for (double v : m_values)
            w.put(v);
    }

private:
    QHash<quint64, quint64> m_ids;
    std::vector<double> m_values;
};

void putRect(PackWriter &w, NumberTable &numbers, const QRectF &r)
{
    // The order x, y, width, height is the one items() reads back into QRectF(x, y, w, h).
    w.count(numbers.index(r.x()));
    w.count(numbers.index(r.y()));
    w.count(numbers.index(r.width()));
    w.count(numbers.index(r.height()));
}

// An item as its look: two are the same look when they would write the same look.
struct Look {
    const PreparedItem *item;

    // Bitwise like NumberTable, so looks differing only in 0.0 against -0.0 stay apart and a NaN
    // matches itself.
    static bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    static bool same(const QColor &a, const QColor &b)
    {
        return a.isValid() == b.isValid() && a.rgba64() == b.rgba64();
    }
    static quint8 flags(const PreparedItem &it)
    {
        return quint8(it.wordWrap | it.fixedPitch << 1 | it.keepAspectRatio << 2 |
                      it.center << 3);
    }
    friend bool operator==(const Look &l, const Look &r)
    {
        const PreparedItem &a = *l.item, &b = *r.item;
        // Compares exactly the fields putLook writes; qHash below uses a subset of them, so equal
        // looks always hash alike.
        return a.kind == b.kind && a.objectName == b.objectName && a.font.name == b.font.name &&
               same(a.font.size, b.font.size) && a.font.style == b.font.style &&
               same(a.font.color, b.font.color) && a.hAlign == b.hAlign &&
               a.vAlign == b.vAlign && flags(a) == flags(b) && same(a.color, b.color) &&
               same(a.lineWidth, b.lineWidth);
    }
    friend size_t qHash(const Look &l, size_t seed)
    {
        const PreparedItem &it = *l.item;
        return qHashMulti(seed, int(it.kind), it.objectName, it.font.name, it.font.style,
                          it.font.color.rgba64().toArgb32(), int(it.hAlign), int(it.vAlign),
                          it.color.rgba64().toArgb32());
    }
};

void putLook(PackWriter &w, const PreparedItem &it)
{
    // The field order has to match getLook's; the flags byte holds word wrap in bit 0, fixed pitch
    // in 1, keep aspect ratio in 2 and center in 3.
    w.put(quint8(it.kind));
    w.put(it.objectName);
    w.put(it.font.name);
    w.put(it.font.size);
    w.put(qint32(it.font.style));
    w.put(it.font.color);
    w.put(quint8(it.hAlign));
    w.put(quint8(it.vAlign));
    w.put(Look::flags(it));
    w.put(it.color);
    w.put(it.lineWidth);
}

PreparedItem getLook(PackReader &r)
{
    // Builds a look only: rect, row, text, line and image stay default for items() to fill per
    // item.
    PreparedItem it;
    it.kind = PreparedItem::Kind(r.get<quint8>());
    it.objectName = r.string();
    it.font.name = r.string();
    it.font.size = r.get<double>();
    it.font.style = r.get<qint32>();
    it.font.color = r.color();
    it.hAlign = HAlign(r.get<quint8>());
    it.vAlign = VAlign(r.get<quint8>());
    const auto flags = r.get<quint8>();
    it.wordWrap = flags & 1;
    it.fixedPitch = flags & 2;
    it.keepAspectRatio = flags & 4;
    it.center = flags & 8;
    it.color = r.color();
    it.lineWidth = r.get<double>();
    return it;
}

// The unpacked items of the pages read last on this thread, the latest at the back.
using Unpacked = std::shared_ptr<const std::vector<PreparedItem>>;
std::deque<Unpacked> &keptPages()
{
    // thread_local, so each thread keeps its own list of recent pages.
    thread_local std::deque<Unpacked> kept;
    return kept;
}

void keep(const Unpacked &items)
{
    // Moves the items to the back as most recent and drops the front beyond KeptPages; e.g.
    // reading 17 distinct pages in turn drops the first, whose items are then unpacked again next
    // time unless a PageItems still holds them.
    auto &kept = keptPages();
    if (!kept.empty() && kept.back() == items)
        return;
    const auto at = std::find(kept.begin(), kept.end(), items);
    if (at != kept.end())
        kept.erase(at);
    kept.push_back(items);
    while (kept.size() > size_t(PreparedPage::KeptPages))
        kept.pop_front();
}

} // namespace

const PageItems::Items &PageItems::all() const
{
    // A default PageItems holds nothing and reads as this empty list.
    static const Items none;
    return m_items ? *m_items : none;
}

std::vector<const PreparedItem *> PageItems::textsByPlace() const
{
    std::vector<const PreparedItem *> found;
    for (const PreparedItem &it : all())
        if (it.kind == PreparedItem::Text)
            found.push_back(&it);
    // Items with equal top and left keep their page order.
    std::stable_sort(found.begin(), found.end(), [](const PreparedItem *a, const PreparedItem *b) {
        if (a->rect.top() != b->rect.top())
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    return found;
}

PageItems PreparedPage::items() const
{
    // An open page hands out its live vector; a later editItems sees it shared and copies before
    // changing it.
    if (m_open)
        return PageItems(m_open);
    // Items unpacked earlier and still held anywhere are reused and marked recent.
    if (Unpacked items = m_unpacked.lock()) {
        keep(items);
        return PageItems(std::move(items));
    }
    auto items = std::make_shared<std::vector<PreparedItem>>();
    // An empty packed form, never packed or packed while empty, gives no items.
    const QByteArray plain = m_packed.isEmpty() ? QByteArray() : qUncompress(m_packed);
    if (!plain.isEmpty()) {
        PackReader r(plain);
        // The reading order mirrors pack(): look count and looks, number count and numbers, item
        // count, then the items.
        std::vector<PreparedItem> looks(r.count());
        for (PreparedItem &look : looks)
            look = getLook(r);
        std::vector<double> numbers(r.count());
        for (double &v : numbers)
            v = r.get<double>();
        const auto number = [&] { return numbers.at(r.count()); };
        // The item count only sizes the vector; items are read until the bytes run out.
        items->reserve(r.count());
        while (!r.atEnd()) {
            PreparedItem it = looks.at(r.count());
            const quint64 row = r.count();
            // Undoes pack's zigzag: 1 gives -1, 6 gives 3.
            it.row = int(row >> 1 ^ (0 - (row & 1))); // zigzag
            const double x = number(), y = number(), w = number(), h = number();
            it.rect = QRectF(x, y, w, h);
            switch (it.kind) {
            case PreparedItem::Text:
                it.text = r.string();
                break;
            case PreparedItem::Line: {
                const double x1 = number(), y1 = number(), x2 = number(), y2 = number();
                it.line = QLineF(x1, y1, x2, y2);
                break;
            }
            case PreparedItem::Picture:
                // Pictures are not in the packed bytes; the index points into m_images kept beside
                // them.
                it.image = m_images.at(r.count());
                break;
            case PreparedItem::Fill:
                break;
            }
            items->push_back(std::move(it));
        }
    }
    Unpacked shared = std::move(items);
    // Held weakly by the page and strongly by the thread's recent list; once that list and every
    // PageItems let go, the next call unpacks again.
    m_unpacked = shared;
    keep(shared);
    return PageItems(std::move(shared));
}

std::vector<PreparedItem> &PreparedPage::editItems()
{
    // Copies of a page, and the items handed out, share what they hold until the page changes.
    if (!m_open || m_open.use_count() > 1) {
        // The current items, packed or open, are copied so PageItems handed out earlier keep their
        // own.
        const PageItems current = items();
        m_open = std::make_shared<std::vector<PreparedItem>>(current.begin(), current.end());
    }
    // Edited items make the packed form and any unpacked view stale, so the open vector becomes
    // the only copy until pack().
    m_packed.clear();
    m_images.clear();
    m_unpacked.reset();
    return *m_open;
}

void PreparedPage::pack()
{
    if (!m_open)
        return;
    // An empty page keeps no packed form at all, which items() reads as no items.
    if (m_open->empty()) {
        m_open.reset();
        return;
    }
    PackWriter looks;
    PackWriter body;
    NumberTable numbers;
    QHash<Look, quint32> lookIds;
    std::vector<QImage> images;
    for (const PreparedItem &it : *m_open) {
        // A new look gets the next id, the count of looks seen so far, and is written to `looks`
        // only then.
        quint32 id = quint32(lookIds.size());
        if (const auto at = lookIds.constFind(Look{&it}); at != lookIds.cend()) {
            id = at.value();
        } else {
            lookIds.insert(Look{&it}, id);
            putLook(looks, it);
        }
        body.count(id);
        // Zigzag keeps small negative rows small: -1 gives 1, 0 gives 0, 3 gives 6.
        body.count(quint32(it.row) << 1 ^ quint32(it.row >> 31)); // zigzag
        putRect(body, numbers, it.rect);
        switch (it.kind) {
        case PreparedItem::Text:
            body.put(it.text);
            break;
        case PreparedItem::Line:
            body.count(numbers.index(it.line.x1()));
            body.count(numbers.index(it.line.y1()));
            body.count(numbers.index(it.line.x2()));
            body.count(numbers.index(it.line.y2()));
            break;
        case PreparedItem::Picture:
            // Only the picture's index is written; the image itself goes to m_images.
            body.count(images.size());
            images.push_back(it.image);
            break;
        case PreparedItem::Fill:
            break;
        }
    }
    // Looks and body are built apart because the number table is complete only after every item;
    // the final order is looks, numbers, item count, body.
    PackWriter all;
    all.count(quint64(lookIds.size()));
    all.out += looks.out;
    numbers.write(all);
    all.count(m_open->size());
    all.out += body.out;
    m_packed = qCompress(all.out, 1); // the fastest level: texts of a page repeat
    // Drops qCompress's spare capacity, since the packed form is kept for as long as the page.
    m_packed.squeeze();
    m_images = std::move(images);
    // PageItems that shared the open vector keep it alive on their own.
    m_open.reset();
}

QStringList PreparedPage::texts() const
{
    // held keeps the items alive while the pointers from textsByPlace are read.
    const PageItems held = items();
    QStringList out;
    for (const PreparedItem *it : held.textsByPlace())
        out << it->text;
    return out;
}

} // namespace nv::report
