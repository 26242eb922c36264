/*
 * Parses expression text into a tree of ExprNode by recursive descent and evaluates that tree
 * against an ExpressionContext, which supplies fields, names, aggregates and function calls.
 * Parsing reads one token ahead and checks limits on length, nesting and depth. It records each
 * aggregate call in the Expression's list and each single-part name, upper-cased, in its name
 * list, then links every aggregate to its argument node. Evaluation walks the tree; errors come
 * back prefixed with the expression's text, while Abort passes through unchanged. TextTemplate
 * splits text into literal pieces and bracketed expressions, and UserFunction reads a function's
 * name from its declaration.
 */
#include "platform/report/report_expression.h"

#include "platform/report/report_source.h"
#include "platform/text/formats.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace nv::report {

enum class NodeKind { Literal, Field, Name, Unary, Binary, Call, Aggregate };

// One node of the parsed tree; it owns its children, and pos is the index of the node's token in
// the text, used in error messages.
struct ExprNode {
    NodeKind kind;
    int pos = 0;
    QVariant literal;
    QString op;        // Unary/Binary operator, Call name (upper case)
    QStringList parts; // Field: source, field; Name: the dotted parts
    // For Aggregate nodes, the index of its call in the Expression's aggregate list; -1 for every
    // other kind.
    int aggregate = -1;
    int height = 1; // the longest way down to a leaf, this node counted
    std::vector<std::unique_ptr<ExprNode>> children;
};

namespace {

// Double quotes give QuotedName and single quotes give String, so "x" names a field while 'x' is a
// text literal.
enum class Tok { End, Number, String, QuotedName, Ident, Symbol };

// pos is the index of the token's first character, and number is set only for Number tokens.
struct Token {
    Tok kind = Tok::End;
    QString text;
    double number = 0;
    int pos = 0;
};

bool identStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

// '#' may appear inside an identifier but cannot start one, so "a#1" is one name while "#a" fails
// in advance().
bool identPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#';
}

// Keeps the current token in m_tok, with m_pos just past it. It holds references to the
// Expression's text, aggregate list and name list, so these must outlive the parser.
class Parser
{
public:
    Parser(const QString &text, std::vector<AggregateCall> &aggregates, QStringList &names)
        : m_text(text), m_aggregates(aggregates), m_names(names)
    {
        // A lexing error in the first token throws from the constructor itself.
        advance();
    }

    std::unique_ptr<ExprNode> parseAll()
    {
        if (m_text.size() > MaxExpressionLength)
            fail(QStringLiteral("longer than %1 characters").arg(MaxExpressionLength), 0);
        // Empty or all-blank text reaches End at once.
        if (m_tok.kind == Tok::End)
            fail(QStringLiteral("expression expected"));
        auto n = parseOr();
        // A complete expression followed by more tokens, such as "1 2", fails on the first
        // leftover token.
        if (m_tok.kind != Tok::End)
            fail(QStringLiteral("unexpected \"%1\"").arg(m_tok.text));
        return n;
    }

private:
    // Positions are reported from 1; the default -1 uses the current token's position.
    [[noreturn]] void fail(const QString &what, int pos = -1) const
    {
        throw Error(QStringLiteral("Expression \"%1\": %2 at position %3")
                        .arg(m_text, what)
                        .arg((pos < 0 ? m_tok.pos : pos) + 1));
    }

