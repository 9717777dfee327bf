/*
 * Renders preview images of every page for each of the three skins from the pictures and layouts
 * already written, plus a contact sheet of the shared pictures. Mock loads, for one skin, an index
 * of all PNG files by base name and the integer keys of that skin's org<n>.ini. Each page method
 * starts from the skin's background via Page, draws the navigation and title buttons with Frame
 * (every page but FirePage), then places pictures and captions at positions read from the layout.
 * Missing keys or pictures are printed and clear the public ok flag instead of stopping, so every
 * page is still produced and RenderMockups reports the failure at the end.
 */
#include "mockup.h"

#include "layout.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <cstdio>

namespace art {
namespace {

// Holds one skin's picture index and layout keys; each page method paints onto its own fresh copy
// of the background, so pages can be rendered in any order.
class Mock {
  public:
    Mock(const QString& root, int skin) : skin_(skin) {
        // Subdirectories are searched too, so a picture is found by base name wherever it sits;
        // names are lower-cased so lookups ignore case, and when two folders hold the same base
        // name the file iterated last wins.
        QDirIterator it(root + "/resources/pictures", {"*.png"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files_[QFileInfo(path).completeBaseName().toLower()] = path;
        }
        // Skin 1 reads org1.ini; if the file cannot be opened keys_ stays empty and every later K
        // lookup is reported as missing.
        QFile f(root + QString("/resources/text/org%1.ini").arg(skin));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& raw : f.readAll().split('\n')) {
                const QString line = QString::fromLatin1(raw).trimmed();
                const int eq = line.indexOf('=');
                // Lines starting with ';' are comments, and lines without '=' (such as section
                // headers) carry no key, so both are skipped.
                if (line.startsWith(';') || eq < 0) continue;
                const QString key = line.left(eq).trimmed().toLower();
                // The first occurrence of a key wins and later duplicates are ignored; toInt gives
                // 0 for a value that is not a number.
                if (!keys_.contains(key)) keys_[key] = line.mid(eq + 1).trimmed().toInt();
            }
    }
    // Cleared by any failed key or picture lookup and read by RenderMockups only after all pages
    // of the skin are drawn.
    bool ok = true;
    // After reporting a missing key it still returns 0, so the element is drawn at the origin or
    // with zero size instead of aborting.
    int K(const QString& key) {
        if (!keys_.contains(key.toLower())) {
            std::fprintf(stderr, "org%d: missing key %s\n", skin_, qPrintable(key));
            ok = false;
        }
        return keys_.value(key.toLower());
    }
    // Pos("P1") reads P1_X and P1_Y; a missing half becomes 0.
    QPoint Pos(const QString& n) { return QPoint(K(n + "_X"), K(n + "_Y")); }
    // Each missing component reads as 0, so a colour with no keys comes out black.
    QColor Rgb(const QString& n) { return QColor(K(n + "_R"), K(n + "_G"), K(n + "_B")); }
    // A name absent from the index yields a null image, which is reported and returned as is.
    QImage Pic(const QString& name) {
        QImage img(files_.value(name.toLower()));
        if (img.isNull()) {
            std::fprintf(stderr, "missing picture %s\n", qPrintable(name));
            ok = false;
        }
        return img;
    }
    // Conversion to ARGB32 lets each scanline be read as QRgb words; pixels whose RGB part is
    // 0x800000, the maroon see-through colour, are replaced by an 8-pixel checker so the window
    // shape is visible in the preview.
    QImage Page() {
        QImage bg =
            Pic(QString("L%1_BackGround").arg(skin_)).convertToFormat(QImage::Format_ARGB32);
        // Alpha is masked off, so only the colour decides; for pixel (10, 3), 10/8 + 3/8 = 1 is
        // odd, giving 0xFF6A6A6A.
        for (int y = 0; y < bg.height(); ++y) {  // show the see-through part as a checker
            QRgb* line = reinterpret_cast<QRgb*>(bg.scanLine(y));
            for (int x = 0; x < bg.width(); ++x)
                if ((line[x] & 0xFFFFFF) == 0x800000)
                    line[x] = ((x / 8 + y / 8) % 2) ? 0xFF6A6A6A : 0xFF8A8A8A;
        }
        return bg;
    }
    void Put(QPainter& p, QPoint at, const QString& pic) { p.drawImage(at, Pic(pic)); }
    // Point sizes are turned into pixels at 96 dpi by the last size call, so pt 9 gives a 12-pixel
    // font; skin 2 uses a different font family from the other two.
    void Caption(QPainter& p, QRect r, const QString& text, int pt, QColor c,
                 int align = Qt::AlignCenter) {
        QFont f(skin_ == 2 ? "Noto Sans CJK TC" : "DejaVu Sans");
        f.setPointSizeF(pt * 0.75 * 96 / 72.0 * 0.75 / 0.75);  // points at 96 dpi
        f.setPixelSize(static_cast<int>(pt * 96 / 72.0));
        p.setFont(f);
        p.setPen(c);
        p.drawText(r, align, text);
    }
    // Groups A and B; `selected` is the navigation family drawn as current.
    void Frame(QPainter& p, int selected) {
        // The order here is what `selected` and the index checks below refer to: 0 is B1, 3 is B4
        // "Advanced", 4 B5, 5 B11, 6 B12, and 7 and 8 are the save and load buttons.
        const char* nav[] = {"B1", "B2", "B3", "B4", "B5", "B11", "B12", "B6", "B7"};
        const char* navText[] = {"Office Mode", "Game Mode", "Third Mode",   "Advanced",    "Light",
                                 "Macro",       "Support",   "Save Profile", "Load Profile"};
        // Btn_Space_F and Btn_Space_B inset each caption from the left and right of the 100-pixel
        // button; with 8 and 4 the caption box starts 8 px in and is 88 px wide.
        const int sizeB = K("Size_B"), f = K("Btn_Space_F"), b = K("Btn_Space_B");
        for (int i = 0; i < 9; ++i) {
            const QString n = QString("Btn_") + nav[i];
            // A button whose _Enable key is not exactly 1, including a missing key that reads 0,
            // is not drawn at all.
            if (K(n + "_Enable") != 1) continue;
            const QPoint at = Pos(n);
            // The current page gets SetS_03; while the key page (selected 0) is shown the Advanced
            // button gets SetS_02; every other button gets SetS_01.
            Put(p, at,
                i == selected ? "SetS_03" : (i == 3 && selected == 0 ? "SetS_02" : "SetS_01"));
            Caption(p, QRect(at.x() + f, at.y(), 100 - f - b, 30), navText[i], sizeB,
                    Rgb("Color_B"));
        }
        const char* lang[] = {"B8", "B9", "B10"};
        const char* langText[] = {"Chinese", "Language2", "English"};
        for (int i = 0; i < 3; ++i) {
            const QString n = QString("Btn_") + lang[i];
            if (K(n + "_Enable") != 1) continue;
            const QPoint at = Pos(n);
            // The language button whose position matches the skin index is drawn as current, so
            // skin 1 highlights B8.
            Put(p, at, i == skin_ - 1 ? "SetS_03" : "SetS_01");
            Caption(p, QRect(at.x() + f, at.y(), 100 - f - b, 30), langText[i], sizeB,
                    Rgb("Color_B"));
        }
        const char* a[] = {"A2", "A3", "A5", "A6"};
        const char* aText[] = {"Reset", "Confirm 2", "Confirm 3", "Exit"};
        for (int i = 0; i < 4; ++i) {
            const QString n = QString("Btn_") + a[i];
            if (K(n + "_Enable") != 1) continue;
            const QPoint at = Pos(n);
            // The second text button, A3, uses the BtnS_02 picture and the rest BtnS_01.
            Put(p, at, i == 1 ? "BtnS_02" : "BtnS_01");
            Caption(p, QRect(at, QSize(110, 27)), aText[i], K("Size_A"), Rgb("Color_A"));
        }
        // The close cross is a picture only, with no caption.
        if (K("Btn_A4_Enable") == 1) Put(p, Pos("Btn_A4"), "ExitS_01");
    }
    // With `dialog` set, the key-combination dialog is drawn on top of the dimmed key page.
    QImage KeyPage(bool dialog) {
        QImage img = Page();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        Frame(p, 0);
        Put(p, Pos("P1"), QString("L%1_Back1").arg(skin_));
        const char* fn[13] = {"",        "Left Key",  "Right Key", "Middle Key", "Backward",
                              "Forward", "DPI Cycle", "Fire Key1", "Desktop",    "LED Switch",
                              "Key Off", "Key Off",   "Key Off"};
        // The loop runs over skin entries and maps each to the label it moves, so entry Key2 shows
        // fn[4] "Backward"; only label 3, reached through entry Key7, gets the KeyS_02 picture.
        for (int e = 1; e <= 12; ++e) {
            const QString n = QString("Key%1").arg(e);
            if (K(n + "_Enable") != 1) continue;
            const QPoint at = Pos(n);
            const int label = SkinEntryOfKeyLabel(e);
            Put(p, at, label == 3 ? "KeyS_02" : "KeyS_01");
            Caption(p, QRect(at.x() + 20, at.y(), 140, 27), fn[label], K("Size_C"), Rgb("Color_C"),
                    Qt::AlignLeft | Qt::AlignVCenter);
        }
        const char* combo[8] = {"'Back'+'Right Key' Switch LED Mode",
                                "Press \u201cMiddle Key\u201d for 3S to switch Office/Gaming Mode",
                                "Press 'DPI' 3s Switch Office/Gaming Mode",
                                "Press 'DPI +' 3s Switch Office/Gaming Mode",
                                "Press 'DPI -' 3s Switch Office/Gaming Mode",
                                "'Back'+'Right Key' Switch Office/Gaming Mode",
                                "'Forward'+'Right Key' Switch Office/Gaming Mode",
                                "Enable Gun Key Switch Office/Gaming Mode"};
        // Only the first combination option is drawn checked; its caption sits 24 px right and 2
        // px up, one size below Size_C.
        for (int i = 1; i <= 8; ++i) {
            const QString n = QString("ComboKey%1").arg(i);
            if (K(n + "_Enable") != 1) continue;
            const QPoint at = Pos(n);
            Put(p, at, i == 1 ? "CbS_E" : "CbS_D");
            Caption(p, QRect(at.x() + 24, at.y() - 2, 400, 20), combo[i - 1], K("Size_C") - 1,
                    Rgb("Color_C"), Qt::AlignLeft | Qt::AlignVCenter);
        }
        if (dialog) {
            // The whole page is darkened with black at alpha 110 before the dialog is copied in.
            p.fillRect(img.rect(), QColor(0, 0, 0, 110));
            QImage msg = Pic("Msg");
            // The dialog is centred; with a 1030 x 662 background and the 1000 x 660 dialog
            // picture the offset is (15, 1).
            const QPoint o((img.width() - msg.width()) / 2, (img.height() - msg.height()) / 2);
            // Pixels are copied one by one, skipping the maroon see-through colour, so only the
            // visible panel covers the dimmed page.
            for (int y = 0; y < msg.height(); ++y)
                for (int x = 0; x < msg.width(); ++x)
                    if ((msg.pixel(x, y) & 0xFFFFFF) != 0x800000)
                        img.setPixel(o + QPoint(x, y), msg.pixel(x, y));
            // Dialog positions in the layout are relative to the dialog picture, so the centring
            // offset o is added to each.
            auto at = [&](const QString& n) { return o + Pos(n); };
            Caption(p, QRect(at("AKT"), QSize(300, 24)), "Assembly Key", K("Size_K") + 5,
                    Rgb("Color_K"), Qt::AlignLeft | Qt::AlignVCenter);
            // The shortcut field is filled dark first so its centred caption reads against it; its
            // width comes from AKC_W.
            p.fillRect(QRect(at("AKC"), QSize(K("AKC_W"), 26)), QColor(0x11, 0x14, 0x19));
            Caption(p, QRect(at("AKC"), QSize(K("AKC_W"), 26)), "Ctrl+Shift+A", K("Size_K") + 3,
                    Rgb("Color_K_AK"));
            const char* mk[] = {"MK_C", "MK_S", "MK_A", "MK_W"};
            const char* mkText[] = {"Ctrl", "Shift", "Alt", "Win"};
            for (int i = 0; i < 4; ++i) {
                // The first two modifier boxes, Ctrl and Shift, are checked, matching the shown
                // shortcut.
                Put(p, at(mk[i]), i < 2 ? "CbS_E" : "CbS_D");
                Caption(p, QRect(at(mk[i]) + QPoint(22, -2), QSize(70, 20)), mkText[i], K("Size_K"),
                        Rgb("Color_K"), Qt::AlignLeft | Qt::AlignVCenter);
            }
            Put(p, at("AK_Cfm"), "BtnS_02");
            Caption(p, QRect(at("AK_Cfm"), QSize(110, 27)), "Confirm", K("Size_K") + 1,
                    Rgb("Color_K"));
            Put(p, at("AK_Clear"), "BtnS_01");
            Caption(p, QRect(at("AK_Clear"), QSize(110, 27)), "Clear", K("Size_K") + 1,
                    Rgb("Color_K"));
            Put(p, at("AK_Close"), "ExitS_02");
        }
        return img;
    }
    // Draws `cells` pictures w apart, using `on` only at index `lit`; a `lit` outside 0..cells-1
    // leaves every cell off, and labels number the cells from 1, 20 px below each.
    void Bar(QPainter& p, QPoint at, int cells, int w, int lit, const QString& on,
             const QString& off, bool labels, int size, QColor c) {
        for (int i = 0; i < cells; ++i) {
            Put(p, at + QPoint(i * w, 0), i == lit ? on : off);
            if (labels)
                Caption(p, QRect(at.x() + i * w + 4, at.y() + 20, 18, 14), QString::number(i + 1),
                        size, c);
        }
    }
    QImage AdvancedPage() {
        QImage img = Page();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        Frame(p, 3);
        Put(p, Pos("P2"), QString("L%1_Back2").arg(skin_));
        const int sizeD = K("Size_D");
        const QColor sel = Rgb("Color_D_Selected"), other = Rgb("Color_D_notSelected");
        // Each value indexes `text`, so CPI3 with 9 shows "2400"; 15 means no value, which leaves
        // every step bar off and the caption empty.
        const int values[8] = {3, 6, 9, 11, 15, 15, 15, 15};
        const char* text[12] = {"200",  "400",  "600",  "800",  "1000", "1200",
                                "1600", "2000", "2400", "3200", "4800", "6400"};
        const QColor colors[8] = {Qt::red,     QColor(255, 140, 0), Qt::green, QColor(0, 160, 255),
                                  Qt::magenta, Qt::yellow,          Qt::cyan,  Qt::white};
        // Column 9 is the aiming column, read from AIMDPI keys with the fixed index 5, shown as
        // "1200".
        for (int k = 1; k <= 9; ++k) {
            const QString n = k <= 8 ? QString("DPI%1").arg(k) : QString("AIMDPI");
            const int v = k <= 8 ? values[k - 1] : 5;
            const QPoint steps = Pos(n + "_Steps");
            const int d = K(n + "_Steps_D");
            // Twelve step bars stack upward from the _Steps position, 18 + _Steps_D apart; with D
            // = 2 bar 3 sits 60 px above the first.
            for (int i = 0; i < 12; ++i)
                Put(p, steps - QPoint(0, i * (d + 18)), v != 15 && i == v ? "Bar2_E" : "Bar2_D");
            Caption(p, QRect(Pos(n + "_Value"), QSize(40, 16)), v == 15 ? "" : text[v], sizeD,
                    other);
            // CPI2 and the aiming column get the selected colour, matching the checked CPI2 box
            // below.
            Caption(p, QRect(Pos(n), QSize(40, 16)), k <= 8 ? QString("CPI%1").arg(k) : "AIM",
                    sizeD + 1, k == 2 || k == 9 ? sel : other);
            // Only the eight CPI columns have a colour swatch and check box; the colour fills 24 x
            // 24 inset 3 px so the Col_F frame surrounds it.
            if (k <= 8) {
                const QPoint sw = Pos(n + "_Color");
                p.fillRect(QRect(sw + QPoint(3, 3), QSize(24, 24)), colors[k - 1]);
                Put(p, sw, "Col_F");
                Put(p, Pos(n + "_Check"), k == 2 ? "CbS_E" : "CbS_D");
            }
        }
        // The fourth report-rate option is shown selected.
        for (int i = 1; i <= 4; ++i)
            Put(p, Pos(QString("Rep%1").arg(i)), i == 4 ? "RdS_E" : "RdS_D");
        // Lit index 5 lights the sixth of the eleven speed cells.
        Bar(p, Pos("Spd"), 11, 26, 5, "Bar1_E", "Bar1_D", true, sizeD, other);
        Bar(p, Pos("DbSpd"), 11, 26, 6, "Bar1_E", "Bar1_D", true, sizeD, other);
        Bar(p, Pos("ScrSpd"), 11, 26, 2, "Bar1_E", "Bar1_D", true, sizeD, other);
        Put(p, Pos("IsControl"), "CbS_E");
        Put(p, Pos("IsScreen"), "CbS_D");
        // Fire-key rows show counts 2, 4 and 6; each caption box is 4 px narrower than its filled
        // field so right-aligned numbers keep a margin.
        for (int k = 1; k <= 3; ++k) {
            const QPoint c = Pos(QString("FK%1Cnt").arg(k)), d = Pos(QString("FK%1Delay").arg(k));
            p.fillRect(QRect(c, QSize(36, 22)), Rgb("Color_D_Back"));
            Caption(p, QRect(c, QSize(32, 22)), QString::number(k * 2), sizeD, other,
                    Qt::AlignRight | Qt::AlignVCenter);
            p.fillRect(QRect(d, QSize(52, 22)), Rgb("Color_D_Back"));
            Caption(p, QRect(d, QSize(48, 22)), "60", sizeD, other,
                    Qt::AlignRight | Qt::AlignVCenter);
            Put(p, Pos(QString("FK%1Continue").arg(k)), k == 1 ? "CbS_E" : "CbS_D");
        }
        return img;
    }
    QImage LightPage() {
        QImage img = Page();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        Frame(p, 4);
        Put(p, Pos("P3"), QString("L%1_Back3").arg(skin_));
        // The fifth light mode is shown selected.
        for (int i = 1; i <= 6; ++i)
            Put(p, Pos(QString("LEDMode%1").arg(i)), i == 5 ? "RdS_E" : "RdS_D");
        // Ten swatches step the hue by 36 degrees: swatch 1 at 0, swatch 6 at 180.
        for (int i = 1; i <= 10; ++i) {
            const QPoint at = Pos(QString("LEDColor%1").arg(i));
            p.fillRect(QRect(at + QPoint(3, 3), QSize(24, 24)),
                       QColor::fromHsv((i - 1) * 36, 220, 255));
            Put(p, at, "Col_F");
        }
        const QPoint st = Pos("StepTime");
        const int d = K("StepTime_D");
        // Unlike Bar, this lights every cell up to index 4, the first five, and spaces cells 26 +
        // StepTime_D apart.
        for (int i = 0; i < 10; ++i) {
            Put(p, st + QPoint(i * (26 + d), 0), i <= 4 ? "Bar1_E" : "Bar1_D");
            Caption(p, QRect(st.x() + i * (26 + d), st.y() + 20, 26, 14), QString::number(i + 1),
                    K("Size_E"), Rgb("Color_E"));
        }
        return img;
    }
    QImage MacroPage(bool insert) {
        QImage img = Page();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        Frame(p, 5);
        Put(p, Pos("P4"), QString("L%1_Back4").arg(skin_));
        const QColor lb = Rgb("Color_F_LBack"), font = Rgb("Color_F_Font");
        const int sizeF = K("Size_F"), row = K("MacroNameHeight");
        // Fills the list area, writes rows MacroNameHeight apart and highlights the second row
        // with Color_G_SP as the selected entry.
        auto list = [&](const QString& n, QStringList rows) {
            const QRect r(Pos(n), QSize(K(n + "_W"), K(n + "_H")));
            p.fillRect(r, lb);
            for (int i = 0; i < rows.size(); ++i) {
                if (i == 1)
                    p.fillRect(QRect(r.x(), r.y() + i * row, r.width(), row), Rgb("Color_G_SP"));
                Caption(p, QRect(r.x() + 4, r.y() + i * row, r.width() - 8, row), rows[i], sizeF,
                        font, Qt::AlignLeft | Qt::AlignVCenter);
            }
        };
        list("PCMacroName", {"Macro 1", "Copy-Paste", "Burst 3", "Reload"});
        list("MseMacroName", {"Copy-Paste", "Reload"});
        list("MacroContent",
             {"Ctrl Down", "Delay 50 ms", "C Down", "Delay 50 ms", "C Up", "Ctrl Up"});
        Put(p, Pos("BtnNew"), "MacroS_01");
        Caption(p, QRect(Pos("BtnNew"), QSize(110, 27)), "New Macro", sizeF, Rgb("Color_F"));
        Put(p, Pos("BtnStart"), "MacroS_02");
        Caption(p, QRect(Pos("BtnStart"), QSize(110, 27)), "Record", sizeF, Rgb("Color_F"));
        // text buttons at the places suggested in the README
        const QPoint p4 = Pos("P4");
        struct Tb {
            int x, y, w;
            const char* t;
        };
        // Positions are local to the macro picture and are added to its P4 position; every button
        // is 22 px tall.
        const Tb tbs[] = {{14, 262, 82, "New Macro"},      {100, 262, 82, "Rename"},
                          {14, 288, 82, "Delect Macro"},   {100, 288, 82, "Add to Mouse"},
                          {14, 314, 82, "Import One"},     {100, 314, 82, "Export One"},
                          {14, 340, 82, "Import All"},     {100, 340, 82, "Export All"},
                          {220, 262, 138, "Delect Macro"}, {220, 288, 138, "Export All"},
                          {396, 290, 56, "Delete"},        {458, 290, 56, "Insert"},
                          {520, 290, 56, "Edit"}};
        for (const Tb& t : tbs) {
            const QRect r(p4 + QPoint(t.x, t.y), QSize(t.w, 22));
            p.fillRect(r, Rgb("Color_F_Back"));
            Caption(p, r, t.t, sizeF - 1, font);
        }
        // Without `insert` the delay box is drawn, otherwise the insert panel; positions inside
        // each come from the layout relative to DelayTime or Insert.
        if (!insert) {
            const QPoint box = Pos("DelayTime"), rd = Pos("RecDelay");
            const int h = K("RecDelay_H");
            const char* t[3] = {"Record Delay", "Default Delay", "No Delay"};
            for (int i = 0; i < 3; ++i) {
                // The three delay options are RecDelay_H apart, with the first one selected.
                Put(p, box + rd + QPoint(0, i * h), i == 0 ? "RdS_E" : "RdS_D");
                Caption(p, QRect(box + rd + QPoint(20, i * h - 2), QSize(100, 18)), t[i], sizeF,
                        Rgb("Color_F"), Qt::AlignLeft | Qt::AlignVCenter);
            }
            p.fillRect(QRect(box + Pos("DelayEdit"), QSize(50, 20)), Rgb("Color_F_Back"));
            Caption(p, QRect(box + Pos("DelayEdit"), QSize(46, 20)), "50", sizeF, font,
                    Qt::AlignRight | Qt::AlignVCenter);
        } else {
            const QPoint box = Pos("Insert");
            // The insert base picture sits at a fixed 10, 10 inside the insert box rather than at
            // a layout position.
            Put(p, box + QPoint(10, 10), "InsertKeyBase");
            p.fillRect(QRect(box + Pos("InsertList"), QSize(180, 20)), lb);
            Caption(p, QRect(box + Pos("InsertList") + QPoint(4, 0), QSize(170, 20)),
                    "Insert Key Front", sizeF, font, Qt::AlignLeft | Qt::AlignVCenter);
            const QPoint rd = Pos("InsertRecDelay");
            const int h = K("InsertRecDelay_H");
            const char* t[3] = {"Record Delay", "Default Delay", "No Delay"};
            for (int i = 0; i < 3; ++i) {
                Put(p, box + rd + QPoint(0, i * h), i == 0 ? "RdS_E" : "RdS_D");
                Caption(p, QRect(box + rd + QPoint(20, i * h - 2), QSize(100, 18)), t[i], sizeF,
                        Rgb("Color_F"), Qt::AlignLeft | Qt::AlignVCenter);
            }
            Put(p, box + Pos("InsertBtnStart"), "MacroS_01");
            Caption(p, QRect(box + Pos("InsertBtnStart"), QSize(110, 27)), "Record", sizeF,
                    Rgb("Color_F"));
            Put(p, box + Pos("InsertBtnOK"), "MacroBtnS_02");
            Caption(p, QRect(box + Pos("InsertBtnOK"), QSize(44, 27)), "OK", sizeF, Rgb("Color_F"));
            Put(p, box + Pos("InsertBtnCancel"), "MacroBtnS_01");
            // Cancel is two sizes below the other captions so it fits the 44-pixel button.
            Caption(p, QRect(box + Pos("InsertBtnCancel"), QSize(44, 27)), "Cancel", sizeF - 2,
                    Rgb("Color_F"));
        }
        return img;
    }
    // Frame index 6 marks B12, the Support button, as current.
    QImage UpdatePage() {
        QImage img = Page();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        Frame(p, 6);
        Put(p, Pos("P5"), "Update");
        const int s = K("Size_I");
        Caption(p, QRect(Pos("lbl_BINPath"), QSize(300, 18)), "Update File Path", s, Rgb("Color_I"),
                Qt::AlignLeft | Qt::AlignVCenter);
        Caption(p, QRect(Pos("lbl_LoadBin"), QSize(400, 18)), "/home/user/firmware/mouse_v2.bin",
                s + 2, Rgb("Color_I"), Qt::AlignLeft | Qt::AlignVCenter);
        Put(p, Pos("Btn_LoadBin"), "KeyS_02");
        Caption(p, QRect(Pos("Btn_LoadBin"), QSize(170, 27)), "Load File", s, Rgb("Color_I"));
        Put(p, Pos("Btn_Program"), "KeyS_01");
        Caption(p, QRect(Pos("Btn_Program"), QSize(170, 27)), "Update", s, Rgb("Color_I"));
        return img;
    }
    // Frame is not called here, so only what the background itself holds appears around the fire
    // macro picture.
    QImage FirePage() {
        QImage img = Page();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        Put(p, Pos("P6"), QString("L%1_Back5").arg(skin_));
        const char* names[7] = {"AKM Fire",    "M16A4 Fire",  "M416 Fire",  "UMP9 Fire",
                                "SCAR-L Fire", "5.56mm Fire", "7.62mm Fire"};
        const int s = K("Size_J");
        for (int i = 1; i <= 7; ++i) {
            const QPoint at = Pos(QString("Fire%1").arg(i));
            // The seventh gun uses its _02 picture and the others _01, e.g. Gun3_01.
            Put(p, at, QString("Gun%1_0%2").arg(i).arg(i == 7 ? 2 : 1));
            Caption(p, QRect(at + QPoint(0, 34), QSize(120, 20)), names[i - 1], s, Rgb("Color_J"));
        }
        for (int i = 1; i <= 5; ++i)
            Put(p, Pos(QString("GunMode%1").arg(i)), QString("GunMode%1").arg(i));
        Put(p, Pos("IsHasLK"), "CbS_E");
        // Six parameter rows times three stage columns; keys such as FireX2_Offset give each 90 x
        // 22 edit, whose border is drawn one pixel inside so it stays within the field.
        const char* rows[6] = {"FireCnt%1", "FireX%1",        "FireX%1_Offset",
                               "FireY%1",   "FireY%1_Offset", "FireTime%1"};
        const char* vals[6] = {"12", "0", "0", "5", "1", "50"};
        for (int r = 0; r < 6; ++r)
            for (int st = 1; st <= 3; ++st) {
                const QRect e(Pos(QString(rows[r]).arg(st)), QSize(90, 22));
                p.fillRect(e, Rgb("Color_J_Back"));
                p.setPen(Rgb("Color_J_Border"));
                p.drawRect(e.adjusted(0, 0, -1, -1));
                Caption(p, e, vals[r], s, Rgb("Color_J_Font"));
            }
        for (int st = 1; st <= 3; ++st) {
            const QPoint at = Pos(QString("FireColor%1").arg(st));
            // Stage colours take hues 100, 200 and 300.
            p.fillRect(QRect(at + QPoint(3, 3), QSize(24, 24)),
                       QColor::fromHsv(st * 100, 200, 255));
            Put(p, at, "Col_F");
        }
        Put(p, Pos("FireConfirm"), "BtnS_02");
        Caption(p, QRect(Pos("FireConfirm"), QSize(110, 27)), "Confirm", s + 2, Rgb("Color_J"));
        Put(p, Pos("FireCancel"), "BtnS_01");
        Caption(p, QRect(Pos("FireCancel"), QSize(110, 27)), "Cancel", s + 2, Rgb("Color_J"));
        return img;
    }

