// The skin of the main window: pictures, the layout sections "org1".."org3" and the pointer
// visuals of the skinned buttons.
//
// Pictures are decoded from the built-in resources with the libpng decoder and cached by name.
// The cache keeps the small shared pictures (buttons, marks, bars) for the program's life; a large
// picture (a skin background, a page picture) stays only while a control shows it, and a skin
// switch drops the pictures of the other skins. The page pictures Img_P1..Img_P4 and Img_P6 hold
// their picture only while their page is shown. A skin error (a missing picture, layout resource or
// layout key, a key that is not a number) is reported through onError once per distinct problem;
// everything else of the skin is still applied and the window stays usable.
#pragma once

#include <QBitmap>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>

#include "skin/ini.h"
#include "skin/org_options.h"
#include "skin/ui/skin_label.h"

namespace tkmv {

// Values the layout keeps for other parts of the window; they stay until the next ApplySkin.
struct SkinValues {
    int BtnSpaceF = 0;              // "Btn_Space_F": free space at the front of a page button
    int BtnSpaceB = 0;              // "Btn_Space_B": free space at its back
    bool ComboKey8Enabled = false;  // "ComboKey8_Enable" = 1: the gun combination option exists
    QColor MenuFont;                // "Color_G": menu entry text
    QColor MenuBack;                // "Color_G_Back": menu panel background
    QColor MenuHoverFont;           // "Color_G_SF": text of the entry under the mouse
    QColor MenuHoverBack;           // "Color_G_SP": background of the entry under the mouse
    QColor CpiSelected;             // "Color_D_Selected": active CPI level label
    QColor CpiNotSelected;          // "Color_D_notSelected": inactive CPI level label
    QColor MacroText;               // "Color_F": macro page text
    QColor MacroButtonFont;         // "Color_F_Font": macro text button text
    QColor MacroButtonBack;         // "Color_F_Back": macro text button background
    int ListItemHeight = 18;        // "MacroNameHeight": row height of the macro lists
    int DPI_Orientation = 0;        // "DPI_Orientation": 0 CPI cells stacked upwards, 1 in a row
    int SkinFormWidth = 0;          // size of "L1_BackGround": window and page size
    int SkinFormHeight = 0;
};

class Skin : public QObject {
    Q_OBJECT
  public:
    // `form` holds the controls made by BuildMainWindowControls. The pointer handlers of the
    // skinned buttons are installed here.
    explicit Skin(QWidget* form);

    // The "[org]" options the skin uses: the web button (WebEnable, WebUrl, Web_X/Web_Y places
    // Img_Web_1..5 and Btn_Web_1..5) and GunDisplayEnable (gun combination option).
    void SetOrgOptions(const OrgOptions& options);
    const OrgOptions& Options() const { return options_; }

    // Puts "L1_BackGround" into Img_Base_1; its size becomes SkinFormWidth x SkinFormHeight and the
    // covers Disable_All_1..5 and Disable_All_4_1 take that size. Pages are not resized here.
    void LoadSkinBackground();
    // Puts the initial picture into every skinned picture control (skin-1 page pictures).
    void LoadSkinPictures();
    // Applies skin `langIndex` (1..3): background and the current page's picture, Img_P6, then the
    // layout section "org<n>" group by group A, B, C, G, D, E, F, I, J. The window size is kept.
    void ApplySkin(int langIndex);
    // Applies one layout section group by group (ApplySkin's second step) without changing
    // pictures; skin errors are reported as by ApplySkin.
    void ApplyLayout(const IniFile& ini, const std::string& section);
    // Puts "SetS_01" into the navigation pictures (not the language pictures).
    void ButtonTypeB_1IconInit();

    // Puts picture `pictureName` into the SkinLabel `controlName` (which takes the picture's size).
    // False, and a reported skin error, when either is missing.
    bool SetPicture(const QString& controlName, const QString& pictureName);
    // The same for a control the caller holds.
    bool SetPicture(SkinLabel* label, const QString& pictureName);
    // Puts a picture into copies 1..5 of a family picture: prefix "Img_Main_" gives Img_Main_1..5.
    void SetFamilyPicture(const QString& prefix, const QString& pictureName);
    // The decoded picture (cached); a null pixmap and a reported skin error when it is missing.
    QPixmap Picture(const QString& name);
    // The decoded picture without keeping it in the cache (frames of the wait animation).
    QPixmap PictureUncached(const QString& name);
    // Puts the current skin's page pictures into the pages that are shown and takes them out of
    // the hidden ones (also run on every show and hide of a page), then trims the cache.
    void SyncPagePictures();
    // Drops cached pictures that no control shows: large ones, and those of the other skins.
    void TrimPictures();
    // Names of the pictures in the cache, lower case (for tests and memory checks).
    QStringList CachedPictures() const { return cache_.keys(); }
    // The skin background of the current skin ("L<n>_BackGround").
    QString BackgroundName() const { return QString("L%1_BackGround").arg(langIndex_); }

    SkinValues& Values() { return values_; }
    const SkinValues& Values() const { return values_; }
    int LangIndex() const { return langIndex_; }

    // The web button click: "WebS_02" into Img_Web_1..5, then, only when WebEnable, opens WebUrl.
    void Btn_Web_0Click();

    // Reports a skin error; each distinct message once. The shell sets it (e.g. to its message
    // dialog); unset, errors are only collected.
    std::function<void(QString)> onError;
    // Decode the skin backgrounds with their maroon key colour, RGB(128, 0, 0), as fully
    // transparent pixels. Set before the first background is loaded, for window systems that cut
    // a window to its painted pixels rather than to its mask (Wayland).
    bool keyColourTransparent = false;
    // Opens a web address; defaults to QDesktopServices::openUrl (tests replace it).
    std::function<void(const QUrl&)> openUrl;
    // Every distinct skin error so far, in order.
    const QStringList& Errors() const { return errors_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    QPixmap Decode(const QString& name);
    void InstallPointerHandlers();
    void PlaceWebButtons();
    // Errors found between BeginBatch and EndBatch are reported together as one message.
    void BeginBatch();
    void EndBatch();
    void ReportError(const QString& message);
    bool CoverVisible(int page) const;
    void MarkCurrentPageFamily();
    void MarkCurrentLanguage();

    QWidget* form_;
    OrgOptions options_;
    SkinValues values_;
    int langIndex_ = 1;
    QHash<QString, QPixmap> cache_;
    QSet<QString> reported_;
    QStringList errors_;
    QStringList pending_;
    int batch_ = 0;
    bool syncing_ = false;
    // The page picture controls and their pages, looked up once.
    struct PagePictureControls {
        QPointer<QWidget> page;
        QPointer<SkinLabel> label;
    };
    PagePictureControls pagePictures_[5];
};

// The shape of a skin picture for a window mask: everything but the see-through key colour,
// maroon RGB(128, 0, 0), and fully transparent pixels.
QBitmap KeyColourShape(const QImage& picture);

}  // namespace tkmv
