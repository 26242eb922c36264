#pragma once
// The data-aware text editors, check box and combo box. Each carries the data-aware marker
// with its kind ("DBEdit", "DBMemo", "DBCheckBox", "DBComboBox").
#include "platform/grid/editors/data_editor.h"
#include "platform/grid/editors/edit_mask.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace nv::grid
{

// A one-line edit of a field: the field's edit mask, its display text while the edit has no
// focus (or cannot change it) and its edit text while it is being edited.
class DBEdit : public DataEditor<QLineEdit>
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);

protected:
    void showField(db::Field *f) override;
    void writeField(db::Field *f) override;
    void setReadOnlyLook(bool readOnly) override { setReadOnly(readOnly); }
    void entering() override;

private:
    QString m_maskText;
    EditMask m_mask;
};

// A text of several lines; Enter starts a new line.
class DBMemo : public DataEditor<QPlainTextEdit>
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);

protected:
    void showField(db::Field *f) override;
    void writeField(db::Field *f) override;
    void setReadOnlyLook(bool readOnly) override { setReadOnly(readOnly); }
    bool changesContent(QKeyEvent *e) const override;
};

// Checked when the field holds the checked value (true unless set); a null field shows
// unchecked. A click the dataset cannot take leaves the box as it is.
class DBCheckBox : public DataEditor<QCheckBox>
{
    Q_OBJECT
public:
    explicit DBCheckBox(const QString &caption = {}, QWidget *parent = nullptr);

    void setValueChecked(const QVariant &v) { m_checked = v; }
    void setValueUnchecked(const QVariant &v) { m_unchecked = v; }
    const QVariant &valueChecked() const { return m_checked; }
    const QVariant &valueUnchecked() const { return m_unchecked; }

protected:
    void showField(db::Field *f) override;
    void writeField(db::Field *f) override;
    void setReadOnlyLook(bool) override {}
    bool changesContent(QKeyEvent *) const override { return false; }
    void nextCheckState() override;

private:
    QVariant m_checked = true;
    QVariant m_unchecked = false;
};

// An editable combo box whose stored value is the chosen item's text (or the typed text). The
// values stay in the items' data, so a translated item text changes the display only.
class DBComboBox : public DataEditor<QComboBox>
{
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);

    void setItems(const QStringList &values);
    QStringList items() const;

    void showPopup() override;

protected:
    void showField(db::Field *f) override;
    void writeField(db::Field *f) override;
    void setReadOnlyLook(bool readOnly) override;
    bool changesContent(QKeyEvent *e) const override;
    void wheelEvent(QWheelEvent *e) override;

private:
    QString currentValue() const;
};

} // namespace nv::grid
