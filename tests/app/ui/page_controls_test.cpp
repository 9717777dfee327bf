// The typed controls of the main window: every pointer that BuildMainWindowControls returns is set
// and points at the control of its name, the one the skin and language resources address. A control
// renamed on one side only, or a member pointing at the wrong control, fails here instead of
// silently breaking a page view.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <vector>

#include "app/window_controls.h"
#include "keys/menu_codes.h"

namespace tkmv {
namespace {

// Checks that the typed control structs returned by BuildMainWindowControls match the widgets the
// form names. Each page struct gets a Table of (pointer, expected objectName) rows built by one
// function per struct. Verify checks every row against the form, and the row count times the
// pointer size must equal the struct's size, so a member with no row fails the count. A second
// test walks the function-menu panels and their entries against the menu codes. A third checks
// that the controls are stored on the form and that building again creates no widgets. EnsureApp
// must run before any widget is made, which the fixture's SetUp does.
void EnsureApp() {
    if (QApplication::instance()) return;
    // QApplication keeps references to argc and argv, so they are static to outlive this call.
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    // Set before the application is constructed, so the offscreen platform is chosen and no
    // display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application is never deleted; it lasts for the whole test process, and later calls
    // return at the instance check.
    new QApplication(argc, argv);
}

// (pointer, expected objectName) rows of one struct.
class Table {
  public:
    // Rows keep the order they are added in, and size counts every row, duplicates included.
    void Add(const QWidget* w, const QString& name) { rows_.push_back({w, name}); }
    // Family members name(1) .. name(N) in array order.
    template <typename T, std::size_t Count, typename F>
    void Each(const std::array<T*, Count>& widgets, F name) {
        for (std::size_t i = 0; i < Count; ++i) Add(widgets[i], name(int(i) + 1));
    }
    template <typename T, std::size_t Count>
    void Each(const std::array<T*, Count>& widgets, const char* prefix, const char* suffix = "") {
        Each(widgets, [&](int n) { return prefix + QString::number(n) + suffix; });
    }
    std::size_t size() const { return rows_.size(); }

    // Every row is set, carries its name and is the control the form finds by that name.
    void Verify(const QWidget* form, const char* what) const {
        for (const Row& r : rows_) {
            SCOPED_TRACE(std::string(what) + ": " + r.name.toStdString());
            ASSERT_NE(r.widget, nullptr);
            EXPECT_EQ(r.widget->objectName().toStdString(), r.name.toStdString());
            EXPECT_EQ(FindControl<QWidget>(form, r.name), r.widget);
        }
    }

