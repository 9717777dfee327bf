// Window skin tests: the named controls, the layout groups, the pointer visuals, skin errors and
// the language application. Run on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "app/window_controls.h"
#include "resources/resources.h"
#include "skin/ini.h"
#include "skin/language.h"
#include "skin/ui/language_ui.h"
#include "skin/ui/layout_math.h"
#include "skin/ui/skin.h"

namespace tkmv {
namespace {

void EnsureApp() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

std::string LayoutText(int index) {
    auto bytes = FindResource("org" + std::to_string(index));
    return bytes ? std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size())
                 : std::string();
}

// Replaces or removes (empty value) every line "key=..." of a layout text.
std::string WithKey(std::string text, const std::string& key, const std::string& value) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (line.rfind(key + "=", 0) == 0) {
            if (!value.empty()) out += key + "=" + value + "\r\n";
        } else {
            out += line + "\n";
        }
        pos = end + 1;
    }
    return out;
}

class SkinUiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureApp();
        form = std::make_unique<QWidget>();
        BuildMainWindowControls(form.get());
        skin = std::make_unique<Skin>(form.get());
        skin->onError = [this](QString m) { errors << m; };
        skin->SetOrgOptions(OrgOptions{});
        skin->LoadSkinBackground();
        skin->LoadSkinPictures();
        layout = IniFile::Parse(LayoutText(1), "org1");
    }

    template <typename T = QWidget>
    T* C(const QString& name) {
        return FindControl<T>(form.get(), name);
    }
    int Key(const char* key) { return layout.Int("org1", key).value(); }
    QPoint XY(const std::string& name) {
        return QPoint(layout.Int("org1", name + "_X").value(),
                      layout.Int("org1", name + "_Y").value());
    }
    // Whether the picture control shows the named picture.
    bool Shows(const QString& control, const QString& picture) {
        auto* label = C<SkinLabel>(control);
        return label && label->pixmap().cacheKey() == skin->Picture(picture).cacheKey();
    }
    void Check(const char* rb) { C<QRadioButton>(rb)->setChecked(true); }

    std::unique_ptr<QWidget> form;
    std::unique_ptr<Skin> skin;
    IniFile layout;
    QStringList errors;
};

TEST_F(SkinUiTest, EveryControlTheLayoutsPlaceExistsAndTheShippedSkinsApplyCleanly) {
    for (int n = 1; n <= 3; ++n) {
        skin->ApplySkin(n);
        EXPECT_TRUE(errors.isEmpty()) << "skin " << n << ": " << errors.join("\n").toStdString();
    }
    EXPECT_TRUE(skin->Errors().isEmpty());
}