    // Skips blanks from m_pos and reads the next token. A number is digits with an optional '.'
    // and digits, so "1." yields the number 1 and then the symbol ".". In quoted parts a doubled
    // quote stands for one, so 'it''s' gives it's.
    void advance()
    {
        const QString &s = m_text;
        int i = m_pos;
        while (i < s.size() && s[i].isSpace())
            ++i;
        m_tok = Token();
        m_tok.pos = i;
        if (i >= s.size()) {
            m_pos = i;
            return;
        }
        const QChar c = s[i];
        if (c.isDigit()) {
            int j = i;
            while (j < s.size() && s[j].isDigit())
                ++j;
            if (j + 1 < s.size() && s[j] == u'.' && s[j + 1].isDigit()) {
                ++j;
                while (j < s.size() && s[j].isDigit())
                    ++j;
            }
            m_tok.kind = Tok::Number;
            m_tok.text = s.mid(i, j - i);
            m_tok.number = m_tok.text.toDouble();
            m_pos = j;
            return;
        }
        if (c == u'\'' || c == u'"') {
            QString value;
            int j = i + 1;
            for (;;) {
                if (j >= s.size())
                    fail(c == u'"' ? QStringLiteral("closing '\"' missing")
                                   : QStringLiteral("closing quote missing"),
                         i);
                if (s[j] == c) {
                    if (j + 1 < s.size() && s[j + 1] == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                value += s[j++];
            }
            m_tok.kind = c == u'"' ? Tok::QuotedName : Tok::String;
            m_tok.text = value;
            // m_pos moves past the closing quote.
            m_pos = j + 1;
            return;
        }
        if (identStart(c)) {
            int j = i;
            while (j < s.size() && identPart(s[j]))
                ++j;
            m_tok.kind = Tok::Ident;
            m_tok.text = s.mid(i, j - i);
            m_pos = j;
            return;
        }
        // Two-character symbols are tried before single ones, so "<=" is not read as "<" followed
        // by "=".
        static const QStringList two = {QStringLiteral("<="), QStringLiteral(">="),
                                        QStringLiteral("<>")};
        if (two.contains(s.mid(i, 2))) {
            m_tok.kind = Tok::Symbol;
            m_tok.text = s.mid(i, 2);
            m_pos = i + 2;
            return;
        }
        if (QStringLiteral("()<>=+-*/,.").contains(c)) {
            m_tok.kind = Tok::Symbol;
            m_tok.text = c;
            m_pos = i + 1;
            return;
        }
        // Any other character, such as "@", is an error at its own position.
        fail(QStringLiteral("unexpected \"%1\"").arg(c), i);
    }

    bool isSymbol(const char *sym) const
    {
        return m_tok.kind == Tok::Symbol && m_tok.text == QLatin1String(sym);
    }
    bool isWord(const char *word) const
    {
        // Keywords are identifiers compared without case, so "AND", "And" and "and" all work.
        return m_tok.kind == Tok::Ident && m_tok.text.compare(QLatin1String(word),
                                                              Qt::CaseInsensitive) == 0;
    }
    void expectSymbol(const char *sym)
    {
        if (!isSymbol(sym))
            fail(QStringLiteral("\"%1\" expected").arg(QLatin1String(sym)));
        advance();
    }

    // Counts how deep the reader recurses (brackets, call arguments, signs, "not").
    struct Nest {
        // The count rises when a recursive level is entered and falls in the destructor when that
        // level returns.
        Nest(Parser &p) : p(p)
        {
            if (++p.m_nesting > MaxExpressionNesting)
                p.fail(QStringLiteral("nested more than %1 deep").arg(MaxExpressionNesting));
        }
        ~Nest() { --p.m_nesting; }
        Parser &p;
    };

    static std::unique_ptr<ExprNode> node(NodeKind kind, int pos)
    {
        auto n = std::make_unique<ExprNode>();
        n->kind = kind;
        n->pos = pos;
        return n;
    }
    // A node's height is one more than its tallest child. A leaf is 1, "1+2" is 2 and "(1+2)*3" is
    // 3; past MaxExpressionDepth the parse fails at the node's position.
    void addChild(ExprNode &n, std::unique_ptr<ExprNode> child) const
    {
        n.height = std::max(n.height, child->height + 1);
        n.children.push_back(std::move(child));
        if (n.height > MaxExpressionDepth)
            fail(QStringLiteral("more than %1 operations deep").arg(MaxExpressionDepth), n.pos);
    }
    std::unique_ptr<ExprNode> binary(const QString &op, int pos, std::unique_ptr<ExprNode> a,
                                     std::unique_ptr<ExprNode> b) const
    {
        auto n = node(NodeKind::Binary, pos);
        n->op = op;
        addChild(*n, std::move(a));
        addChild(*n, std::move(b));
        return n;
    }

    // Precedence from loosest to tightest: or, and, not, comparison, + and -, the multiplicative
    // operators, signs, primaries. Bracketed groups and call arguments come back here, so Nest
    // counts them. The loops build left-associative trees, so "1-2-3" is (1-2)-3.
    std::unique_ptr<ExprNode> parseOr()
    {
        Nest nest(*this);
        auto left = parseAnd();
        while (isWord("or")) {
            const int pos = m_tok.pos;
            advance();
            left = binary(QStringLiteral("or"), pos, std::move(left), parseAnd());
        }
        return left;
    }
    std::unique_ptr<ExprNode> parseAnd()
    {
        auto left = parseNot();
        while (isWord("and")) {
            const int pos = m_tok.pos;
            advance();
            left = binary(QStringLiteral("and"), pos, std::move(left), parseNot());
        }
        return left;
    }
    std::unique_ptr<ExprNode> parseNot()
    {
        if (isWord("not")) {
            Nest nest(*this);
            auto n = node(NodeKind::Unary, m_tok.pos);
            n->op = QStringLiteral("not");
            advance();
            addChild(*n, parseNot());
            return n;
        }
        return parseComparison();
    }
    // At most one comparison per level with no loop, so "a<b<c" is rejected at the second "<"
    // unless brackets are used.
    std::unique_ptr<ExprNode> parseComparison()
    {
        auto left = parseAdditive();
        static const QStringList ops = {QStringLiteral("="),  QStringLiteral("<>"),
                                        QStringLiteral("<"),  QStringLiteral(">"),
                                        QStringLiteral("<="), QStringLiteral(">=")};
        if (m_tok.kind == Tok::Symbol && ops.contains(m_tok.text)) {
            const QString op = m_tok.text;
            const int pos = m_tok.pos;
            advance();
            left = binary(op, pos, std::move(left), parseAdditive());
        }
        return left;
    }
    std::unique_ptr<ExprNode> parseAdditive()
    {
        auto left = parseTerm();
        while (isSymbol("+") || isSymbol("-")) {
            const QString op = m_tok.text;
            const int pos = m_tok.pos;
            advance();
            left = binary(op, pos, std::move(left), parseTerm());
        }
        return left;
    }
    std::unique_ptr<ExprNode> parseTerm()
    {
        auto left = parseUnary();
        while (isSymbol("*") || isSymbol("/") || isWord("div") || isWord("mod")) {
            // "div" and "mod" are lower-cased so that eval can compare them exactly, whatever
            // their case in the text.
            const QString op = m_tok.text.toLower();
            const int pos = m_tok.pos;
            advance();
            left = binary(op, pos, std::move(left), parseUnary());
        }
        return left;
    }
    std::unique_ptr<ExprNode> parseUnary()
    {
        // Signs bind tighter than "*", so "-2*3" is (-2)*3, while "not" binds looser than
        // comparison, so "not a = b" is not (a = b).
        if (isSymbol("-") || isSymbol("+")) {
            Nest nest(*this);
            auto n = node(NodeKind::Unary, m_tok.pos);
            n->op = m_tok.text;
            advance();
            addChild(*n, parseUnary());
            return n;
        }
        return parsePrimary();
    }

    // ident ('.' (ident | "quoted"))*; a quoted last part makes a field reference.
    std::unique_ptr<ExprNode> parseReference()
    {
        // Only a two-part reference whose second part is quoted, such as src."field", becomes a
        // Field. The loop stops after a quoted part, and a.b."c" fails. Single-part plain names
        // are added, upper-cased, to the name list.
        if (m_tok.kind != Tok::Ident)
            fail(QStringLiteral("name expected"));
        const int pos = m_tok.pos;
        QStringList parts{m_tok.text};
        bool quoted = false;
        advance();
        while (isSymbol(".") && !quoted) {
            advance();
            if (m_tok.kind == Tok::QuotedName)
                quoted = true;
            else if (m_tok.kind != Tok::Ident)
                fail(QStringLiteral("field name expected"));
            parts << m_tok.text;
            advance();
        }
        if (quoted && parts.size() == 2) {
            auto n = node(NodeKind::Field, pos);
            n->parts = parts;
            return n;
        }
        if (quoted)
            fail(QStringLiteral("field reference expected"), pos);
        auto n = node(NodeKind::Name, pos);
        n->parts = parts;
        if (parts.size() == 1)
            m_names << parts.first().toUpper();
        return n;
    }

    // A primary is a number, a text, "true" or "false" without case, a bracketed expression, a
    // reference between "<" and ">", a call, or a reference.
    std::unique_ptr<ExprNode> parsePrimary()
    {
        const int pos = m_tok.pos;
        switch (m_tok.kind) {
        case Tok::Number: {
            auto n = node(NodeKind::Literal, pos);
            n->literal = m_tok.number;
            advance();
            return n;
        }
        case Tok::String: {
            auto n = node(NodeKind::Literal, pos);
            n->literal = m_tok.text;
            advance();
            return n;
        }
        case Tok::Symbol:
            if (isSymbol("(")) {
                advance();
                auto n = parseOr();
                expectSymbol(")");
                return n;
            }
            if (isSymbol("<")) {
                advance();
                auto n = parseReference();
                expectSymbol(">");
                return n;
            }
            fail(QStringLiteral("unexpected \"%1\"").arg(m_tok.text));
        case Tok::Ident: {
            if (isWord("true") || isWord("false")) {
                auto n = node(NodeKind::Literal, pos);
                n->literal = isWord("true");
                advance();
                return n;
            }
            // A call: a single name followed by '('.
            const int save = m_pos;
            const Token saveTok = m_tok;
            const QString name = m_tok.text;
            advance();
            if (isSymbol("("))
                return parseCall(name.toUpper(), pos);
            m_pos = save;
            m_tok = saveTok;
            return parseReference();
        }
        case Tok::QuotedName:
            // A double-quoted name standing alone, without a source name and '.' before it.
            fail(QStringLiteral("data source name expected before \"%1\"").arg(m_tok.text));
        case Tok::End:
            fail(QStringLiteral("operand expected"));
        }
        fail(QStringLiteral("operand expected"));
    }

    // The name arrives upper-cased, so "sum" matches SUM. Its index in aggregateNames is cast to
    // AggregateKind, so the order of this list must match that enum's.
    std::unique_ptr<ExprNode> parseCall(const QString &name, int pos)
    {
        advance(); // '('
        std::vector<std::unique_ptr<ExprNode>> args;
        if (!isSymbol(")")) {
            for (;;) {
                args.push_back(parseOr());
                if (!isSymbol(","))
                    break;
                advance();
            }
        }
        expectSymbol(")");
        static const QStringList aggregateNames = {QStringLiteral("SUM"), QStringLiteral("MIN"),
                                                   QStringLiteral("MAX"), QStringLiteral("AVG"),
                                                   QStringLiteral("COUNT")};
        const int agg = aggregateNames.indexOf(name);
        if (agg < 0) {
            auto n = node(NodeKind::Call, pos);
            n->op = name;
            for (auto &a : args)
                addChild(*n, std::move(a));
            return n;
        }
        const auto kind = AggregateKind(agg);
        // COUNT takes the band as its first argument, as in COUNT(band), while the others take an
        // expression and then the band, as in SUM(x, band). The band may be left out, which leaves
        // it empty.
        const size_t bandArg = kind == AggregateKind::Count ? 0 : 1;
        if (kind != AggregateKind::Count && args.empty())
            fail(QStringLiteral("%1 needs an expression").arg(name), pos);
        QString band;
        if (args.size() > bandArg) {
            const ExprNode *b = args[bandArg].get();
            if (b->kind != NodeKind::Name || b->parts.size() != 1)
                fail(QStringLiteral("%1 needs a band name").arg(name), b->pos);
            band = b->parts.first();
            // parseReference listed the band name among the used names; it is removed here so
            // usesName does not report it. removeOne drops only one entry, so an earlier plain use
            // of the same name still counts.
            m_names.removeOne(band.toUpper());
        }
        auto n = node(NodeKind::Aggregate, pos);
        n->op = name;
        if (kind != AggregateKind::Count)
            addChild(*n, std::move(args[0]));
        n->aggregate = int(m_aggregates.size());
        // The argument pointer stays null here and is filled by linkAggregates once the whole tree
        // exists.
        m_aggregates.push_back({kind, band, nullptr});
        return n;
    }

    const QString &m_text;
    std::vector<AggregateCall> &m_aggregates;
    QStringList &m_names;
    int m_pos = 0;
    int m_nesting = 0;
    Token m_tok;
};

// Walks the whole tree and points each aggregate call at its first child, or at null for COUNT.
// The nodes are owned through unique_ptr, so these pointers keep their targets while the root
// holds the tree.
void linkAggregates(ExprNode *n, std::vector<AggregateCall> &aggregates)
{
    if (n->kind == NodeKind::Aggregate)
        aggregates[size_t(n->aggregate)].argument =
            n->children.empty() ? nullptr : n->children.front().get();
    for (auto &c : n->children)
        linkAggregates(c.get(), aggregates);
}

// Bools count as numbers, with true read as 1.
bool isNumber(const QVariant &v)
{
    return fmt::isNumberVariant(v) || v.typeId() == QMetaType::Bool;
}

bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar;
}

// A number from a value: numbers as they are, texts read with either decimal mark, null 0.
bool toNumber(const QVariant &v, double *out)
{
    if (v.isNull() || !v.isValid()) {
        *out = 0;
        return true;
    }
    if (isNumber(v)) {
        *out = v.toDouble();
        return true;
    }
    if (isText(v)) {
        QString s = v.toString().trimmed();
        if (s.isEmpty()) {
            *out = 0;
            return true;
        }
        s.replace(u',', u'.');
        bool ok = false;
        *out = s.toDouble(&ok);
        return ok;
    }
    return false;
}

// Throws naming both the value and the operator that needed the number.
double numberOf(const QVariant &v, const QString &op)
{
    double d = 0;
    if (!toNumber(v, &d))
        throw Error(QStringLiteral("\"%1\" is no number for \"%2\"").arg(valueText(v), op));
    return d;
}

// The whole part of `d` for div and mod; out of the 64-bit range it is an error.
qint64 wholeNumber(double d, const QString &op)
{
    const double t = std::trunc(d);
    if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0))
        throw Error(QStringLiteral("%1 is out of the range of \"%2\"")
                        .arg(QString::number(d, 'g', 15), op));
    return qint64(t);
}

