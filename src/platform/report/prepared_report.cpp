#include "platform/report/prepared_report.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <deque>

namespace nv::report
{

namespace
{

// Packed form: the looks (everything but the place, row, text, line and picture), each once,
// then the items, each as its look's index, row, rectangle and what is its own.
class PackWriter
{
public:
    QByteArray out;
    template <class T> void put(T v) { out.append(reinterpret_cast<const char *>(&v), sizeof v); }
    void put(const QString &s)
    {
        put(quint32(s.size()));
        out.append(reinterpret_cast<const char *>(s.constData()),
                   s.size() * qsizetype(sizeof(QChar)));
    }
    void put(const QColor &c)
    {
        put(quint8(c.isValid()));
        put(c.rgba64());
    }
    void put(const QRectF &r)
    {
        put(r.x());
        put(r.y());
        put(r.width());
        put(r.height());
    }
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
    QString string()
    {
        const auto n = qsizetype(get<quint32>());
        QString s(reinterpret_cast<const QChar *>(m_p), n);
        m_p += n * qsizetype(sizeof(QChar));
        return s;
    }
    QColor color()
    {
        const bool valid = get<quint8>();
        const QRgba64 c = get<QRgba64>();
        return valid ? QColor::fromRgba64(c) : QColor();
    }
    QRectF rect()
    {
        const double x = get<double>(), y = get<double>(), w = get<double>(), h = get<double>();
        return QRectF(x, y, w, h);
    }

private:
    const char *m_p;
    const char *m_end;
};

void putLook(PackWriter &w, const PreparedItem &it)
{
    w.put(quint8(it.kind));
    w.put(it.objectName);
    w.put(it.font.name);
    w.put(it.font.size);
    w.put(qint32(it.font.style));
    w.put(it.font.color);
    w.put(quint8(it.hAlign));
    w.put(quint8(it.vAlign));
    w.put(quint8(it.wordWrap | it.fixedPitch << 1 | it.keepAspectRatio << 2 | it.center << 3));
    w.put(it.color);
    w.put(it.lineWidth);
}

PreparedItem getLook(PackReader &r)
{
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
    thread_local std::deque<Unpacked> kept;
    return kept;
}

void keep(const Unpacked &items)
{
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

const std::vector<PreparedItem> &PreparedPage::items() const
{
    if (m_open)
        return *m_open;
    if (Unpacked items = m_unpacked.lock()) {
        keep(items);
        return *items;
    }
    auto items = std::make_shared<std::vector<PreparedItem>>();
    if (!m_packed.isEmpty()) {
        PackReader r(m_packed);
        std::vector<PreparedItem> looks(r.get<quint32>());
        for (PreparedItem &look : looks)
            look = getLook(r);
        items->reserve(r.get<quint32>());
        while (!r.atEnd()) {
            PreparedItem it = looks.at(r.get<quint32>());
            it.row = r.get<qint32>();
            it.rect = r.rect();
            switch (it.kind) {
            case PreparedItem::Text:
                it.text = r.string();
                break;
            case PreparedItem::Line: {
                const double x1 = r.get<double>(), y1 = r.get<double>(), x2 = r.get<double>(),
                             y2 = r.get<double>();
                it.line = QLineF(x1, y1, x2, y2);
                break;
            }
            case PreparedItem::Picture:
                it.image = m_images.at(r.get<quint32>());
                break;
            case PreparedItem::Fill:
                break;
            }
            items->push_back(std::move(it));
        }
    }
    const Unpacked shared = std::move(items);
    m_unpacked = shared;
    keep(shared);
    return *shared;
}

std::vector<PreparedItem> &PreparedPage::editItems()
{
    // Copies of a page share what they hold until one of them changes it.
    if (!m_open || m_open.use_count() > 1)
        m_open = std::make_shared<std::vector<PreparedItem>>(items());
    m_packed.clear();
    m_images.clear();
    m_unpacked.reset();
    return *m_open;
}

void PreparedPage::pack()
{
    if (!m_open)
        return;
    PackWriter looks;
    PackWriter body;
    QHash<QByteArray, quint32> lookIds;
    quint32 lookCount = 0;
    std::vector<QImage> images;
    for (const PreparedItem &it : *m_open) {
        PackWriter look;
        putLook(look, it);
        auto id = lookIds.find(look.out);
        if (id == lookIds.end()) {
            id = lookIds.insert(look.out, lookCount++);
            looks.out += look.out;
        }
        body.put(id.value());
        body.put(qint32(it.row));
        body.put(it.rect);
        switch (it.kind) {
        case PreparedItem::Text:
            body.put(it.text);
            break;
        case PreparedItem::Line:
            body.put(it.line.x1());
            body.put(it.line.y1());
            body.put(it.line.x2());
            body.put(it.line.y2());
            break;
        case PreparedItem::Picture:
            body.put(quint32(images.size()));
            images.push_back(it.image);
            break;
        case PreparedItem::Fill:
            break;
        }
    }
    PackWriter all;
    all.put(lookCount);
    all.out += looks.out;
    all.put(quint32(m_open->size()));
    all.out += body.out;
    all.out.squeeze();
    m_packed = std::move(all.out);
    m_images = std::move(images);
    m_open.reset();
    m_unpacked.reset();
}

std::vector<const PreparedItem *> PreparedPage::textItems() const
{
    std::vector<const PreparedItem *> found;
    for (const PreparedItem &it : items())
        if (it.kind == PreparedItem::Text)
            found.push_back(&it);
    std::stable_sort(found.begin(), found.end(), [](const PreparedItem *a, const PreparedItem *b) {
        if (a->rect.top() != b->rect.top())
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    return found;
}

QStringList PreparedPage::texts() const
{
    QStringList out;
    for (const PreparedItem *it : textItems())
        out << it->text;
    return out;
}

} // namespace nv::report