TEST_F(SkinUiTest, ControlsHaveTheirTypes) {
    const std::pair<const char*, const QMetaObject*> table[] = {
        {"gbPage1", &QFrame::staticMetaObject},
        {"gbPage7", &QFrame::staticMetaObject},
        {"gbPageCtl", &QFrame::staticMetaObject},
        {"rb_8", &QRadioButton::staticMetaObject},
        {"rb_Lang3", &QRadioButton::staticMetaObject},
        {"Disable_All_4_1", &SkinLabel::staticMetaObject},
        {"Btn_Main_5", &SkinLabel::staticMetaObject},
        {"Img_Lang3_2", &SkinLabel::staticMetaObject},
        {"Key12", &SkinLabel::staticMetaObject},
        {"IB_ComboKey8", &SkinLabel::staticMetaObject},
        {"Img_ComboKey8", &SkinLabel::staticMetaObject},
        {"cb_CPI3", &QComboBox::staticMetaObject},
        {"CB_Insert", &QComboBox::staticMetaObject},
        {"Edt_FireY3Offset", &QLineEdit::staticMetaObject},
        {"edt_XAxisValue", &QLineEdit::staticMetaObject},
        {"LB_macro", &QListWidget::staticMetaObject},
        {"mmo_wrscript", &QPlainTextEdit::staticMetaObject},
        {"cb_Mode5", &QCheckBox::staticMetaObject},
        {"cb_IsGunFireMode", &QCheckBox::staticMetaObject},
        {"Gb_Insert", &QFrame::staticMetaObject},
        {"Pnl_AdjustXY", &QFrame::staticMetaObject},
        {"Btn_Main_6", &QPushButton::staticMetaObject},
        {"btn_Key312", &QPushButton::staticMetaObject},
        {"Img_DPI8_12", &SkinLabel::staticMetaObject},
        {"Img_AIMDPI_12", &SkinLabel::staticMetaObject},
        {"LED_InsertNoDelay", &SkinLabel::staticMetaObject},
        {"Btn_WebLink", &SkinLabel::staticMetaObject},
        {"Btn_Web_3", &SkinLabel::staticMetaObject}};
    for (const auto& [name, meta] : table) {
        QWidget* w = C(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_TRUE(w->metaObject()->inherits(meta))
            << name << " is " << w->metaObject()->className();
    }
    // Every name is unique within the window.
    QSet<QString> seen;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith("qt_")) continue;
        EXPECT_FALSE(seen.contains(w->objectName())) << w->objectName().toStdString();
        seen.insert(w->objectName());
    }
    // The page covers cover the skin; the first page is shown, the engineer family hidden.
    EXPECT_EQ(C("Disable_All_3")->size(), QSize(1030, 662));
    EXPECT_TRUE(C("Btn_Engineer_1")->isHidden());
    EXPECT_EQ(CheckedPageState(form.get()), 1);
}

