#pragma once
class QWidget;

namespace nv::forms {

// Opens the dictionary editor (TFLangDict) through the form opener (mode 0) for a window,
// which is remembered for the editor's "Formdaki Kelimeleri Ekle".
void LangDictAc(QWidget *form);

} // namespace nv::forms
