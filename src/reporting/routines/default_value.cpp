// The evaluator of filter default values: a lexer and a recursive-descent reader that evaluates
// as it reads, with Pascal's precedence (not and unary signs, then * / div mod and, then
// + - or, then one comparison).
#include "reporting/routines/default_value.h"

#include "platform/text/formats.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <vector>

namespace nv::reporting
{

namespace
{

// The five kinds a value can take. typeName gives each the platform's type name for error
// messages.
enum class Kind { Integer, Real, Text, DateTime, Boolean };

// A tagged value in which only the field matching kind carries meaning and the others keep their
// defaults. Date-times share r with reals, so numeric code reads both the same way.
struct Value {
    Kind kind = Kind::Integer;
    qint64 i = 0;
    double r = 0; // reals and date-times (days since 30.12.1899)
    QString s;
    bool b = false;

    static Value integer(qint64 v)
    {
        return make(Kind::Integer, [&](Value &x) { x.i = v; });
    }
    static Value real(double v)
    {
        return make(Kind::Real, [&](Value &x) { x.r = v; });
    }
    static Value dateTime(double v)
    {
        return make(Kind::DateTime, [&](Value &x) { x.r = v; });
    }
    static Value text(QString v)
    {
        return make(Kind::Text, [&](Value &x) { x.s = std::move(v); });
    }
    static Value boolean(bool v)
    {
        return make(Kind::Boolean, [&](Value &x) { x.b = v; });
    }
    // Every factory goes through make: it default-constructs a value, sets the kind and lets the
    // lambda fill the one field that kind uses.
    template <class F> static Value make(Kind k, F fill)
    {
        Value x;
        x.kind = k;
        fill(x);
        return x;
    }

