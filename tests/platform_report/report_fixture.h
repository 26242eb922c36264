#pragma once
// Small layouts and rows for the band engine's tests.
#include "platform/report/report_engine.h"
#include "platform/report/report_model.h"
#include "platform/report/report_source.h"

#include <gtest/gtest.h>
#include <memory>

namespace reporttest {

using namespace nv::report;

// A band with one text per entry, side by side, 100 wide and as high as the band.
inline Band *addBand(Page *page, BandKind kind, const QString &name, double height,
                     const QStringList &texts = {}, const QString &source = {})
{
    Band *b = page->addBand(kind, name);
    b->height = height;
    b->dataSource = source;
    for (int i = 0; i < texts.size(); ++i)
        b->addText(name + QStringLiteral("_T") + QString::number(i + 1),
                   QRectF(i * 100, 0, 100, height), texts[i]);
    return b;
}

// Rows of (ADI text, DEPT text, TUTAR number).
inline std::unique_ptr<MemoryDataSource> people(int count)
{
    auto s = std::make_unique<MemoryDataSource>(std::vector<MemoryDataSource::Column>{
        {QStringLiteral("ADI"), nv::db::FieldKind::String},
        {QStringLiteral("DEPT"), nv::db::FieldKind::String},
        {QStringLiteral("TUTAR"), nv::db::FieldKind::Float}});
    for (int i = 1; i <= count; ++i)
        s->appendRow({QStringLiteral("Kişi %1").arg(i), QStringLiteral("D"), double(i)});
    return s;
}

inline std::unique_ptr<MemoryDataSource> rowsOf(const QStringList &names,
                                                const std::vector<QVariantList> &rows)
{
    std::vector<MemoryDataSource::Column> cols;
    for (const QString &n : names)
        cols.push_back({n, nv::db::FieldKind::String});
    return std::make_unique<MemoryDataSource>(cols, rows);
}

// All texts of the prepared report, page by page, in the order of their places.
inline std::vector<QStringList> pageTexts(const PreparedReport &r)
{
    std::vector<QStringList> out;
    for (const PreparedPage &p : r.pages)
        out.push_back(p.texts());
    return out;
}

inline QStringList allTexts(const PreparedReport &r)
{
    QStringList out;
    for (const PreparedPage &p : r.pages)
        out << p.texts();
    return out;
}

// A fixed clock for Date and Time.
inline QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 3, 7), QTime(8, 5, 30));
}

} // namespace reporttest
