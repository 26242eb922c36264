/*
 * A window that charts one field of a dataset against another. Fields of the kinds isValueKind
 * accepts fill the Y combo, and all others fill the X combo. GrafikCiz draws bars in time order
 * when X is a date-time field, and otherwise a pie of Y by X. Every draw first detaches the two
 * reusable series and both axes from the chart and empties them, then fills one again. The ÖZET
 * tab wraps FSDM->q's SQL, through ChartSummarySql, into a grouped sum opened read-only in qOzet
 * and sets qOzet as outputState().dsGrafik, while DETAY sets FSDM->q back. m_filling stops combo
 * and tab changes made by code from redrawing.
 */
#include "output/layout/chart_window.h"

#include "core/data/ddset.h"
#include "core/data/fsdm.h"
#include "core/data/logs.h"
#include "core/text/sql_text.h"
#include "output/values/output_state.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/error.h"
#include "platform/print/printer_list.h"
#include "platform/text/formats.h"
#include "platform/ui/prompt.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLegendMarker>
#include <QLocale>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <vector>

namespace nv::output
{

namespace
{

using db::FieldKind;

// Decides which combo a field goes into. Kinds not listed, date-time among them, go to the X
// combo.
bool isValueKind(FieldKind k)
{
    switch (k) {
    case FieldKind::Smallint:
    case FieldKind::Integer:
    case FieldKind::Word:
    case FieldKind::Float:
    case FieldKind::Currency:
    case FieldKind::AutoInc:
        return true;
    default:
        return false;
    }
}

// Letters, digits, _ and $ make up one word, so a name like a_1 is read whole.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The code of `sql` read at depth 0: each word with its start; literals, quoted names and
// comments are skipped, and so is everything inside parentheses.
struct TopWord {
    QString word;
    qsizetype start;
};

std::vector<TopWord> topLevelWords(const QString &sql)
{
    std::vector<TopWord> words;
    int depth = 0;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto skipQuoted = [&](QChar close) {
        for (++i; i < n; ++i) {
            if (sql[i] == close) {
                if (i + 1 < n && sql[i + 1] == close && close != u']') {
                    ++i;
                    continue;
                }
                ++i;
                return;
            }
        }
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            skipQuoted(c);
        } else if (c == u'[') {
            skipQuoted(u']');
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // A -- comment runs to the newline. The newline itself is then passed over by the last
            // branch.
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            --depth;
            ++i;
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(sql[i]))
                ++i;
            // Words inside parentheses are read but dropped, so an ORDER BY in a subquery is never
            // seen. A word's start is its offset in sql, and the left cut in ChartSummarySql
            // relies on that.
            if (depth == 0)
                words.push_back({sql.mid(start, i - start).toUpper(), start});
        } else {
            ++i;
        }
    }
    return words;
}

// `sql` without a trailing ";" and blanks.
QString withoutTrailingSemicolon(QString sql)
{
    // Loops, so both "x ; ;" and "x;;" become "x".
    for (;;) {
        sql = sql.trimmed();
        if (!sql.endsWith(u';'))
            return sql;
        sql.chop(1);
    }
}

// The X text of a row as the chart shows it: a date-time as "dd mmm", else the field's text.
QString dayLabel(const QDateTime &value)
{
    // An invalid value gives an empty label.
    return value.isValid() ? fmt::formatDateTime(QStringLiteral("dd mmm"), value) : QString();
}

// Reads the X and Y fields of each row; a binding error ends the reading, and the chart shows
// what was read.
template <class Read> void eachRow(db::DataSet &ds, const QString &x, const QString &y, Read read)
{
    try {
        const db::Field *xf = ds.fieldByName(x);
        const db::Field *yf = ds.fieldByName(y);
        for (ds.first(); !ds.eof(); ds.next())
            read(*xf, *yf);
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &) {
    }
}

} // namespace

