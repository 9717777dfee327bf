// The engineer page gbPage7: plain Qt controls on three tabs of Pg_Parameter ("Gun Confirm",
// "Advanced", "Operator") under a row of push buttons.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>
#include <array>

#include "skin/ui/skin_label.h"

namespace tkmv {

// Size of the engineer page gbPage7.
inline constexpr int kEngineerPageWidth = 1256;
inline constexpr int kEngineerPageHeight = 680;

// "Gun Confirm" (ts_Gun): button editors of the three profiles, combination slots, gun settings.
struct EngineerGunTabControls {
    QWidget* sheet = nullptr;                   // ts_Gun
    std::array<QGroupBox*, 3> profileGroups{};  // gbProfile1..gbProfile3
    // Button k (1..12) of profile p (1..3) at [(p - 1) * 12 + k - 1].
    std::array<QLabel*, 36> profileKeyLabels{};  // lbl_Key101..lbl_Key312
    std::array<QPushButton*, 36> profileKeys{};  // btn_Key101..btn_Key312
    QGroupBox* comboKeyGroup = nullptr;          // gbComboKey
    std::array<QPushButton*, 9> comboKeys{};     // btn_ComboKey001..btn_ComboKey009
    QComboBox* midCom = nullptr;                 // cb_MidCom
    QComboBox* backCom = nullptr;                // cb_BackCom
    QComboBox* forwardCom = nullptr;             // cb_ForwardCom
    QComboBox* cpiCom = nullptr;                 // cb_CPICom
    QComboBox* cpiiCom = nullptr;                // cb_CPIICom
    QComboBox* cpidCom = nullptr;                // cb_CPIDCom
    QComboBox* gunCom = nullptr;                 // cb_GunCom
    QGroupBox* sosGroup = nullptr;               // gbSOS
    QComboBox* changeLedModeFun = nullptr;       // cb_ChangeLEDModeFun
    QComboBox* changeFireFun = nullptr;          // cb_ChangeFireFun
    QCheckBox* isGunFireMode = nullptr;          // cb_IsGunFireMode
    QComboBox* sosType = nullptr;                // cb_SOSType
    QComboBox* sosNumber = nullptr;              // cb_SOSNumber
    QComboBox* sosStartIndex = nullptr;          // cb_SOSStartIndex
    QComboBox* sosColor = nullptr;               // cb_SOSColor
    QComboBox* sosLb = nullptr;                  // cb_SOSLB
    QListWidget* scriptNameList = nullptr;       // LB_ScriptName
    QPushButton* addScript = nullptr;            // btn_AddScript
    QPushButton* delScript = nullptr;            // btn_DelScript
    QLineEdit* offSet = nullptr;                 // edt_OffSet
    QGroupBox* adjustXYGroup = nullptr;          // gbAdjustXY
    std::array<QLineEdit*, 10> xOffsets{};       // edt_XOffset1..edt_XOffset10
    std::array<QLineEdit*, 10> yOffsets{};       // edt_YOffset1..edt_YOffset10
};

// "Advanced" (ts_Engineer): option registers, sensor and LED registers, direct XDATA access.
struct EngineerAdvancedTabControls {
    QWidget* sheet = nullptr;              // ts_Engineer
    QGroupBox* option0Group = nullptr;     // gbOption0
    QComboBox* icType = nullptr;           // cb_ICType
    QComboBox* sensorEnhance = nullptr;    // cb_SensorEnhance
    QGroupBox* option4Group = nullptr;     // gbOption4
    QComboBox* package = nullptr;          // cb_Package
    QComboBox* kbdType = nullptr;          // cb_KbdType
    QComboBox* cpiIndication = nullptr;    // cb_CPIIndication
    QComboBox* cpiSet = nullptr;           // cb_CPISet
    QComboBox* cpiLevel = nullptr;         // cb_CPILevel
    QGroupBox* option5Group = nullptr;     // gbOption5
    QComboBox* cpiPrescaleSel = nullptr;   // cb_CPIPrescaleSel
    QComboBox* fireKeyFreq = nullptr;      // cb_FireKeyFreq
    QComboBox* fireKeyCount = nullptr;     // cb_FireKeyCount
    QGroupBox* option6Group = nullptr;     // gbOption6
    QComboBox* ledCtrl0 = nullptr;         // cb_LEDCtrl0
    QComboBox* ledCtrl1 = nullptr;         // cb_LEDCtrl1
    QComboBox* ledModeFuse = nullptr;      // cb_LEDModeFuse
    QComboBox* comboKeyTime = nullptr;     // cb_ComboKeyTime
    QComboBox* usbCdr = nullptr;           // cb_USBCDR
    QComboBox* sensorSleep = nullptr;      // cb_SensorSleep
    QComboBox* ledPower = nullptr;         // cb_LEDPower
    QGroupBox* option7Group = nullptr;     // gbOption7
    QComboBox* eftRelyNak = nullptr;       // cb_EFTrelyNAK
    QComboBox* eftRelug = nullptr;         // cb_EFTrelug
    QComboBox* keepProfileInfo = nullptr;  // cb_KeepProfileInfo
    QComboBox* profileLedFlash = nullptr;  // cb_ProfileLEDFlash
    QGroupBox* xDataGroup = nullptr;       // gbXData
    // The sensor tuning registers in image order (0x09..0x27), as SensorRegisterEdits() names
    // them (edt_Avg_lb_lq .. edt_Misc_G8CorBit).
    std::array<QLineEdit*, 31> sensorRegisters{};
    QGroupBox* ledInitGroup = nullptr;     // gbLEDInit
    std::array<QLineEdit*, 2> ledInits{};  // edt_LEDInit0, edt_LEDInit1
    QGroupBox* xDataRWGroup = nullptr;     // gbXDataRW
    QLineEdit* xDataAddr = nullptr;        // edt_XDataAddr
    QLineEdit* xDataValue = nullptr;       // edt_XDataValue
    QPushButton* xDataRead = nullptr;      // btn_XDataRead
    QPushButton* xDataWrite = nullptr;     // btn_XDataWrite
    QPushButton* changeXData = nullptr;    // btn_ChangeXData
    QGroupBox* patchCodeGroup = nullptr;   // gbPatchCode
    QLabel* patCodeCkLabel = nullptr;      // lbl_PatCodeCk
    QLabel* hex140Label = nullptr;         // lbl_Hex140
    QLineEdit* patCodeCk = nullptr;        // edt_PatCodeCk
};

// Red, green and blue edits of one colour: edt_<stem>R, edt_<stem>G, edt_<stem>B.
struct RgbEdits {
    QLineEdit* r = nullptr;
    QLineEdit* g = nullptr;
    QLineEdit* b = nullptr;
};

// "Operator" (ts_Operator): CPI, light, rapid fire, report rate and USB identity in plain
// controls.
struct EngineerOperatorTabControls {
    QWidget* sheet = nullptr;                   // ts_Operator
    QGroupBox* cpiGroup = nullptr;              // gbCPI
    QComboBox* cpiSteps = nullptr;              // cb_CPISteps
    QComboBox* currentCpi = nullptr;            // cb_CurrentCPI
    std::array<QLabel*, 8> cpiLabels{};         // lbl_CPI1..lbl_CPI8
    std::array<QComboBox*, 8> cpis{};           // cb_CPI1..cb_CPI8
    std::array<RgbEdits, 8> cpiColors{};        // edt_CPI1R..edt_CPI8B
    QComboBox* aim = nullptr;                   // cb_AIM
    QGroupBox* cpiColorGroup = nullptr;         // gbCPIColor
    QGroupBox* lightGroup = nullptr;            // gbLight
    QLabel* ledModeLabel = nullptr;             // lbl_LEDMode
    QComboBox* ledMode = nullptr;               // cb_LEDMode
    QComboBox* ledNum = nullptr;                // cb_LEDNum
    QComboBox* breMode = nullptr;               // cb_BreMode
    std::array<QCheckBox*, 6> modes{};          // cb_Mode0..cb_Mode5
    QLineEdit* lower = nullptr;                 // edt_Lower
    QLineEdit* upper = nullptr;                 // edt_Upper
    QLineEdit* lowerTime = nullptr;             // edt_LowerTime
    QLineEdit* upperTime = nullptr;             // edt_UpperTime
    QLineEdit* stepTime = nullptr;              // edt_StepTime
    QComboBox* btnEft = nullptr;                // cb_BtnEFT
    QComboBox* profile = nullptr;               // cb_Profile
    QComboBox* profileColor = nullptr;          // cb_ProfileColor
    std::array<QComboBox*, 3> profileColors{};  // cb_Profile1Color..cb_Profile3Color
    QComboBox* rtz = nullptr;                   // cb_RTZ
    QComboBox* axy = nullptr;                   // cb_AXY
    QComboBox* cc = nullptr;                    // cb_CC
    QGroupBox* ledColorGroup = nullptr;         // gbLEDColor
    std::array<RgbEdits, 10> ledColors{};       // edt_Col1R..edt_Col10B
    QGroupBox* fireModeGroup = nullptr;         // gbFireMode
    std::array<QComboBox*, 3> fireCounts{};     // cb_Fire1Count..cb_Fire3Count
    std::array<QLineEdit*, 3> fireTimes{};      // edt_Fire1Time..edt_Fire3Time
    std::array<QCheckBox*, 3> fireContinues{};  // cb_Fire1Continue..cb_Fire3Continue
    QGroupBox* reportGroup = nullptr;           // gbReport
    QComboBox* repRate = nullptr;               // cb_RepRate
    QComboBox* sensorRotation = nullptr;        // cb_SensorRotation
    QGroupBox* usbDescGroup = nullptr;          // gbUSBDesc
    QLabel* vidLabel = nullptr;                 // lbl_VID
    QLineEdit* vid = nullptr;                   // edt_VID
    QLabel* pidLabel = nullptr;                 // lbl_PID
    QLineEdit* pid = nullptr;                   // edt_PID
    QLabel* usbDescLabel = nullptr;             // lbl_USBDesc
    QLineEdit* usbDesc = nullptr;               // edt_USBDesc
    QLabel* vendorIdLabel = nullptr;            // lbl_VendorID
    QLineEdit* vendorId = nullptr;              // edt_VendorID
    QLabel* productIdLabel = nullptr;           // lbl_ProductID
    QLineEdit* productId = nullptr;             // edt_ProductID
    QLineEdit* vendorIdRead = nullptr;          // edt_VendorID_Rd
    QLineEdit* productIdRead = nullptr;         // edt_ProductID_Rd
};

struct EngineerPageControls {
    SkinLabel* logo = nullptr;  // Img_Logo4
    // The engineer page's copies of the navigation families.
    QPushButton* mainButton = nullptr;      // Btn_Main_6
    QPushButton* switchButton = nullptr;    // Btn_Switch_6
    QPushButton* fixedButton = nullptr;     // Btn_Fixed_6
    QPushButton* advButton = nullptr;       // Btn_Adv_6
    QPushButton* breathButton = nullptr;    // Btn_Breath_6
    QPushButton* macroButton = nullptr;     // Btn_Macro_6
    QPushButton* updateButton = nullptr;    // Btn_Update_6
    QPushButton* engineerButton = nullptr;  // Btn_Engineer_6
    QPushButton* loadButton = nullptr;      // Btn_Load_6
    QPushButton* saveButton = nullptr;      // Btn_Save_6
    // The factory buttons, shown in engineer mode.
    QPushButton* defaultButton = nullptr;          // Btn_Default
    QPushButton* importBaseMacroButton = nullptr;  // Btn_ImportBaseMacro
    QPushButton* importGunMacroButton = nullptr;   // Btn_ImportGunMacro
    QPushButton* patchCodeButton = nullptr;        // Btn_PatchCode
    SkinLabel* closeButton = nullptr;              // Btn_Close
    SkinLabel* resultPicture = nullptr;            // Img_Result, the factory restore's outcome
    QTabWidget* parameterTabs = nullptr;           // Pg_Parameter
    SkinLabel* contentLabel = nullptr;             // lbl_Content, the hint line
    EngineerGunTabControls gunTab;
    EngineerAdvancedTabControls advancedTab;
    EngineerOperatorTabControls operatorTab;
};

// Creates the controls of the engineer page on `page` (gbPage7) in layouts of their own.
EngineerPageControls BuildEngineerPage(QWidget* page);

}  // namespace tkmv
