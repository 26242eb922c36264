#pragma once
// The base of the data-aware editors: an editor with a field link. It shows its field when the
// dataset moves or the field changes, lets a change begin only when the dataset is editing or
// automatic edit puts it there, and writes its value into the field when the focus leaves and
// on the dataset's "update record"; it never posts. A value the field refuses shows the
// dataset's error through the handler guard, writes nothing and keeps the text and the focus.
#include "platform/grid/editors/data_source.h"
#include "platform/grid/editors/editor.h"
#include "platform/ui/data_aware.h"

namespace nv::grid
{

template <class W> class DataEditor : public Editor<W>
{
public:
    DataEditor(const QString &kind, QWidget *parent) : Editor<W>(parent), m_link(this)
    {
        ui::markDataAware(this, kind);
        m_link.onDataChange = [this] {
            m_showing = true;
            showField(m_link.field());
            m_showing = false;
        };
        m_link.onUpdateData = [this] {
            if (db::Field *f = m_link.field())
                writeField(f);
        };
        m_link.onStateChange = [this] { setReadOnlyLook(!m_link.canChange()); };
    }

    void setDataSource(DataSource *source) { m_link.setDataSource(source); }
    DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    const QString &dataField() const { return m_link.fieldName(); }
    db::Field *field() const { return m_link.field(); }
    FieldLink &link() { return m_link; }

protected:
    // Shows the field's value; `f` null: shows nothing.
    virtual void showField(db::Field *f) = 0;
    // Writes the shown value into the field; a value the field refuses throws.
    virtual void writeField(db::Field *f) = 0;
    virtual void setReadOnlyLook(bool readOnly) = 0;
    // True for a key that changes the content (text editors: typing, deleting, pasting).
    virtual bool changesContent(QKeyEvent *e) const { return detail::changesText(e); }
    // The focus left with the value written (or nothing to write).
    virtual void left() {}

    // True while the editor shows its field (its own change signals are then no user change).
    bool showing() const { return m_showing; }

    // Before a change: true when it may go ahead (the dataset is or was put into edit).
    bool beginChange()
    {
        if (m_link.editing())
            return m_link.canModify();
        bool ok = false;
        guarded([&] { ok = m_link.edit(); });
        return ok;
    }

    // From the widget's change signals: a change the dataset cannot take is undone.
    void contentChanged()
    {
        if (m_showing)
            return;
        if (!beginChange()) {
            m_link.reset();
            return;
        }
        m_link.setModified();
        this->runChangeHook();
    }

    bool keyAllowed(QKeyEvent *e) override { return !changesContent(e) || beginChange(); }

    bool leaving() override
    {
        if (!m_link.isModified()) {
            m_link.reset();
            left();
            return true;
        }
        if (!guarded([&] { m_link.updateRecord(); }))
            return false;
        left();
        return true;
    }

private:
    FieldLink m_link;
    bool m_showing = false;
};

} // namespace nv::grid
