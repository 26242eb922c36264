#pragma once
// Amounts in Turkish words for printed documents: "Bin ikiyüz otuz dört TL- elli altı KR".
#include <QString>

namespace nv::core {

// The words of one group of three digit characters (hundreds, tens, ones); a group whose first
// character is not a digit gives an empty text.
QString GrupYaziyaCevir(const QString &digits);

// A whole number in words (rounded to a whole number first); 0 or less gives an empty text.
// Throws nv::Error for 10^15 and more, which the groups cannot hold.
QString SayiyiYaziyaCevir(double number);

// A money amount in lira and kuruş words, first letter in upper case. The amount is rounded to
// whole kuruş in decimal (halves to even); a negative amount starts with "Eksi". Throws
// nv::Error for amounts of 10^15 or more (either sign) and for values that are no number.
QString AmountInWords(double amount);

} // namespace nv::core
