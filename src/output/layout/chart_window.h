#pragma once
// TFGrafik, the chart of the legacy report query: bars over a date-time X field, else a pie,
// over the detail rows of the chart data source (dsGrafik) or a summary grouped by X, printed
// on one landscape page.
#include "forms/prompts/simple_form.h"

class QComboBox;
class QLabel;
class QTabBar;

QT_BEGIN_NAMESPACE
class QBarSeries;
class QBarSet;
class QBarCategoryAxis;
class QChart;
class QChartView;
class QPieSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace nv::core
{
class TDDSet;
}
namespace nv::db
{
class DataSet;
class Dialect;
} // namespace nv::db

namespace nv::output
{

// The summary of `sql` for the chart: X and the sum of Y named like Y, grouped by X, over the
// text as a named sub-query. A trailing ORDER BY of the outer query (outside parentheses,
// literals, quoted names and comments) is cut, unless a LIMIT, OFFSET or FETCH after it needs
// it; a trailing ";" goes too.
QString ChartSummarySql(const QString &sql, const QString &xField, const QString &yField,
                        const db::Dialect &dialect);

class TFGrafik : public forms::TFSimple
{
    Q_OBJECT
public:
    explicit TFGrafik(QWidget *parent = nullptr);
    ~TFGrafik() override;

    void FormShow() override;
    // "&Grafiği Hazırla" draws and keeps the window open.
    void BtnPostClick() override;
    void GrafikCiz();
    void tcDetayOzetChange();
    void BtnYazdirClick();

    QLabel *LXFields, *LYFields;
    QComboBox *cbXFields, *cbYFields;
    QTabBar *tcDetayOzet;
    QChartView *GChart;
    QBarSeries *Series1;
    QBarSet *Series1Bar;
    QPieSeries *Series2;
    QBarCategoryAxis *AxisX;
    QValueAxis *AxisY;
    core::TDDSet *qOzet;
    QPushButton *BtnYazdir;

    QChart *chart() const;
    // The series the chart shows now.
    bool isActive(const QObject *series) const;

private:
    void FillFields();
    void drawBars(db::DataSet &ds, const QString &x, const QString &y);
    void drawPie(db::DataSet &ds, const QString &x, const QString &y);
    void deactivate();
    bool m_filling = false;
};

} // namespace nv::output
