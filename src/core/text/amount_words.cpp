#include "core/text/amount_words.h"

#include "platform/error.h"

#include <QLocale>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace nv::core {

namespace {

constexpr std::int64_t kLimit = 1'000'000'000'000'000; // 10^15

const std::array<const char16_t *, 10> kOnes = {u"",      u" bir",  u" iki", u" üç",
                                               u" dört",  u" beş",  u" altı", u" yedi",
                                               u" sekiz", u" dokuz"};
const std::array<const char16_t *, 10> kTens = {u"",       u" on",     u" yirmi", u" otuz",
                                               u" kırk",   u" elli",   u" altmış",
                                               u" yetmiş", u" seksen", u" doksan"};

QString groupWords(int h, int t, int o)
{
    QString out;
    if (h >= 2)
        out += QString::fromUtf16(kOnes[size_t(h)]);
    if (h >= 1)
        out += QStringLiteral("yüz");
    out += QString::fromUtf16(kTens[size_t(t)]);
    out += QString::fromUtf16(kOnes[size_t(o)]);
    return out;
}

[[noreturn]] void tooLarge()
{
    throw Error(QStringLiteral("Tutar yazıya çevrilemiyor: 1.000.000.000.000.000 ve üstü "
                               "tutarlar yazılamaz"));
}

// The words of 0 <= n < 10^15. A thousands group of exactly 1 is "Bin" when it leads and
// `capitalBin` is set, " bin" otherwise (after a higher group, "Bir milyon bin").
QString spell(std::int64_t n, bool capitalBin)
{
    static const char16_t *const kScale[] = {u" trilyon", u" milyar", u" milyon"};
    int groups[5];
    for (int i = 4; i >= 0; --i) {
        groups[i] = int(n % 1000);
        n /= 1000;
    }
    QString out;
    for (int i = 0; i < 5; ++i) {
        const int g = groups[i];
        if (g == 0)
            continue;
        if (i == 3 && g == 1) {
            out += capitalBin && out.isEmpty() ? QStringLiteral("Bin") : QStringLiteral(" bin");
            continue;
        }
        // "yüz" has no blank of its own and joins what stands before it ("Binyüz").
        out += groupWords(g / 100, g / 10 % 10, g % 10);
        if (i < 3)
            out += QString::fromUtf16(kScale[i]);
        else if (i == 3)
            out += QStringLiteral(" bin");
    }
    return out;
}

// |value| in whole kuruş, rounded in decimal: the shortest text that reads back as the value
// (2.675, not 2.67499...) is rounded to two decimals, halves to even.
std::int64_t decimalCents(double value)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                 std::chars_format::scientific);
    const std::string_view text(buf, size_t(r.ptr - buf)); // d.ddde±xx
    const size_t e = text.find('e');
    std::uint64_t digits = 0;
    int count = 0;
    for (char c : text.substr(0, e)) {
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + std::uint64_t(c - '0');
            ++count;
        }
    }
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                    exponent);
    // value = digits * 10^(exponent - count + 1); cents = value * 100.
    const int shift = exponent - count + 3;
    if (shift >= 0) {
        for (int i = 0; i < shift; ++i)
            digits *= 10; // the caller keeps the value below 10^15, so this stays in range
        return std::int64_t(digits);
    }
    const int drop = -shift;
    if (drop > 18)
        return 0; // below half a kuruş: at most 17 digits against 5 * 10^18
    std::uint64_t p = 1;
    for (int i = 0; i < drop; ++i)
        p *= 10;
    std::uint64_t q = digits / p;
    const std::uint64_t rem = digits % p;
    const std::uint64_t half = p / 2;
    if (rem > half || (rem == half && (q % 2) == 1))
        ++q;
    return std::int64_t(q);
}

QString upperFirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toUpper(text.left(1)) + text.mid(1);
}

} // namespace

QString GrupYaziyaCevir(const QString &digits)
{
    auto digitAt = [&](int i) {
        return i < digits.size() && digits[i].isDigit() ? digits[i].digitValue() : -1;
    };
    const int h = digitAt(0);
    if (h < 0)
        return {};
    return groupWords(h, std::max(digitAt(1), 0), std::max(digitAt(2), 0));
}

QString SayiyiYaziyaCevir(double number)
{
    if (std::isnan(number))
        throw Error(QStringLiteral("Tutar yazıya çevrilemiyor: sayı değil"));
    if (number <= 0)
        return {};
    const double whole = std::round(number);
    if (whole >= double(kLimit))
        tooLarge();
    return spell(std::int64_t(whole), true);
}

QString AmountInWords(double amount)
{
    if (!std::isfinite(amount))
        throw Error(QStringLiteral("Tutar yazıya çevrilemiyor: sayı değil"));
    if (std::fabs(amount) >= double(kLimit))
        tooLarge();
    const std::int64_t cents = decimalCents(amount);
    const std::int64_t lira = cents / 100;
    const std::int64_t kurus = cents % 100;
    if (lira >= kLimit)
        tooLarge(); // 999 999 999 999 999.995 rounds up to 10^15
    QString text = spell(lira, false) + QStringLiteral(" TL");
    if (kurus > 0)
        text += u'-' + spell(kurus, false) + QStringLiteral(" KR");
    text = text.trimmed();
    if (amount < 0 && cents > 0)
        text = QStringLiteral("eksi ") + text;
    return upperFirst(text);
}

} // namespace nv::core
