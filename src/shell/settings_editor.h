#pragma once
// The settings editor TFConfig ("Konfigürasyon Tablosu"): the CONFIG rows of the filter the
// opener gives (a window's sections, forms/settings_filter.h). A posted value reaches the
// configuration cache where its key is not cached yet; closing clears the cache, so every
// setting is read again from the table. The rows of the secret settings (core::SecretSettings)
// and of the protected ones (core::ProtectedSettings) show a mask in place of their value; a
// value typed into a secret row is stored as its hash, one typed into a protected row
// protected (core::ProtectSettingValue), an empty one as "none set".
#include "forms/list/std_list_window.h"

class QLabel;

namespace nv::shell {

// What a secret setting's row shows in place of a value that is set.
QString SecretValueMask();

class TFConfig : public forms::TFStdDev
{
    Q_OBJECT
public:
    explicit TFConfig(QWidget *parent = nullptr);

    void FormCreate() override;
    void FormShow() override;
    void FormClose(forms::CloseAction &action) override;

    // The name of the database the list reads, at the right of the bottom group.
    QLabel *LDB;

private:
    void tDBGNewRecord(db::DataSet &ds);
    void tDBGBeforePost(db::DataSet &ds);
    void tDBGAfterPost(db::DataSet &ds);
};

} // namespace nv::shell
