/*
 * Builds a form from the device's option list, with one editor for each single-valued option, and
 * writes the edited values back on Ok. The constructor puts options under group boxes and keeps
 * each editor in m_editors under its option name. apply then walks the device's options again and
 * sets only the values whose editor is enabled and differs from the device's current value.
 */
#include "platform/scan/options_dialog.h"

#include "platform/scan/scanner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

namespace nv::scan {

namespace {

// Picks the editor by option: a checkbox for Bool, a combo box for any option with a choice list
// whatever its type, spin boxes for Int and Fixed, and a line edit for String; other types get
// null. The editor starts at the current value, and a combo box with no matching choice shows its
// first one.
QWidget *editorFor(const Option &o, const QVariant &value, QWidget *parent)
{
    QWidget *editor = nullptr;
    if (o.type == OptionType::Bool) {
        auto *box = new QCheckBox(parent);
        box->setChecked(value.toBool());
        editor = box;
    } else if (!o.choices.isEmpty()) {
        auto *combo = new QComboBox(parent);
        for (const QVariant &c : o.choices)
            combo->addItem(c.toString(), c);
        const int at = combo->findData(value);
        combo->setCurrentIndex(at >= 0 ? at : 0);
        editor = combo;
    } else if (o.type == OptionType::Int) {
        auto *spin = new QSpinBox(parent);
        // Without a range, the Int spin box spans all int values, and the Fixed one spans -32768
        // to 32767 with two decimals.
        spin->setRange(o.hasRange ? int(o.minimum) : INT_MIN, o.hasRange ? int(o.maximum) : INT_MAX);
        if (o.step > 0)
            spin->setSingleStep(int(o.step));
        spin->setValue(value.toInt());
        editor = spin;
    } else if (o.type == OptionType::Fixed) {
        auto *spin = new QDoubleSpinBox(parent);
        spin->setDecimals(2);
        spin->setRange(o.hasRange ? o.minimum : -32768.0, o.hasRange ? o.maximum : 32767.0);
        if (o.step > 0)
            spin->setSingleStep(o.step);
        spin->setValue(value.toDouble());
        editor = spin;
    } else if (o.type == OptionType::String) {
        auto *edit = new QLineEdit(value.toString(), parent);
        // The string option's size counts its terminating zero, so a size of 32 allows 31
        // characters.
        edit->setMaxLength(qMax(0, o.size - 1));
        editor = edit;
    }
    if (editor) {
        editor->setObjectName(o.name);
        editor->setToolTip(o.description);
        // Inactive or read-only options are shown but cannot be edited, and apply skips disabled
        // editors.
        editor->setEnabled(o.active && o.settable);
    }
    return editor;
}

// Reads the value back in the type its editor holds; a combo box gives the stored choice rather
// than its shown text.
QVariant editorValue(const QWidget *editor)
{
    if (auto *box = qobject_cast<const QCheckBox *>(editor))
        return box->isChecked();
    if (auto *combo = qobject_cast<const QComboBox *>(editor))
        return combo->currentData();
    if (auto *spin = qobject_cast<const QSpinBox *>(editor))
        return spin->value();
    if (auto *spin = qobject_cast<const QDoubleSpinBox *>(editor))
        return spin->value();
    if (auto *edit = qobject_cast<const QLineEdit *>(editor))
        return edit->text();
    return {};
}

} // namespace

OptionsDialog::OptionsDialog(Device &device, QWidget *parent) : QDialog(parent), m_device(device)
{
    setObjectName(QStringLiteral("ScanOptions"));
    setWindowTitle(device.name());
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    QGroupBox *group = nullptr;
    QFormLayout *form = nullptr;
    for (const Option &o : device.options()) {
        // A group option starts a new box with its title. Options that come before any group go
        // into an untitled box made for the first of them.
        if (o.type == OptionType::Group || !form) {
            group = new QGroupBox(o.type == OptionType::Group ? o.title : QString(), inner);
            form = new QFormLayout(group);
            column->addWidget(group);
            if (o.type == OptionType::Group)
                continue;
        }
        // Inactive options, buttons and nameless options get no row, nor do array options other
        // than strings.
        if (!o.active || o.type == OptionType::Button || o.name.isEmpty())
            continue;
        if (o.type != OptionType::String && o.size != 1)
            continue;
        if (QWidget *editor = editorFor(o, device.value(o.name), group)) {
            form->addRow(o.title, editor);
            m_editors.insert(o.name, editor);
        }
    }
    column->addStretch();
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Ok applies the values before closing; Cancel closes without touching the device.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addWidget(buttons);
    resize(420, 480);
}

void OptionsDialog::apply()
{
    // In the source's order: a mode set first may change what the later options take.
    for (const Option &o : m_device.options()) {
        QWidget *editor = m_editors.value(o.name);
        if (!editor || !editor->isEnabled())
            continue;
        const QVariant v = editorValue(editor);
        // An invalid value or an unchanged one is not sent, so options the user left alone are not
        // set again.
        if (v.isValid() && m_device.value(o.name) != v)
            m_device.setValue(o.name, v);
    }
}

} // namespace nv::scan
