#include "forms/tools/help_window.h"

#include "core/data/logs.h"
#include "core/data/sql_helpers.h"
#include "forms/base/virtual_keys.h"
#include "platform/error.h"
#include "platform/outside_file.h"
#include "platform/ui/guard.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSaveFile>
#include <QScreen>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cctype>

namespace nv::forms {

HelpValues &helpValues()
{
    // Function-local static: one HelpValues for the process, made on first call.
    static HelpValues v;
    return v;
}

void resetHelpValues()
{
    // Assigning a default-built value empties HelpPath.
    helpValues() = {};
}

namespace {

// Windows-1254 where it differs from Latin-1 (the Turkish letters; the rest of 0x80-0x9F as
// Windows-1252).
QChar cp1254(uchar c)
{
    // Only the listed bytes change; any other byte is returned as the Latin-1 character with the
    // same code.
    switch (c) {
    case 0xD0: return QChar(0x011E);
    case 0xDD: return QChar(0x0130);
    case 0xDE: return QChar(0x015E);
    case 0xF0: return QChar(0x011F);
    case 0xFD: return QChar(0x0131);
    case 0xFE: return QChar(0x015F);
    case 0x80: return QChar(0x20AC);
    case 0x91: return QChar(0x2018);
    case 0x92: return QChar(0x2019);
    case 0x93: return QChar(0x201C);
    case 0x94: return QChar(0x201D);
    case 0x96: return QChar(0x2013);
    case 0x97: return QChar(0x2014);
    default: return QChar(c);
    }
}

// Destinations whose text is no part of the document.
bool skippedDestination(const QByteArray &word)
{
    // Compared exactly against the control word with its number stripped, so "\info" matches but a
    // longer word starting with "info" does not.
    static const char *const kSkipped[] = {"fonttbl", "colortbl", "stylesheet", "info",
                                           "pict", "header", "footer", "listtable",
                                           "listoverridetable", "rsidtbl", "generator",
                                           "xmlnstbl", "themedata", "datastore"};
    for (const char *s : kSkipped)
        if (word == s)
            return true;
    return false;
}

} // namespace

QString RtfToText(const QByteArray &rtf)
{
    QString out;
    struct Group {
        bool skip = false;
        int uc = 1;
    };
    // The bottom group is never popped, so a stray '}' cannot empty the stack.
    QList<Group> stack{Group{}};
    int pendingSkip = 0; // characters to drop after \uN
    const int n = int(rtf.size());
    for (int i = 0; i < n; ++i) {
        const char c = rtf.at(i);
        Group &g = stack.last();
        if (c == '{') {
            const Group copy = g;
            stack.append(copy);
            continue;
        }
        if (c == '}') {
            if (stack.size() > 1)
                stack.removeLast();
            continue;
        }
        // Raw line breaks in RTF are only formatting; breaks in the text come from \par and \line.
        if (c == '\r' || c == '\n')
            continue;
        if (c != '\\') {
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            if (!g.skip)
                out += QChar::fromLatin1(c);
            continue;
        }
        // A lone backslash at the very end ends the text.
        if (++i >= n)
            break;
        const char d = rtf.at(i);
        // Escaped braces and backslashes are literal characters and also count as one fallback
        // character.
        if (d == '\\' || d == '{' || d == '}') {
            if (pendingSkip > 0)
                --pendingSkip;
            else if (!g.skip)
                out += QChar::fromLatin1(d);
            continue;
        }
        // "\*" marks the current group, whose text is then dropped up to its closing brace.
        if (d == '*') {
            g.skip = true;
            continue;
        }
        if (d == '~') {
            if (!g.skip)
                out += QChar(0x00A0);
            continue;
        }
        // "\'hh" needs both hex digits inside the data; the two digits are consumed even when they
        // do not parse, and a byte that fails to parse writes nothing.
        if (d == '\'') {
            if (i + 2 < n) {
                bool ok = false;
                const uchar byte = uchar(rtf.mid(i + 1, 2).toInt(&ok, 16));
                i += 2;
                if (pendingSkip > 0)
                    --pendingSkip;
                else if (ok && !g.skip)
                    out += cp1254(byte);
            }
            continue;
        }
        // Any other control symbol, a backslash followed by a non-letter, is dropped.
        if (!std::isalpha(uchar(d)))
            continue;
        QByteArray word;
        while (i < n && std::isalpha(uchar(rtf.at(i))))
            word += rtf.at(i++);
        QByteArray number;
        if (i < n && (rtf.at(i) == '-' || std::isdigit(uchar(rtf.at(i)))))
            number += rtf.at(i++);
        while (i < n && std::isdigit(uchar(rtf.at(i))))
            number += rtf.at(i++);
        // A blank ends the control word and belongs to it; anything else is read again.
        if (i >= n || rtf.at(i) != ' ')
            --i;
        if (skippedDestination(word)) {
            g.skip = true;
        } else if (word == "uc") {
            g.uc = number.toInt();
        } else if (word == "u") {
            // A negative parameter is the signed 16-bit form: -10 + 65536 = 65526.
            int code = number.toInt();
            if (code < 0)
                code += 65536;
            if (!g.skip)
                out += QChar(char16_t(code));
            // Set even inside a skipped group, so the fallback is still consumed.
            pendingSkip = g.uc;
        } else if (!g.skip) {
            // Other words, such as font or formatting words, produce nothing.
            if (word == "par" || word == "line")
                out += u'\n';
            else if (word == "tab")
                out += u'\t';
        }
    }
    // Trailing line breaks, e.g. from a final \par, are stripped.
    while (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}

void LoadHelpFile(QTextEdit *editor, const QString &path)
{
    // Cleared first, so a missing file (readOutsideFile gives no value) leaves the editor empty
    // rather than showing earlier text.
    editor->clear();
    const std::optional<QByteArray> read = readOutsideFile(path, MaxHelpFileBytes);
    if (!read)
        return;
    const QByteArray &data = *read;
    // Leading whitespace is ignored when checking for RTF.
    if (data.trimmed().startsWith("{\\rtf")) {
        editor->setPlainText(RtfToText(data));
        return;
    }
    // Non-RTF data is taken as UTF-8; Qt::mightBeRichText only looks for tag-like text, so plain
    // text that merely looks like markup is also shown as HTML.
    const QString text = QString::fromUtf8(data);
    if (Qt::mightBeRichText(text))
        editor->setHtml(text);
    else
        editor->setPlainText(text);
}

void SaveHelpFile(const QTextEdit *editor, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile f(path);
    // An empty document writes zero bytes rather than an HTML skeleton, and that loads back as
    // empty plain text.
    const QByteArray data =
        editor->document()->isEmpty() ? QByteArray() : editor->toHtml().toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw Error(QStringLiteral("Dosya yazılamadı: ") + path + QStringLiteral(" (")
                    + f.errorString() + u')');
}

TFHelp::TFHelp(QWidget *parent) : TFormML(parent)
{
    setWindowTitle(QStringLiteral("Help"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(520, 420);
    auto *column = new QVBoxLayout(this);
    LDosya = new QLabel(QStringLiteral("DosyaAdı"), this);
    LDosya->setObjectName(QStringLiteral("LDosya"));
    LDosya->hide();
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Builds one tab holding a borderless editor; editor is a reference, so the lambda sets the
    // HelpText or KullaniciText member itself.
    const auto page = [this](const char *name, const char *caption, QTextEdit *&editor,
                             const char *editorName) {
        auto *sheet = new QWidget(PageControl1);
        sheet->setObjectName(QString::fromLatin1(name));
        auto *l = new QVBoxLayout(sheet);
        l->setContentsMargins(0, 0, 0, 0);
        editor = new QTextEdit(sheet);
        editor->setObjectName(QString::fromLatin1(editorName));
        editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The custom policy lets a right click show PopupMenu1 (connected at the end) instead of
        // the editor's own menu.
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        l->addWidget(editor);
        PageControl1->addTab(sheet, QString::fromLatin1(caption));
        return sheet;
    };
    TabSheet1 = page("TabSheet1", "Manual", HelpText, "HelpText");
    TabSheet2 = page("TabSheet2", "User Notes", KullaniciText, "KullaniciText");
    column->addWidget(LDosya);
    column->addWidget(PageControl1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    BtnKapat = new QPushButton(QStringLiteral("&Close"), this);
    BtnKapat->setObjectName(QStringLiteral("BtnKapat"));
    bottom->addWidget(BtnKapat);
    column->addLayout(bottom);
    connect(BtnKapat, &QPushButton::clicked, this, [this] { guarded([this] { BtnKapatClick(); }); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Kaydet1 = PopupMenu1->addAction(QStringLiteral("Kaydet"));
    Kaydet1->setObjectName(QStringLiteral("Kaydet1"));
    Kaydet1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Kaydet1->setShortcutContext(Qt::WindowShortcut);
    YazlabilirYap1 = PopupMenu1->addAction(QStringLiteral("Yazılabilir Yap"));
    YazlabilirYap1->setObjectName(QStringLiteral("YazlabilirYap1"));
    // Adding the actions to the window makes Ctrl+S work whenever the window is active, not only
    // while the menu is open.
    addAction(Kaydet1);
    addAction(YazlabilirYap1);
    connect(Kaydet1, &QAction::triggered, this, [this] { guarded([this] { Kaydet1Click(); }); });
    connect(YazlabilirYap1, &QAction::triggered, this,
            [this] { guarded([this] { YazlabilirYap1Click(); }); });
    // Both editors open the same menu at the click point mapped to screen coordinates.
    for (QTextEdit *e : {HelpText, KullaniciText})
        connect(e, &QWidget::customContextMenuRequested, this,
                [this, e](const QPoint &at) { PopupMenu1->popup(e->mapToGlobal(at)); });
}

void TFHelp::FormShow()
{
    TFormML::FormShow();
    // Centred on the window's screen; skipped when it has none.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    HelpValues &v = helpValues();
    // The caller must set LDosya before the window is shown; its text is appended to the Help
    // folder path.
    v.HelpPath = core::AppFolder(QStringLiteral("Help")) + LDosya->text();
    // A file that is refused is told, and the window opens without it.
    HelpText->setReadOnly(true);
    // Each load is guarded on its own, so a refused help file still lets the notes load.
    guarded([&] { LoadHelpFile(HelpText, v.HelpPath); });
    guarded([&] { LoadHelpFile(KullaniciText, v.HelpPath + QStringLiteral("Ek")); });
    // Marks the freshly loaded notes as unchanged, so BtnKapatClick asks only about edits made
    // during this showing.
    KullaniciText->document()->setModified(false);
    PageControl1->setCurrentIndex(0);
}

void TFHelp::FormClose(CloseAction &action)
{
    TFormML::FormClose(action);
    // The one instance is kept for the next caller.
    action = CloseAction::Hide;
}

void TFHelp::FormKeyDown(int &key, TShiftState shift)
{
    TFormML::FormKeyDown(key, shift);
    // Esc closes without saving.
    if (key == VK_ESCAPE) {
        // Zeroing the key keeps later handlers from acting on the same Esc.
        key = 0;
        close();
    }
}

void TFHelp::YazlabilirYap1Click()
{
    HelpText->setReadOnly(false);
}

void TFHelp::Kaydet1Click()
{
    // Declining saves nothing.
    if (!core::Confirm(QStringLiteral("Değişiklikler Kaydedilecektir; Emin misiniz ?")))
        return;
    const QString path = helpValues().HelpPath;
    // Both files are written, the help text even while it is read-only; if the first write throws,
    // the notes are not written and stay marked modified.
    SaveHelpFile(HelpText, path);
    SaveHelpFile(KullaniciText, path + QStringLiteral("Ek"));
    KullaniciText->document()->setModified(false);
}

void TFHelp::BtnKapatClick()
{
    // Only modified notes prompt a question; declining returns with the window open and nothing
    // written. Unmodified notes are written again without a question.
    if (KullaniciText->document()->isModified()
        && !core::Confirm(QStringLiteral(
            "Kullanıcı Notlarında Yaptığınız Değişiklikler Kaydedilecektir; Emin misiniz ?")))
        return;
    // A failure is shown and the window stays open with the notes.
    SaveHelpFile(KullaniciText, helpValues().HelpPath + QStringLiteral("Ek"));
    // Reached only when the save did not throw.
    KullaniciText->document()->setModified(false);
    close();
}

} // namespace nv::forms
