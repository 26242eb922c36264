#pragma once
// TFSabitler, the constants window: the entries of OPTIONS as a list edited in its grid. The
// constant lookups open it in selection mode on their section (constant_lookups.h); what it
// writes takes the section of the lookup it was opened from.
#include "forms/list/std_list_window.h"

namespace nv::forms {

class TFSabitler : public TFStdDev
{
    Q_OBJECT
public:
    explicit TFSabitler(QWidget *parent = nullptr);

    // Section, flags and stamps of the row being written; VALUE defaults to NAME.
    void tDBGBeforePost(db::DataSet &dataSet);

private:
    std::function<void(db::DataSet &)> m_baseBeforePost;
};

// Registers TFSabitler by its class name.
void RegisterConstantsWindow();

} // namespace nv::forms
