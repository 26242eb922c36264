// Layout texts: brackets, expressions and their evaluation over values at the edges of their
// ranges.
#include "fuzz_support.h"
#include "platform/error.h"
#include "platform/report/report_expression.h"
#include "platform/report/report_source.h"

#include <QDate>
#include <limits>

using namespace nv::report;

namespace {

// Maps any key, by its hash, to one of fourteen edge values: integer and double extremes, NaN,
// infinity, number-like and plain text, null, a bool and a date. The same key always picks the
// same value.
QVariant edgeValue(const QString &key)
{
    static const QVariant values[] = {
        QVariant::fromValue<qint64>(std::numeric_limits<qint64>::min()),
        QVariant::fromValue<qint64>(std::numeric_limits<qint64>::max()),
        1e308, -1e308, -1.0, 0.0, 0.5, std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(), QStringLiteral("12,5"), QStringLiteral("metin"),
        QVariant(), true, QDate(2026, 3, 7)};
    return values[qHash(key) % (sizeof(values) / sizeof(values[0]))];
}

// Answers every lookup the expression engine makes with those edge values, so evaluation meets
// extremes and mixed types.
class EdgeContext : public ExpressionContext
{
public:
    ExprValue field(const QString &source, const QString &field) override
    {
        return {edgeValue(source + u'.' + field), {}, false};
    }
    QVariant name(const QStringList &parts) override { return edgeValue(parts.join(u'.')); }
    // An aggregate with an argument evaluates that argument once in this context; one without
    // yields 1e308.
    QVariant aggregate(const AggregateCall &call) override
    {
        if (call.argument)
            return Expression::evaluateNode(call.argument, *this);
        return 1e308;
    }
    // A function returns its first argument, or an edge value chosen by its name when it has none.
    QVariant call(const QString &name, const QVariantList &args) override
    {
        return args.isEmpty() ? edgeValue(name) : args.front();
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(nvfuzz::quietMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // nv::Error from parsing or evaluation is an accepted outcome; any other exception escapes to
    // the fuzzer.
    try {
        const TextTemplate t = TextTemplate::parse(nvfuzz::text(data, size));
        EdgeContext context;
        t.evaluate(context, [](const ExprValue &v) { return valueText(v.value); });
    } catch (const nv::Error &) {
    }
    return 0;
}
