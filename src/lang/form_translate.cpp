/*
 * Walks a window's object tree and runs each object's text slots through the dictionary, either
 * writing the translations back or, in collect mode, adding each text as a word. For each slot,
 * its store object keeps two dynamic properties named by the slot key: the source it was
 * translated from and the texts the walk last wrote. sourceOf compares the live texts with the
 * latter to pick the text to look up. A list is looked up as one comma-joined text and split back
 * afterwards. The window kind decides whether bar actions and the window title get a pass after
 * the children.
 */
#include "lang/form_translate.h"

#include "core/data/logs.h"
#include "lang/dictionary.h"
#include "lang/text_slots.h"
#include "platform/error.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QToolBar>
#include <QVariant>
#include <QWidget>
#include <optional>

namespace nv::lang
{

namespace
{

// Dynamic property names, set by setWindowKind and markFrame and read back by windowKind and
// isFrame.
constexpr const char *kWindowKind = "nvWindowKind";
constexpr const char *kFrame = "nvFrame";

using ui::TextSlotKind;

// Named per slot key, so an object holding several slots (for example "text" and a "holder:" key)
// keeps a separate source for each.
QByteArray sourceProperty(const QString &key)
{
    return "nvLangSource:" + key.toUtf8();
}

QByteArray shownProperty(const QString &key)
{
    return "nvLangShown:" + key.toUtf8();
}

// What the slot was written from: its remembered source while it shows what the walk wrote.
QStringList sourceOf(const WalkSlot &ws)
{
    // Texts equal to what the walk last wrote would otherwise be translated a second time, so the
    // remembered source is returned; any other text was set by code since, and becomes the new
    // source.
    const QVariant shown = ws.store->property(shownProperty(ws.slot.key));
    if (shown.isValid() && shown.toStringList() == ws.slot.texts)
        return ws.store->property(sourceProperty(ws.slot.key)).toStringList();
    return ws.slot.texts;
}

void remember(const WalkSlot &ws, const QStringList &source, const QStringList &shown)
{
    ws.store->setProperty(sourceProperty(ws.slot.key), source);
    ws.store->setProperty(shownProperty(ws.slot.key), shown);
}

// A list goes through the dictionary as one text, its items joined with ",".
QString joined(const WalkSlot &ws, const QStringList &source)
{
    // Editor buttons prefix each item with its index, so {"A","B"} becomes "0:A,1:B"; translated()
    // drops the first two characters of each part after splitting.
    if (ws.slot.kind != TextSlotKind::EditorButtons)
        return source.join(u',');
    QStringList parts;
    for (qsizetype i = 0; i < source.size(); ++i)
        parts << QString::number(i) + u':' + source[i];
    return parts.join(u',');
}

bool isList(TextSlotKind kind)
{
    return kind == TextSlotKind::ItemsByItem || kind == TextSlotKind::ItemsWhole ||
           kind == TextSlotKind::EditorButtons;
}

// The text a slot goes through the dictionary as; empty when it has none.
QString lookupText(const WalkSlot &ws, const QStringList &source)
{
    // A single-text slot uses only its first text, and a blank or whitespace-only one is not
    // looked up.
    if (!isList(ws.slot.kind))
        return source.value(0).trimmed().isEmpty() ? QString() : source.value(0);
    const QString all = joined(ws, source);
    // "0:" is what joined gives for editor buttons holding one empty item, so that list counts as
    // empty too.
    if (all.trimmed().isEmpty() || all == QLatin1String("0:"))
        return {};
    return all;
}

// The texts the slot shows translated, or nothing when it stays as it is.
std::optional<QStringList> translated(const WalkSlot &ws, const QStringList &source)
{
    const TextSlotKind kind = ws.slot.kind;
    const QString text = lookupText(ws, source);
    if (text.isEmpty())
        return std::nullopt;
    // Info texts go through Tr, every other kind through Cevir.
    const QString t = kind == TextSlotKind::InfoText ? Tr(text) : Cevir(text);
    // A blank result leaves the slot as it is rather than blanking it.
    if (t.trimmed().isEmpty())
        return std::nullopt;
    if (!isList(kind))
        return QStringList{t};
    // For a list, a result equal to the lookup text means there is nothing to write.
    if (t == text)
        return std::nullopt;
    QStringList parts = t.split(u',');
    if (kind == TextSlotKind::EditorButtons)
        for (QString &p : parts)
            p = p.mid(2);
    // A whole list that is not display-only takes the translated parts as they are, so its item
    // count follows the translation. Otherwise parts overwrite source items by position: three
    // source items and two parts give two translated items plus the third source item.
    if (kind == TextSlotKind::ItemsWhole && !ws.displayOnly)
        return parts;
    QStringList out = source;
    for (qsizetype i = 0; i < std::min(out.size(), parts.size()); ++i)
        out[i] = parts[i];
    return out;
}

class Walker
{
public:
    Walker(QObject *root, WalkMode mode) : m_root(root), m_mode(mode) {}