QString ChartSummarySql(const QString &sql, const QString &xField, const QString &yField,
                        const db::Dialect &dialect)
{
    QString inner = withoutTrailingSemicolon(sql);
    const std::vector<TopWord> words = topLevelWords(inner);
    // Scans from the end for the last top-level ORDER BY and cuts everything from ORDER onward. A
    // LIMIT, OFFSET or FETCH after it keeps the clause, since the rows picked then depend on the
    // order. Only the last pair is checked.
    for (size_t i = words.size(); i-- > 1;) {
        if (words[i - 1].word != QLatin1String("ORDER") || words[i].word != QLatin1String("BY"))
            continue;
        const bool needed =
            std::any_of(words.begin() + qsizetype(i), words.end(), [](const TopWord &w) {
                return w.word == QLatin1String("LIMIT") || w.word == QLatin1String("OFFSET") ||
                       w.word == QLatin1String("FETCH");
            });
        if (!needed)
            inner = inner.left(words[i - 1].start).trimmed();
        break;
    }
    const QString x = dialect.identifier(xField);
    const QString y = dialect.identifier(yField);
    // The sum is named after the Y field, so the summary has the same field names as the detail.
    // GrafikCiz then finds both combo texts again without FillFields running. For "select a,b from
    // t order by a;", the result is SELECT a, SUM(b) AS b FROM (select a,b from t\n) AS OZET GROUP
    // BY a, with names quoted by the dialect.
    return QStringLiteral("SELECT %1, SUM(%2) AS %2 FROM (%3\n) AS OZET GROUP BY %1")
        .arg(x, y, inner);
}

TFGrafik::TFGrafik(QWidget *parent) : TFSimple(parent)
{
    setObjectName(QStringLiteral("FGrafik"));
    setWindowTitle(QStringLiteral("Grafik"));
    resize(900, 600);
    BtnPost->setText(QStringLiteral("&Grafiği Hazırla"));
    BtnVazgec->setText(QStringLiteral("&Kapat"));
    Panel44->setFixedWidth(320);
    BtnYazdir = new QPushButton(QStringLiteral("&Yazdır"), Panel1);
    BtnYazdir->setObjectName(QStringLiteral("BtnYazdir"));
    // The print button goes just before Panel44 when the button bar is a horizontal layout.
    // Otherwise it is not placed in any layout.
    if (auto *bar = qobject_cast<QHBoxLayout *>(Panel1->layout()))
        bar->insertWidget(bar->indexOf(Panel44), BtnYazdir);

    auto *column = new QVBoxLayout(Panel3);
    auto *fields = new QHBoxLayout;
    LXFields = new QLabel(QStringLiteral("X Ekseni"), Panel3);
    cbXFields = new QComboBox(Panel3);
    cbXFields->setObjectName(QStringLiteral("cbXFields"));
    LXFields->setBuddy(cbXFields);
    LYFields = new QLabel(QStringLiteral("Y Ekseni"), Panel3);
    cbYFields = new QComboBox(Panel3);
    cbYFields->setObjectName(QStringLiteral("cbYFields"));
    LYFields->setBuddy(cbYFields);
    for (QComboBox *c : {cbXFields, cbYFields})
        c->setMinimumWidth(180);
    fields->addWidget(LXFields);
    fields->addWidget(cbXFields);
    fields->addSpacing(16);
    fields->addWidget(LYFields);
    fields->addWidget(cbYFields);
    fields->addStretch();
    column->addLayout(fields);

    tcDetayOzet = new QTabBar(Panel3);
    tcDetayOzet->setObjectName(QStringLiteral("tcDetayOzet"));
    tcDetayOzet->setDocumentMode(true);
    tcDetayOzet->setDrawBase(false);
    tcDetayOzet->addTab(QStringLiteral("DETAY"));
    tcDetayOzet->addTab(QStringLiteral("ÖZET"));
    tcDetayOzet->setStyleSheet(QStringLiteral("QTabBar::tab { border: none; padding: 4px 14px; }"
                                              "QTabBar::tab:selected { font-weight: bold; }"));
    column->addWidget(tcDetayOzet);

    auto *c = new QChart;
    c->setBackgroundBrush(Qt::white);
    c->setPlotAreaBackgroundBrush(Qt::white);
    c->setPlotAreaBackgroundVisible(true);
    // Values on the bars and the axes in the program's Turkish number format.
    c->setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    c->setLocalizeNumbers(true);
    GChart = new QChartView(c, Panel3);
    GChart->setObjectName(QStringLiteral("GChart"));
    GChart->setRenderHint(QPainter::Antialiasing);
    GChart->setBackgroundBrush(Qt::white);
    column->addWidget(GChart, 1);

    // Both series and the bar axes belong to the window while the chart does not show them.
    Series1 = new QBarSeries(this);
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setLabelsVisible(true);
    Series1->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    Series1Bar = new QBarSet(QStringLiteral("Bar"));
    // The BGR value 16744448.
    Series1Bar->setColor(QColor(0, 128, 255));
    Series1Bar->setBorderColor(QColor(0, 128, 255));
    Series1Bar->setLabelColor(Qt::black);
    Series1->append(Series1Bar);
    Series2 = new QPieSeries(this);
    Series2->setObjectName(QStringLiteral("Series2"));
    AxisX = new QBarCategoryAxis(this);
    AxisX->setTruncateLabels(false);
    AxisY = new QValueAxis(this);

    // Owned by the window, so the summary query is destroyed with it.
    qOzet = new core::TDDSet(this);
    qOzet->setObjectName(QStringLiteral("qOzet"));

    // A change of field draws again; over the summary, the summary of the new fields.
    for (QComboBox *c : {cbXFields, cbYFields})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            // While FillFields rebuilds the combos, their index changes do not redraw.
            if (m_filling)
                return;
            // While the summary is the source, a field change builds the summary again for the new
            // fields instead of redrawing the old grouping.
            if (outputState().dsGrafik == qOzet)
                tcDetayOzetChange();
            else
                GrafikCiz();
        });
    connect(tcDetayOzet, &QTabBar::currentChanged, this, [this] {
        if (!m_filling)
            tcDetayOzetChange();
    });
    bindButton(BtnYazdir, [this] { BtnYazdirClick(); });
}

