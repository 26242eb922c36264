#pragma once
// The SQL memo: a plain-text editor in a monospace font whose highlighter shows SQL keywords
// bold, comments ("--" to the end of the line, "/* */" across lines) navy italic and quoted
// texts navy.
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace nv::ui
{

class SqlHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit SqlHighlighter(QTextDocument *document);

    static bool isKeyword(const QString &word);
    const QTextCharFormat &keywordFormat() const { return m_keyword; }
    const QTextCharFormat &commentFormat() const { return m_comment; }
    const QTextCharFormat &textFormat() const { return m_text; }

protected:
    void highlightBlock(const QString &text) override;

private:
    QTextCharFormat m_keyword;
    QTextCharFormat m_comment;
    QTextCharFormat m_text;
};

class SqlMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit SqlMemo(QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString &text) { setPlainText(text); }
    SqlHighlighter *highlighter() const { return m_highlighter; }

signals:
    void changed();

private:
    SqlHighlighter *m_highlighter;
};

} // namespace nv::ui
