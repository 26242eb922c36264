#pragma once
// The rights editor TFYetkiTDev ("Yetki Tanımlama"): the USERD rows of one window (its rights
// key in RightsFormName, its rows and its menu row's filtered by the opener), with the items
// that add a row for every group or user and that set or clear all rights of a row.
#include "forms/list/std_list_window.h"

class QAction;

namespace nv::core {
class TDDSet;
}

namespace nv::shell {

// The statements of the two adding items for the rights key `form` (run once for the key and
// once for its menu row): a row for every user that is no group, with all nine rights; a row
// for every group, with the rights of its level. Only codes without a row for the key get one.
QString AddUsersRightsSql(const QString &form);
QString AddGroupsRightsSql(const QString &form);

class TFYetkiTDev : public forms::TFStdDev
{
    Q_OBJECT
public:
    explicit TFYetkiTDev(QWidget *parent = nullptr);

    void FormShow() override;
    void FormClose(forms::CloseAction &action) override;

    // The items of the main menu, in their order.
    void KullanicilariEkleClick();
    void GruplariEkleClick();
    void TumYetkileriVerClick();
    void TumYetkileriAlClick();
    void KullaniciTanimlariFormuClick() {}

    QAction *KullanicilariEkle1;
    QAction *GruplariEkle1;
    QAction *KullaniciyaTumYetkileriVer1;
    QAction *KullanicidanTumYetkileriAl1;
    QAction *KullaniciTanimlariFormu1;
    // The users and groups whose names the list looks up.
    core::TDDSet *tUser;

private:
    // Runs the statement for the window's rows and for its menu row, then opens the list again.
    void addRows(const QString &question, QString (*statement)(const QString &form));
    // Sets or clears the nine rights of the current row and moves on; an empty list raises
    // `emptyText`.
    void setAllRights(bool on, const QString &emptyText);
};

} // namespace nv::shell
