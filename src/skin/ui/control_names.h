// Name lists of control families shared by the page builder, the skin and the language code.
#pragma once

#include <QString>
#include <QStringList>

namespace tkmv {

// The fire page's parameter edits: Edt_FireCnt1..3, Edt_FireX1..3, Edt_FireX1Offset..3,
// Edt_FireY1..3, Edt_FireY1Offset..3, Edt_FireTime1..3.
QStringList FireParameterEdits();

// The 31 sensor tuning register edits of the engineer page, in image order (0x09..0x27).
QStringList SensorRegisterEdits();

// The thirteen text buttons of the macro page.
QStringList MacroTextButtons();

// Text buttons that use the macro text button colours (the macro page's thirteen and the fire
// page's three).
QStringList TextButtons();

// The navigation families whose hover shows "SetS_02" (not the language families).
QStringList NavigationFamilies();

}  // namespace tkmv