TFGrafik::~TFGrafik()
{
    // The chart data source goes back to the shared query with the window's summary.
    if (outputState().dsGrafik == qOzet)
        outputState().dsGrafik = nullptr;
}

QChart *TFGrafik::chart() const
{
    return GChart->chart();
}

bool TFGrafik::isActive(const QObject *series) const
{
    // False when the series is not on the chart at all, whatever its own visibility.
    for (QAbstractSeries *s : chart()->series())
        if (s == series)
            return s->isVisible();
    return false;
}

void TFGrafik::FormShow()
{
    TFSimple::FormShow();
    // The combos are filled before the first draw, so GrafikCiz finds field names to read.
    FillFields();
    setWindowState(windowState() | Qt::WindowMaximized);
    GrafikCiz();
}

void TFGrafik::BtnPostClick()
{
    // mrNone keeps the window open after the button, so drawing does not close it.
    setModalResult(forms::mrNone);
    GrafikCiz();
}

void TFGrafik::FillFields()
{
    m_filling = true;
    cbXFields->clear();
    cbYFields->clear();
    if (db::DataSet *ds = GrafikDataSet(); ds && ds->isActive()) {
        for (int i = 0; i < ds->fieldCount(); ++i) {
            const db::Field *f = ds->fields(i);
            (isValueKind(f->dataType()) ? cbYFields : cbXFields)->addItem(f->fieldName());
        }
    }
    // The first item is selected when there is one, so a dataset with a numeric field and another
    // field draws at once. An empty combo gets index -1 and an empty text.
    cbXFields->setCurrentIndex(cbXFields->count() > 0 ? 0 : -1);
    cbYFields->setCurrentIndex(cbYFields->count() > 0 ? 0 : -1);
    m_filling = false;
}

