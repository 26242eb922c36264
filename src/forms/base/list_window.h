#pragma once
// What the form opener writes into the windows it opens and reads back from them. A simple
// dialog (TFSimple) carries the opener's fields; a list window (TFStdDev, TFStdAdo) carries the
// list fields too and names the dataset behind its list grid. The opener finds them with
// dynamic_cast, so this folder needs neither window.
#include <QObject>
#include <QString>

namespace nv::core {
class TDDSet;
}

namespace nv::forms {

class OpenerFields
{
public:
    virtual ~OpenerFields() = default;

    // The window runs modally (set by the opener).
    bool Modal = false;
    // The list filter handed to the opener.
    QString FCSRFilitre;
};

class ListWindow : public OpenerFields
{
public:
    // The two list windows differ in the fields the opener writes.
    enum class Kind { StdDev, StdAdo };
    virtual Kind listKind() const { return Kind::StdDev; }

    // The dataset behind the list grid; null while the window has none.
    virtual core::TDDSet *listDataSet() const = 0;

    // The page the window opens on: 0 list, 1 record, 2 detail.
    int AP = 0;
    // Selection mode (a record picker), and whether a record was picked in it.
    bool SecModu = false;
    bool Secildi = false;
    // The filter the list dataset was opened with.
    QString OrgEFilter;
};

inline ListWindow *asListWindow(QObject *window)
{
    return dynamic_cast<ListWindow *>(window);
}

inline OpenerFields *asOpenerFields(QObject *window)
{
    return dynamic_cast<OpenerFields *>(window);
}

} // namespace nv::forms
