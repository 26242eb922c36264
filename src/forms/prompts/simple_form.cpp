/*
 * Builds the common small dialog: a title header, a client frame for derived dialogs, and a bottom
 * bar with save and cancel buttons. A button click sets the window's result from the button's
 * stored modal result, runs the bound handler under a guard, and ends a modal run when a result
 * other than mrNone remains. When the dialog is shown, the header takes the window title, rights
 * may be applied to the data-aware controls, and the caption may be recorded. Both steps are
 * switched on by settings read through `setting`, which falls back to the default whenever the
 * value cannot be read.
 */
#include "forms/prompts/simple_form.h"

#include "core/data/fsdm.h"
#include "core/data/schema_upkeep.h"
#include "core/data/settings.h"
#include "core/data/values.h"
#include "forms/base/form_globals.h"
#include "forms/base/form_handlers.h"
#include "forms/base/form_registry.h"
#include "forms/base/rights_key.h"
#include "forms/base/virtual_keys.h"
#include "forms/base/window_fonts.h"
#include "forms/opening/user_rights.h"
#include "platform/error.h"
#include "platform/grid/views/db_grid.h"
#include "platform/ui/data_aware.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace nv::forms {

namespace {

// The dynamic property name that stores a button's modal result on the button object itself.
constexpr const char *kModalResult = "nvModalResult";
const QString kDataGrid = QStringLiteral("DBGrid");

// A setting that cannot be read (no data module) holds its default.
QString setting(const QString &section, const QString &key, const QString &defaultValue)
{
    // A configuration read that returns nothing gives `defaultValue`, so callers never have to
    // deal with an absent value.
    return core::ReadConfigChecked(section, key, defaultValue).value_or(defaultValue);
}

bool isDataGrid(const QObject *o)
{
    return ui::dataAwareKind(o) == kDataGrid;
}

// Whether the widget is a data grid or part of one (the cell editor).
bool inDataGrid(const QWidget *w, const QWidget *window)
{
    // Walks from the widget up through its parents and stops at the window, which is not tested
    // itself. A null widget gives false.
    for (; w && w != window; w = w->parentWidget())
        if (isDataGrid(w))
            return true;
    return false;
}

// A speed button never takes the focus.
QToolButton *speedButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setAutoRaise(true);
    // With NoFocus, clicking the button leaves focus in the current editor, and Tab never lands on
    // it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// An editable text of several lines takes Return itself, as a new line.
bool takesReturn(const QWidget *w)
{
    // A read-only multi-line text does not take Return, so Enter moves focus out of it as it does
    // from any other control.
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(w))
        return !rich->isReadOnly();
    return false;
}

QPushButton *barButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    // Fixed 120×27 size. Two such buttons fit inside the 281-wide Panel44 that holds them.
    b->setFixedSize(120, 27);
    return b;
}

} // namespace

void setButtonModalResult(QAbstractButton *button, int result)
{
    if (button)
        button->setProperty(kModalResult, result);
}

int buttonModalResult(const QAbstractButton *button)
{
    // A null button, or one with no property set, gives mrNone, because an invalid QVariant's
    // toInt() is 0. This assumes mrNone is 0.
    return button ? button->property(kModalResult).toInt() : mrNone;
}

