#pragma once
// The printer list box. Linux has no registry: the list box keeps the registry box's properties,
// and the printers' key path lists CUPS's destinations; any other key gives an empty list.
//
// As a streamed component, a box is "being loaded" from its construction until `Loaded` runs
// (the window's create step calls it); the setters refresh only after that.
#include <QComboBox>
#include <QStringList>

namespace nv::print {

enum class TRegistryComboBoxListType { rcbltKeyList, rcbltValueList };
enum class TRegistryComboBoxKey {
    KEY_CLASSES_ROOT, KEY_CURRENT_USER, KEY_LOCAL_MACHINE, KEY_USERS, KEY_CURRENT_CONFIG,
};

// The key path of the installed printers.
inline constexpr const char *PrintersKeyPath = "System\\CurrentControlSet\\Control\\Print\\Printers";

class TCustomRegistryComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TCustomRegistryComboBox(QWidget *parent = nullptr);

    TRegistryComboBoxListType ListType() const { return m_listType; }
    void setListType(TRegistryComboBoxListType v);
    TRegistryComboBoxKey Key() const { return m_key; }
    void setKey(TRegistryComboBoxKey v);
    QString Path() const { return m_path; }
    void setPath(const QString &v);

    // The names under the key: CUPS's destinations for the printers' key list, else none.
    virtual QStringList ReadList() const;
    // Re-reads the list (only when the box has a parent) and selects the first entry.
    void RefreshItems();
    virtual void Loaded();
    bool isLoading() const { return m_loading; }

private:
    TRegistryComboBoxListType m_listType = TRegistryComboBoxListType::rcbltKeyList;
    TRegistryComboBoxKey m_key = TRegistryComboBoxKey::KEY_CURRENT_USER;
    QString m_path;
    bool m_loading = true;
    QStringList m_items;
};

class TCustomPrnComboBox : public TCustomRegistryComboBox
{
    Q_OBJECT
public:
    explicit TCustomPrnComboBox(QWidget *parent = nullptr);

    // The default printer's name, empty when there is none.
    static QString GetDefaultPrinter();
    // Lists the printers without "Rendering Subsystem" and selects the default one.
    void Loaded() override;
};

class TPrnComboBox : public TCustomPrnComboBox
{
    Q_OBJECT
public:
    using TCustomPrnComboBox::TCustomPrnComboBox;
};

} // namespace nv::print
