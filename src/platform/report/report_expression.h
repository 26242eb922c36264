#pragma once
// Expressions of report texts: numbers, quoted texts ('a'), field references (ds."F" and
// <ds."F">), names (variables, Page#, TotalPages#, Line, Date, Time), dotted names
// (MasterData1.Dataset.RecordCount), aggregates SUM/MIN/MAX/AVG(expression, band) and
// COUNT(band), calls of user functions, + - * / div mod, comparisons, and, or, not.
// A text holds expressions in square brackets around its literal parts.
#include "platform/error.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace nv::report {

// Bounds of one expression: its length in characters, how deep brackets, signs and "not" nest,
// and how deep its tree grows (a long chain of "+" grows it too). Evaluating and freeing recurse
// along the tree, so these keep the stack small.
inline constexpr int MaxExpressionLength = 4096;
inline constexpr int MaxExpressionNesting = 64;
inline constexpr int MaxExpressionDepth = 256;

// A value and, for a field, the text the field shows (its own display format).
struct ExprValue {
    QVariant value;
    QString display;
    bool hasDisplay = false;
};

// Truth of a value: true, a number not 0, the texts "True"/"1".
bool isTrue(const QVariant &v);

enum class AggregateKind { Sum, Min, Max, Avg, Count };

struct ExprNode;

// An aggregate call found in an expression; the engine keeps its running value.
struct AggregateCall {
    AggregateKind kind;
    QString band;                 // the data band whose rows it takes; empty: the first
    const ExprNode *argument = nullptr; // null for COUNT
};

// What an expression asks of the run it is evaluated in. Each throws nv::Error with a plain
// text when it cannot answer (an unknown field, name or function).
class ExpressionContext
{
public:
    virtual ~ExpressionContext() = default;
    virtual ExprValue field(const QString &source, const QString &field) = 0;
    // A bare name or a dotted one ("Page#", "USER", "MasterData1.Dataset.RecordCount").
    virtual QVariant name(const QStringList &parts) = 0;
    virtual QVariant aggregate(const AggregateCall &call) = 0;
    // `name` in upper case.
    virtual QVariant call(const QString &name, const QVariantList &args) = 0;
};

class Expression
{
public:
    Expression();
    ~Expression();
    Expression(Expression &&) noexcept;
    Expression &operator=(Expression &&) noexcept;

    // Throws nv::Error naming the expression and the position (from 1) of a syntax error.
    static Expression parse(const QString &text);
    const QString &text() const { return m_text; }
    // Throws nv::Error naming the expression and what failed.
    ExprValue evaluate(ExpressionContext &context) const;
    const std::vector<AggregateCall> &aggregates() const { return m_aggregates; }
    // Whether the expression uses the name (without case), as a bare name.
    bool usesName(const QString &name) const;
    // The argument of an aggregate, evaluated in the context (the row being added).
    static QVariant evaluateNode(const ExprNode *node, ExpressionContext &context);

private:
    QString m_text;
    std::unique_ptr<ExprNode> m_root;
    std::vector<AggregateCall> m_aggregates;
    QStringList m_names;
};

// A text of literal parts and bracketed expressions.
class TextTemplate
{
public:
    struct Segment {
        QString literal;
        int expression = -1; // index into expressions(), or -1 for a literal
    };
    // Throws nv::Error naming the text and the position of a bracket left open or a syntax
    // error in one of its expressions.
    static TextTemplate parse(const QString &text);
    const std::vector<Segment> &segments() const { return m_segments; }
    const std::vector<Expression> &expressions() const { return m_expressions; }
    bool isLiteral() const { return m_expressions.empty(); }
    // Builds the text, each expression's value given as text by `show`.
    QString evaluate(ExpressionContext &context,
                     const std::function<QString(const ExprValue &)> &show) const;

private:
    std::vector<Segment> m_segments;
    std::vector<Expression> m_expressions;
};

// A function a layout may call: "function Yaziyla(Sayi:Extended):string", its category and help
// text, and what it does with the arguments given.
struct UserFunction {
    QString declaration;
    QString category;
    QString help;
    std::function<QVariant(const QVariantList &args)> call;
    // The name of the declaration in upper case ("YAZIYLA").
    QString upperName() const;
};

} // namespace nv::report
