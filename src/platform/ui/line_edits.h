#pragma once
// Line edits as the windows set them up: a password edit that echoes '*', and an edit
// kept in upper case (Turkish rules) while the user types.
class QLineEdit;

namespace nv::ui {

void setPasswordEcho(QLineEdit *edit);
void setUpperCase(QLineEdit *edit, bool on = true);
bool isUpperCase(const QLineEdit *edit);

} // namespace nv::ui
