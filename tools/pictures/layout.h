// Geometry shared by the page pictures and the layout resources "org1".."org3": the pictures are
// drawn around the places where the window puts its controls, so both come from these numbers.
// Coordinates named "local" are relative to a page picture; everything else is window (page)
// coordinates.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>

namespace art {

// ---- Window frame ---------------------------------------------------------------------------
constexpr int kWinW = 1030, kWinH = 662;
constexpr int kCornerRadius = 14;
constexpr int kHeaderH = 60;                      // title strip with logo, languages, close
constexpr int kSideW = 170;                       // navigation column
constexpr QRect kContent(186, 72, 828, 576);      // page area, right of the navigation
constexpr QColor kMaroon(128, 0, 0);              // see-through colour of the window shape
constexpr QColor kHeaderColor(0x14, 0x17, 0x1D);  // flat under the close cross (RGB picture)

// Navigation column (page buttons "SetS" 100 x 30, text buttons "BtnS" 110 x 27).
constexpr int kNavX = 35, kTextBtnX = 30;
constexpr std::array<int, 3> kNavProfileY = {92, 128, 164};     // B1, B2, B3
constexpr std::array<int, 4> kNavPageY = {216, 252, 288, 324};  // B4, B5, B11, B12
constexpr std::array<int, 2> kNavFileY = {376, 412};            // B6 save, B7 load
constexpr std::array<int, 3> kResetY = {466, 500, 534};         // A2, A3, A5
constexpr int kExitTextY = 608;                                 // A6
constexpr std::array<int, 3> kLangX = {650, 756, 862};          // B8, B9, B10
constexpr int kLangY = 15;
constexpr QPoint kClose(992, 21);  // A4, 18 x 18

// ---- Key page (Img_P1, 680 x 380) -----------------------------------------------------------
constexpr QPoint kP1(260, 80);
constexpr int kKeyRowY0 = 22, kKeyRowPitch = 58;  // local y of label row r
constexpr int kKeyLeftX = 0, kKeyRightX = 510;    // local x of the two label columns
// Key label (1..12, the button slot it edits) in each label row, rows top to bottom; the mouse
// drawing's leader lines go from these rows to the buttons of those slots.
constexpr std::array<int, 6> kKeyLeftEntries = {1, 7, 5, 4, 10, 11};
constexpr std::array<int, 6> kKeyRightEntries = {2, 3, 6, 8, 12, 9};
// The window places key labels by skin entry, and skin entry "Key<e>" moves label Key<n> with the
// pairs 2/4, 3/7 and 6/8 swapped; the map is its own inverse.
constexpr int SkinEntryOfKeyLabel(int label) {
    constexpr int kMap[13] = {0, 1, 4, 7, 2, 5, 8, 3, 6, 9, 10, 11, 12};
    return label >= 1 && label <= 12 ? kMap[label] : 0;
}
// Combination options under the picture: two columns of four.
constexpr std::array<int, 2> kComboX = {214, 620};
constexpr std::array<int, 4> kComboY = {480, 506, 532, 558};

// ---- Advanced page (Img_P2, 800 x 374) ------------------------------------------------------
constexpr QPoint kP2(200, 140);
constexpr int kCpiColX0 = 30, kCpiColPitch = 46;  // local x of CPI column c (8 = aiming key)
constexpr int kCpiSwatchY = 36, kCpiValueY = 70, kCpiStepsY = 310, kCpiStepsD = 2;
constexpr int kCpiLabelY = 332, kCpiCheckY = 352;
constexpr int kCpiCardW = 436;
constexpr int kAdvRightX = 452;  // right card
constexpr int kAdvInnerX = 468;
constexpr int kRepY = 38, kRepPitch = 82;
constexpr int kRepTitleY = 12, kSpdTitleY = 66, kDbTitleY = 130, kScrTitleY = 194,
              kFireTitleY = 258;
constexpr int kSpdY = 86, kDbSpdY = 150, kScrSpdY = 214;
constexpr int kSwitchX = 660;  // acceleration / one-screen check marks
constexpr std::array<int, 3> kFireRowY = {280, 310, 340};
constexpr int kFireCntX = 552, kFireDelayX = 646, kFireHoldX = 736;

// ---- Light page (Img_P3, 800 x 374) ---------------------------------------------------------
constexpr QPoint kP3(200, 140);
constexpr int kLedX = 24, kLedY0 = 56, kLedPitch = 46;
constexpr int kColX0 = 290, kColPitch = 54;
constexpr std::array<int, 2> kColRowY = {60, 130};
constexpr int kStepTimeX = 290, kStepTimeY = 236, kStepTimeD = 0;

// ---- Macro page (Img_P4, 800 x 374) ---------------------------------------------------------
constexpr QPoint kP4(200, 140);
constexpr QRect kPcListL(14, 40, 168, 214);
constexpr QRect kDevListL(220, 40, 138, 214);
constexpr QRect kContentListL(396, 40, 180, 240);
constexpr QPoint kBtnNewL(641, 40), kBtnStartL(641, 74);
constexpr QPoint kDelayBoxL(604, 112);    // Gb_Delay, suggested size 190 x 110
constexpr QPoint kInsertBaseL(593, 112);  // Img_InsertBase (207 x 162)

// ---- Update page (Img_P5 "Update", 540 x 102) -----------------------------------------------
constexpr QPoint kP5(330, 262);
constexpr int kUpdateBtnY = 396;

// ---- Fire macro page (Img_P6, 826 x 575) ----------------------------------------------------
// It lies exactly on the content card of the key page it is opened from, so that the navigation,
// the title strip and the close button stay in sight; its parts are laid out in a 720-pixel
// column kP6Inset from its left edge (kP6Design, the origin of the local positions below).
constexpr QPoint kP6(187, 72);
constexpr int kP6W = 826, kP6H = 575, kP6Inset = 53;
constexpr QPoint kP6Design(kP6.x() + kP6Inset, kP6.y());
constexpr QPoint kFireConfirmL(470, 526), kFireCancelL(594, 526);
constexpr int kGunX = 24, kGunY0 = 64, kGunPitch = 64;
constexpr QPoint kKeepLeftL(26, 520);
constexpr std::array<int, 3> kStageX = {364, 476, 588};  // local x of the stage columns' edits
constexpr std::array<int, 7> kParamRowY = {204, 240, 276, 312, 348, 384, 420};
constexpr int kFireEditW = 90;

// ---- Dialogs ("Msg", 1000 x 660; the panel is the visible part) -----------------------------
constexpr int kMsgW = 1000, kMsgH = 660;
constexpr QRect kDialogPanel(270, 196, 460, 264);
constexpr int kDialogHeaderH = 42;

// One skin's colours and style.
struct Skin {
    int index;          // 1..3
    QString title;      // shown in the README and comments
    QColor accent;      // decoration of the skin's own pictures
    QColor accentSoft;  // same hue, darker, for fills
    bool chinese;       // page headings in Traditional Chinese (pairs with the second language)
    bool chamfer;       // angular cards instead of rounded ones
    QColor tint;        // slight tint of the page panels
};
const Skin& SkinByIndex(int index);

// The shared controls (buttons, marks, bars) use this colour in every skin.
constexpr QColor kControlAccent(0x1E, 0xC8, 0xFF);

// The layout resource of one skin, as CR LF separated 8-bit text.
QByteArray LayoutResource(const Skin& skin);

}  // namespace art
