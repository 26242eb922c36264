#pragma once
// Windows INI files as text: sections and keys matched without case, order kept, UTF-8.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace nv::ini {

class IniFile
{
public:
    // Reads the file (none: empty). Throws nv::FileRefused for a path that is no regular file,
    // one larger than MaxIniFileBytes or one that cannot be read.
    explicit IniFile(const QString &path);
    // The INI of a text held in memory (the byte-order marks at its start are skipped); it has no
    // file, so flush writes nothing.
    static IniFile fromText(const QString &text);
    // The text flush writes (CR LF lines).
    QString text() const;
    // An empty line after each section in the text, as the platform's in-memory INI writes it.
    void setBlankLineAfterSections(bool on) { m_blankAfterSections = on; }

    const QString &path() const { return m_path; }
    bool exists() const;

    std::optional<QString> value(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = {}) const;
    // A whole integer in decimal or "0x" hexadecimal (an optional sign first); the default for
    // a missing key or any other text.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // True when readInteger gives a value other than 0 ("True" is no integer: the default).
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    void writeString(const QString &section, const QString &key, const QString &value);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    bool sectionExists(const QString &section) const;

    // Files holding secrets are written readable by their owner only.
    void setOwnerOnly(bool on) { m_ownerOnly = on; }
    // Writes the whole file; false when it cannot be written.
    bool flush();

    // Adds one entry at the end of `section` without rewriting the file when the section is the
    // file's last one or a new one; otherwise rewrites it. Line breaks in key or value are
    // written as <CR> and <LF>, so the entry stays on one line (AppendLog).
    static bool appendEntry(const QString &path, const QString &section, const QString &key,
                            const QString &value);
    static QString oneLine(const QString &text);
    // Puts back the line breaks oneLine wrote.
    static QString multiLine(const QString &text);

private:
    struct Line
    {
        QString key; // empty for comments and blank lines
        QString value;
        QString raw;
    };
    struct Section
    {
        QString name;
        std::vector<Line> lines;
    };
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    void load();
    void parse(const QString &text);

    QString m_path;
    std::vector<Section> m_sections; // the first one (empty name) holds lines before any section
    bool m_ownerOnly = false;
    bool m_blankAfterSections = false;
};

} // namespace nv::ini
