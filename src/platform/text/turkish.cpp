#include "platform/text/turkish.h"

#include <array>

namespace nv::turkish {

namespace {
inline QChar lowerChar(QChar c)
{
    if (c == u'I')
        return u'ı';
    if (c == u'İ')
        return u'i';
    return c.toLower();
}

inline QChar upperChar(QChar c)
{
    if (c == u'i')
        return u'İ';
    if (c == u'ı')
        return u'I';
    return c.toUpper();
}

// Sort weight of a folded (lower-case) character.
inline int weight(QChar c)
{
    // Every ASCII letter is in the alphabet, so letters weigh 0x200 plus their position and sort
    // after all other ASCII characters (below 0x80) and before any other character (0x1000 and
    // up); 'c' is at index 2 and weighs 0x202, 'ç' weighs 0x203 and 'd' weighs 0x204.
    static const QString alphabet = QStringLiteral("abcçdefgğhıijklmnoöpqrsştuüvwxyz");
    const int i = alphabet.indexOf(c);
    if (i >= 0)
        return 0x200 + i;
    const ushort u = c.unicode();
    return u < 0x80 ? u : 0x1000 + u;
}

inline bool sameChar(QChar a, QChar b, bool noCase)
{
    return noCase ? lowerChar(a) == lowerChar(b) : a == b;
}

// Recursive matcher from pattern position pi and value position vi. An escape character followed
// by another character matches that character literally; an escape at the very end is treated as
// an ordinary character. A run of '%' is collapsed, matches everything if it ends the pattern, and
// otherwise tries the rest of the pattern at each later value position. '_' matches any one
// character. The match succeeds only when pattern and value run out together.
bool likeAt(QStringView p, int pi, QStringView v, int vi, QChar esc, bool noCase)
{
    while (pi < p.size()) {
        QChar pc = p[pi];
        if (!esc.isNull() && pc == esc && pi + 1 < p.size()) {
            if (vi >= v.size() || !sameChar(p[pi + 1], v[vi], noCase))
                return false;
            pi += 2;
            ++vi;
            continue;
        }
        if (pc == u'%') {
            while (pi < p.size() && p[pi] == u'%')
                ++pi;
            if (pi == p.size())
                return true;
            // k goes up to v.size() inclusive, so '%' can also take the whole remaining value and
            // let the rest of the pattern match an empty tail.
            for (int k = vi; k <= v.size(); ++k)
                if (likeAt(p, pi, v, k, esc, noCase))
                    return true;
            return false;
        }
        if (vi >= v.size())
            return false;
        if (pc != u'_' && !sameChar(pc, v[vi], noCase))
            return false;
        ++pi;
        ++vi;
    }
    return vi == v.size();
}
} // namespace

QString toUpper(const QString &s)
{
    QString out(s.size(), Qt::Uninitialized);
    for (int i = 0; i < s.size(); ++i)
        out[i] = upperChar(s[i]);
    return out;
}

QString toLower(const QString &s)
{
    QString out(s.size(), Qt::Uninitialized);
    for (int i = 0; i < s.size(); ++i)
        out[i] = lowerChar(s[i]);
    return out;
}

int compareNoCase(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int wa = weight(lowerChar(a[i]));
        const int wb = weight(lowerChar(b[i]));
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareNoCaseUtf8(const char *a, qsizetype la, const char *b, qsizetype lb)
{
    // ASCII is one code unit a byte: its weights come from a table until a byte of another
    // character is met, and the rest is compared as text.
    static const auto ascii = [] {
        // Built once: the weight of each ASCII code after Turkish folding, so 'I' (0x49) gets the
        // weight of 'ı', not of 'i'.
        std::array<int, 0x80> w{};
        for (int c = 0; c < 0x80; ++c)
            w[size_t(c)] = weight(lowerChar(QChar(c)));
        return w;
    }();
    const qsizetype n = std::min(la, lb);
    qsizetype i = 0;
    for (; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        // A byte at 0x80 or above belongs to a multi-byte character, so the table no longer
        // applies from here.
        if (ca >= 0x80 || cb >= 0x80)
            break;
        if (ascii[ca] != ascii[cb])
            return ascii[ca] < ascii[cb] ? -1 : 1;
    }
    if (i == n) // one of them ends here: the longer one has more characters
        return la == lb ? 0 : (la < lb ? -1 : 1);
    // All bytes before i had equal weights, so only the tails from the first non-ASCII byte are
    // decoded and compared.
    return compareNoCase(QString::fromUtf8(a + i, la - i), QString::fromUtf8(b + i, lb - i));
}

bool like(QStringView pattern, QStringView value, QChar escape, Qt::CaseSensitivity cs)
{
    return likeAt(pattern, 0, value, 0, escape, cs == Qt::CaseInsensitive);
}

} // namespace nv::turkish
