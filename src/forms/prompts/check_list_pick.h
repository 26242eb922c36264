#pragma once
// The check-list picker TFLCSecim: choices from a query's first column, kept as a selection
// text ",01,03," (every key framed by commas; empty when nothing is chosen). The key of an item
// is its text up to the first blank.
#include "forms/base/form_ml.h"
#include "platform/db/connection.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace nv::forms {

// "Liste": the check list CLB in its group, "Seçili Olanları &Aktar" takes the choice, "&Kapat"
// (Esc) closes without it, "&Tümünü Seç" checks or unchecks every item.
class TFLCSecim : public TFormML
{
    Q_OBJECT
public:
    explicit TFLCSecim(QWidget *parent = nullptr);

    // Adds an item, checked when its key stands framed by commas in `current`.
    void addItem(const QString &text, const QString &current);
    // The selection text of the checked items, in list order.
    QString selectionText() const;

    QGroupBox *GroupBox1;
    QListWidget *CLB;
    QPushButton *btnAktar;
    QPushButton *btnKapat;
    QCheckBox *cbTumunuSec;
};

// The key of a list item: its text up to the first blank.
QString CheckListItemKey(const QString &text);

// Runs `sql` (with its bound values) on the shared scratch dataset, lists the first column and
// gives the selection text taken with "Aktar"; `current` when the picker was closed.
QString PickFromCheckList(const QString &sql, const QString &current,
                          const db::Params &params = {});
// The branches (code and name), only those of UserBranchList when it is not empty.
QString PickBranchesFiltered(const QString &current);

} // namespace nv::forms
