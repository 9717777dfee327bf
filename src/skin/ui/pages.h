// The pages and named controls of the main window.
//
// BuildMainWindowControls creates every page, cover, navigation family and page control as a
// child of the form, each with its objectName, so that the rest of the program finds controls by
// name (form->findChild<SkinLabel*>("Btn_Main_1")). Positions, colours, pictures and texts come
// later from Skin::ApplySkin and ApplyLanguage; here every control gets a sensible default place.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>

#include "skin/ui/skin_label.h"

namespace tkmv {

// Size of the engineer page gbPage7.
inline constexpr int kEngineerPageWidth = 1256;
inline constexpr int kEngineerPageHeight = 680;

// Navigation and page button families: copy n (1..5) is label "Btn_" + family + "_" + n lying on
// picture "Img_" + family + "_" + n on gbPage<n>.
inline const QStringList& ButtonFamilies() {
    static const QStringList families = {"Confirm1", "Confirm2", "Confirm3", "Exit1", "Exit2",
                                         "Main",     "Switch",   "Fixed",    "Adv",   "Breath",
                                         "Macro",    "Update",   "Engineer", "Save",  "Load",
                                         "Lang1",    "Lang2",    "Lang3",    "Web"};
    return families;
}

// Creates gbPage1..gbPage7, the hidden page-state group gbPageCtl with rb_1..rb_8 (rb_1 checked),
// rb_Lang1..rb_Lang3 (rb_Lang1 checked), the covers Disable_All_1..5 and Disable_All_4_1, and every
// named control of the pages. Calling it twice on the same form does nothing the second time.
void BuildMainWindowControls(QWidget* form);

// Finds a named control below `form` (nullptr when there is none or it has another type).
template <typename T>
T* FindControl(const QWidget* form, const QString& name) {
    return form ? form->findChild<T*>(name) : nullptr;
}

// The button-assignment labels Key1..Key12 of the key page.
void SetKeyLabelTexts(QWidget* form, const std::array<QString, 12>& texts);
std::array<QString, 12> KeyLabelTexts(const QWidget* form);

// Page k (1..7) as the widget gbPage<k>.
QWidget* Page(const QWidget* form, int k);

// The number 1..8 of the checked page-state radio rb_1..rb_8, 0 when none is checked.
int CheckedPageState(const QWidget* form);

}  // namespace tkmv