TEST_F(SkinUiTest, EachGroupPlacesAndColoursItsControls) {
    skin->ApplySkin(1);
    ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    const SkinValues& v = skin->Values();
    // A: button pattern over the picture.
    EXPECT_EQ(C("Btn_Confirm1_3")->geometry(), QRect(XY("Btn_A2"), QSize(110, 27)));
    EXPECT_EQ(C("Img_Exit1_5")->pos(), XY("Btn_A4"));
    EXPECT_EQ(C("Btn_Confirm2_1")->palette().color(QPalette::WindowText),
              layout::ColourOf(layout.Colour("org1", "Color_A").value()));
    EXPECT_EQ(C("Btn_Exit2_2")->font().pointSize(), Key("Size_A"));
    // B: page button pattern with the kept spaces.
    EXPECT_EQ(v.BtnSpaceF, Key("Btn_Space_F"));
    EXPECT_EQ(C("Btn_Switch_4")->geometry(),
              layout::PageButtonLabel(XY("Btn_B2"), QSize(100, 30), v.BtnSpaceF, v.BtnSpaceB));
    // The engineer button (shown after the unlock) has its place in the navigation column,
    // between the last restore button and the text exit button.
    EXPECT_EQ(C("Img_Engineer_2")->pos(),
              QPoint(XY("Btn_B7").x(), (XY("Btn_A5").y() + XY("Btn_A6").y() + 27) / 2 - 15));
    // C: skin entry "Key2" moves label Key4; combo options sit 2 px above their marks.
    EXPECT_EQ(C("Key4")->geometry(), QRect(XY("Key2"), QSize(170, 27)));
    EXPECT_EQ(C("Img_Key4")->pos(), XY("Key2"));
    EXPECT_EQ(C("Key2")->pos(), XY("Key4"));
    EXPECT_EQ(C("IB_ComboKey3")->pos(), XY("ComboKey3") - QPoint(0, 2));
    EXPECT_EQ(C("Key1")->palette().color(QPalette::WindowText),
              layout::ColourOf(layout.Colour("org1", "Color_C").value()));
    EXPECT_EQ(C("IB_ComboKey1")->font().pointSize(), Key("Size_C") - 1);
    // G: menu widths and kept colours.
    EXPECT_EQ(C("Pnl_Main")->width(), Key("M_L_W"));
    EXPECT_EQ(C("Key_Macro")->width(), Key("M_L_W") - 4);
    EXPECT_EQ(C("ST_Standard")->x(), Key("M_L_W") - 24);
    EXPECT_EQ(C("Key_WakeUp")->width(), Key("O_L_W") - 4);
    EXPECT_EQ(v.MenuHoverBack, layout::ColourOf(layout.Colour("org1", "Color_G_SP").value()));
    // D: bars, CPI cells by orientation, swatches, kept colours.
    const int w = C("Img_Spd1")->width();
    EXPECT_EQ(C("Img_Spd3")->pos(), XY("Spd") + QPoint(2 * w, 0));
    EXPECT_EQ(C("lbl_DbSpd2")->pos(), XY("DbSpd") + QPoint(w + 4, 20));
    const QSize cell = C("Img_DPI3_1")->size();
    EXPECT_EQ(C("Img_DPI3_5")->pos(), *layout::CpiCell(Key("DPI_Orientation"), XY("DPI3_Steps"),
                                                       Key("DPI3_Steps_D"), cell, 5));
    EXPECT_EQ(C("lbl_DPI6Col")->geometry(), QRect(XY("DPI6_Color"), QSize(30, 30)));
    EXPECT_EQ(C("lbl_Rep2")->pos(), XY("Rep2") - QPoint(4, 2));
    EXPECT_EQ(C("lbl_IsControl")->pos(), XY("IsControl") - QPoint(8, 0));
    EXPECT_EQ(C("lbl_Fire2Continue")->geometry(),
              QRect(XY("FK2Continue") - QPoint(2, 0), QSize(20, 20)));
    EXPECT_TRUE(
        C("Edt_Repeat1")
            ->styleSheet()
            .contains(layout::ColourOf(layout.Colour("org1", "Color_D_Back").value()).name()));
    EXPECT_EQ(v.CpiNotSelected,
              layout::ColourOf(layout.Colour("org1", "Color_D_notSelected").value()));
    // E: step time cells with their gap.
    EXPECT_EQ(C("Img_Fall4")->pos(),
              XY("StepTime") + QPoint(3 * (Key("StepTime_D") + C("Img_Fall1")->width()), 0));
    EXPECT_EQ(C("lbl_LED6")->pos(), XY("LEDMode6") - QPoint(4, 2));
    // F: boxes, relative rows, the insert picture and the kept row height.
    EXPECT_EQ(C("LB_macro")->geometry(),
              QRect(XY("MacroContent"), QSize(Key("MacroContent_W"), Key("MacroContent_H"))));
    EXPECT_EQ(C("Img_InsertBase")->pos(), XY("Insert") + QPoint(10, 10));
    EXPECT_EQ(C("IB_NoDelay")->pos(), XY("RecDelay") + QPoint(-2, 2 * Key("RecDelay_H")));
    EXPECT_EQ(C("lbl_XAxisValue")->pos(), XY("InsertAxisEdit") + QPoint(-120, 2));
    EXPECT_EQ(v.ListItemHeight, Key("MacroNameHeight"));
    // I and J.
    EXPECT_EQ(C("Btn_Program")->geometry(), QRect(XY("Btn_Program"), QSize(170, 27)));
    EXPECT_EQ(C("lbl_LoadBIN")->font().pointSize(), Key("Size_I") + 2);
    EXPECT_EQ(C("Btn_Fire5")->geometry(), QRect(XY("Fire5"), QSize(120, 56)));
    EXPECT_EQ(C("Edt_FireY2Offset")->pos(), XY("FireY2_Offset"));
    EXPECT_EQ(C("Btn_FireExit")->pos(), XY("FireCancel"));
    EXPECT_EQ(C("Btn_FireConfirm")->font().pointSize(), Key("Size_J") + 2);
}