// Two dates compare as date-times. When either side is a number, bool or null, the two are not
// both texts, and both convert, they compare as numbers. Otherwise their texts compare with case:
// 10 against "9" gives 1, but "10" against "9" gives -1.
int compareValues(const QVariant &a, const QVariant &b)
{
    double x = 0, y = 0;
    const bool aDate = a.typeId() == QMetaType::QDateTime || a.typeId() == QMetaType::QDate;
    const bool bDate = b.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDate;
    if (aDate && bDate) {
        const QDateTime da = a.toDateTime(), db = b.toDateTime();
        return da < db ? -1 : (db < da ? 1 : 0);
    }
    if ((isNumber(a) || isNumber(b) || a.isNull() || b.isNull()) && !(isText(a) && isText(b)) &&
        toNumber(a, &x) && toNumber(b, &y))
        return x < y ? -1 : (x > y ? 1 : 0);
    const int c = valueText(a).compare(valueText(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

using Aggregates = std::vector<AggregateCall>;
// Declared ahead because evalValue and eval call each other.
ExprValue eval(const ExprNode *n, ExpressionContext &ctx, const Aggregates *aggs);

QVariant evalValue(const ExprNode *n, ExpressionContext &ctx, const Aggregates *aggs)
{
    return eval(n, ctx, aggs).value;
}

// `aggs` is null inside an aggregate's argument, where another aggregate cannot stand.
ExprValue eval(const ExprNode *n, ExpressionContext &ctx, const Aggregates *aggs)
{
    switch (n->kind) {
    case NodeKind::Literal:
        // Every kind except Field wraps its plain value; a Field returns the context's ExprValue
        // unchanged.
        return {n->literal, {}, false};
    case NodeKind::Field:
        return ctx.field(n->parts[0], n->parts[1]);
    case NodeKind::Name:
        return {ctx.name(n->parts), {}, false};
    case NodeKind::Aggregate:
        if (!aggs)
            throw Error(QStringLiteral("an aggregate cannot stand inside an aggregate"));
        return {ctx.aggregate((*aggs)[size_t(n->aggregate)]), {}, false};
    case NodeKind::Call: {
        QVariantList args;
        for (const auto &c : n->children)
            args << evalValue(c.get(), ctx, aggs);
        return {ctx.call(n->op, args), {}, false};
    }
    case NodeKind::Unary: {
        const QVariant v = evalValue(n->children[0].get(), ctx, aggs);
        if (n->op == QLatin1String("not"))
            return {!isTrue(v), {}, false};
        const double d = numberOf(v, n->op);
        return {n->op == QLatin1String("-") ? -d : d, {}, false};
    }
    case NodeKind::Binary:
        break;
    }
    const QString &op = n->op;
    // "and" and "or" evaluate the right side only when the left does not decide, so errors on the
    // right never arise in that case.
    if (op == QLatin1String("and")) {
        if (!isTrue(evalValue(n->children[0].get(), ctx, aggs)))
            return {false, {}, false};
        return {isTrue(evalValue(n->children[1].get(), ctx, aggs)), {}, false};
    }
    if (op == QLatin1String("or")) {
        if (isTrue(evalValue(n->children[0].get(), ctx, aggs)))
            return {true, {}, false};
        return {isTrue(evalValue(n->children[1].get(), ctx, aggs)), {}, false};
    }
    const QVariant a = evalValue(n->children[0].get(), ctx, aggs);
    const QVariant b = evalValue(n->children[1].get(), ctx, aggs);
    // "+" joins the texts of both values when either side is text, so it concatenates instead of
    // adding.
    if (op == QLatin1String("+") && (isText(a) || isText(b)))
        return {valueText(a) + valueText(b), {}, false};
    if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") ||
        op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">=")) {
        const int c = compareValues(a, b);
        bool r = false;
        if (op == QLatin1String("="))
            r = c == 0;
        else if (op == QLatin1String("<>"))
            r = c != 0;
        else if (op == QLatin1String("<"))
            r = c < 0;
        else if (op == QLatin1String(">"))
            r = c > 0;
        else if (op == QLatin1String("<="))
            r = c <= 0;
        else
            r = c >= 0;
        return {r, {}, false};
    }
    // Every remaining operator is numeric, and texts are read as numbers, so "2"*"3" gives 6.
    const double x = numberOf(a, op);
    const double y = numberOf(b, op);
    if (op == QLatin1String("+"))
        return {x + y, {}, false};
    if (op == QLatin1String("-"))
        return {x - y, {}, false};
    if (op == QLatin1String("*"))
        return {x * y, {}, false};
    if (op == QLatin1String("/")) {
        if (y == 0)
            throw Error(QStringLiteral("division by zero"));
        return {x / y, {}, false};
    }
    // div and mod on whole numbers, within the range of 64 bits.
    const qint64 i = wholeNumber(x, op);
    const qint64 j = wholeNumber(y, op);
    if (j == 0)
        throw Error(QStringLiteral("division by zero"));
    // For j == -1, div returns -i as a double, which cannot overflow, and mod returns 0, so the
    // smallest 64-bit value never reaches an overflowing integer division.
    if (j == -1) // the smallest number's quotient is one past the range
        return {op == QLatin1String("div") ? -double(i) : 0.0, {}, false};
    // C++ integer division truncates toward zero and the remainder takes the dividend's sign, so
    // -7 div 2 gives -3 and -7 mod 2 gives -1.
    return {double(op == QLatin1String("div") ? i / j : i % j), {}, false};
}

} // namespace