  private:
    int skin_;
    QHash<QString, QString> files_;
    QHash<QString, int> keys_;
};

}  // namespace

// All shared pictures at twice their size on the window colour, with their names.
void ContactSheet(const QString& root, const QString& outDir) {
    // Paths containing "/skin" are left out so only shared pictures appear; sorting by path fixes
    // their order on the sheet.
    QStringList files;
    QDirIterator it(root + "/resources/pictures", {"*.png"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.contains("/skin")) files << path;
    }
    files.sort();
    QImage sheet(1400, 1500, QImage::Format_ARGB32);
    sheet.fill(QColor(0x18, 0x1C, 0x23));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    int x = 10, y = 10, rowH = 0;
    for (const QString& f : files) {
        QImage img(f);
        // Pictures wider than 600 px are shrunk to a quarter and those 260 px or narrower doubled:
        // 800 wide becomes 200, 100 becomes 200; scaled() uses fast, unsmoothed scaling by
        // default.
        if (img.width() > 600)
            img = img.scaled(img.width() / 4, img.height() / 4);
        else if (img.width() <= 260)
            img = img.scaled(img.width() * 2, img.height() * 2);
        // Wraps to a new row when the next picture would pass x = 1390; the row advance adds 24 px
        // for the name text.
        if (x + img.width() > 1390) x = 10, y += rowH + 24, rowH = 0;
        p.drawImage(x, y, img);
        p.setPen(Qt::gray);
        p.setFont(QFont("DejaVu Sans", 7));
        p.drawText(x, y + img.height() + 12, QFileInfo(f).completeBaseName());
        // Advances at least 90 px so short pictures leave room for their names.
        x += std::max(img.width(), 90) + 14;
        rowH = std::max(rowH, img.height());
    }
    p.end();
    sheet.save(outDir + "/sheet.png");
}

// Builds a fresh Mock per skin; the result combines every skin's ok flag, which covers only
// missing keys and pictures, not whether the images were saved.
bool RenderMockups(const QString& root, const QString& outDir) {
    ContactSheet(root, outDir);
    bool ok = true;
    for (int skin = 1; skin <= 3; ++skin) {
        Mock m(root, skin);
        // All eight pages are rendered before saving; the last two reuse the key and macro pages
        // with their overlays.
        const QImage pages[] = {m.KeyPage(false),   m.AdvancedPage(), m.LightPage(),
                                m.MacroPage(false), m.UpdatePage(),   m.FirePage(),
                                m.KeyPage(true),    m.MacroPage(true)};
        const char* names[] = {"1_keys",    "2_advanced", "3_light",  "4_macro",
                               "5_support", "6_fire",     "7_dialog", "8_insert"};
        for (int i = 0; i < 8; ++i)
            pages[i].save(QString("%1/page_%2_%3.png").arg(outDir).arg(skin).arg(names[i]));
        ok = ok && m.ok;
    }
    return ok;
}

}  // namespace art