TFSimple::TFSimple(QWidget *parent) : TFormML(parent)
{
    setWindowTitle(QStringLiteral("Dialog"));
    setFont(DesignFont("Arial", 12));
    resize(484, 384);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel2 = new QLabel(QStringLiteral("Adı"), this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFont(DesignFont("Tahoma", 19, true));
    Panel2->setFixedHeight(41);
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setFrameShape(QFrame::StyledPanel);
    // Out of view, so that only its accelerator reaches it.
    SBHelp = speedButton(Panel2, "SBHelp", QStringLiteral("&Help"));
    // The negative x places the button outside Panel2's visible area, but it stays visible and
    // enabled, so its &Help shortcut still works.
    SBHelp->setGeometry(-200, 0, 60, 22);
    column->addWidget(Panel2);

    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    column->addWidget(Panel3, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(4, 0, 4, 0);
    btnStartDesign = speedButton(Panel1, "btnStartDesign", QString());
    btnStartDesign->hide();
    bar->addWidget(btnStartDesign);
    bar->addStretch();
    Panel44 = new QFrame(Panel1);
    Panel44->setObjectName(QStringLiteral("Panel44"));
    Panel44->setFixedWidth(281);
    auto *buttons = new QHBoxLayout(Panel44);
    buttons->setContentsMargins(0, 0, 0, 0);
    BtnPost = barButton(Panel44, "BtnPost", QStringLiteral("&Kaydet"));
    BtnVazgec = barButton(Panel44, "BtnVazgec", QStringLiteral("&Vazgeç"));
    buttons->addStretch();
    buttons->addWidget(BtnPost);
    buttons->addWidget(BtnVazgec);
    bar->addWidget(Panel44);
    column->addWidget(Panel1);

    setButtonModalResult(BtnPost, mrOk);
    setButtonModalResult(BtnVazgec, mrCancel);
    // Makes BtnVazgec the button that Esc presses, as set up by TFormML's setCancelButton.
    setCancelButton(BtnVazgec);
    bindButton(BtnPost, [this] { BtnPostClick(); });
    bindButton(BtnVazgec, [this] { BtnVazgecClick(); });
    // Help uses a plain connect rather than bindButton, so clicking it never touches the dialog's
    // result.
    connect(SBHelp, &QToolButton::clicked, this, [this] { guarded([this] { SBHelpClick(); }); });
}

void TFSimple::bindButton(QAbstractButton *button, std::function<void()> handler)
{
    connect(button, &QAbstractButton::clicked, this, [this, button, handler] {
        // The handler may close or delete the dialog. The QPointer turns null in that case, so
        // nothing below touches a freed object.
        const QPointer<TFSimple> self(this);
        // The result is set before the handler runs, so the handler can read it or override it.
        // For example, BtnPost sets mrOk, BtnPostClick keeps mrOk, and the modal run ends with
        // mrOk.
        setModalResult(buttonModalResult(button));
        if (!guarded(handler) || !self)
            return;
        // done() is called only while a modal run is active and the window is still shown. A
        // non-modal dialog, or one that a handler already hid, stays as it is.
        if (result() != mrNone && isRunningModal() && isVisible())
            done(result());
    });
}

void TFSimple::FormShow()
{
    // The header is refreshed on every show, so a title set after construction still appears in
    // Panel2.
    Panel2->setText(windowTitle());
    TFormML::FormShow();
    // Rights are applied only when the setting reads exactly "1". With no data module, the group
    // passed is empty.
    if (setting(QStringLiteral("Sipmle Formlar"), QStringLiteral("Yetkilendirme"),
                QStringLiteral("0"))
        == QLatin1String("1"))
        Yetkilendirme(core::FSDM ? core::FSDM->UserG : QString(), RightsKey(this));
    CaptionKaydet();
}

void TFSimple::Yetkilendirme(const QString &UG, const QString &FC)
{
    // When rights checking is off, nothing is changed, and all controls keep their current enabled
    // state.
    if (!core::gv().RightsCheckOn)
        return;
    // The lookup is echoed to the status line before the rights row is read.
    core::ShowStatus(QStringLiteral("User : ") + UG + QStringLiteral("    Form : ") + FC
                     + QStringLiteral("  ve  ") + FC + QStringLiteral(" Menu "));
    bool allowed = false;
    try {
        const std::optional<QList<int>> row = ReadRightsRow(UG, FC);
        // A missing row falls back to the user level: any level above 0 is allowed. A row that is
        // present allows saving only if it contains 2.
        allowed = row ? row->contains(2) : core::gv().UserLevel > 0; // 2: EKLE
    } catch (const Abort &) {
        // Abort is rethrown before any control is touched, so the dialog keeps the states it had.
        // Any other std::exception leaves `allowed` false.
        throw;
    } catch (const std::exception &e) {
        // Rights that cannot be read are refused.
        prompt::show(prompt::Kind::Error, exceptionText(e));
    }
    BtnPost->setEnabled(allowed);
    // All child objects are visited. Only data-aware ones, other than the two bar buttons, are
    // changed.
    for (QObject *o : findChildren<QObject *>()) {
        if (o == BtnPost || o == BtnVazgec || !ui::isDataAware(o))
            continue;
        // A grid is not disabled. Only its Editing option is switched, so its rows remain
        // readable.
        if (auto *grid = qobject_cast<grid::DBGrid *>(o))
            grid->setOption(grid::DBGrid::Editing, allowed);
        else if (auto *w = qobject_cast<QWidget *>(o))
            w->setEnabled(allowed);
    }
    // Cancel is re-enabled unconditionally, so the user can always leave the dialog.
    BtnVazgec->setEnabled(true);
}

void TFSimple::CaptionKaydet()
{
    // Any value other than "0" turns recording on, including a value that is present but empty.
    if (setting(QStringLiteral("Sistem"), QStringLiteral("Form Adı Kaydet Modu"),
                QStringLiteral("0"))
        != QLatin1String("0"))
        core::AddCaptionToUsersCfg(RightsKey(this));
}

void TFSimple::FormClose(CloseAction &action)
{
    // For a modal dialog, `action` is left as the caller set it, and the dialog stays in any tab
    // bar.
    if (Modal)
        return;
    RemoveFormTab(this);
    // Free makes the close also delete the window. FormDestroy then calls RemoveFormTab a second
    // time.
    action = CloseAction::Free;
}

void TFSimple::FormDestroy()
{
    TFormML::FormDestroy();
    RemoveFormTab(this);
}

void TFSimple::FormKeyDown(int &key, TShiftState)
{
    QWidget *focus = QApplication::focusWidget();
    // Only Return is handled, and `key` is not cleared. The focus widget may be null, in which
    // case both tests fall through to moving focus.
    if (key == VK_RETURN && !inDataGrid(focus, this) && !takesReturn(focus))
        focusNextChild();
}

void TFSimple::BtnPostClick()
{
    // Setting the same result again keeps the click order: a derived override that calls this
    // inherited handler still ends with mrOk.
    setModalResult(mrOk);
}

void TFSimple::BtnVazgecClick()
{
    setModalResult(mrCancel);
}

void TFSimple::SBHelpClick()
{
    // The dialog's object name, not its title, selects the help shown.
    ShowHelpWindow(objectName());
}

} // namespace nv::forms