// Null and invalid values are false, bools are themselves, and numbers are true when non-zero. Any
// other value is true only if its trimmed text is "true", without case, or exactly "1", so "yes"
// and "2" as text are false.
bool isTrue(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return v.toDouble() != 0;
    const QString s = v.toString().trimmed();
    return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1");
}

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression &&) noexcept = default;
Expression &Expression::operator=(Expression &&) noexcept = default;

Expression Expression::parse(const QString &text)
{
    Expression e;
    e.m_text = text;
    // The parser refers to e.m_text rather than the argument, and it is finished before e is
    // returned and moved.
    Parser p(e.m_text, e.m_aggregates, e.m_names);
    e.m_root = p.parseAll();
    // Runs only after the whole tree is built, when every aggregate's argument node exists.
    linkAggregates(e.m_root.get(), e.m_aggregates);
    return e;
}

ExprValue Expression::evaluate(ExpressionContext &context) const
{
    // A default-constructed Expression has no tree and yields an empty ExprValue.
    if (!m_root)
        return {};
    try {
        return eval(m_root.get(), context, &m_aggregates);
    } catch (const Abort &) {
        // Abort is rethrown untouched; only Error gains the expression's text as a prefix,
        // including errors thrown by the context.
        throw;
    } catch (const Error &e) {
        throw Error(QStringLiteral("Expression \"%1\": %2").arg(m_text, e.message()));
    }
}