  private:
    // One expected control: the pointer taken from the struct and the objectName it must carry.
    struct Row {
        const QWidget* widget;
        QString name;
    };
    std::vector<Row> rows_;
};

// Covers the window shell: pages, backgrounds, the navigation families, page and language radios
// and the covers.
Table ShellRows(const ShellControls& c) {
    Table t;
    t.Each(c.pages, "gbPage");
    t.Each(c.backgrounds, "Img_Base_");
    const std::pair<NavFamily, const char*> families[] = {{NavFamily::Confirm1, "Confirm1"},
                                                          {NavFamily::Confirm2, "Confirm2"},
                                                          {NavFamily::Confirm3, "Confirm3"},
                                                          {NavFamily::Exit1, "Exit1"},
                                                          {NavFamily::Exit2, "Exit2"},
                                                          {NavFamily::Main, "Main"},
                                                          {NavFamily::Switch, "Switch"},
                                                          {NavFamily::Fixed, "Fixed"},
                                                          {NavFamily::Adv, "Adv"},
                                                          {NavFamily::Breath, "Breath"},
                                                          {NavFamily::Macro, "Macro"},
                                                          {NavFamily::Update, "Update"},
                                                          {NavFamily::Engineer, "Engineer"},
                                                          {NavFamily::Save, "Save"},
                                                          {NavFamily::Load, "Load"},
                                                          {NavFamily::Lang1, "Lang1"},
                                                          {NavFamily::Lang2, "Lang2"},
                                                          {NavFamily::Lang3, "Lang3"},
                                                          {NavFamily::Web, "Web"}};
    // Ties the list to the enum, so a NavFamily added without its name here fails to compile.
    static_assert(int(std::size(families)) == kNavFamilyCount);
    for (const auto& [family, name] : families) {
        // Each family has five picture/button pairs, so Main with n = 3 expects "Img_Main_3" and
        // "Btn_Main_3", ten rows per family.
        for (int n = 1; n <= 5; ++n) {
            t.Add(c.Nav(family, n).picture, QString("Img_%1_%2").arg(name).arg(n));
            t.Add(c.Nav(family, n).button, QString("Btn_%1_%2").arg(name).arg(n));
        }
    }
    t.Each(c.pageStates, "rb_");
    t.Each(c.languages, "rb_Lang");
    t.Each(c.covers, "Disable_All_");
    // The single macro cover sits beside the covers array and needs its own row.
    t.Add(c.macroCover, "Disable_All_4_1");
    return t;
}

Table KeyPageRows(const KeyPageControls& c) {
    Table t;
    t.Add(c.pagePicture, "Img_P1");
    t.Each(c.keys, "Key");
    t.Each(c.keyPictures, "Img_Key");
    t.Each(c.comboOptions, "IB_ComboKey");
    t.Each(c.comboPictures, "Img_ComboKey");
    return t;
}

Table AdvancedPageRows(const AdvancedPageControls& c) {
    Table t;
    t.Add(c.pagePicture, "Img_P2");
    t.Each(c.repeatEdits, "Edt_Repeat");
    t.Each(c.delayTimeEdits, "Edt_DelayTime");
    // Suffixed names: element 0 of each array is "Img_Fire1Continue" or "lbl_Fire1Continue".
    t.Each(c.fireContinuePictures, "Img_Fire", "Continue");
    t.Each(c.fireContinueLabels, "lbl_Fire", "Continue");
    t.Each(c.repPictures, "Img_Rep");
    t.Each(c.repLabels, "lbl_Rep");
    t.Each(c.repRadios, "rb_Rep");
    // The three speed bars share one SpeedBarControls layout and differ only in the stem of their
    // names.
    const std::pair<const SpeedBarControls*, QString> bars[] = {
        {&c.spd, "Spd"}, {&c.dbSpd, "DbSpd"}, {&c.scrSpd, "ScrSpd"}};
    for (const auto& [bar, stem] : bars) {
        // An init-capture is used because a structured binding cannot be named in a lambda capture
        // before C++20; stem "Spd" names cell 1 "Img_Spd1".
        t.Each(bar->cells, [&stem = stem](int i) { return "Img_" + stem + QString::number(i); });
        t.Each(bar->labels, [&stem = stem](int i) { return "lbl_" + stem + QString::number(i); });
    }
    t.Add(c.isControlPicture, "Img_IsControl");
    t.Add(c.isControlLabel, "lbl_IsControl");
    t.Add(c.isControlCheck, "cb_IsControl");
    t.Add(c.isScreenPicture, "Img_IsScreen");
    t.Add(c.isScreenLabel, "lbl_IsScreen");
    t.Add(c.isScreenCheck, "cb_IsScreen");
    // Eight CPI levels, each with its own struct; level n = 3 names cell 2 "Img_DPI3_2" and its
    // swatch "cs_DPI3Col".
    for (int n = 1; n <= 8; ++n) {
        const CpiLevelControls& level = c.dpi[n - 1];
        // Captures n by reference, but the lambda runs inside Each during this same pass of the
        // loop, so n is still the current level.
        t.Each(level.cells, [&](int i) { return QString("Img_DPI%1_%2").arg(n).arg(i); });
        t.Add(level.colPicture, QString("Img_DPI%1Col").arg(n));
        t.Add(level.colSwatch, QString("cs_DPI%1Col").arg(n));
        t.Add(level.colLabel, QString("lbl_DPI%1Col").arg(n));
        t.Add(level.picture, QString("Img_DPI%1").arg(n));
        t.Add(level.label, QString("lbl_DPI%1").arg(n));
        t.Add(level.valueLabel, QString("lbl_DPI%1Value").arg(n));
        t.Add(level.radio, QString("rb_DPI%1").arg(n));
    }
    t.Each(c.aimDpiCells, "Img_AIMDPI_");
    t.Add(c.aimDpiLabel, "lbl_AIMDPI");
    t.Add(c.aimDpiValueLabel, "lbl_AIMDPIValue");
    return t;
}

Table LightPageRows(const LightPageControls& c) {
    Table t;
    t.Add(c.pagePicture, "Img_P3");
    t.Each(c.fallPictures, "Img_Fall");
    t.Each(c.fallLabels, "lbl_Fall");
    t.Each(c.ledPictures, "Img_LED");
    t.Each(c.ledLabels, "lbl_LED");
    t.Each(c.ledRadios, "rb_LED");
    t.Each(c.colPictures, "Img_Col");
    t.Each(c.colSwatches, "cs_Col");
    t.Each(c.colLabels, "lbl_Col");
    return t;
}

Table MacroPageRows(const MacroPageControls& c) {
    Table t;
    t.Add(c.pagePicture, "Img_P4");
    t.Add(c.pcMacroNameList, "LB_PCMacroName");
    t.Add(c.macroNameList, "LB_MacroName");
    t.Add(c.macroList, "LB_macro");
    t.Add(c.newPicture, "Img_New");
    t.Add(c.newButton, "Btn_New");
    t.Add(c.startPicture, "Img_Start");
    t.Add(c.startButton, "Btn_Start");
    t.Add(c.saveMacroPicture, "Img_SaveMacro");
    t.Add(c.saveMacroButton, "Btn_SaveMacro");
    t.Add(c.macroMemo, "mmo_macro");
    t.Add(c.wrScriptMemo, "mmo_wrscript");
    t.Add(c.delayBox, "Gb_Delay");
    t.Add(c.recDelayLed, "LED_RecDelay");
    t.Add(c.recDelayOption, "IB_RecDelay");
    t.Add(c.delayTimeLed, "LED_DelayTime");
    t.Add(c.delayTimeOption, "IB_DelayTime");
    t.Add(c.noDelayLed, "LED_NoDelay");
    t.Add(c.noDelayOption, "IB_NoDelay");
    t.Add(c.delayEdit, "Edt_Delay");
    t.Add(c.insertBasePicture, "Img_InsertBase");
    t.Add(c.insertBox, "Gb_Insert");
    t.Add(c.insertCombo, "CB_Insert");
    t.Add(c.insertRecDelayLed, "LED_InsertRecDelay");
    t.Add(c.insertRecDelayOption, "IB_InsertRecDelay");
    t.Add(c.insertDelayTimeLed, "LED_InsertDelayTime");
    t.Add(c.insertDelayTimeOption, "IB_InsertDelayTime");
    t.Add(c.insertNoDelayLed, "LED_InsertNoDelay");
    t.Add(c.insertNoDelayOption, "IB_InsertNoDelay");
    t.Add(c.insertDelayEdit, "Edt_InsertDelay");
    t.Add(c.delayLabel, "lbl_Delay");
    t.Add(c.sALabel, "lbl_s_A");
    t.Add(c.xAxisValueEdit, "edt_XAxisValue");
    t.Add(c.xAxisValueLabel, "lbl_XAxisValue");
    t.Add(c.yAxisValueEdit, "edt_YAxisValue");
    t.Add(c.yAxisValueLabel, "lbl_YAxisValue");
    t.Add(c.repeatEdit, "edt_Repeat");
    t.Add(c.repeatLabel, "lbl_Repeat");
    t.Add(c.insertStartPicture, "Img_InsertStart");
    t.Add(c.insertStartButton, "Btn_InsertStart");
    t.Add(c.okPicture, "Img_OK");
    t.Add(c.okButton, "Btn_OK");
    t.Add(c.cancelPicture, "Img_Cancel");
    t.Add(c.cancelButton, "Btn_Cancel");
    t.Add(c.newMacroButton, "Btn_NewMacro");
    t.Add(c.importOneButton, "Btn_ImportOne");
    t.Add(c.exportButton, "Btn_Export");
    t.Add(c.importButton, "Btn_Import");
    t.Add(c.exportOneButton, "Btn_ExportOne");
    t.Add(c.newNameButton, "Btn_NewName");
    t.Add(c.delPCMacroButton, "Btn_DelPCMacro");
    t.Add(c.addMacroButton, "Btn_AddMacro");
    t.Add(c.delMacroButton, "Btn_DelMacro");
    t.Add(c.devExportButton, "Btn_DevExport");
    t.Add(c.delButton, "Btn_Del");
    t.Add(c.insertButton, "Btn_Insert");
    t.Add(c.editButton, "Btn_Edit");
    t.Add(c.recordScopeLabel, "lbl_RecordScope");
    t.Add(c.pcMacroPanel, "Pnl_PCMacro");
    t.Add(c.devMacroPanel, "Pnl_DevMacro");
    t.Add(c.devContentPanel, "Pnl_DevContent");
    return t;
}

Table SupportPageRows(const SupportPageControls& c) {
    Table t;
    t.Add(c.pagePicture, "Img_P5");
    t.Add(c.binPathLabel, "lbl_BINPath");
    t.Add(c.loadBinLabel, "lbl_LoadBIN");
    t.Add(c.loadBinPicture, "Img_LoadBIN");
    t.Add(c.loadBinButton, "Btn_LoadBIN");
    t.Add(c.programPicture, "Img_Program");
    t.Add(c.programButton, "Btn_Program");
    t.Add(c.webLinkButton, "Btn_WebLink");
    t.Add(c.historyPicture, "Img_History");
    t.Add(c.historyButton, "Btn_History");
    t.Add(c.desktopPicture, "Img_Desktop");
    t.Add(c.desktopButton, "Btn_Desktop");
    return t;
}

Table FirePageRows(const FirePageControls& c) {
    Table t;
    t.Add(c.pagePicture, "Img_P6");
    t.Each(c.firePictures, "Img_Fire");
    t.Each(c.fireButtons, "Btn_Fire");
    t.Each(c.gunModePictures, "Img_GunMode");
    t.Add(c.fireSelLeftPicture, "Img_FireSelLeft");
    t.Add(c.fireSelLeftLabel, "lbl_FireSelLeft");
    t.Each(c.fireCntEdits, "Edt_FireCnt");
    t.Each(c.fireXEdits, "Edt_FireX");
    t.Each(c.fireXOffsetEdits, "Edt_FireX", "Offset");
    t.Each(c.fireYEdits, "Edt_FireY");
    t.Each(c.fireYOffsetEdits, "Edt_FireY", "Offset");
    t.Each(c.fireTimeEdits, "Edt_FireTime");
    t.Each(c.fireColorPictures, "Img_FireColor");
    t.Each(c.fireColorSwatches, "cs_FireColor");
    t.Each(c.fireColorOptions, "IB_FireColor");
    t.Add(c.fireConfirmPicture, "Img_FireConfirm");
    t.Add(c.fireConfirmButton, "Btn_FireConfirm");
    t.Add(c.fireExitPicture, "Img_FireExit");
    t.Add(c.fireExitButton, "Btn_FireExit");
    t.Add(c.fireStartPicture, "Img_FireStart");
    t.Add(c.fireStartButton, "Btn_FireStart");
    t.Add(c.fireMacroNameList, "LB_FireMacroName");
    t.Add(c.fireMacroList, "LB_FireMacro");
    t.Add(c.fireDelayPicture, "Img_FireDelay");
    t.Add(c.fireInsertPicture, "Img_FireInsert");
    t.Add(c.fireDelayBox, "GB_FireDelay");
    t.Add(c.fireRecDelayLed, "LED_FireRecDelay");
    t.Add(c.fireRecDelayOption, "IB_FireRecDelay");
    t.Add(c.fireDelayTimeLed, "LED_FireDelayTime");
    t.Add(c.fireDelayTimeOption, "IB_FireDelayTime");
    t.Add(c.fireNoDelayLed, "LED_FireNoDelay");
    t.Add(c.fireNoDelayOption, "IB_FireNoDelay");
    t.Add(c.fireDelayLabel, "lbl_FireDelay");
    t.Add(c.fireDelayEdit, "Edt_FireDelay");
    t.Add(c.firesALabel, "lbl_Fires_A");
    t.Add(c.insertFireCombo, "CB_InsertFire");
    t.Add(c.insertFireDelayEdit, "Edt_InsertFireDelay");
    t.Add(c.fireXAxisValueLabel, "lbl_FireXAxisValue");
    t.Add(c.fireXAxisValueEdit, "edt_FireXAxisValue");
    t.Add(c.fireYAxisValueLabel, "lbl_FireYAxisValue");
    t.Add(c.fireYAxisValueEdit, "edt_FireYAxisValue");
    t.Add(c.fireRepeatLabel, "lbl_FireRepeat");
    t.Add(c.fireRepeatEdit, "edt_FireRepeat");
    t.Add(c.fireOkPicture, "Img_FireOK");
    t.Add(c.fireOkButton, "Btn_FireOK");
    t.Add(c.fireCancelPicture, "Img_FireCancel");
    t.Add(c.fireCancelButton, "Btn_FireCancel");
    t.Add(c.newFireNameButton, "Btn_NewFireName");
    t.Add(c.fireDelButton, "Btn_FireDel");
    t.Add(c.fireInsertButton, "Btn_FireInsert");
    t.Add(c.devFireMacroPanel, "Pnl_DevFireMacro");
    t.Add(c.devFireContentPanel, "Pnl_DevFireContent");
    return t;
}

Table GunTabRows(const EngineerGunTabControls& c) {
    Table t;
    t.Add(c.sheet, "ts_Gun");
    t.Each(c.profileGroups, "gbProfile");
    // Button k of profile p is number p * 100 + k.
    const auto key = [](const char* prefix) {
        // With twelve buttons per profile, i = 12 gives 100 + 11 + 1 = 112 and i = 13 gives 200 +
        // 0 + 1 = 201, so "lbl_Key201" is button 1 of profile 2.
        return [prefix](int i) {
            return prefix + QString::number(100 * ((i - 1) / 12 + 1) + (i - 1) % 12 + 1);
        };
    };
    t.Each(c.profileKeyLabels, key("lbl_Key"));
    t.Each(c.profileKeys, key("btn_Key"));
    t.Add(c.comboKeyGroup, "gbComboKey");
    // The prefix ends in "00", so element 0 expects "btn_ComboKey001".
    t.Each(c.comboKeys, "btn_ComboKey00");
    t.Add(c.midCom, "cb_MidCom");
    t.Add(c.backCom, "cb_BackCom");
    t.Add(c.forwardCom, "cb_ForwardCom");
    t.Add(c.cpiCom, "cb_CPICom");
    t.Add(c.cpiiCom, "cb_CPIICom");
    t.Add(c.cpidCom, "cb_CPIDCom");
    t.Add(c.gunCom, "cb_GunCom");
    t.Add(c.sosGroup, "gbSOS");
    t.Add(c.changeLedModeFun, "cb_ChangeLEDModeFun");
    t.Add(c.changeFireFun, "cb_ChangeFireFun");
    t.Add(c.isGunFireMode, "cb_IsGunFireMode");
    t.Add(c.sosType, "cb_SOSType");
    t.Add(c.sosNumber, "cb_SOSNumber");
    t.Add(c.sosStartIndex, "cb_SOSStartIndex");
    t.Add(c.sosColor, "cb_SOSColor");
    t.Add(c.sosLb, "cb_SOSLB");
    t.Add(c.scriptNameList, "LB_ScriptName");
    t.Add(c.addScript, "btn_AddScript");
    t.Add(c.delScript, "btn_DelScript");
    t.Add(c.offSet, "edt_OffSet");
    t.Add(c.adjustXYGroup, "gbAdjustXY");
    t.Each(c.xOffsets, "edt_XOffset");
    t.Each(c.yOffsets, "edt_YOffset");
    return t;
}

Table AdvancedTabRows(const EngineerAdvancedTabControls& c) {
    Table t;
    t.Add(c.sheet, "ts_Engineer");
    t.Add(c.option0Group, "gbOption0");
    t.Add(c.icType, "cb_ICType");
    t.Add(c.sensorEnhance, "cb_SensorEnhance");
    t.Add(c.option4Group, "gbOption4");
    t.Add(c.package, "cb_Package");
    t.Add(c.kbdType, "cb_KbdType");
    t.Add(c.cpiIndication, "cb_CPIIndication");
    t.Add(c.cpiSet, "cb_CPISet");
    t.Add(c.cpiLevel, "cb_CPILevel");
    t.Add(c.option5Group, "gbOption5");
    t.Add(c.cpiPrescaleSel, "cb_CPIPrescaleSel");
    t.Add(c.fireKeyFreq, "cb_FireKeyFreq");
    t.Add(c.fireKeyCount, "cb_FireKeyCount");
    t.Add(c.option6Group, "gbOption6");
    t.Add(c.ledCtrl0, "cb_LEDCtrl0");
    t.Add(c.ledCtrl1, "cb_LEDCtrl1");
    t.Add(c.ledModeFuse, "cb_LEDModeFuse");
    t.Add(c.comboKeyTime, "cb_ComboKeyTime");
    t.Add(c.usbCdr, "cb_USBCDR");
    t.Add(c.sensorSleep, "cb_SensorSleep");
    t.Add(c.ledPower, "cb_LEDPower");
    t.Add(c.option7Group, "gbOption7");
    t.Add(c.eftRelyNak, "cb_EFTrelyNAK");
    t.Add(c.eftRelug, "cb_EFTrelug");
    t.Add(c.keepProfileInfo, "cb_KeepProfileInfo");
    t.Add(c.profileLedFlash, "cb_ProfileLEDFlash");
    t.Add(c.xDataGroup, "gbXData");
    // Image offsets 0x09..0x27, one register each.
    const char* const registers[] = {"edt_Avg_lb_lq",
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
    // 31 names for the 31 offsets from 0x09 to 0x27, so the list cannot gain or lose an entry
    // silently.
    static_assert(std::size(registers) == 0x27 - 0x09 + 1);
    // Each passes 1-based numbers, so row i takes the name at index i - 1.
    t.Each(c.sensorRegisters, [&](int i) { return QString(registers[i - 1]); });
    t.Add(c.ledInitGroup, "gbLEDInit");
    t.Add(c.ledInits[0], "edt_LEDInit0");
    t.Add(c.ledInits[1], "edt_LEDInit1");
    t.Add(c.xDataRWGroup, "gbXDataRW");
    t.Add(c.xDataAddr, "edt_XDataAddr");
    t.Add(c.xDataValue, "edt_XDataValue");
    t.Add(c.xDataRead, "btn_XDataRead");
    t.Add(c.xDataWrite, "btn_XDataWrite");
    t.Add(c.changeXData, "btn_ChangeXData");
    t.Add(c.patchCodeGroup, "gbPatchCode");
    t.Add(c.patCodeCkLabel, "lbl_PatCodeCk");
    t.Add(c.hex140Label, "lbl_Hex140");
    t.Add(c.patCodeCk, "edt_PatCodeCk");
    return t;
}

// One row per channel: stem "edt_CPI3" expects "edt_CPI3R", "edt_CPI3G" and "edt_CPI3B".
void AddRgb(Table& t, const RgbEdits& e, const QString& stem) {
    t.Add(e.r, stem + "R");
    t.Add(e.g, stem + "G");
    t.Add(e.b, stem + "B");
}

Table OperatorTabRows(const EngineerOperatorTabControls& c) {
    Table t;
    t.Add(c.sheet, "ts_Operator");
    t.Add(c.cpiGroup, "gbCPI");
    t.Add(c.cpiSteps, "cb_CPISteps");
    t.Add(c.currentCpi, "cb_CurrentCPI");
    t.Each(c.cpiLabels, "lbl_CPI");
    t.Each(c.cpis, "cb_CPI");
    // Eight CPI colours, three edits each, 24 rows.
    for (int n = 1; n <= 8; ++n) AddRgb(t, c.cpiColors[n - 1], QString("edt_CPI%1").arg(n));
    t.Add(c.aim, "cb_AIM");
    t.Add(c.cpiColorGroup, "gbCPIColor");
    t.Add(c.lightGroup, "gbLight");
    t.Add(c.ledModeLabel, "lbl_LEDMode");
    t.Add(c.ledMode, "cb_LEDMode");
    t.Add(c.ledNum, "cb_LEDNum");
    t.Add(c.breMode, "cb_BreMode");
    // The mode names start at 0: element 0 is "cb_Mode0", unlike the 1-based default of Each.
    t.Each(c.modes, [](int i) { return QString("cb_Mode%1").arg(i - 1); });
    t.Add(c.lower, "edt_Lower");
    t.Add(c.upper, "edt_Upper");
    t.Add(c.lowerTime, "edt_LowerTime");
    t.Add(c.upperTime, "edt_UpperTime");
    t.Add(c.stepTime, "edt_StepTime");
    t.Add(c.btnEft, "cb_BtnEFT");
    t.Add(c.profile, "cb_Profile");
    t.Add(c.profileColor, "cb_ProfileColor");
    t.Each(c.profileColors, "cb_Profile", "Color");
    t.Add(c.rtz, "cb_RTZ");
    t.Add(c.axy, "cb_AXY");
    t.Add(c.cc, "cb_CC");
    t.Add(c.ledColorGroup, "gbLEDColor");
    // Ten LED colours, "edt_Col1R" through "edt_Col10B", 30 rows.
    for (int k = 1; k <= 10; ++k) AddRgb(t, c.ledColors[k - 1], QString("edt_Col%1").arg(k));
    t.Add(c.fireModeGroup, "gbFireMode");
    t.Each(c.fireCounts, "cb_Fire", "Count");
    t.Each(c.fireTimes, "edt_Fire", "Time");
    t.Each(c.fireContinues, "cb_Fire", "Continue");
    t.Add(c.reportGroup, "gbReport");
    t.Add(c.repRate, "cb_RepRate");
    t.Add(c.sensorRotation, "cb_SensorRotation");
    t.Add(c.usbDescGroup, "gbUSBDesc");
    t.Add(c.vidLabel, "lbl_VID");
    t.Add(c.vid, "edt_VID");
    t.Add(c.pidLabel, "lbl_PID");
    t.Add(c.pid, "edt_PID");
    t.Add(c.usbDescLabel, "lbl_USBDesc");
    t.Add(c.usbDesc, "edt_USBDesc");
    t.Add(c.vendorIdLabel, "lbl_VendorID");
    t.Add(c.vendorId, "edt_VendorID");
    t.Add(c.productIdLabel, "lbl_ProductID");
    t.Add(c.productId, "edt_ProductID");
    t.Add(c.vendorIdRead, "edt_VendorID_Rd");
    t.Add(c.productIdRead, "edt_ProductID_Rd");
    return t;
}

// Only the page's own members; the three tabs nested in EngineerPageControls have their own
// tables, and the count check subtracts their sizes.
Table EngineerPageRows(const EngineerPageControls& c) {
    Table t;
    t.Add(c.logo, "Img_Logo4");
    t.Add(c.mainButton, "Btn_Main_6");
    t.Add(c.switchButton, "Btn_Switch_6");
    t.Add(c.fixedButton, "Btn_Fixed_6");
    t.Add(c.advButton, "Btn_Adv_6");
    t.Add(c.breathButton, "Btn_Breath_6");
    t.Add(c.macroButton, "Btn_Macro_6");
    t.Add(c.updateButton, "Btn_Update_6");
    t.Add(c.engineerButton, "Btn_Engineer_6");
    t.Add(c.loadButton, "Btn_Load_6");
    t.Add(c.saveButton, "Btn_Save_6");
    t.Add(c.defaultButton, "Btn_Default");
    t.Add(c.importBaseMacroButton, "Btn_ImportBaseMacro");
    t.Add(c.importGunMacroButton, "Btn_ImportGunMacro");
    t.Add(c.patchCodeButton, "Btn_PatchCode");
    t.Add(c.closeButton, "Btn_Close");
    t.Add(c.resultPicture, "Img_Result");
    t.Add(c.parameterTabs, "Pg_Parameter");
    t.Add(c.contentLabel, "lbl_Content");
    return t;
}

// The fixed members of the function menus (the panels and their entries are checked apart).
Table FunctionMenuRows(const FunctionMenuControls& c) {
    Table t;
    t.Add(c.tlFireMacro.label, "Key_TLFireMacro");
    t.Add(c.tlFireMacroMarker, "ST_TLFireMacro");
    // Eleven markers, matched to the submenu markers by position: row i takes markers[i - 1].
    const char* const markers[] = {"ST_Standard", "ST_Special",    "ST_Media",   "ST_WWW",
                                   "ST_MyPC",     "ST_Macro",      "ST_CPIKey",  "ST_Fire",
                                   "ST_ACPIKey",  "ST_ProfileKey", "ST_AdjustXY"};
    t.Each(c.submenuMarkers, [&](int i) { return QString(markers[i - 1]); });
    t.Add(c.nameList, "LB_Name");
    t.Add(c.scriptList, "LB_Script");
    return t;
}

class PageControlsTest : public ::testing::Test {
  protected:
    // Each test gets a fresh form, and the controls are built on it.
    void SetUp() override {
        EnsureApp();
        form = std::make_unique<QWidget>();
        controls = BuildMainWindowControls(form.get());
    }
    std::unique_ptr<QWidget> form;
    MainWindowControls controls;
};

// The size checks assume the structs have no padding and no members other than the ones listed, so
// the sum must be exact.
TEST_F(PageControlsTest, EveryTypedControlIsTheControlOfItsName) {
    // The aggregate holds the page structs and nothing else.
    EXPECT_EQ(sizeof(MainWindowControls),
              sizeof(ShellControls) + sizeof(KeyPageControls) + sizeof(FunctionMenuControls) +
                  sizeof(AdvancedPageControls) + sizeof(LightPageControls) +
                  sizeof(MacroPageControls) + sizeof(SupportPageControls) +
                  sizeof(FirePageControls) + sizeof(EngineerPageControls));

    // The page structs hold nothing but widget pointers, so their size counts the pointers: a
    // member added without a row here fails the count.
    const MainWindowControls& c = controls;
    // Each row stands for one pointer member, so rows times pointer size must equal the struct's
    // size; a missing row leaves the product short.
    const auto check = [&](const Table& t, const char* what, std::size_t structSize) {
        t.Verify(form.get(), what);
        EXPECT_EQ(t.size() * sizeof(void*), structSize) << what << " has members without a row";
    };
    check(ShellRows(c.shell), "shell", sizeof(ShellControls));
    check(KeyPageRows(c.keyPage), "key page", sizeof(KeyPageControls));
    check(AdvancedPageRows(c.advancedPage), "advanced page", sizeof(AdvancedPageControls));
    check(LightPageRows(c.lightPage), "light page", sizeof(LightPageControls));
    check(MacroPageRows(c.macroPage), "macro page", sizeof(MacroPageControls));
    check(SupportPageRows(c.supportPage), "support page", sizeof(SupportPageControls));
    check(FirePageRows(c.firePage), "fire page", sizeof(FirePageControls));
    const EngineerPageControls& e = c.engineerPage;
    check(GunTabRows(e.gunTab), "gun tab", sizeof(EngineerGunTabControls));
    check(AdvancedTabRows(e.advancedTab), "advanced tab", sizeof(EngineerAdvancedTabControls));
    check(OperatorTabRows(e.operatorTab), "operator tab", sizeof(EngineerOperatorTabControls));
    // The engineer page's own members are its size minus the three embedded tab structs, which are
    // counted above.
    check(EngineerPageRows(e), "engineer page",
          sizeof(EngineerPageControls) - sizeof(EngineerGunTabControls) -
              sizeof(EngineerAdvancedTabControls) - sizeof(EngineerOperatorTabControls));

    const FunctionMenuControls& m = c.functionMenus;
    const Table menuRows = FunctionMenuRows(m);
    menuRows.Verify(form.get(), "function menus");
    // Panels and the tlFireMacro entry are counted by their struct sizes; tlFireMacro's label
    // already has a row, hence one row fewer in pointers.
    EXPECT_EQ(sizeof(FunctionMenuControls), m.Panels().size() * sizeof(FunctionMenuPanel) +
                                                sizeof(FunctionMenuEntry) +
                                                (menuRows.size() - 1) * sizeof(void*))
        << "the function menus have members without a row";
}

// Each panel's entries are its Key_ labels top to bottom, each with the menu id the view acts on:
// the label's Tag, and for a function the id whose menu entry carries the label's name.
TEST_F(PageControlsTest, FunctionMenuEntriesAreThePanelsLabelsWithTheirIds) {
    const FunctionMenuControls& m = controls.functionMenus;
    const std::pair<const FunctionMenuPanel*, const char*> panels[] = {
        {&m.main, "Pnl_Main"},       {&m.mseKey, "Pnl_MseKey"},    {&m.special, "Pnl_Special"},
        {&m.media, "Pnl_Media"},     {&m.www, "Pnl_WWW"},          {&m.myPC, "Pnl_MyPC"},
        {&m.cpiKey, "Pnl_CPIKey"},   {&m.fireKey, "Pnl_FireKey"},  {&m.acpi, "Pnl_ACPI"},
        {&m.profile, "Pnl_Profile"}, {&m.adjustXY, "Pnl_AdjustXY"}};
    // The local list must name every panel Panels() returns, in the same order, or the loop would
    // index past one of them.
    ASSERT_EQ(std::size(panels), m.Panels().size());
    std::size_t functions = 0;
    for (std::size_t i = 0; i < std::size(panels); ++i) {
        const auto& [panel, name] = panels[i];
        SCOPED_TRACE(name);
        EXPECT_EQ(m.Panels()[i], panel);
        ASSERT_NE(panel->frame, nullptr);
        EXPECT_EQ(panel->frame->objectName().toStdString(), name);
        EXPECT_EQ(FindControl<QWidget>(form.get(), name), panel->frame);

        QStringList labels;
        // The panel's Key_ labels, except tlFireMacro's, which sits on the main panel but is not
        // one of its entries.
        for (auto* label : panel->frame->findChildren<SkinLabel*>()) {
            if (label->objectName().startsWith("Key_") && label != m.tlFireMacro.label)
                labels << label->objectName();
        }
        QStringList entries;
        for (const FunctionMenuEntry& entry : panel->entries) {
            ASSERT_NE(entry.label, nullptr);
            entries << entry.label->objectName();
            // The id an entry carries must be the Tag property set on its label, and Entry(id)
            // must find the label again.
            EXPECT_EQ(entry.label->property("Tag").toInt(), entry.id) << entry.id;
            EXPECT_EQ(panel->Entry(entry.id), entry.label);
            // Ids of 100 and above are functions: each must be a known menu entry whose name is
            // the label's objectName.
            if (entry.id >= 100) {
                ++functions;
                const MenuEntry* known = FindMenuEntry(entry.id);
                ASSERT_NE(known, nullptr) << entry.id;
                EXPECT_EQ(entry.label->objectName().toStdString(), known->name);
            }
        }
        // Both lists are joined with spaces, so a missing, extra or reordered entry shows in the
        // failure message.
        EXPECT_EQ(entries.join(" ").toStdString(), labels.join(" ").toStdString());
    }
    // Every function of the menus has its entry.
    EXPECT_EQ(functions, MenuEntries().size());
    // tlFireMacro lives on the main panel's frame, and its id is its label's Tag, like the other
    // entries.
    EXPECT_EQ(m.tlFireMacro.label->parentWidget(), m.main.frame);
    EXPECT_EQ(m.tlFireMacro.id, m.tlFireMacro.label->property("Tag").toInt());
}

TEST_F(PageControlsTest, TheFormKeepsItsControlsAndASecondBuildReturnsThem) {
    // The build stores its controls on the form, so BuiltControls returns them with the same key
    // pointers.
    ASSERT_NE(BuiltControls(form.get()), nullptr);
    EXPECT_EQ(BuiltControls(form.get())->keyPage.keys, controls.keyPage.keys);
    const int widgets = int(form->findChildren<QWidget*>().size());
    // A second build on the same form adds no widgets and returns the pointers of the first build.
    const MainWindowControls again = BuildMainWindowControls(form.get());
    EXPECT_EQ(int(form->findChildren<QWidget*>().size()), widgets);
    EXPECT_EQ(again.shell.pages, controls.shell.pages);
    EXPECT_EQ(again.engineerPage.gunTab.profileKeys, controls.engineerPage.gunTab.profileKeys);

    // A form that was never built has no stored controls, no page 1 and no checked page state (0).
    QWidget bare;
    EXPECT_EQ(BuiltControls(&bare), nullptr);
    EXPECT_EQ(Page(&bare, 1), nullptr);
    EXPECT_EQ(CheckedPageState(&bare), 0);
    // Building with no form gives null pointers rather than controls.
    EXPECT_EQ(BuildMainWindowControls(nullptr).shell.pages[0], nullptr);
}

}  // namespace
}  // namespace tkmv