TEST_F(SkinUiTest, EnableRuleHidesWithoutPositionsAndTheGunOptionNeedsProfileTwo) {
    std::string text = LayoutText(1);
    text = WithKey(text, "Btn_A6_Enable", "0");
    text = WithKey(text, "Btn_A6_X", "");
    text = WithKey(text, "Btn_A6_Y", "");
    text = WithKey(text, "Key3_Enable", "2");
    skin->ApplyLayout(IniFile::Parse(text, "test"), "org1");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    for (int n = 1; n <= 5; ++n) {
        EXPECT_TRUE(C(QString("Btn_Exit2_%1").arg(n))->isHidden());
        EXPECT_TRUE(C(QString("Img_Exit2_%1").arg(n))->isHidden());
    }
    EXPECT_TRUE(C("Key7")->isHidden());  // skin entry 3 is label Key7
    EXPECT_FALSE(C("Key3")->isHidden());

    // ComboKey8: flag kept; shown only with the gun display option on the profile-2 page.
    OrgOptions options;
    options.GunDisplayEnable = false;
    skin->SetOrgOptions(options);
    Check("rb_2");
    skin->ApplyLayout(layout, "org1");
    EXPECT_TRUE(skin->Values().ComboKey8Enabled);
    EXPECT_TRUE(C("IB_ComboKey8")->isHidden());
    options.GunDisplayEnable = true;
    skin->SetOrgOptions(options);
    skin->ApplyLayout(layout, "org1");
    EXPECT_FALSE(C("IB_ComboKey8")->isHidden());
    Check("rb_1");
    skin->ApplyLayout(layout, "org1");
    EXPECT_TRUE(C("Img_ComboKey8")->isHidden());
    skin->ApplyLayout(IniFile::Parse(WithKey(LayoutText(1), "ComboKey8_Enable", "0"), "t"), "org1");
    EXPECT_FALSE(skin->Values().ComboKey8Enabled);
}

TEST_F(SkinUiTest, HoverSwapsPictures) {
    skin->ApplySkin(1);
    auto* key5 = C<SkinLabel>("Key5");
    emit key5->entered();
    EXPECT_TRUE(Shows("Img_Key5", "KeyS_02"));
    emit key5->left();
    EXPECT_TRUE(Shows("Img_Key5", "KeyS_01"));

    // Navigation: the current page's family returns to selected, others to normal.
    Check("rb_1");
    emit C<SkinLabel>("Btn_Main_2")->entered();
    EXPECT_TRUE(Shows("Img_Main_2", "SetS_02"));
    emit C<SkinLabel>("Btn_Main_2")->left();
    EXPECT_TRUE(Shows("Img_Main_2", "SetS_03"));
    emit C<SkinLabel>("Btn_Save_1")->entered();
    emit C<SkinLabel>("Btn_Save_1")->left();
    EXPECT_TRUE(Shows("Img_Save_1", "SetS_01"));

    // Reset family: all five copies; the close cross likewise.
    emit C<SkinLabel>("Btn_Confirm1_2")->entered();
    for (int n = 1; n <= 5; ++n) EXPECT_TRUE(Shows(QString("Img_Confirm1_%1").arg(n), "BtnS_02"));
    emit C<SkinLabel>("Btn_Confirm1_2")->left();
    EXPECT_TRUE(Shows("Img_Confirm1_4", "BtnS_01"));
    emit C<SkinLabel>("Btn_Exit1_3")->entered();
    EXPECT_TRUE(Shows("Img_Exit1_1", "ExitS_02"));

    // Language buttons react only while the first page's cover is hidden.
    emit C<SkinLabel>("Btn_Lang2_1")->entered();
    EXPECT_TRUE(Shows("Img_Lang2_1", "SetS_01"));  // covered at start
    C("Disable_All_1")->hide();
    emit C<SkinLabel>("Btn_Lang2_1")->entered();
    EXPECT_TRUE(Shows("Img_Lang2_1", "SetS_02"));
    emit C<SkinLabel>("Btn_Lang1_1")->left();
    EXPECT_TRUE(Shows("Img_Lang1_1", "SetS_03"));  // the checked language stays selected

    // Update page and insert box buttons; pressed state while held.
    emit C<SkinLabel>("Btn_LoadBIN")->entered();
    EXPECT_TRUE(Shows("Img_LoadBIN", "KeyS_02"));
    emit C<SkinLabel>("Btn_FireCancel")->entered();
    EXPECT_TRUE(Shows("Img_FireCancel", "MacroBtnS_02"));
    emit C<SkinLabel>("Btn_New")->pressed();
    EXPECT_TRUE(Shows("Img_New", "MacroS_03"));
    emit C<SkinLabel>("Btn_New")->released();
    EXPECT_TRUE(Shows("Img_New", "MacroS_01"));

    // Text buttons: white on the highlight colour, then back to the kept colours.
    auto* del = C<SkinLabel>("Btn_Del");
    emit del->entered();
    EXPECT_TRUE(del->styleSheet().contains("#ffffff")) << del->styleSheet().toStdString();
    emit del->left();
    EXPECT_TRUE(del->styleSheet().contains(skin->Values().MacroButtonFont.name()));
    EXPECT_TRUE(del->styleSheet().contains(skin->Values().MacroButtonBack.name()));
}