// Passes no aggregate list, so any aggregate inside the evaluated node throws.
QVariant Expression::evaluateNode(const ExprNode *node, ExpressionContext &context)
{
    return eval(node, context, nullptr).value;
}

// Compares without case, since names were stored upper-cased. Only single-part names outside a
// band position were recorded, so "a.b" never matches.
bool Expression::usesName(const QString &name) const
{
    return m_names.contains(name.toUpper());
}

// --- TextTemplate -------------------------------------------------------------------------------

TextTemplate TextTemplate::parse(const QString &text)
{
    // Text outside brackets is kept literally, and each bracketed part is parsed as one
    // Expression. A ']' outside any bracket is plain text.
    TextTemplate t;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        // Find the matching ']' past nested brackets and quoted parts.
        int depth = 0;
        QChar quote;
        int j = i;
        for (; j < text.size(); ++j) {
            const QChar d = text[j];
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
                continue;
            }
            if (d == u'\'' || d == u'"')
                quote = d;
            else if (d == u'[')
                ++depth;
            else if (d == u']' && --depth == 0)
                break;
        }
        // The position is reported from 1. An empty "[]" reaches Expression::parse with empty text
        // and fails there.
        if (j >= text.size())
            throw Error(QStringLiteral("Text \"%1\": \"]\" missing for \"[\" at position %2")
                            .arg(text)
                            .arg(i + 1));
        // The pending literal is stored before the expression segment so that the segments keep
        // the text's order.
        if (!literal.isEmpty()) {
            t.m_segments.push_back({literal, -1});
            literal.clear();
        }
        const QString inner = text.mid(i + 1, j - i - 1);
        try {
            t.m_expressions.push_back(Expression::parse(inner));
        } catch (const Error &e) {
            throw Error(QStringLiteral("Text \"%1\": %2").arg(text, e.message()));
        }
        // A segment holds an index into m_expressions, or -1 to mark a literal piece.
        t.m_segments.push_back({{}, int(t.m_expressions.size()) - 1});
        i = j + 1;
    }
    if (!literal.isEmpty())
        t.m_segments.push_back({literal, -1});
    return t;
}

// Segments are joined in order, with show formatting each expression's result. The first failing
// expression's error propagates.
QString TextTemplate::evaluate(ExpressionContext &context,
                               const std::function<QString(const ExprValue &)> &show) const
{
    QString out;
    for (const Segment &s : m_segments) {
        if (s.expression < 0)
            out += s.literal;
        else
            out += show(m_expressions[size_t(s.expression)].evaluate(context));
    }
    return out;
}

QString UserFunction::upperName() const
{
    // An optional leading "function" keyword, in any case and followed by a space, is removed. The
    // name is then the leading run of letters, digits and underscores: "function Total(x)" and
    // "Total(x)" both give "TOTAL".
    QString d = declaration.trimmed();
    const int blank = d.indexOf(u' ');
    if (blank > 0 && d.left(blank).compare(QLatin1String("function"), Qt::CaseInsensitive) == 0)
        d = d.mid(blank + 1).trimmed();
    int end = 0;
    while (end < d.size() && (d[end].isLetterOrNumber() || d[end] == u'_'))
        ++end;
    return d.left(end).toUpper();
}

} // namespace nv::report