void TFGrafik::deactivate()
{
    QChart *c = chart();
    // The chart hands removed series and axes back without a parent.
    for (QAbstractSeries *s : c->series()) {
        // The series and axes are detached rather than deleted, so each draw reuses the same
        // objects. Series1Bar stays appended to Series1, and only its values are removed.
        c->removeSeries(s);
        s->setParent(this);
    }
    for (QAbstractAxis *a : c->axes()) {
        c->removeAxis(a);
        a->setParent(this);
    }
    Series1Bar->remove(0, Series1Bar->count());
    AxisX->clear();
    Series2->clear();
}

void TFGrafik::GrafikCiz()
{
    deactivate();
    db::DataSet *ds = GrafikDataSet();
    const QString x = cbXFields->currentText();
    const QString y = cbYFields->currentText();
    // Without a value field (or a field to name it by) there is nothing to draw.
    if (!ds || !ds->isActive() || x.isEmpty() || y.isEmpty())
        return;
    const db::Field *xf = ds->findField(x);
    // Only a DateTime X field gives bars. Any other kind, or a name not found, gives a pie.
    if (xf && xf->dataType() == FieldKind::DateTime)
        drawBars(*ds, x, y);
    else
        drawPie(*ds, x, y);
    GChart->viewport()->update();
}

void TFGrafik::drawBars(db::DataSet &ds, const QString &x, const QString &y)
{
    struct Bar {
        QDateTime at;
        double value;
    };
    std::vector<Bar> bars;
    eachRow(ds, x, y, [&](const db::Field &xf, const db::Field &yf) {
        bars.push_back({xf.asDateTime(), yf.asFloat()});
    });
    // Sorted by time. Rows with equal times keep the dataset's order.
    std::stable_sort(bars.begin(), bars.end(),
                     [](const Bar &a, const Bar &b) { return a.at < b.at; });
    // One category per row: a label shown before gets zero-width spaces, since the axis keeps
    // each category once.
    QStringList categories;
    QHash<QString, int> seen;
    for (const Bar &b : bars) {
        const QString label = dayLabel(b.at);
        // Three rows with the same label L become L, L plus one zero-width space, and L plus two.
        // All three look alike but stay separate categories.
        const int n = seen[label]++;
        categories << label + QString(n, QChar(0x200B));
        Series1Bar->append(b.value);
    }
    AxisX->append(categories);
    QChart *c = chart();
    c->addSeries(Series1);
    c->addAxis(AxisX, Qt::AlignBottom);
    c->addAxis(AxisY, Qt::AlignLeft);
    Series1->attachAxis(AxisX);
    Series1->attachAxis(AxisY);
    if (!bars.empty()) {
        const auto [lo, hi] = std::minmax_element(
            bars.begin(), bars.end(), [](const Bar &a, const Bar &b) { return a.value < b.value; });
        // For values 20 and 50 the range is 0 to 55. For -10 and 40 it is -10 to 44. For -30 and
        // -5 it is -30 to 0, so the zero line is always in view.
        AxisY->setRange(std::min(0.0, lo->value), std::max(0.0, hi->value) * 1.1);
    }
    Series1->setVisible(true);
    c->legend()->setVisible(false);
}

void TFGrafik::drawPie(db::DataSet &ds, const QString &x, const QString &y)
{
    struct Slice {
        QString label;
        double value;
        QString valueText;
    };
    std::vector<Slice> slices;
    eachRow(ds, x, y, [&](const db::Field &xf, const db::Field &yf) {
        slices.push_back({xf.displayText(), yf.asFloat(), yf.displayText()});
    });
    // Slices go from the smallest value to the largest.
    std::stable_sort(slices.begin(), slices.end(),
                     [](const Slice &a, const Slice &b) { return a.value < b.value; });
    double total = 0;
    for (const Slice &s : slices)
        total += s.value;
    for (const Slice &s : slices) {
        // Values 1 and 3 give 25 and 75. The slice label is the X text, the percent formatted with
        // "0.##", and " %". A zero total gives 0 for every slice.
        const double percent = total != 0 ? s.value * 100.0 / total : 0;
        auto *slice =
            new QPieSlice(s.label + u' ' + fmt::formatFloat(QStringLiteral("0.##"), percent) +
                              QStringLiteral(" %"),
                          s.value);
        slice->setLabelVisible(true);
        Series2->append(slice);
    }
    QChart *c = chart();
    c->addSeries(Series2);
    Series2->setVisible(true);
    // The legend names each slice with its value, on the right.
    const QList<QLegendMarker *> markers = c->legend()->markers(Series2);
    // The legend shows the X text, three blanks and Y's display text instead of the slice label
    // with its percent. Markers beyond the number of slices keep their labels.
    for (qsizetype i = 0; i < markers.size() && i < qsizetype(slices.size()); ++i)
        markers[i]->setLabel(slices[size_t(i)].label + QStringLiteral("   ") +
                             slices[size_t(i)].valueText);
    c->legend()->setAlignment(Qt::AlignRight);
    c->legend()->setVisible(true);
}