    // Date-times count as numbers, so they take part in arithmetic and in comparisons with
    // integers and reals.
    bool numeric() const
    {
        return kind == Kind::Integer || kind == Kind::Real || kind == Kind::DateTime;
    }
    // Integers are widened to double, so values beyond 2^53 may round. Reals and date-times return
    // r as stored.
    double number() const { return kind == Kind::Integer ? double(i) : r; }
};

// These names appear in messages such as "Incompatible types: 'Integer' and 'String'".
QString typeName(Kind k)
{
    switch (k) {
    case Kind::Integer:
        return QStringLiteral("Integer");
    case Kind::Real:
        return QStringLiteral("Real");
    case Kind::Text:
        return QStringLiteral("String");
    case Kind::DateTime:
        return QStringLiteral("TDateTime");
    case Kind::Boolean:
        return QStringLiteral("Boolean");
    }
    return {};
}

// A failure inside the evaluation; caught at its entry.
struct Failure {
    QString message;
    int position; // 1-based; 0 when the entry as a whole failed
};

// Every evaluation error leaves through this throw. EvaluateDefaultValue catches it and adds the
// position to the message.
[[noreturn]] void fail(const QString &message, int position)
{
    throw Failure{message, position};
}

// Other stands for ':='. It is tokenized so it has a position, but no grammar rule accepts it, so
// it always ends in an "Unexpected ':='" error.
enum class Tok {
    End,
    Integer,
    Real,
    Text,
    Name,
    Plus,
    Minus,
    Star,
    Slash,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    LParen,
    RParen,
    Comma,
    Semicolon,
    Other,
};

// For names, operators and numbers, text keeps the source spelling; for strings it holds the
// unquoted content. i and r hold the parsed number.
struct Token {
    Tok kind = Tok::End;
    int position = 0;
    QString text;
    qint64 i = 0;
    double r = 0;
};

// Identifiers start with an ASCII letter or underscore. A non-ASCII letter is not in the operator
// table either, so it fails as an illegal character.
bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Splits the whole entry before parsing, and the parser then walks the vector by index. Positions
// are 1-based character offsets, and the list always ends with an End token one past the last
// character: "1+2" gives Integer at 1, Plus at 2, Integer at 3 and End at 4.
std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> out;
    const qsizetype n = s.size();
    qsizetype p = 0;
    // Reading past the end gives a null character, so look-ahead never indexes outside the string.
    auto at = [&](qsizetype k) { return k < n ? s[k] : QChar(); };
    while (p < n) {
        const QChar c = s[p];
        const int pos = int(p) + 1;
        if (c.isSpace()) {
            ++p;
            continue;
        }
        // Comments count as blanks.
        if (c == u'{' || (c == u'(' && at(p + 1) == u'*')) {
            const QString close = c == u'{' ? QStringLiteral("}") : QStringLiteral("*)");
            // The search for the closer starts after the opener, so in "(*)" the star cannot close
            // its own comment, and that entry fails as unterminated.
            const qsizetype e = s.indexOf(close, p + (c == u'{' ? 1 : 2));
            if (e < 0)
                fail(QStringLiteral("Unterminated comment"), pos);
            p = e + close.size();
            continue;
        }
        // A line comment runs up to the newline, which the next pass skips as a blank. At the end
        // of input the comment simply ends.
        if (c == u'/' && at(p + 1) == u'/') {
            while (p < n && s[p] != u'\n')
                ++p;
            continue;
        }
        Token t;
        t.position = pos;
        if (isDigit(c)) {
            qsizetype e = p;
            while (e < n && isDigit(s[e]))
                ++e;
            bool real = false;
            // A dot counts only when a digit follows it. "1." therefore stays Integer 1, followed
            // by an illegal '.' character.
            if (at(e) == u'.' && isDigit(at(e + 1))) {
                real = true;
                for (e += 1; e < n && isDigit(s[e]);)
                    ++e;
            }
            // An exponent needs a digit after the e or after its sign. Otherwise the e starts a
            // name: "2e" reads as Integer 2 followed by the name e.
            if ((at(e) == u'e' || at(e) == u'E') &&
                (isDigit(at(e + 1)) ||
                 ((at(e + 1) == u'+' || at(e + 1) == u'-') && isDigit(at(e + 2))))) {
                real = true;
                // Steps over the e and either its sign or its first digit; the loop below takes
                // the remaining digits.
                e += 2;
                while (e < n && isDigit(s[e]))
                    ++e;
            }
            t.text = s.mid(p, e - p);
            bool ok = false;
            if (real) {
                t.kind = Tok::Real;
                t.r = t.text.toDouble(&ok);
                // Constants too large for a double, such as 1e999, fail here instead of passing on
                // as infinity.
                if (!ok || !std::isfinite(t.r))
                    fail(QStringLiteral("Real constant out of range"), pos);
            } else {
                t.kind = Tok::Integer;
                // A sign is never part of a literal, so a literal must fit the positive qint64
                // range. 9223372036854775808 fails here, and the smallest qint64 cannot be written
                // as a constant.
                t.i = t.text.toLongLong(&ok);
                if (!ok)
                    fail(QStringLiteral("Integer constant too large"), pos);
            }
            p = e;
        } else if (c == u'\'') {
            // Two quotes in a row stand for one quote in the text, so 'it''s' gives it's. Line
            // breaks inside the quotes are kept.
            QString text;
            qsizetype e = p + 1;
            for (;;) {
                if (e >= n)
                    fail(QStringLiteral("Unterminated string"), pos);
                if (s[e] == u'\'') {
                    if (at(e + 1) == u'\'') {
                        text += u'\'';
                        e += 2;
                        continue;
                    }
                    ++e;
                    break;
                }
                text += s[e++];
            }
            t.kind = Tok::Text;
            t.text = text;
            p = e;
        } else if (isAsciiLetter(c)) {
            qsizetype e = p;
            while (e < n && (isAsciiLetter(s[e]) || isDigit(s[e])))
                ++e;
            t.kind = Tok::Name;
            t.text = s.mid(p, e - p);
            p = e;
        } else {
            // Two-character operators are listed first, so "<=" is not read as '<' followed by
            // '='.
            static const struct {
                const char *text;
                Tok kind;
            } ops[] = {
                {"<>", Tok::Ne},    {"<=", Tok::Le},   {">=", Tok::Ge},       {":=", Tok::Other},
                {"+", Tok::Plus},   {"-", Tok::Minus}, {"*", Tok::Star},      {"/", Tok::Slash},
                {"=", Tok::Eq},     {"<", Tok::Lt},    {">", Tok::Gt},        {"(", Tok::LParen},
                {")", Tok::RParen}, {",", Tok::Comma}, {";", Tok::Semicolon},
            };
            bool found = false;
            for (const auto &op : ops) {
                const QLatin1String text(op.text);
                if (QStringView(s).mid(p).startsWith(text)) {
                    t.kind = op.kind;
                    t.text = text;
                    p += text.size();
                    found = true;
                    break;
                }
            }
            if (!found)
                fail(QStringLiteral("Illegal character '%1'").arg(c), pos);
        }
        out.push_back(std::move(t));
    }
    // The End token marks one past the last character, so errors at the end of input point just
    // after it.
    Token end;
    end.position = int(n) + 1;
    out.push_back(end);
    return out;
}

// Returns v unless the overflow flag is set. Callers compute the flag with the compiler's overflow
// builtins or with an explicit limit test.
qint64 checked(bool overflow, qint64 v, int pos)
{
    if (overflow)
        fail(QStringLiteral("Integer overflow"), pos);
    return v;
}

// Floating-point arithmetic does not throw in C++, so an infinite or NaN result is turned into an
// error here.
double finite(double v, int pos)
{
    if (!std::isfinite(v))
        fail(QStringLiteral("Floating point overflow"), pos);
    return v;
}

[[noreturn]] void incompatible(const Value &a, const Value &b, int pos)
{
    fail(
        QStringLiteral("Incompatible types: '%1' and '%2'").arg(typeName(a.kind), typeName(b.kind)),
        pos);
}

// A value at midnight shows as the short date alone; any other time shows date and time.
QString dateTimeText(const QDateTime &dt)
{
    return dt.time() == QTime(0, 0) ? fmt::shortDate(dt.date()) : fmt::shortDateTime(dt);
}

QString floatToStr(double v)
{
    // Fifteen significant digits, the decimal comma, "E" and no "+" or leading zeros in the
    // exponent, as the platform writes it.
    const QString s = QString::number(v, 'g', 15);
    // 1e+20 comes out of QString::number as "1e+20". Passing the exponent through toInt drops the
    // '+' and any leading zeros, giving "1E20". A plain 0.5 gets the decimal separator in place of
    // its dot.
    const qsizetype e = s.indexOf(u'e');
    QString mantissa = e < 0 ? s : s.left(e);
    mantissa.replace(u'.', fmt::DecimalSeparator);
    if (e >= 0)
        mantissa += u'E' + QString::number(s.mid(e + 1).toInt());
    return mantissa;
}

// Only ASCII letters are shifted, by 32 code points. Accented and other letters stay as they are.
QString asciiCase(const QString &s, bool upper)
{
    QString out = s;
    for (QChar &c : out) {
        if (upper && c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
        else if (!upper && c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return out;
}

// Strips every character with a code up to and including space (32) from both ends, so control
// characters go as well as blanks. An all-blank text becomes empty.
QString trimControl(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] <= u' ')
        ++b;
    while (e > b && s[e - 1] <= u' ')
        --e;
    return s.mid(b, e - b);
}

// Reads the tokens once, left to right, computing each value as soon as its operands are read,
// without building a tree. m_at indexes the next token and m_depth counts the current nesting.
class Evaluator
{
public:
    Evaluator(const QString &entry, const DefaultValueClock &clock)
        : m_tokens(tokenize(entry)), m_clock(clock)
    {
    }

    Value run()
    {
        Value v = expression();
        // "Sonuc := <entry>" followed by "end.": one closing semicolon still reads.
        if (peek().kind == Tok::Semicolon)
            ++m_at;
        // expression always consumes at least one token before returning, so looking back one
        // token stays in range. A semicolon just consumed means a second statement follows it.
        if (peek().kind != Tok::End) {
            if (m_tokens[m_at - 1].kind == Tok::Semicolon)
                fail(QStringLiteral("Only one expression is allowed"), peek().position);
            unexpected();
        }
        return v;
    }

private:
    // Counts the nesting of expressions and unary operators.
    struct Nest {
        // Each expression, each unary sign and each not enters a Nest, and the destructor lowers
        // the count again, also while a Failure unwinds. Going past MaxDefaultValueNesting fails
        // before recursing further, which bounds stack use for entries such as ((((1)))) or - - -
        // -1.
        Nest(Evaluator &e, int pos) : e(e)
        {
            if (++e.m_depth > MaxDefaultValueNesting)
                fail(QStringLiteral("Expression nested more than %1 deep")
                         .arg(MaxDefaultValueNesting),
                     pos);
        }
        ~Nest() { --e.m_depth; }
        Evaluator &e;
    };

    // No rule ever consumes the End token, so peek never reads past the vector.
    const Token &peek() const { return m_tokens[size_t(m_at)]; }
    const Token &take() { return m_tokens[size_t(m_at++)]; }
    // Keywords are names compared without regard to case, so DIV, Div and div are the same.
    bool isWord(const Token &t, const char *word) const
    {
        return t.kind == Tok::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    [[noreturn]] void unexpected() const
    {
        const Token &t = peek();
        if (t.kind == Tok::End)
            fail(QStringLiteral("Unexpected end of entry"), t.position);
        const QString shown = t.kind == Tok::Text ? u'\'' + t.text + u'\'' : t.text;
        fail(QStringLiteral("Unexpected '%1'").arg(shown), t.position);
    }
    void expect(Tok kind, const char *what)
    {
        if (peek().kind != kind)
            fail(QStringLiteral("'%1' expected").arg(QLatin1String(what)), peek().position);
        ++m_at;
    }

    // At most one comparison is read. "1 < 2 < 3" computes 1 < 2, and run then stops at the second
    // '<' as unexpected.
    Value expression()
    {
        Nest nest(*this, peek().position);
        Value a = simple();
        // This reference into m_tokens stays valid because the vector is never changed after
        // tokenizing.
        const Token &op = peek();
        switch (op.kind) {
        case Tok::Eq:
        case Tok::Ne:
        case Tok::Lt:
        case Tok::Gt:
        case Tok::Le:
        case Tok::Ge: {
            ++m_at;
            const Value b = simple();
            return compare(op, a, b);
        }
        default:
            return a;
        }
    }

    // As in Pascal, or binds like + and and binds like *. "1 = 1 or 2 = 2" therefore reads 1 = (1
    // or 2), which gives False, and then stops at the second '=' as unexpected.
    Value simple()
    {
        Value a = term();
        for (;;) {
            const Token &op = peek();
            if (op.kind == Tok::Plus || op.kind == Tok::Minus) {
                ++m_at;
                a = additive(op, a, term());
            } else if (isWord(op, "or")) {
                ++m_at;
                a = logical(op, a, term());
            } else {
                return a;
            }
        }
    }

    Value term()
    {
        Value a = factor();
        for (;;) {
            const Token &op = peek();
            if (op.kind == Tok::Star || op.kind == Tok::Slash || isWord(op, "div") ||
                isWord(op, "mod")) {
                ++m_at;
                a = multiplicative(op, a, factor());
            } else if (isWord(op, "and")) {
                ++m_at;
                a = logical(op, a, factor());
            } else {
                return a;
            }
        }
    }

    // Each branch consumes its tokens before returning. A name that is not a keyword is taken as a
    // function call with or without parentheses, so Date and Date() are the same.
    Value factor()
    {
        const Token &t = peek();
        switch (t.kind) {
        case Tok::Integer:
            ++m_at;
            return Value::integer(t.i);
        case Tok::Real:
            ++m_at;
            return Value::real(t.r);
        case Tok::Text:
            ++m_at;
            return Value::text(t.text);
        case Tok::LParen: {
            ++m_at;
            Value v = expression();
            expect(Tok::RParen, ")");
            return v;
        }
        case Tok::Minus:
        case Tok::Plus: {
            Nest nest(*this, t.position);
            ++m_at;
            const Value v = factor();
            // Signs apply to numeric kinds only. A unary plus keeps integers and reals as they are
            // but turns a date-time into a real, and a minus on a date-time also gives a real.
            if (!v.numeric())
                fail(QStringLiteral("Incompatible type: '%1'").arg(typeName(v.kind)), t.position);
            if (t.kind == Tok::Plus)
                return v.kind == Kind::DateTime ? Value::real(v.r) : v;
            // Negating the smallest qint64 would overflow, so that case is reported as an
            // overflow.
            if (v.kind == Kind::Integer)
                return Value::integer(
                    checked(v.i == std::numeric_limits<qint64>::min(), -v.i, t.position));
            return Value::real(-v.r);
        }
        case Tok::Name: {
            if (isWord(t, "not")) {
                Nest nest(*this, t.position);
                ++m_at;
                const Value v = factor();
                // not is logical on booleans and bitwise on integers, so not 0 gives -1.
                if (v.kind == Kind::Boolean)
                    return Value::boolean(!v.b);
                if (v.kind == Kind::Integer)
                    return Value::integer(~v.i);
                fail(QStringLiteral("Incompatible type: '%1'").arg(typeName(v.kind)), t.position);
            }
            if (isWord(t, "true") || isWord(t, "false")) {
                ++m_at;
                return Value::boolean(isWord(t, "true"));
            }
            // An operator word where an operand is due, as in "div 2", reports a missing
            // expression rather than an undeclared identifier.
            if (isWord(t, "div") || isWord(t, "mod") || isWord(t, "and") || isWord(t, "or"))
                fail(QStringLiteral("Expression expected"), t.position);
            ++m_at;
            return call(t);
        }
        case Tok::End:
            fail(QStringLiteral("Expression expected"), t.position);
        default:
            unexpected();
        }
    }

    // --- operators ---------------------------------------------------------------------------

    Value additive(const Token &op, const Value &a, const Value &b)
    {
        // + joins two texts, and any other mix involving a text fails. Two integers stay integer
        // and are checked for overflow; every other numeric mix gives a finite double.
        const bool plus = op.kind == Tok::Plus;
        if (plus && a.kind == Kind::Text && b.kind == Kind::Text) {
            if (a.s.size() + b.s.size() > MaxTextLength)
                fail(QStringLiteral("Text too long"), op.position);
            return Value::text(a.s + b.s);
        }
        if (!a.numeric() || !b.numeric())
            incompatible(a, b, op.position);
        if (a.kind == Kind::Integer && b.kind == Kind::Integer) {
            qint64 r = 0;
            const bool over =
                plus ? __builtin_add_overflow(a.i, b.i, &r) : __builtin_sub_overflow(a.i, b.i, &r);
            return Value::integer(checked(over, r, op.position));
        }
        const double r =
            finite(plus ? a.number() + b.number() : a.number() - b.number(), op.position);
        // A date moved by a number of days stays a date; two dates apart are a number of days.
        const bool date = (a.kind == Kind::DateTime) != (b.kind == Kind::DateTime) ||
                          (plus && a.kind == Kind::DateTime);
        // A date plus or minus a number, and a number plus or minus a date, give a date-time. A
        // date minus a date gives a real count of days, and a date plus a date stays a date-time.
        return date ? Value::dateTime(r) : Value::real(r);
    }

    // * keeps two integers integer, and / always gives a real, so 7 / 2 is 3.5. div and mod need
    // two integers and truncate toward zero: -7 div 2 is -3 and -7 mod 2 is -1.
    Value multiplicative(const Token &op, const Value &a, const Value &b)
    {
        if (!a.numeric() || !b.numeric())
            incompatible(a, b, op.position);
        if (op.kind == Tok::Star) {
            if (a.kind == Kind::Integer && b.kind == Kind::Integer) {
                qint64 r = 0;
                const bool over = __builtin_mul_overflow(a.i, b.i, &r);
                return Value::integer(checked(over, r, op.position));
            }
            return Value::real(finite(a.number() * b.number(), op.position));
        }
        if (op.kind == Tok::Slash) {
            // The zero divisor is caught before dividing. finite still catches quotients that
            // overflow, such as 1e300 / 1e-300.
            if (b.number() == 0)
                fail(QStringLiteral("Division by zero"), op.position);
            return Value::real(finite(a.number() / b.number(), op.position));
        }
        // div and mod: whole numbers only.
        if (a.kind != Kind::Integer || b.kind != Kind::Integer)
            incompatible(a, b, op.position);
        if (b.i == 0)
            fail(QStringLiteral("Division by zero"), op.position);
        const bool div = isWord(op, "div");
        // The smallest qint64 divided by -1 is the one quotient that overflows, and in C++ even
        // its remainder must not be computed directly. div reports an overflow, while mod returns
        // the true remainder, 0.
        if (a.i == std::numeric_limits<qint64>::min() && b.i == -1)
            return Value::integer(checked(div, 0, op.position));
        return Value::integer(div ? a.i / b.i : a.i % b.i);
    }

    // Booleans combine logically and integers bitwise: 6 and 3 gives 2, and 6 or 3 gives 7. Both
    // operands are already evaluated when this runs, so there is no short-circuit.
    Value logical(const Token &op, const Value &a, const Value &b)
    {
        const bool isAnd = isWord(op, "and");
        if (a.kind == Kind::Boolean && b.kind == Kind::Boolean)
            return Value::boolean(isAnd ? a.b && b.b : a.b || b.b);
        if (a.kind == Kind::Integer && b.kind == Kind::Integer)
            return Value::integer(isAnd ? a.i & b.i : a.i | b.i);
        incompatible(a, b, op.position);
    }

    // Two integers compare exactly; any other numeric mix, date-times included, compares as
    // doubles. For booleans, False sorts before True.
    Value compare(const Token &op, const Value &a, const Value &b)
    {
        int c = 0;
        if (a.kind == Kind::Integer && b.kind == Kind::Integer)
            c = a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
        else if (a.numeric() && b.numeric())
            c = a.number() < b.number() ? -1 : a.number() > b.number() ? 1 : 0;
        else if (a.kind == Kind::Text && b.kind == Kind::Text)
            c = a.s.compare(b.s); // by character code, as the platform compares strings
        else if (a.kind == Kind::Boolean && b.kind == Kind::Boolean)
            c = int(a.b) - int(b.b);
        else
            incompatible(a, b, op.position);
        switch (op.kind) {
        case Tok::Eq:
            return Value::boolean(c == 0);
        case Tok::Ne:
            return Value::boolean(c != 0);
        case Tok::Lt:
            return Value::boolean(c < 0);
        case Tok::Gt:
            return Value::boolean(c > 0);
        case Tok::Le:
            return Value::boolean(c <= 0);
        default:
            return Value::boolean(c >= 0);
        }
    }

    // --- functions ---------------------------------------------------------------------------

    struct Call {
        // One call's arguments, each with the position where it starts, so a type error points at
        // the offending argument rather than at the function name.
        Evaluator &e;
        const Token &name;
        std::vector<Value> args;
        std::vector<int> positions;

        const Value &arg(size_t k) const { return args[k]; }
        [[noreturn]] void wrongType(size_t k, const char *wanted) const
        {
            fail(QStringLiteral("Incompatible types: '%1' and '%2'")
                     .arg(QLatin1String(wanted), typeName(args[k].kind)),
                 positions[k]);
        }
        // The accessors check the argument's kind. integer wants exactly an Integer, real takes
        // any numeric kind including a date-time, and text wants a String.
        qint64 integer(size_t k) const
        {
            if (args[k].kind != Kind::Integer)
                wrongType(k, "Integer");
            return args[k].i;
        }
        double real(size_t k) const
        {
            if (!args[k].numeric())
                wrongType(k, "Real");
            return args[k].number();
        }
        QString text(size_t k) const
        {
            if (args[k].kind != Kind::Text)
                wrongType(k, "String");
            return args[k].s;
        }
        // Goes through real, so a plain integer or real is accepted and read as a day count. A
        // value the platform cannot turn into a date fails at the argument's position.
        QDateTime date(size_t k) const
        {
            const QDateTime dt = fmt::fromDateValue(real(k));
            if (!dt.isValid())
                fail(QStringLiteral("Invalid date value"), positions[k]);
            return dt;
        }
        int position() const { return name.position; }
    };

    // The clock is read at most once per evaluation and cached, so Date, Time and Now in one entry
    // see the same instant. An empty clock falls back to the system's current time.
    QDateTime now()
    {
        if (!m_now.isValid())
            m_now = m_clock ? m_clock() : QDateTime::currentDateTime();
        return m_now;
    }

    // Every date result passes through here, so any result outside the years 1 to 9999 fails as
    // "Date out of range".
    Value dateValue(const QDateTime &dt, int pos)
    {
        if (!dt.isValid() || dt.date().year() < 1 || dt.date().year() > 9999)
            fail(QStringLiteral("Date out of range"), pos);
        return Value::dateTime(fmt::toDateValue(dt));
    }

    // Looks the name up in the table without regard to case, reads an optional parenthesised
    // argument list, checks the argument count against the table's limits, then dispatches through
    // the member-function pointer.
    Value call(const Token &name)
    {
        struct Function {
            const char *name;
            int minArgs;
            int maxArgs;
            Value (Evaluator::*fn)(const Call &);
        };
        static const Function functions[] = {
            {"Date", 0, 0, &Evaluator::fnDate},
            {"Time", 0, 0, &Evaluator::fnTime},
            {"Now", 0, 0, &Evaluator::fnNow},
            {"EncodeDate", 3, 3, &Evaluator::fnEncodeDate},
            {"IncDay", 1, 2, &Evaluator::fnIncDay},
            {"IncMonth", 1, 2, &Evaluator::fnIncMonth},
            {"StartOfTheMonth", 1, 1, &Evaluator::fnStartOfTheMonth},
            {"EndOfTheMonth", 1, 1, &Evaluator::fnEndOfTheMonth},
            {"DayOfWeek", 1, 1, &Evaluator::fnDayOfWeek},
            {"DateToStr", 1, 1, &Evaluator::fnDateToStr},
            {"StrToDate", 1, 1, &Evaluator::fnStrToDate},
            {"FormatDateTime", 2, 2, &Evaluator::fnFormatDateTime},
            {"IntToStr", 1, 1, &Evaluator::fnIntToStr},
            {"StrToInt", 1, 1, &Evaluator::fnStrToInt},
            {"FloatToStr", 1, 1, &Evaluator::fnFloatToStr},
            {"StrToFloat", 1, 1, &Evaluator::fnStrToFloat},
            {"FormatFloat", 2, 2, &Evaluator::fnFormatFloat},
            {"Copy", 3, 3, &Evaluator::fnCopy},
            {"Pos", 2, 2, &Evaluator::fnPos},
            {"Length", 1, 1, &Evaluator::fnLength},
            {"Trim", 1, 1, &Evaluator::fnTrim},
            {"UpperCase", 1, 1, &Evaluator::fnUpperCase},
            {"LowerCase", 1, 1, &Evaluator::fnLowerCase},
        };
        const Function *f = nullptr;
        for (const Function &candidate : functions)
            if (name.text.compare(QLatin1String(candidate.name), Qt::CaseInsensitive) == 0)
                f = &candidate;
        // An unknown name fails before any of its arguments are read.
        if (!f)
            fail(QStringLiteral("Undeclared identifier: '%1'").arg(name.text), name.position);

        Call c{*this, name, {}, {}};
        if (peek().kind == Tok::LParen) {
            const Token &open = take();
            // Empty parentheses give zero arguments. Each argument is a full expression, so a
            // comparison is allowed inside.
            if (peek().kind != Tok::RParen) {
                for (;;) {
                    c.positions.push_back(peek().position);
                    c.args.push_back(expression());
                    if (peek().kind != Tok::Comma)
                        break;
                    ++m_at;
                }
            }
            // When input ends inside the list, the missing ')' is reported at the opening
            // parenthesis.
            if (peek().kind != Tok::RParen)
                fail(QStringLiteral("')' expected"),
                     peek().kind == Tok::End ? open.position : peek().position);
            ++m_at;
        }
        // The count is checked only after every argument has been evaluated, so an error inside an
        // argument is reported before a wrong count.
        const int count = int(c.args.size());
        if (count < f->minArgs)
            fail(QStringLiteral("Not enough actual parameters"), name.position);
        if (count > f->maxArgs)
            fail(QStringLiteral("Too many actual parameters"), name.position);
        return (this->*(f->fn))(c);
    }

    Value fnDate(const Call &c)
    {
        return dateValue(QDateTime(now().date(), QTime(0, 0)), c.position());
    }
    // The time of day is set on the platform's day zero, so the resulting day value is the time of
    // day alone.
    Value fnTime(const Call &c)
    {
        return dateValue(QDateTime(fmt::fromDateValue(0).date(), now().time()), c.position());
    }
    Value fnNow(const Call &c) { return dateValue(now(), c.position()); }
    Value fnEncodeDate(const Call &c)
    {
        const qint64 y = c.integer(0), m = c.integer(1), d = c.integer(2);
        // The ranges are checked before constructing the QDate, so the casts to int cannot wrap. A
        // day the month lacks, such as 31 in month 2, then fails as an invalid QDate.
        const QDate date = y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= 31
                               ? QDate(int(y), int(m), int(d))
                               : QDate();
        if (!date.isValid())
            fail(QStringLiteral("Invalid argument to date encode"), c.position());
        return dateValue(QDateTime(date, QTime(0, 0)), c.position());
    }
    // A missing step defaults to 1. The step's size is bounded before use, which keeps IncMonth's
    // cast to int in range and the result near the supported date range.
    qint64 count(const Call &c, size_t k, qint64 limit)
    {
        const qint64 n = c.args.size() > k ? c.integer(k) : 1;
        if (n > limit || n < -limit)
            fail(QStringLiteral("Date out of range"), c.positions[k]);
        return n;
    }
    Value fnIncDay(const Call &c)
    {
        const QDateTime dt = c.date(0);
        return dateValue(dt.addDays(count(c, 1, 4000000)), c.position());
    }
    // Day overflow follows QDate::addMonths: 31 January plus one month gives the last day of
    // February. The time of day is kept.
    Value fnIncMonth(const Call &c)
    {
        const QDateTime dt = c.date(0);
        return dateValue(QDateTime(dt.date().addMonths(int(count(c, 1, 120000))), dt.time()),
                         c.position());
    }
    Value fnStartOfTheMonth(const Call &c)
    {
        const QDate d = c.date(0).date();
        return dateValue(QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0)), c.position());
    }
    // The result is the last day of the date's month at 23:59:59.999.
    Value fnEndOfTheMonth(const Call &c)
    {
        const QDate d = c.date(0).date();
        return dateValue(
            QDateTime(QDate(d.year(), d.month(), d.daysInMonth()), QTime(23, 59, 59, 999)),
            c.position());
    }
    // Qt numbers Monday 1 to Sunday 7, so % 7 + 1 turns Sunday's 7 into 1 and Monday's 1 into 2.
    Value fnDayOfWeek(const Call &c)
    {
        // 1 for Sunday to 7 for Saturday.
        return Value::integer(c.date(0).date().dayOfWeek() % 7 + 1);
    }
    Value fnDateToStr(const Call &c) { return Value::text(fmt::shortDate(c.date(0).date())); }
    // Accepts only day.month.year separated by dots, with blanks allowed around it. With a current
    // year of 2024, base is 1974: a two-digit 30 first becomes 1930, which is below the base, so
    // it ends as 2030, while 80 stays 1980.
    Value fnStrToDate(const Call &c)
    {
        const QString s = c.text(0);
        static const QRegularExpression re(
            QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})\\s*$"));
        const QRegularExpressionMatch m = re.match(s);
        QDate d;
        if (m.hasMatch()) {
            int year = m.captured(3).toInt();
            if (m.captured(3).size() == 2) {
                // Two digits: the year within fifty years of today's.
                const int base = now().date().year() - 50;
                year += base / 100 * 100;
                if (year < base)
                    year += 100;
            }
            // A day or month the calendar lacks, as in 31.2.2024, leaves the QDate invalid, and
            // the entry then fails.
            d = QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
        }
        if (!d.isValid())
            fail(QStringLiteral("'%1' is not a valid date").arg(s), c.position());
        return dateValue(QDateTime(d, QTime(0, 0)), c.position());
    }
    Value fnFormatDateTime(const Call &c)
    {
        return Value::text(fmt::formatDateTime(c.text(0), c.date(1)));
    }
    Value fnIntToStr(const Call &c) { return Value::text(QString::number(c.integer(0))); }
    // Only an optional sign and digits after leading blanks are accepted, so trailing blanks are
    // refused. Values outside the 32-bit range fail even though the result is held as 64-bit.
    Value fnStrToInt(const Call &c)
    {
        const QString s = c.text(0);
        static const QRegularExpression re(QStringLiteral("^\\s*[+-]?\\d+$"));
        bool ok = false;
        const qint64 v = re.match(s).hasMatch() ? s.trimmed().toLongLong(&ok) : 0;
        if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            fail(QStringLiteral("'%1' is not a valid integer value").arg(s), c.position());
        return Value::integer(v);
    }
    Value fnFloatToStr(const Call &c) { return Value::text(floatToStr(c.real(0))); }
    Value fnStrToFloat(const Call &c)
    {
        const QString s = c.text(0);
        static const QRegularExpression re(
            QStringLiteral("^\\s*[+-]?(\\d+(,\\d*)?|,\\d+)([eE][+-]?\\d+)?\\s*$"));
        bool ok = false;
        double v = 0;
        if (re.match(s).hasMatch())
            v = QString(s.trimmed()).replace(fmt::DecimalSeparator, u'.').toDouble(&ok);
        if (!ok || !std::isfinite(v))
            fail(QStringLiteral("'%1' is not a valid floating point value").arg(s), c.position());
        return Value::real(v);
    }
    Value fnFormatFloat(const Call &c)
    {
        return Value::text(fmt::formatFloat(c.text(0), c.real(1)));
    }
    // Copy is 1-based. An index below 1 counts as 1, and an index past the end or a count of zero
    // or less gives an empty text. Copy('abcdef', 0, 3) is 'abc' and Copy('abc', 2, 10) is 'bc'.
    Value fnCopy(const Call &c)
    {
        const QString s = c.text(0);
        qint64 index = c.integer(1);
        const qint64 n = c.integer(2);
        if (index < 1)
            index = 1;
        if (n <= 0 || index > s.size())
            return Value::text({});
        return Value::text(s.mid(index - 1, qsizetype(std::min<qint64>(n, s.size()))));
    }
    // Gives the 1-based position of the first match, or 0 when there is none, so Pos('b', 'abc')
    // is 2. An empty needle also gives 0.
    Value fnPos(const Call &c)
    {
        const QString needle = c.text(0), haystack = c.text(1);
        return Value::integer(needle.isEmpty() ? 0 : haystack.indexOf(needle) + 1);
    }
    Value fnLength(const Call &c) { return Value::integer(c.text(0).size()); }
    Value fnTrim(const Call &c) { return Value::text(trimControl(c.text(0))); }
    // The platform's UpperCase and LowerCase change the letters a to z only.
    Value fnUpperCase(const Call &c) { return Value::text(asciiCase(c.text(0), true)); }
    Value fnLowerCase(const Call &c) { return Value::text(asciiCase(c.text(0), false)); }

