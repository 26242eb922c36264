/*
 * Fills the registry-style drop-down boxes. The three setters store a property and re-read the
 * list unless the box is still loading; Loaded ends loading and fills the list. ReadList answers
 * only the printers' key, with CUPS's destination names. The printer box sets that key in its
 * constructor, and on Loaded drops "Rendering Subsystem" and selects the default printer.
 */
#include "platform/print/prn_combo_box.h"

#include "platform/print/printer_list.h"

namespace nv::print {

TCustomRegistryComboBox::TCustomRegistryComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false); // a drop-down list
}

void TCustomRegistryComboBox::setListType(TRegistryComboBoxListType v)
{
    m_listType = v;
    if (!m_loading)
        RefreshItems();
}

void TCustomRegistryComboBox::setKey(TRegistryComboBoxKey v)
{
    m_key = v;
    if (!m_loading)
        RefreshItems();
}

void TCustomRegistryComboBox::setPath(const QString &v)
{
    m_path = v;
    if (!m_loading)
        RefreshItems();
}

QStringList TCustomRegistryComboBox::ReadList() const
{
    // The path is compared ignoring case; the list type and the key must match exactly.
    if (m_listType == TRegistryComboBoxListType::rcbltKeyList
        && m_key == TRegistryComboBoxKey::KEY_LOCAL_MACHINE
        && m_path.compare(QLatin1String(PrintersKeyPath), Qt::CaseInsensitive) == 0)
        return printerNames();
    return {};
}

void TCustomRegistryComboBox::RefreshItems()
{
    // A box without a parent keeps its old items.
    if (!parentWidget())
        return;
    m_items = ReadList();
    clear();
    addItems(m_items);
    // -1 leaves nothing selected when the list is empty.
    setCurrentIndex(m_items.isEmpty() ? -1 : 0);
}

void TCustomRegistryComboBox::Loaded()
{
    m_loading = false;
    RefreshItems();
}

TCustomPrnComboBox::TCustomPrnComboBox(QWidget *parent) : TCustomRegistryComboBox(parent)
{
    setListType(TRegistryComboBoxListType::rcbltKeyList);
    setKey(TRegistryComboBoxKey::KEY_LOCAL_MACHINE);
    setPath(QLatin1String(PrintersKeyPath));
}

QString TCustomPrnComboBox::GetDefaultPrinter()
{
    return defaultPrinterName();
}

void TCustomPrnComboBox::Loaded()
{
    TCustomRegistryComboBox::Loaded();
    const int rendering = findText(QStringLiteral("Rendering Subsystem"));
    if (rendering >= 0)
        removeItem(rendering);
    const int d = findText(GetDefaultPrinter());
    if (d >= 0)
        setCurrentIndex(d);
}

} // namespace nv::print