TEST_F(SkinUiTest, WebButtonOpensOnlyWhenEnabled) {
    QList<QUrl> opened;
    skin->openUrl = [&](const QUrl& url) { opened << url; };
    OrgOptions options;
    options.WebEnable = false;
    options.WebUrl = "https://example.org/";
    options.WebX = 20;
    options.WebY = 30;
    skin->SetOrgOptions(options);
    EXPECT_EQ(C("Btn_Web_2")->geometry(), QRect(20, 30, 200, 66));
    emit C<SkinLabel>("Btn_Web_2")->entered();
    EXPECT_TRUE(Shows("Img_Web_4", "WebS_03"));
    emit C<SkinLabel>("Btn_Web_2")->clicked();
    EXPECT_TRUE(Shows("Img_Web_1", "WebS_02"));
    EXPECT_TRUE(opened.isEmpty());
    options.WebEnable = true;
    skin->SetOrgOptions(options);
    emit C<SkinLabel>("Btn_Web_2")->clicked();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl("https://example.org/"));
    emit C<SkinLabel>("Btn_Web_2")->left();
    EXPECT_TRUE(Shows("Img_Web_5", "WebS_01"));
}

TEST_F(SkinUiTest, SkinErrorsAreReportedOnceAndTheRestStillApplies) {
    // A missing layout key and a non-number: one report naming both; applying again adds none.
    std::string text = WithKey(LayoutText(1), "P3_X", "");
    text = WithKey(text, "Size_B", "big");
    const IniFile broken = IniFile::Parse(text, "broken");
    skin->ApplyLayout(broken, "org1");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("P3_X"));
    EXPECT_TRUE(errors[0].contains("Size_B"));
    skin->ApplyLayout(broken, "org1");
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(C("LB_macro")->geometry(),
              QRect(XY("MacroContent"), QSize(Key("MacroContent_W"), Key("MacroContent_H"))));

    // A missing picture: reported once, the control keeps what it had, others still change.
    errors.clear();
    EXPECT_FALSE(skin->SetPicture("Img_Key1", "NoSuchPicture"));
    EXPECT_FALSE(skin->SetPicture("Img_Key2", "NoSuchPicture"));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(Shows("Img_Key1", "KeyS_01"));
    EXPECT_TRUE(skin->SetPicture("Img_Key1", "KeyS_02"));
    EXPECT_FALSE(skin->SetPicture("NoSuchControl", "KeyS_02"));
    EXPECT_EQ(errors.size(), 2);
    // A missing section.
    skin->ApplyLayout(layout, "org9");
    EXPECT_EQ(errors.size(), 3);
}

TEST_F(SkinUiTest, PicturesAreCachedAndTakeTheirSize) {
    const QPixmap a = skin->Picture("SetS_01");
    EXPECT_EQ(a.size(), QSize(100, 30));
    EXPECT_EQ(skin->Picture("sets_01").cacheKey(), a.cacheKey());
    skin->ButtonTypeB_1IconInit();
    EXPECT_TRUE(Shows("Img_Main_3", "SetS_01"));
    EXPECT_TRUE(Shows("Img_Lang1_3", "SetS_03"));  // language pictures untouched
    EXPECT_EQ(skin->Values().SkinFormWidth, 1030);
    EXPECT_EQ(skin->Values().SkinFormHeight, 662);
}

