// Parts of the base window that wait for the dictionary and the grid editors.
#include "forms/form_ml.h"

namespace nv::forms {

void TFormML::createSolarPickers() {}
void TFormML::showSolarDates() {}
void TFormML::SolarPickerExit(QObject *) {}
void TFormML::SolarEditChange(QObject *) {}
void TFormML::translateWindow() {}
void TFormML::EtiketOku(QObject *) {}
QObject *TFormML::layoutItemAt(QObject *, int, int) { return nullptr; }
bool TFormML::isLayoutControl(const QObject *) { return false; }

} // namespace nv::forms
