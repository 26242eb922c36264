#pragma once
// The statements of the dictionary on the setup connection. Values are bound; the language
// column comes in as an identifier already checked and quoted.
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace nv::db
{
class Connection;
}

namespace nv::lang::store
{

// The sizes of LANGDICT's key and translation columns.
inline constexpr int kKeySize = 300;
inline constexpr int kTranslationSize = 500;

QStringList languageCodes(db::Connection &c);
// Adds the language's column to LANGDICT when it has none.
void ensureLanguageColumn(db::Connection &c, const QString &code);
// The translated words of the application (APPNAME empty or NULL counts for all) in TR order.
void readWords(db::Connection &c, const QString &column, const QString &app,
               const std::function<void(const QString &tr, const QString &translation)> &each);
// The translated sentence rows of a key, in TR order.
QList<QPair<QString, QString>> readSentence(db::Connection &c, const QString &column,
                                            const QString &key);
// Inserts the entry when the dictionary has none for the key.
void addEntry(db::Connection &c, const QString &column, bool sentence, const QString &app,
              const QString &key, const QString &translation);
// Updates the entry found for the key (by TR, else by translation), else inserts one; returns
// the rows written.
int saveEntry(db::Connection &c, const QString &column, bool sentence, const QString &app,
              const QString &key, const QString &translation);
bool hasSentenceTables(db::Connection &c);
std::optional<QString> reportSentence(db::Connection &c, const QString &sentence,
                                      const QString &code);

} // namespace nv::lang::store