// Where the window system cuts a window to its painted pixels (Wayland), the backgrounds' maroon
// key colour decodes as transparent pixels; every other pixel and every other picture stays.
TEST_F(SkinUiTest, KeyColourOfTheBackgroundsCanDecodeTransparent) {
    QWidget keyedForm;
    BuildMainWindowControls(&keyedForm);
    Skin keyed(&keyedForm);
    keyed.keyColourTransparent = true;
    for (const char* name : {"L1_BackGround", "L3_BackGround"}) {
        const QImage plain = skin->Picture(name).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage cut = keyed.Picture(name).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(plain.size(), cut.size()) << name;
        int keyPixels = 0, changedOthers = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                const QRgb a = plain.pixel(x, y), b = cut.pixel(x, y);
                if (a == qRgb(128, 0, 0)) {
                    ++keyPixels;
                    EXPECT_EQ(qAlpha(b), 0) << name << " " << x << "," << y;
                } else if (a != b) {
                    ++changedOthers;
                }
            }
        }
        EXPECT_GT(keyPixels, 0) << name << ": the shipped backgrounds have see-through corners";
        EXPECT_EQ(changedOthers, 0) << name;
    }
    EXPECT_EQ(keyed.Picture("SetS_01").toImage(), skin->Picture("SetS_01").toImage());
}

