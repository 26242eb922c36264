#include "platform/report/prepared_report.h"

#include <algorithm>

namespace nv::report {

QStringList PreparedPage::texts() const
{
    std::vector<const PreparedItem *> found;
    for (const PreparedItem &it : items)
        if (it.kind == PreparedItem::Text)
            found.push_back(&it);
    std::stable_sort(found.begin(), found.end(), [](const PreparedItem *a, const PreparedItem *b) {
        if (a->rect.top() != b->rect.top())
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList out;
    for (const PreparedItem *it : found)
        out << it->text;
    return out;
}

} // namespace nv::report
