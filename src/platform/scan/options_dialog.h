#pragma once
// The options window of a source, made from its option descriptors: our stand-in for a
// scanner's own settings dialog. Each editor is named after its option; Ok sets the changed
// values on the source, Cancel leaves them.
#include <QDialog>
#include <QHash>

namespace nv::scan {

class Device;

class OptionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OptionsDialog(Device &device, QWidget *parent = nullptr);

    // Sets the edited values on the source (Ok runs it).
    void apply();

private:
    Device &m_device;
    QHash<QString, QWidget *> m_editors;
};

} // namespace nv::scan
