/*
 * Returns the fixed name lists of control families as new QStringLists on each call. Only the fire
 * page's edits are generated; the other lists are written out. TextButtons extends the macro list
 * rather than repeating it, so the macro page's buttons come first in it.
 */
#include "skin/ui/control_names.h"

namespace tkmv {

// The stems are the outer loop and the index the inner one, so the order runs Edt_FireCnt1,
// Edt_FireCnt2, Edt_FireCnt3, Edt_FireX1 and so on, ending with Edt_FireTime3: six stems by three
// give 18 names. In Edt_FireX%1Offset the number lands before Offset, e.g. Edt_FireX2Offset.
QStringList FireParameterEdits() {
    QStringList edits;
    for (const char* stem : {"Edt_FireCnt%1", "Edt_FireX%1", "Edt_FireX%1Offset", "Edt_FireY%1",
                             "Edt_FireY%1Offset", "Edt_FireTime%1"}) {
        for (int k = 1; k <= 3; ++k) edits << QString::fromLatin1(stem).arg(k);
    }
    return edits;
}

// There is one entry per register, so an entry's index is its register's offset from the first:
// entry 0 for 0x09, entry 30 for 0x27.
QStringList SensorRegisterEdits() {
    return {"edt_Avg_lb_lq",
            "edt_Avg_hb_lq",
            "edt_Avg_tg_lq",
            "edt_Avg_lb",
            "edt_Avg_hb",
            "edt_Avg_tg",
            "edt_MiscBitCfg",
            "edt_HSqDcrDiv_LSqDcrDiv",
            "edt_LfBpsShlThr",
            "edt_LfHfsqThr",
            "edt_CrpThrGain1Sql",
            "edt_CrpThrGain1Sqh",
            "edt_CrpThrGain2Sql",
            "edt_CrpThrGain2Sqh",
            "edt_CrpThrGain4Sql",
            "edt_CrpThrGain4Sqh",
            "edt_CrpThrGain8Sqx",
            "edt_BpGainThr_LandThrWeight",
            "edt_CrpCntThr_LftBpsGainThr",
            "edt_HsqCorBit_LsqCorBit",
            "edt_LftCorBitAvgThr",
            "edt_SubpixCorBit_MaxGain",
            "edt_MaxShut",
            "edt_LandCntThr",
            "edt_LiftCntThr",
            "edt_CorBitHfsqThr",
            "edt_illumXledAvgThr",
            "edt_BpHfsqThr",
            "edt_HgLsqCorBit_LgLsqCorBit",
            "edt_HgLsqThr",
            "edt_Misc_G8CorBit"};
}

QStringList MacroTextButtons() {
    return {"Btn_NewMacro", "Btn_ImportOne",  "Btn_Export",   "Btn_Import",   "Btn_ExportOne",
            "Btn_NewName",  "Btn_DelPCMacro", "Btn_AddMacro", "Btn_DelMacro", "Btn_DevExport",
            "Btn_Del",      "Btn_Insert",     "Btn_Edit"};
}

// Appends to the list MacroTextButtons returned, giving 16 names with the three fire-page buttons
// last.
QStringList TextButtons() {
    return MacroTextButtons() << "Btn_FireDel"
                              << "Btn_FireInsert"
                              << "Btn_NewFireName";
}

QStringList NavigationFamilies() {
    return {"Main",  "Switch", "Fixed",    "Adv",  "Breath",
            "Macro", "Update", "Engineer", "Save", "Load"};
}

}  // namespace tkmv