    // Joined texts never outgrow a few entries' worth.
    static constexpr qsizetype MaxTextLength = 100000;

    std::vector<Token> m_tokens;
    int m_at = 0;
    int m_depth = 0;
    // A reference, so the caller's clock must outlive the evaluator; within EvaluateDefaultValue
    // it does.
    const DefaultValueClock &m_clock;
    // Stays invalid until the clock is first read.
    QDateTime m_now;
};

// Integers come back as qint64 variants, and date-times as QDateTime converted from the day value.
QVariant toVariant(const Value &v)
{
    switch (v.kind) {
    case Kind::Integer:
        return QVariant::fromValue<qint64>(v.i);
    case Kind::Real:
        return v.r;
    case Kind::Text:
        return v.s;
    case Kind::DateTime:
        return fmt::fromDateValue(v.r);
    case Kind::Boolean:
        return v.b;
    }
    return {};
}

} // namespace

// Never lets a Failure escape: every error ends up as text in out.error, and the value is left
// unset. Entries that are too long are refused before tokenizing. "1 +" gives "Expression expected
// (at character 4)".
DefaultValue EvaluateDefaultValue(const QString &entry, const DefaultValueClock &clock)
{
    DefaultValue out;
    if (entry.size() > MaxDefaultValueLength) {
        out.error =
            QStringLiteral("The entry is longer than %1 characters").arg(MaxDefaultValueLength);
        return out;
    }
    try {
        Evaluator e(entry, clock);
        out.value = toVariant(e.run());
    } catch (const Failure &f) {
        out.error = f.position > 0
                        ? QStringLiteral("%1 (at character %2)").arg(f.message).arg(f.position)
                        : f.message;
    } catch (const std::exception &e) {
        out.error = QString::fromLocal8Bit(e.what());
    }
    return out;
}

// Writes a value in an entry's text form: date-times through dateTimeText, doubles through
// floatToStr and booleans as True or False. Everything else, qint64 included, goes through
// QVariant::toString.
QString DefaultValueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::Double:
        return floatToStr(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

} // namespace nv::reporting
