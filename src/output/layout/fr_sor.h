#pragma once
// TFRSor, the question window of the layout-report runners: screen (11), cancel (12), design
// (13), print (14), e-mail (15), and the refresh and upload of the report's layout file.
#include "forms/base/form_ml.h"

class QPushButton;

namespace nv::output {

// The upload access code of the deployment (Deployment.ini [Security] "Report Upload Code"):
// asked in the input box "Kesra" as "ftp upload şifresi" and compared with the whole typed
// text. Without a configured code nothing is asked and every upload is refused.
bool AskUploadCode();

class TFRSor : public forms::TFormML
{
    Q_OBJECT
public:
    explicit TFRSor(QWidget *parent = nullptr);
    void FormShow() override;

    // Downloads FR3\<report> after the system password.
    void BtnFtpClick();
    // Uploads FR3\<report> after the upload code.
    void BtnUploadClick();

    QPushButton *BtnEkran, *BtnVazgec, *BtnDizayn, *BtnYazdir, *BtnMail, *BtnFtp, *BtnUpload;
};

} // namespace nv::output
