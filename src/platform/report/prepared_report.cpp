#include "platform/report/prepared_report.h"

#include <algorithm>

namespace nv::report {

std::vector<const PreparedItem *> PreparedPage::textItems() const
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