// Only the shown page holds its page picture, and a skin switch leaves nothing of the other skins
// in the cache: the window's memory does not grow with page visits and language switches.
TEST_F(SkinUiTest, PagePicturesFollowTheShownPageAndTheCacheKeepsOnlyTheCurrentSkin) {
    auto holds = [&](const char* control) { return !C<SkinLabel>(control)->pixmap().isNull(); };
    auto cachedOf = [&](const QString& prefix) {
        QStringList names;
        for (const QString& n : skin->CachedPictures())
            if (n.startsWith(prefix)) names << n;
        return names;
    };
    // Start: page 1 shown, pages 2..7 hidden.
    EXPECT_TRUE(Shows("Img_P1", "L1_Back1"));
    for (const char* p : {"Img_P2", "Img_P3", "Img_P4", "Img_P6"}) EXPECT_FALSE(holds(p)) << p;
    EXPECT_TRUE(holds("Img_P5"));  // the shared update picture stays
    // Another page.
    Page(form.get(), 1)->hide();
    Page(form.get(), 3)->show();
    skin->SyncPagePictures();
    EXPECT_FALSE(holds("Img_P1"));
    EXPECT_TRUE(Shows("Img_P3", "L1_Back3"));
    EXPECT_TRUE(cachedOf("l1_back1").isEmpty());
    // Skins 2 and 3: the shown page takes the new skin's picture, the old skin's leave the cache.
    for (int n : {2, 3, 1}) {
        skin->ApplySkin(n);
        EXPECT_TRUE(Shows("Img_P3", QString("L%1_Back3").arg(n))) << n;
        EXPECT_TRUE(Shows("Img_Base_1", QString("L%1_BackGround").arg(n))) << n;
        for (int other = 1; other <= 3; ++other) {
            if (other != n) {
                EXPECT_TRUE(cachedOf(QString("l%1_").arg(other)).isEmpty()) << n;
            }
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(SkinUiTest, ApplyLanguageSetsTextsAndLeavesKeyLabelsToTheirView) {
    const Languages langs = Languages::LoadBuiltIn();
    std::array<QString, 12> keys;
    keys.fill("Left Key");
    keys[1] = "My Macro";
    keys[2] = "Stop";
    keys[3] = "Ctrl+C";
    SetKeyLabelTexts(form.get(), keys);

    LanguageApplied one = ApplyLanguage(form.get(), langs, 1);
    EXPECT_EQ(one.TitleText, "Gaming Mouse");
    EXPECT_EQ(C<SkinLabel>("Btn_Main_4")->text(), "Office Mode");
    EXPECT_EQ(C<SkinLabel>("Btn_Confirm3_2")->text(), "Confirm 3");
    EXPECT_EQ(C<SkinLabel>("Btn_Engineer_1")->text(), "Engineer");
    EXPECT_EQ(C<SkinLabel>("IB_ComboKey1")->text(), "      'Back'+'Right Key' Switch LED Mode");
    EXPECT_EQ(C<SkinLabel>("Key_Left")->text(), " * Left Key");
    EXPECT_EQ(C<SkinLabel>("Key_Standard")->text(), " * Standard Mouse Key");
    EXPECT_EQ(C<SkinLabel>("Btn_Start")->text(), "Record");
    EXPECT_EQ(C<SkinLabel>("IB_FireNoDelay")->text(), "      No Delay");
    EXPECT_EQ(C<QComboBox>("CB_Insert")->count(), 8);
    EXPECT_EQ(C<QComboBox>("CB_InsertFire")->itemText(2), "Insert X/Y axis Front");
    EXPECT_EQ(C("Key1")->font().family(), one.FontFamily);

    C<QComboBox>("CB_Insert")->setCurrentIndex(5);
    LanguageApplied two = ApplyLanguage(form.get(), langs, 2);
    EXPECT_EQ(two.TitleText, QString::fromUtf8("Vornak遊戲滑鼠驅動"));
    EXPECT_EQ(C<SkinLabel>("Btn_Main_1")->text(), QString::fromUtf8("辦公模式"));
    EXPECT_EQ(C<QComboBox>("CB_Insert")->currentIndex(), 5);
    // The key labels are redrawn from their codes by the key page view, not translated by text.
    EXPECT_EQ(KeyLabelTexts(form.get()), keys);

    ApplyLanguage(form.get(), langs, 3);
    // The third language lacks Str016 and the combination options: the first language's texts.
    EXPECT_EQ(C<SkinLabel>("Btn_Confirm3_1")->text(), "Confirm 3");
    EXPECT_EQ(C<SkinLabel>("IB_ComboKey2")->text(),
              QString::fromUtf8("      Press “Middle Key” for 3S to switch Office/Gaming Mode"));
    EXPECT_EQ(C<SkinLabel>("Btn_Confirm1_1")->text(), "Default Setting");
}

TEST(SkinLayoutMath, PatternsAndMappings) {
    EXPECT_EQ(layout::PageButtonLabel({35, 92}, {100, 30}, 8, 2), QRect(43, 92, 90, 30));
    EXPECT_EQ(layout::CheckLabel({10, 20}, {16, 16}), QRect(8, 20, 20, 20));
    EXPECT_EQ(layout::OptionLabel({10, 20}), QPoint(6, 18));
    EXPECT_EQ(layout::ComboOptionLabel({10, 20}), QPoint(10, 18));
    EXPECT_EQ(layout::SpeedLabel({100, 50}, 26, 3), QPoint(156, 70));
    EXPECT_EQ(layout::GapCell({100, 50}, 2, 26, 3), QPoint(156, 50));
    // CPI cells: 0 stacks upwards, 1 to the right, anything else leaves them.
    EXPECT_EQ(*layout::CpiCell(0, {230, 450}, 2, {20, 18}, 12), QPoint(230, 450 - 11 * 20));
    EXPECT_EQ(*layout::CpiCell(1, {230, 450}, 2, {20, 18}, 3), QPoint(274, 450));
    EXPECT_FALSE(layout::CpiCell(2, {230, 450}, 2, {20, 18}, 3).has_value());
    const int labels[] = {1, 4, 7, 2, 5, 8, 3, 6, 9, 10, 11, 12};
    for (int e = 1; e <= 12; ++e) EXPECT_EQ(layout::KeyLabelOfSkinEntry(e), labels[e - 1]);
    EXPECT_EQ(layout::KeyLabelOfSkinEntry(13), 0);
    // A component above 255 spills into the next one.
    EXPECT_EQ(layout::ColourOf(300 + 256 * 1), QColor(44, 2, 0));
}

}  // namespace
}  // namespace tkmv