    // Bars recorded during the child walk are only used for list windows; a simple dialog's title
    // is handled as an info-text slot, in the walk's mode.
    void run()
    {
        walk(m_root);
        const WindowKind kind = windowKind(m_root);
        if (kind == WindowKind::ListWindow)
            barActions();
        if (kind == WindowKind::SimpleDialog)
            if (auto *w = qobject_cast<QWidget *>(m_root))
                m_mode == WalkMode::CollectOnly ? collect(windowTitleSlot(w))
                                                : translate(windowTitleSlot(w));
    }

private:
    void walk(QObject *parent)
    {
        for (QObject *child : parent->children()) {
            // Another window is neither visited nor walked into.
            if (isOtherWindow(child))
                continue;
            visit(child);
            if (walkInto(child))
                walk(child);
        }
    }

    void visit(QObject *object)
    {
        // An object reached twice, such as an action met under a child and again on a bar, is
        // handled once.
        if (m_visited.contains(object))
            return;
        m_visited.insert(object);
        // Bars are kept for barActions, which runs after the whole tree has been walked.
        if (qobject_cast<QToolBar *>(object) || qobject_cast<QMenuBar *>(object) ||
            qobject_cast<QMenu *>(object))
            m_bars << static_cast<QWidget *>(object);
        if (m_mode == WalkMode::CollectOnly) {
            for (const WalkSlot &ws : textSlotsOf(object))
                collect(ws);
            return;
        }
        // Translating a window never stops its show: a holder that fails is logged and left.
        try {
            for (const WalkSlot &ws : textSlotsOf(object))
                translate(ws);
            if (auto *w = qobject_cast<QWidget *>(object); w && !w->toolTip().isEmpty())
                w->setToolTip(QString()); // hints are off in a translated window
        } catch (const std::exception &e) {
            // Only errors derived from std::exception are caught and logged here.
            core::SaveErrorLog(QStringLiteral("Çeviri: ") + exceptionText(e));
        }
    }

    static void collect(const WalkSlot &ws)
    {
        const QString text = lookupText(ws, sourceOf(ws));
        if (!text.isEmpty())
            SozlukEkle(text, false);
    }

    static void translate(const WalkSlot &ws)
    {
        const QStringList source = sourceOf(ws);
        const std::optional<QStringList> t = translated(ws, source);
        // The setter runs only when the result differs from what the slot shows, but source and
        // shown texts are remembered either way, so a later walk recognises the current text as
        // the walk's own.
        if (t && *t != ws.slot.texts && ws.slot.set)
            ws.slot.set(*t);
        remember(ws, source, t ? *t : ws.slot.texts);
    }

    // A list window's bar items with an action, wherever the actions live.
    void barActions()
    {
        // QPointer skips bars destroyed since they were recorded.
        for (const QPointer<QWidget> &bar : QList<QPointer<QWidget>>(m_bars))
            if (bar)
                for (QAction *a : bar->actions())
                    visit(a);
    }

    static WalkSlot windowTitleSlot(QWidget *w)
    {
        // The setter holds a QPointer, so a title write after the widget is gone does nothing.
        QPointer<QWidget> p(w);
        return {ui::TextSlot{TextSlotKind::InfoText,
                             QStringLiteral("windowTitle"),
                             {w->windowTitle()},
                             [p](const QStringList &t) {
                                 if (p && !t.isEmpty())
                                     p->setWindowTitle(t.first());
                             }},
                w};
    }

    QObject *m_root;
    WalkMode m_mode;
    QSet<QObject *> m_visited;
    QList<QPointer<QWidget>> m_bars;
};

} // namespace

void setWindowKind(QObject *window, WindowKind kind)
{
    if (window)
        window->setProperty(kWindowKind, int(kind));
}

WindowKind windowKind(const QObject *window)
{
    if (!window)
        return WindowKind::Other;
    // An unset property reads as 0, and any stored value other than the two handled kinds maps to
    // Other.
    const int k = window->property(kWindowKind).toInt();
    return k == int(WindowKind::ListWindow) || k == int(WindowKind::SimpleDialog)
               ? WindowKind(k)
               : WindowKind::Other;
}

void markFrame(QObject *object)
{
    if (object)
        object->setProperty(kFrame, true);
}

bool isFrame(const QObject *object)
{
    return object && object->property(kFrame).toBool();
}

QString shownText(QObject *object, TextSlotKind kind)
{
    // Returns the live text of the slot, not its remembered source.
    for (const WalkSlot &ws : textSlotsOf(object))
        if (ws.slot.kind == kind)
            return ws.slot.texts.value(0);
    return QString();
}

bool showTranslation(QObject *object, TextSlotKind kind, const QString &translation)
{
    for (const WalkSlot &ws : textSlotsOf(object)) {
        if (ws.slot.kind != kind)
            continue;
        // The source is read before the write, so the slot keeps its earlier source and the
        // translation is stored only as the shown text.
        const QStringList source = sourceOf(ws);
        if (ws.slot.set)
            ws.slot.set({translation});
        remember(ws, source, {translation});
        return true;
    }
    return false;
}

void FormuCevir(QObject *component, WalkMode mode)
{
    // Translate mode does nothing while translation is off; collect mode runs either way.
    if (!component || (mode == WalkMode::Translate && !TranslationActive()))
        return;
    Walker(component, mode).run();
}

} // namespace nv::lang