void TFGrafik::tcDetayOzetChange()
{
    const QString x = cbXFields->currentText();
    const QString y = cbYFields->currentText();
    // Without both fields there is no summary to make, and nothing to draw.
    if (tcDetayOzet->currentIndex() == 1 && !x.isEmpty() && !y.isEmpty()) {
        // Closed before the new text is set, so a failure below leaves qOzet closed.
        qOzet->close();
        db::DataSet *q = core::FSDM ? core::FSDM->q : nullptr;
        db::Connection *connection = q ? q->connection() : nullptr;
        try {
            if (!q || !connection)
                throw Error(QStringLiteral("Özet için sorgu yok"));
            const QString sql = q->commandText();
            const db::Backend backend = connection->backend();
            // The text came from a report file: it must be one query, read without writing.
            if (!core::IsOneSelect(sql, backend))
                throw Error(QStringLiteral("Rapor SQL'i tek bir sorgu değil; özet alınamadı : ") +
                            sql.left(200));
            qOzet->setConnection(connection);
            qOzet->setCommandText(ChartSummarySql(sql, x, y, connection->dialect()));
            {
                // Only the open runs under the read-only scope, which ends when the block closes.
                const db::ReadOnlyScope readOnly(connection);
                qOzet->open();
            }
            // Set only after the open succeeds, so a failed summary never becomes the source.
            outputState().dsGrafik = qOzet;
        } catch (const Abort &) {
            throw;
        } catch (const std::exception &e) {
            // The chart keeps its source, and the tabs say which.
            prompt::show(prompt::Kind::Error, exceptionText(e));
            // m_filling keeps the tab change below from calling this method again.
            m_filling = true;
            tcDetayOzet->setCurrentIndex(outputState().dsGrafik == qOzet ? 1 : 0);
            m_filling = false;
        }
    } else if (tcDetayOzet->currentIndex() != 1) {
        outputState().dsGrafik = core::FSDM ? core::FSDM->q : nullptr;
    }
    // Redraws on every path, the failed one included.
    GrafikCiz();
}

void TFGrafik::BtnYazdirClick()
{
    if (!core::Confirm(QStringLiteral("Grafik Yazdırılacaktır. Emin misiniz ?")))
        return;
    prompt::PrinterChoice choice;
    choice.printerName = print::defaultPrinterName();
    choice.landscape = true;
    if (!prompt::askPrinter(choice))
        return;
    QPrinter printer(QPrinter::HighResolution);
    prompt::setPrinterOf(printer, choice);
    // Landscape is set again after setPrinterOf, so the page is landscape whatever choice holds.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setCopyCount(choice.copies);
    printer.setDocName(windowTitle());
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("Yazıcı açılamadı: ") + choice.printerName);
    // Margins of 5 % of the page on each side.
    const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
    // On a page 6000 pixels wide, 300 pixels are kept free on the left and on the right.
    const QRect target = page.adjusted(page.width() / 20, page.height() / 20, -page.width() / 20,
                                       -page.height() / 20);
    // The chart view is drawn into the target rect, so it is scaled to the page rather than
    // printed at screen size.
    GChart->render(&painter, target);
    painter.end();
}

} // namespace nv::output
