// The pictures: a dark theme with one accent colour per skin. Shared controls (buttons, marks,
// bars) use the control accent in every skin; the "L<n>_" pictures carry the skin's own accent.
#include "art.h"

#include <QConicalGradient>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

#include "layout.h"
#include "png_out.h"

namespace art {
namespace {

// ---- palette ----------------------------------------------------------------------------------
const QColor kText(0xE6, 0xEA, 0xF0);
// Secondary and dimmest text colours, then the fills shared by cards and field frames; kMuted also
// draws unit labels, leader-line end dots and the globe outlines, and kDim the SLOW/FAST and FIRE
// MODE captions.
const QColor kMuted(0x8C, 0x96, 0xA8);
const QColor kDim(0x4A, 0x53, 0x63);
const QColor kCardFill(0x1E, 0x23, 0x2C);
const QColor kCardBorder(0x2C, 0x33, 0x3F);
const QColor kFieldFill(0x11, 0x14, 0x19);

// Takes the colour by value, so the palette constant is untouched. setAlphaF replaces the alpha
// rather than scaling it: Alpha(accent, 0.35) gives alpha 0.35 whatever alpha the accent had.
QColor Alpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// ---- small drawing helpers --------------------------------------------------------------------
QImage Canvas(int w, int h) {
    // Pixels that no drawing touches stay fully transparent. Every picture except CloseCross
    // starts from this canvas.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Turns on antialiasing for shapes, text and scaled pixmaps once, so no drawing function has to
// set these hints itself. QPainter's destructor ends painting when the object leaves scope.
class Painter : public QPainter {
  public:
    explicit Painter(QImage* image) : QPainter(image) {
        setRenderHint(QPainter::Antialiasing);
        setRenderHint(QPainter::TextAntialiasing);
        setRenderHint(QPainter::SmoothPixmapTransform);
    }
};

// px is rounded to whole pixels, so 9.5 becomes 10 and 11 stays 11. The weight number (400, 700,
// 800) is cast straight to QFont::Weight. A spacing of 0 keeps the font's own letter spacing; any
// other value adds that many pixels between letters.
QFont Font(bool cjk, double px, int weight = 400, double spacing = 0) {
    QFont f(cjk ? "Noto Sans CJK TC" : "DejaVu Sans");
    f.setPixelSize(static_cast<int>(std::lround(px)));
    f.setWeight(static_cast<QFont::Weight>(weight));
    if (spacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    f.setHintingPreference(QFont::PreferVerticalHinting);
    return f;
}

// Sets font and pen on every call, so no pen or font left over from earlier drawing changes the
// text. By default the text is left-aligned and vertically centred in r.
void Text(QPainter& p, QRectF r, const QString& t, const QFont& f, QColor c,
          int align = Qt::AlignLeft | Qt::AlignVCenter) {
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, align, t);
}

// Without chamfer this is a plain rounded rectangle. With chamfer only the top-left and
// bottom-right corners are cut by `radius`, and the other two stay square. For r = (0,0,100,50)
// and c = 12 the path runs (12,0) → (100,0) → (100,38) → (88,50) → (0,50) → (0,12) and closes back
// to the start.
QPainterPath CardPath(QRectF r, double radius, bool chamfer) {
    QPainterPath path;
    if (!chamfer) {
        path.addRoundedRect(r, radius, radius);
        return path;
    }
    const double c = radius;
    path.moveTo(r.left() + c, r.top());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.right(), r.bottom() - c);
    path.lineTo(r.right() - c, r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + c);
    path.closeSubpath();
    return path;
}

// A card of a page picture with its heading. A card that covers the whole page area (the recoil
// page) takes the cut of the page panel under it and no accent edge: its corner is the panel's.
void Card(QPainter& p, QRectF r, const Skin& s, const QString& heading = {},
          bool wholePage = false) {
    // Chamfered skins cut 16 for a whole-page card, matching the page panel drawn by Background,
    // and 12 otherwise. Rounded skins use radius 10 in both cases.
    const double cut = s.chamfer ? (wholePage ? 16 : 12) : 10;
    // The half-pixel inset centres the 1-pixel border on pixel centres and keeps it inside r.
    const QPainterPath path = CardPath(r.adjusted(0.5, 0.5, -0.5, -0.5), cut, s.chamfer);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kCardFill.lighter(106));
    g.setColorAt(1, kCardFill.darker(104));
    p.fillPath(path, g);
    p.setPen(QPen(kCardBorder, 1));
    p.drawPath(path);
    if (s.chamfer && !wholePage) {  // a short accent edge on the cut corner
        p.setPen(QPen(s.accent, 2));
        // Runs from (left+1, top+12) to (left+12, top+1), along the 12-unit cut of a chamfered
        // card.
        p.drawLine(QPointF(r.left() + 1, r.top() + 12), QPointF(r.left() + 12, r.top() + 1));
    }
    if (!heading.isEmpty()) {
        // A 3×13 accent bar marks the heading, and the text starts 24 px in. Chinese headings use
        // 13 px type with 1 px letter spacing; the others use 11 px with 1.2 px.
        p.fillRect(QRectF(r.left() + 14, r.top() + 13, 3, 13), s.accent);
        Text(p, QRectF(r.left() + 24, r.top() + 9, r.width() - 30, 20), heading,
             Font(s.chinese, s.chinese ? 13 : 11, 700, s.chinese ? 1 : 1.2),
             QColor(0xD5, 0xDB, 0xE4));
    }
}

// Both strings are UTF-8 literals; the skin's language flag picks one.
QString Tr(const Skin& s, const char* en, const char* zh) {
    return s.chinese ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

// A field frame drawn behind a list box or an edit (the control itself is opaque).
void Field(QPainter& p, QRectF r) {
    QPainterPath path;
    // The frame is grown by 2.5 px on each side so it shows around the opaque control. A 36×22
    // field at (x,y) becomes a 41×27 rounded shape from (x−2.5, y−2.5).
    path.addRoundedRect(r.adjusted(-2.5, -2.5, 2.5, 2.5), 5, 5);
    p.fillPath(path, kFieldFill);
    p.setPen(QPen(QColor(0x30, 0x37, 0x44), 1));
    p.drawPath(path);
}

// ---- output -----------------------------------------------------------------------------------
struct Output {
    // root is the project folder; pictures land in root/resources/pictures/<dir>/<name>.png.
    QString root;
    QStringList names;
    // Starts true and only ever turns false, so a single failed write marks the whole run as
    // failed.
    bool ok = true;
    void Write(const QString& dir, const QString& name, const QImage& image,
               PngType type = PngType::Rgba) {
        const QString folder = root + "/resources/pictures/" + dir;
        // The mkpath result is not checked; a folder that cannot be made surfaces as a WritePng
        // failure below.
        QDir().mkpath(folder);
        if (!WritePng(folder + "/" + name + ".png", image, type)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(folder + "/" + name + ".png"));
            ok = false;
        }
        // The name is recorded even when the write failed; MakeAll drops the whole list in that
        // case.
        names << name;
    }
};

// No pixel of a picture may be the see-through colour unless it is meant to be.
void AvoidMaroon(QImage& image) {
    // Converting to non-premultiplied ARGB32 makes qRed/qGreen/qBlue read the stored colour
    // directly. This also catches half-transparent pixels that only become exactly 128,0,0 after
    // un-premultiplying. The image is replaced by the converted copy.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qRed(line[x]) == 128 && qGreen(line[x]) == 0 && qBlue(line[x]) == 0 &&
                qAlpha(line[x]) > 0)
                line[x] = qRgba(129, 0, 0, qAlpha(line[x]));
    }
}

// Makes everything outside `shape` exact maroon and everything inside opaque (hard edge).
QImage ApplyShape(const QImage& scene, const QPainterPath& shape) {
    // An 8-bit coverage mask of the shape: 0 outside, 255 inside, with in-between values on the
    // antialiased edge.
    QImage mask(scene.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    {
        // The painter is scoped so it ends before the mask is read below.
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing);
        m.fillPath(shape, Qt::white);
    }
    QImage out = scene.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uchar* cover = mask.constScanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            // Coverage below half counts as outside and becomes opaque maroon, and anything at or
            // above half becomes fully opaque. So the edge has no blended pixels.
            if (cover[x] < 128) {
                line[x] = qRgba(128, 0, 0, 255);
            } else {
                QRgb c = line[x];
                // out is non-premultiplied, so forcing alpha to 255 keeps each pixel's own colour.
                // Inside pixels that happen to be exactly 128,0,0 are nudged to 129, so only the
                // outside reads as see-through.
                c = qRgba(qRed(c), qGreen(c), qBlue(c), 255);
                if (qRed(c) == 128 && qGreen(c) == 0 && qBlue(c) == 0) c = qRgba(129, 0, 0, 255);
                line[x] = c;
            }
        }
    }
    return out;
}

// ---- the mouse (key page and light page) -----------------------------------------------------
QPainterPath MouseBody(double cx, double top, double scale) {
    // Maps outline units to pixels: x is measured from the centre line, y down from the top, both
    // times scale. With cx 690, top 30 and scale 0.92, P(72,28) gives (756.24, 55.76).
    auto P = [&](double x, double y) { return QPointF(cx + x * scale, top + y * scale); };
    QPainterPath b;
    // The right half runs from the top point (0,0) down to the tail (0,334), and the left half
    // mirrors it back up. The body is therefore 334 units tall at scale 1.
    b.moveTo(P(0, 0));
    b.cubicTo(P(32, -2), P(58, 6), P(72, 28));
    b.cubicTo(P(84, 60), P(88, 100), P(86, 124));
    b.cubicTo(P(84, 168), P(72, 186), P(74, 214));
    b.cubicTo(P(78, 262), P(70, 300), P(40, 322));
    b.cubicTo(P(24, 332), P(10, 334), P(0, 334));
    b.cubicTo(P(-10, 334), P(-24, 332), P(-40, 322));
    b.cubicTo(P(-70, 300), P(-78, 262), P(-74, 214));
    b.cubicTo(P(-72, 186), P(-84, 168), P(-86, 124));
    b.cubicTo(P(-88, 100), P(-84, 60), P(-72, 28));
    b.cubicTo(P(-58, 6), P(-32, -2), P(0, 0));
    b.closeSubpath();
    return b;
}

// A skin entry number and the unit-scale point, relative to cx/top, where its leader line ends.
struct Anchor {
    int entry;
    QPointF at;
};

// Draws the top-down mouse centred on cx with its top at `top` (unit scale = 1).
void DrawMouse(QPainter& p, double cx, double top, double scale, QColor accent, bool rgbGlow) {
    // Layers are painted back to front: floor glow, optional light strip, shell, palm highlight,
    // clipped button details, wheel, buttons, logo, side buttons, and the rim light last on top.
    auto P = [&](double x, double y) { return QPointF(cx + x * scale, top + y * scale); };
    const QPainterPath body = MouseBody(cx, top, scale);
    // floor glow
    QRadialGradient floor(P(0, 170), 200 * scale);
    // The floor glow is an ellipse centred at unit y 170 with radii 190×200 scaled. It is stronger
    // (0.30 against 0.16) when the light strip is shown.
    floor.setColorAt(0, Alpha(accent, rgbGlow ? 0.30 : 0.16));
    floor.setColorAt(1, Alpha(accent, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(floor);
    p.drawEllipse(P(0, 170), 190 * scale, 200 * scale);
    if (rgbGlow) {  // light strip around the body
        // The 10-unit stroke is centred on the outline, and the shell is filled over it
        // afterwards, so only its outer 5 units remain visible.
        p.setPen(QPen(Alpha(accent, 0.35), 10 * scale));
        p.setBrush(Qt::NoBrush);
        p.drawPath(body);
    }
    // body
    QLinearGradient shell(P(-80, 0), P(80, 0));
    shell.setColorAt(0, QColor(0x1A, 0x1E, 0x25));
    shell.setColorAt(0.45, QColor(0x2C, 0x32, 0x3D));
    shell.setColorAt(1, QColor(0x17, 0x1A, 0x20));
    p.setPen(Qt::NoPen);
    p.fillPath(body, shell);
    // palm highlight
    QRadialGradient palm(P(-10, 230), 90 * scale);
    palm.setColorAt(0, QColor(255, 255, 255, 22));
    palm.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillPath(body, palm);
    // main buttons: the split and the rear edge of the buttons
    p.save();
    p.setClipPath(body);
    QPainterPath rear;
    rear.moveTo(P(-95, 150));
    rear.cubicTo(P(-40, 138), P(40, 138), P(95, 150));
    p.setPen(QPen(QColor(0x0C, 0x0E, 0x12), 2.2 * scale));
    p.drawPath(rear);
    p.setPen(QPen(QColor(255, 255, 255, 26), 1 * scale));
    // A faint copy 1.6 units below the dark seam gives it a lit lower edge.
    p.drawPath(rear.translated(0, 1.6 * scale));
    // button faces slightly lighter
    QPainterPath buttons;
    buttons.moveTo(P(-100, -10));
    buttons.lineTo(P(100, -10));
    buttons.lineTo(P(100, 150));
    buttons.cubicTo(P(40, 138), P(-40, 138), P(-100, 150));
    buttons.closeSubpath();
    p.fillPath(buttons, QColor(255, 255, 255, 10));
    // centre channel
    QPainterPath channel;
    channel.addRoundedRect(QRectF(P(-13, 18), P(13, 148)), 8 * scale, 8 * scale);
    p.fillPath(channel, QColor(0x0E, 0x10, 0x14));
    p.restore();
    // wheel
    QRectF wheel(P(-7, 30), P(7, 80));
    QLinearGradient wg(wheel.topLeft(), wheel.bottomLeft());
    // Eleven stops at 0, 0.1 … 1.0 alternate dark (even i) and light (odd i), which gives the
    // wheel its ribbed look.
    for (int i = 0; i <= 10; ++i)
        wg.setColorAt(i / 10.0, i % 2 ? QColor(0x3A, 0x41, 0x4E) : QColor(0x22, 0x27, 0x30));
    QPainterPath wp;
    wp.addRoundedRect(wheel, 6 * scale, 6 * scale);
    p.fillPath(wp, wg);
    p.setPen(QPen(accent, 1.4 * scale));
    p.drawPath(wp);
    // CPI button and the top button
    QPainterPath cpi;
    cpi.addRoundedRect(QRectF(P(-6, 90), P(6, 112)), 4 * scale, 4 * scale);
    p.fillPath(cpi, QColor(0x30, 0x36, 0x42));
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawPath(cpi);
    p.setPen(Qt::NoPen);
    // The top button is drawn twice: first filled with no pen, then outlined with no brush.
    p.setBrush(QColor(0x30, 0x36, 0x42));
    p.drawEllipse(P(0, 141), 6 * scale, 6 * scale);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawEllipse(P(0, 141), 6 * scale, 6 * scale);
    // logo on the palm: a chevron in the accent colour
    QPainterPath chevron;
    chevron.moveTo(P(-16, 222));
    chevron.lineTo(P(0, 238));
    chevron.lineTo(P(16, 222));
    // The chevron is stroked twice: a wide 35 % accent stroke as a glow, then a thin full-accent
    // stroke on top.
    p.setPen(QPen(Alpha(accent, 0.35), 7 * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
    p.setPen(QPen(accent, 2.6 * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
    // rear button
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.setBrush(QColor(0x2A, 0x30, 0x3B));
    p.drawEllipse(P(0, 290), 7 * scale, 7 * scale);
    // side buttons: left edge (front side, forward, back, two lower) and one on the right
    auto sideButton = [&](double x, double y0, double y1, double w) {
        QPainterPath sb;
        sb.addRoundedRect(QRectF(P(x, y0), P(x + w, y1)), 4 * scale, 4 * scale);
        QLinearGradient g(P(x, 0), P(x + w, 0));
        g.setColorAt(0, QColor(0x3A, 0x41, 0x4E));
        g.setColorAt(1, QColor(0x24, 0x29, 0x32));
        p.fillPath(sb, g);
        p.setPen(QPen(QColor(0, 0, 0, 120), 1));
        p.drawPath(sb);
    };
    // The midpoints of these buttons match the anchors in MouseAnchors. For example, (−92,
    // 112..152) has its middle at y 132, where entry 5 anchors at (−87,132); the right-hand button
    // (82, 130..166) meets entry 12 at (86,148).
    sideButton(-91, 70, 96, 10);
    sideButton(-92, 112, 152, 10);
    sideButton(-92, 158, 196, 10);
    sideButton(-82, 206, 232, 9);
    sideButton(-80, 238, 262, 9);
    sideButton(82, 130, 166, 9);
    // rim light
    QLinearGradient rim(P(0, 0), P(0, 334));
    // The rim gradient runs top to bottom from bright white to the accent. It is stroked along the
    // outline after everything else so it stays on top.
    rim.setColorAt(0, QColor(255, 255, 255, 90));
    rim.setColorAt(0.5, QColor(255, 255, 255, 30));
    rim.setColorAt(1, Alpha(accent, 0.6));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(rim), 1.3 * scale));
    p.drawPath(body);
}

// Where the leader line of each skin entry ends on the mouse (unit scale, relative to cx/top).
std::vector<Anchor> MouseAnchors() {
    // Each pair is {entry, unit point}. Entry 3 at (0,55) lies on the wheel (y 30..80), 6 at
    // (0,101) on the CPI button (90..112), 8 at (0,141) on the top button and 9 at (0,290) on the
    // rear button. The five left and one right side entries sit on the side button midpoints.
    return {{1, {-42, 42}},  {2, {42, 42}},    {3, {0, 55}},     {6, {0, 101}},
            {8, {0, 141}},   {9, {0, 290}},    {7, {-86, 83}},   {5, {-87, 132}},
            {4, {-87, 177}}, {10, {-78, 219}}, {11, {-76, 250}}, {12, {86, 148}}};
}

// ---- background ---------------------------------------------------------------------------------
void Logo(QPainter& p, QPointF at, QColor accent, double size) {
    // A flat-topped box of the given size holds the hexagon and the mouse glyph.
    QRectF box(at, QSizeF(size, size));
    QPainterPath hex;
    const QPointF c = box.center();
    const double r = size / 2;
    for (int i = 0; i < 6; ++i) {
        // The angle starts at −90°, so vertex 0 is straight above the centre in screen
        // coordinates; the others follow every 60°. With size 36 at (22,12), the centre is (40,30)
        // and vertex 0 is (40,12).
        const double a = (60.0 * i - 90) * M_PI / 180;
        const QPointF v(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        // The conditional only chooses between moveTo and lineTo, so the first vertex opens the
        // path.
        i == 0 ? hex.moveTo(v) : hex.lineTo(v);
    }
    hex.closeSubpath();
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, accent.lighter(120));
    g.setColorAt(1, accent.darker(180));
    p.setPen(QPen(QBrush(g), size / 12));
    p.setBrush(QColor(0x10, 0x12, 0x17));
    p.drawPath(hex);
    // a small mouse glyph inside
    QRectF m(c.x() - r * 0.32, c.y() - r * 0.45, r * 0.64, r * 0.9);
    p.setPen(QPen(kText, size / 18));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(m, r * 0.32, r * 0.32);
    p.setPen(QPen(accent, size / 14, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x(), m.top() + r * 0.14), QPointF(c.x(), m.top() + r * 0.34));
}

QImage Background(const Skin& s) {
    // Painted on a window-sized canvas, then cut to the rounded window outline by ApplyShape.
    // Everything outside that outline becomes exact maroon.
    QImage img = Canvas(kWinW, kWinH);
    Painter p(&img);
    // window
    QLinearGradient win(0, 0, 0, kWinH);
    win.setColorAt(0, QColor(0x12, 0x14, 0x19));
    win.setColorAt(1, QColor(0x0C, 0x0E, 0x12));
    p.fillRect(img.rect(), win);
    // navigation column: a faint accent glow from the top
    QRadialGradient navGlow(QPointF(0, kHeaderH), 260);
    navGlow.setColorAt(0, Alpha(s.accent, 0.07));
    navGlow.setColorAt(1, Alpha(s.accent, 0));
    p.fillRect(QRect(0, kHeaderH, kSideW, kWinH - kHeaderH), navGlow);
    // title strip (flat colour: the close cross picture is drawn on it)
    p.fillRect(QRect(0, 0, kWinW, kHeaderH), kHeaderColor);
    p.fillRect(QRect(0, kHeaderH - 1, kWinW, 1), QColor(0x22, 0x27, 0x2F));
    QLinearGradient line(0, 0, 420, 0);
    line.setColorAt(0, Alpha(s.accent, 0.0));
    line.setColorAt(0.15, Alpha(s.accent, 0.9));
    line.setColorAt(1, Alpha(s.accent, 0.0));
    // An accent hairline along the header's bottom 420 px, invisible at both ends and strongest 15
    // % along.
    p.fillRect(QRect(0, kHeaderH - 1, 420, 1), line);
    Logo(p, QPointF(22, 12), s.accent, 36);
    if (s.chinese) {
        Text(p, QRectF(70, 9, 300, 24), QString::fromUtf8("遊戲滑鼠"), Font(true, 19, 700, 3),
             kText);
        Text(p, QRectF(70, 32, 300, 18), QString::fromUtf8("TKMV745x 驅動程式"),
             Font(true, 11, 400, 1), kMuted);
    } else {
        Text(p, QRectF(70, 9, 300, 24), "GAMING MOUSE", Font(false, 17, 800, 2.5), kText);
        Text(p, QRectF(70, 32, 300, 18), "TKMV745x CONFIGURATOR", Font(false, 9.5, 400, 2), kMuted);
    }
    if (s.chamfer) {  // angled stripes beside the logo
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            QPainterPath stripe;
            // Four parallelograms start at x 300, 312, 324 and 336. Each is 6 px wide, leans 10 px
            // right from y 46 up to y 14, and fades in alpha from 0.55 to 0.19 in steps of 0.12.
            const double x = 300 + i * 12;
            stripe.moveTo(x, 46);
            stripe.lineTo(x + 6, 46);
            stripe.lineTo(x + 16, 14);
            stripe.lineTo(x + 10, 14);
            stripe.closeSubpath();
            p.fillPath(stripe, Alpha(s.accent, 0.55 - i * 0.12));
        }
    }
    // page area
    const QRectF content = QRectF(kContent).adjusted(0.5, 0.5, -0.5, -0.5);
    // The panel cut is 16 on chamfered skins and 12 otherwise. The whole-page card of the recoil
    // page uses the same 16 so its corner lies on the panel's.
    const QPainterPath panel = CardPath(content, s.chamfer ? 16 : 12, s.chamfer);
    QLinearGradient pg(content.topLeft(), content.bottomLeft());
    pg.setColorAt(0, s.tint.lighter(104));
    pg.setColorAt(1, s.tint.darker(112));
    p.fillPath(panel, pg);
    p.save();
    // The clip keeps the corner glows inside the panel shape.
    p.setClipPath(panel);
    QRadialGradient glow(content.topRight(), 520);
    glow.setColorAt(0, Alpha(s.accent, 0.10));
    glow.setColorAt(1, Alpha(s.accent, 0));
    p.fillRect(content, glow);
    // Only skin 2 gets this second glow, and it uses a fixed blue instead of the skin accent.
    if (s.index == 2) {  // soft second glow at the bottom left
        QRadialGradient g2(content.bottomLeft(), 420);
        g2.setColorAt(0, Alpha(QColor(0x4A, 0x7B, 0xFF), 0.06));
        g2.setColorAt(1, Alpha(QColor(0x4A, 0x7B, 0xFF), 0));
        p.fillRect(content, g2);
    }
    p.restore();
    p.setPen(QPen(QColor(0x26, 0x2C, 0x36), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(panel);
    // outline of the window
    QPainterPath shape;
    // The 2-px outline is centred on the window shape, so ApplyShape keeps only its inner half.
    shape.addRoundedRect(QRectF(0, 0, kWinW, kWinH), kCornerRadius, kCornerRadius);
    p.setPen(QPen(QColor(0x2A, 0x30, 0x3B), 2));
    p.drawPath(shape);
    // Painting must end before ApplyShape converts and reads the image.
    p.end();
    return ApplyShape(img, shape);
}

// ---- page pictures ------------------------------------------------------------------------------
QImage KeyPage(const Skin& s) {
    QImage img = Canvas(680, 380);
    Painter p(&img);
    // The mouse is drawn at unit scale, with its centre line at x 340 of the 680-wide picture.
    const double cx = 340, top = 26, scale = 1.0;
    DrawMouse(p, cx, top, scale, s.accent, false);
    // leader lines from the label places to the buttons
    std::vector<Anchor> anchors = MouseAnchors();
    // A linear search through the twelve anchors. An entry without an anchor falls back to the top
    // centre of the mouse.
    auto anchorOf = [&](int entry) {
        for (const Anchor& a : anchors)
            if (a.entry == entry) return QPointF(cx + a.at.x() * scale, top + a.at.y() * scale);
        return QPointF(cx, top);
    };
    for (int side = 0; side < 2; ++side) {
        for (int r = 0; r < 6; ++r) {
            // Two sides of six rows each, with entry numbers taken from the layout tables.
            const int entry = side == 0 ? kKeyLeftEntries[r] : kKeyRightEntries[r];
            const double y = kKeyRowY0 + r * kKeyRowPitch + 13.5;
            const double x0 = side == 0 ? kKeyLeftX + 170 + 4 : kKeyRightX - 4;
            // Left elbows run 206, 209 … 221 and right ones 474, 471 … 459. Each pair is mirrored
            // about x 340 (206 + 474 = 680). The 3-px stagger per row keeps neighbouring slanted
            // legs apart.
            const double elbow = side == 0 ? 206 + r * 3 : 474 - r * 3;
            const QPointF a = anchorOf(entry);
            QPainterPath leader;
            leader.moveTo(x0, y);
            leader.lineTo(elbow, y);
            leader.lineTo(a);
            p.setBrush(Qt::NoBrush);
            // A dark 3-px stroke under a 1.2-px grey stroke gives a shadowed line. A small dot
            // marks the label end, and an accent halo with a dot marks the anchor.
            p.setPen(QPen(QColor(0x0A, 0x0C, 0x10, 160), 3));
            p.drawPath(leader);
            p.setPen(QPen(QColor(0x56, 0x60, 0x70), 1.2));
            p.drawPath(leader);
            p.setPen(Qt::NoPen);
            p.setBrush(kMuted);
            p.drawEllipse(QPointF(x0, y), 2.2, 2.2);
            p.setBrush(Alpha(s.accent, 0.35));
            p.drawEllipse(a, 6, 6);
            p.setBrush(s.accent);
            p.drawEllipse(a, 3, 3);
        }
    }
    return img;
}

QImage AdvancedPage(const Skin& s) {
    QImage img = Canvas(800, 374);
    Painter p(&img);
    Card(p, QRectF(0, 0, kCpiCardW, 374), s, Tr(s, "CPI LEVELS", "CPI 檔位"));
    // tracks behind the bar columns
    for (int c = 0; c < 9; ++c) {
        const int x = kCpiColX0 + c * kCpiColPitch;
        const int topCell = kCpiStepsY - 11 * (18 + kCpiStepsD);
        QPainterPath t;
        t.addRoundedRect(QRectF(x - 4, topCell - 4, 28, kCpiStepsY + 18 - topCell + 8), 6, 6);
        p.fillPath(t, QColor(0x13, 0x16, 0x1B));
        // A single dashed separator is drawn 13.5 px left of the ninth column.
        if (c == 8) {
            p.setPen(QPen(QColor(0x30, 0x37, 0x44), 1, Qt::DashLine));
            p.drawLine(QPointF(x - 13.5, 40), QPointF(x - 13.5, 364));
        }
    }
    Card(p, QRectF(kAdvRightX, 0, 800 - kAdvRightX, 374), s);
    // A smaller version of the card heading: a 3×12 accent bar with the text 6 px to its right.
    auto heading = [&](int y, const QString& t) {
        p.fillRect(QRectF(kAdvInnerX - 2, y + 3, 3, 12), s.accent);
        Text(p, QRectF(kAdvInnerX + 6, y, 200, 18), t, Font(s.chinese, s.chinese ? 12 : 10, 700, 1),
             QColor(0xD5, 0xDB, 0xE4));
    };
    const QFont small = Font(s.chinese, s.chinese ? 12 : 11, 400);
    heading(kRepTitleY, Tr(s, "REPORT RATE", "回報率"));
    const char* rates[4] = {"125 Hz", "250 Hz", "500 Hz", "1000 Hz"};
    for (int i = 0; i < 4; ++i)
        Text(p, QRectF(kAdvInnerX + 22 + i * kRepPitch, kRepY - 2, 64, 19), rates[i], small, kText);
    heading(kSpdTitleY, Tr(s, "POINTER SPEED", "指標速度"));
    Text(p, QRectF(kSwitchX + 22, kSpdTitleY - 1, 120, 19), Tr(s, "Acceleration", "指標加速"),
         small, kText);
    heading(kDbTitleY, Tr(s, "DOUBLE-CLICK SPEED", "雙擊速度"));
    heading(kScrTitleY, Tr(s, "SCROLL SPEED", "滾輪速度"));
    Text(p, QRectF(kSwitchX + 22, kScrTitleY - 1, 120, 19), Tr(s, "One screen", "一次一頁"), small,
         kText);
    // Each track is eleven 26-px bar cells wide plus 3 px of margin on either side (292 px), and
    // 18 + 6 px tall.
    for (int y : {kSpdY, kDbSpdY, kScrSpdY}) {  // track under each bar
        QPainterPath t;
        t.addRoundedRect(QRectF(kAdvInnerX - 3, y - 3, 11 * 26 + 6, 24), 5, 5);
        p.fillPath(t, QColor(0x13, 0x16, 0x1B));
    }
    heading(kFireTitleY, Tr(s, "RAPID FIRE", "連擊鍵"));
    for (int k = 0; k < 3; ++k) {
        // Each of the three rows gets a caption, a 36-px count frame and a 52-px delay frame, each
        // followed by its unit text, plus the Hold label.
        const int y = kFireRowY[k];
        Text(p, QRectF(kAdvInnerX + 6, y, 80, 22),
             s.chinese ? QString::fromUtf8("連擊 %1").arg(k + 1) : QString("Key %1").arg(k + 1),
             Font(s.chinese, s.chinese ? 12 : 11, 700), kText);
        Field(p, QRectF(kFireCntX, y, 36, 22));
        Text(p, QRectF(kFireCntX + 42, y, 50, 22), Tr(s, "shots", "次"), small, kMuted);
        Field(p, QRectF(kFireDelayX, y, 52, 22));
        Text(p, QRectF(kFireDelayX + 57, y, 30, 22), Tr(s, "ms", "毫秒"), small, kMuted);
        Text(p, QRectF(kFireHoldX + 21, y, 60, 22), Tr(s, "Hold", "持續"), small, kText);
    }
    return img;
}

QImage LightPage(const Skin& s) {
    QImage img = Canvas(800, 374);
    Painter p(&img);
    // Three cards, 256, 300 and 220 wide, start at x 0, 268 and 580, leaving 12-px gaps.
    Card(p, QRectF(0, 0, 256, 374), s, Tr(s, "LIGHT EFFECT", "燈光效果"));
    const char* en[6] = {"Off", "Random", "Sequence", "Fixed", "Blend", "CPI Breath"};
    const char* zh[6] = {"關閉", "隨機", "循環", "固定", "漸變", "CPI 呼吸"};
    for (int i = 0; i < 6; ++i) {
        const int y = kLedY0 + i * kLedPitch;
        QPainterPath row;
        // The row band starts 10 px above each effect's y and is 36 px tall. The caption starts 24
        // px right of kLedX.
        row.addRoundedRect(QRectF(12, y - 10, 232, 36), 7, 7);
        p.fillPath(row, QColor(0x16, 0x19, 0x1F));
        Text(p, QRectF(kLedX + 24, y - 3, 180, 21), Tr(s, en[i], zh[i]),
             Font(s.chinese, s.chinese ? 13 : 12, 500), kText);
    }
    Card(p, QRectF(268, 0, 300, 374), s, Tr(s, "COLOURS", "顏色"));
    for (int i = 0; i < 10; ++i) {
        // Five swatches per row: i % 5 picks the column and i / 5 the row. The 50-px number box
        // starts 10 px left of x, so it is centred on x + 15, the middle of the 30-px swatch
        // frame.
        const int x = kColX0 + (i % 5) * kColPitch, y = kColRowY[i / 5];
        Text(p, QRectF(x - 10, y + 32, 50, 16), QString::number(i + 1), Font(false, 10, 500),
             kMuted, Qt::AlignCenter);
    }
    p.fillRect(QRectF(284, 186, 268, 1), QColor(0x2C, 0x33, 0x3F));
    p.fillRect(QRectF(284, 203, 3, 12), s.accent);
    Text(p, QRectF(292, 200, 240, 18), Tr(s, "BREATHING SPEED", "呼吸速度"),
         Font(s.chinese, s.chinese ? 12 : 10, 700, 1), QColor(0xD5, 0xDB, 0xE4));
    QPainterPath track;
    // Ten 26-px cells plus 3 px of margin on each side.
    track.addRoundedRect(QRectF(kStepTimeX - 3, kStepTimeY - 3, 10 * 26 + 6, 24), 5, 5);
    p.fillPath(track, QColor(0x13, 0x16, 0x1B));
    Text(p, QRectF(kStepTimeX, kStepTimeY + 44, 100, 16), Tr(s, "SLOW", "慢"),
         Font(s.chinese, 9, 700, 1), kDim);
    // FAST is right-aligned in a box ending at kStepTimeX + 260, the right end of the ten-cell
    // track, while SLOW sits at its left end.
    Text(p, QRectF(kStepTimeX + 160, kStepTimeY + 44, 100, 16), Tr(s, "FAST", "快"),
         Font(s.chinese, 9, 700, 1), kDim, Qt::AlignRight | Qt::AlignVCenter);
    // preview: the mouse with its light strip
    Card(p, QRectF(580, 0, 220, 374), s);
    // The preview card spans x 580..800, so 690 is its centre. At scale 0.92 the body is about 307
    // px tall.
    DrawMouse(p, 690, 30, 0.92, s.accent, true);
    return img;
}

QImage MacroPage(const Skin& s) {
    QImage img = Canvas(800, 374);
    Painter p(&img);
    // Four cards across the page. The three list cards get a field frame at the list rectangle
    // taken from the layout.
    Card(p, QRectF(0, 0, 196, 374), s, Tr(s, "MACRO LIBRARY", "巨集庫"));
    Field(p, kPcListL);
    Card(p, QRectF(206, 0, 166, 374), s, Tr(s, "MOUSE MACROS", "滑鼠巨集"));
    Field(p, kDevListL);
    Card(p, QRectF(382, 0, 208, 374), s, Tr(s, "MACRO EDITOR", "巨集編輯"));
    Field(p, kContentListL);
    Card(p, QRectF(592, 0, 208, 374), s, Tr(s, "RECORD", "錄製"));
    // a record glyph under the delay box
    const QPointF c(696, 322);
    p.setPen(Qt::NoPen);
    p.setBrush(Alpha(s.accent, 0.12));
    p.drawEllipse(c, 26, 26);
    p.setBrush(Alpha(s.accent, 0.8));
    p.drawEllipse(c, 9, 9);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Alpha(s.accent, 0.5), 2));
    p.drawEllipse(c, 17, 17);
    return img;
}

// Declared ahead; the definition lies with the shared pictures.
QPainterPath GunPath(int kind);

QImage FirePage(const Skin& s) {
    QImage img = Canvas(kP6W, kP6H);
    Painter p(&img);
    // A whole-page card, so it takes the panel's cut and has no accent edge.
    Card(p, QRectF(0.5, 0.5, kP6W - 1, kP6H - 1), s, {}, true);
    // Every later coordinate on this page is relative to the kP6Inset shift, including the
    // layout-based rectangles.
    p.translate(kP6Inset, 0);
    p.fillRect(QRectF(22, 22, 4, 18), s.accent);
    Text(p, QRectF(34, 16, 400, 30), Tr(s, "RECOIL CONTROL", "壓槍設定"),
         Font(s.chinese, s.chinese ? 19 : 17, 800, 2), kText);
    // weapon column
    QPainterPath col;
    col.addRoundedRect(QRectF(14, 54, 140, 500), 8, 8);
    p.fillPath(col, QColor(0x16, 0x19, 0x1F));
    // mode strip
    QPainterPath strip = CardPath(QRectF(180, 52, 524, 86), 8, s.chamfer);
    p.fillPath(strip, QColor(0x16, 0x19, 0x1F));
    Text(p, QRectF(192, 56, 200, 16), Tr(s, "FIRE MODE", "射擊模式"), Font(s.chinese, 9, 700, 1),
         kDim);
    // parameter table
    QPainterPath table = CardPath(QRectF(180, 150, 524, 300), 8, s.chamfer);
    p.fillPath(table, QColor(0x16, 0x19, 0x1F));
    // Stage captions are centred over each stage's kFireEditW-wide column in the accent colour.
    for (int st = 0; st < 3; ++st)
        Text(p, QRectF(kStageX[st], 160, kFireEditW, 24),
             s.chinese ? QString::fromUtf8("階段 %1").arg(st + 1) : QString("STAGE %1").arg(st + 1),
             Font(s.chinese, s.chinese ? 12 : 10, 700, 1), s.accent, Qt::AlignCenter);
    const char* en[7] = {"Repeat count", "X step",        "X offset", "Y step",
                         "Y offset",     "Interval (ms)", "Colour"};
    const char* zh[7] = {"連發次數", "X 幅度", "X 偏移", "Y 幅度", "Y 偏移", "間隔 (毫秒)", "顏色"};
    for (int row = 0; row < 7; ++row) {
        const int y = kParamRowY[row];
        // A faint band sits behind rows 0, 2, 4 and 6.
        if (row % 2 == 0) p.fillRect(QRectF(188, y - 16, 508, 32), QColor(255, 255, 255, 6));
        Text(p, QRectF(200, y - 12, 150, 24), Tr(s, en[row], zh[row]),
             Font(s.chinese, s.chinese ? 13 : 12, 500), kText);
        // Rows 0–5 get a field frame per stage; the Colour row gets none.
        if (row < 6)
            for (int st = 0; st < 3; ++st) Field(p, QRectF(kStageX[st], y - 11, kFireEditW, 22));
    }
    // keep-left-button option under the weapons
    Text(p, QRectF(kKeepLeftL.x() + 22, kKeepLeftL.y() - 3, 130, 22),
         Tr(s, "Keep left button", "保留左鍵"), Font(s.chinese, s.chinese ? 12 : 11, 500), kText);
    // the confirm and cancel buttons sit under the table, on a rule
    p.fillRect(QRectF(180, 510, 524, 1), QColor(0x2C, 0x33, 0x3F));
    return img;
}

// ---- shared pictures ----------------------------------------------------------------------------
const QColor kCtl = kControlAccent;

// Text button ("BtnS", "MacroS", "MacroBtnS"): 0 normal, 1 hover, 2 pressed.
QImage TextButton(int w, int h, int state, bool outlined) {
    QImage img = Canvas(w, h);
    Painter p(&img);
    const QRectF r(0.5, 0.5, w - 1, h - 1);
    QPainterPath path;
    path.addRoundedRect(r, 6, 6);
    QLinearGradient g(0, 0, 0, h);
    if (state == 0) {
        // Normal outlined buttons are a cooler, darker fill than plain ones. Hover and pressed
        // look the same for both kinds apart from the border.
        g.setColorAt(0, outlined ? QColor(0x1D, 0x26, 0x2F) : QColor(0x28, 0x2E, 0x39));
        g.setColorAt(1, outlined ? QColor(0x18, 0x1F, 0x27) : QColor(0x20, 0x25, 0x2E));
    } else if (state == 1) {
        g.setColorAt(0, QColor(0x33, 0x3B, 0x48));
        g.setColorAt(1, QColor(0x2A, 0x31, 0x3C));
    } else {
        g.setColorAt(0, kCtl.darker(150));
        g.setColorAt(1, kCtl.darker(210));
    }
    p.fillPath(path, g);
    // The border is 55 % accent (outlined) or grey when normal, full accent on hover, and a
    // lighter accent when pressed.
    QColor border = state == 0   ? (outlined ? Alpha(kCtl, 0.55) : QColor(0x3A, 0x42, 0x50))
                    : state == 1 ? kCtl
                                 : kCtl.lighter(130);
    p.setPen(QPen(border, 1));
    p.drawPath(path);
    if (state != 2) {  // top sheen
        p.setPen(QPen(QColor(255, 255, 255, state == 1 ? 30 : 16), 1));
        // A one-pixel sheen runs 6 px in from each end, just under the top border.
        p.drawLine(QPointF(6, 1.5), QPointF(w - 6, 1.5));
    }
    if (state == 1) {  // glow line at the bottom
        QLinearGradient gl(0, 0, w, 0);
        gl.setColorAt(0, Alpha(kCtl, 0));
        gl.setColorAt(0.5, Alpha(kCtl, 0.9));
        gl.setColorAt(1, Alpha(kCtl, 0));
        p.fillRect(QRectF(8, h - 2, w - 16, 1), gl);
    }
    return img;
}

// Navigation button ("SetS"): 0 normal, 1 hover, 2 selected.
QImage NavButton(int state) {
    // Fixed 100×30 size with corner radius 6.
    QImage img = Canvas(100, 30);
    Painter p(&img);
    const QRectF r(0.5, 0.5, 99, 29);
    QPainterPath path;
    path.addRoundedRect(r, 6, 6);
    if (state == 0) {
        p.fillPath(path, QColor(255, 255, 255, 8));
        p.setPen(QPen(QColor(255, 255, 255, 18), 1));
        p.drawPath(path);
    } else if (state == 1) {
        p.fillPath(path, QColor(255, 255, 255, 26));
        p.setPen(QPen(Alpha(kCtl, 0.55), 1));
        p.drawPath(path);
    } else {
        QLinearGradient g(0, 0, 100, 0);
        g.setColorAt(0, Alpha(kCtl, 0.42));
        g.setColorAt(1, Alpha(kCtl, 0.12));
        p.fillPath(path, g);
        p.setPen(QPen(Alpha(kCtl, 0.85), 1));
        p.drawPath(path);
    }
    // the accent bar in the front space
    QPainterPath bar;
    bar.addRoundedRect(QRectF(3, 7, 3, 16), 1.5, 1.5);
    // The bar is full accent when selected, 60 % accent on hover, and faint white otherwise.
    p.fillPath(bar, state == 2 ? kCtl : state == 1 ? Alpha(kCtl, 0.6) : QColor(255, 255, 255, 30));
    return img;
}

// Close cross ("ExitS", RGB on the title strip colour): 0 normal, 1 hover, 2 pressed.
QImage CloseCross(int state) {
    // Pre-filled with the header colour instead of transparency, because MakeAll writes these as
    // RGB with no alpha. The corners outside the rounded hover box must still match the title
    // strip.
    QImage img(18, 18, QImage::Format_ARGB32_Premultiplied);
    img.fill(kHeaderColor);
    Painter p(&img);
    if (state > 0) {
        QPainterPath b;
        b.addRoundedRect(QRectF(0, 0, 18, 18), 4, 4);
        // Hover is bright red and pressed a darker red. The normal state keeps the header colour
        // with a grey cross.
        p.fillPath(b, state == 1 ? QColor(0xE0, 0x3C, 0x4A) : QColor(0x9E, 0x22, 0x2E));
    }
    p.setPen(QPen(state == 0 ? QColor(0xA8, 0xB1, 0xC0) : QColor(255, 255, 255), 1.8, Qt::SolidLine,
                  Qt::RoundCap));
    p.drawLine(QPointF(5, 5), QPointF(13, 13));
    p.drawLine(QPointF(13, 5), QPointF(5, 13));
    return img;
}

// Key label ("KeyS"): 0 normal, 1 hover.
QImage KeyLabel(int state) {
    QImage img = Canvas(170, 27);
    Painter p(&img);
    const QRectF r(0.5, 0.5, 169, 26);
    QPainterPath path;
    // A radius of 13 on a 26-px-tall shape makes both ends fully round.
    path.addRoundedRect(r, 13, 13);
    QLinearGradient g(0, 0, 0, 27);
    g.setColorAt(0, state ? QColor(0x2E, 0x36, 0x43) : QColor(0x23, 0x28, 0x31));
    g.setColorAt(1, state ? QColor(0x25, 0x2C, 0x37) : QColor(0x1B, 0x1F, 0x26));
    p.fillPath(path, g);
    p.setPen(QPen(state ? kCtl : QColor(0x3A, 0x42, 0x50), 1));
    p.drawPath(path);
    // a light dot at the left end, lit under the mouse
    p.setPen(Qt::NoPen);
    p.setBrush(state ? kCtl : QColor(0x4A, 0x53, 0x63));
    p.drawEllipse(QPointF(9.5, 13.5), 2.5, 2.5);
    return img;
}

// Web button ("WebS"): 0 normal, 1 pressed, 2 hover.
QImage WebButton(int state) {
    QImage img = Canvas(200, 66);
    Painter p(&img);
    const QRectF r(0.5, 0.5, 199, 65);
    QPainterPath path;
    path.addRoundedRect(r, 12, 12);
    QLinearGradient g(0, 0, 200, 66);
    // State numbering differs from the other buttons: 1 is pressed (dark accent fill) and 2 is
    // hover (normal fill with a 1.6-px accent border).
    g.setColorAt(0, state == 1 ? kCtl.darker(200) : QColor(0x22, 0x28, 0x32));
    g.setColorAt(1, state == 1 ? kCtl.darker(260) : QColor(0x17, 0x1B, 0x22));
    p.fillPath(path, g);
    p.setPen(QPen(state == 0 ? QColor(0x3A, 0x42, 0x50) : kCtl, state == 2 ? 1.6 : 1));
    p.drawPath(path);
    const QPointF c(36, 33);
    p.setPen(QPen(state == 0 ? kMuted : kCtl, 2));
    p.setBrush(Qt::NoBrush);
    // The globe is drawn from an outer circle, a narrow 7×16 meridian ellipse and an equator line.
    p.drawEllipse(c, 16, 16);
    p.drawEllipse(c, 7, 16);
    p.drawLine(QPointF(c.x() - 16, c.y()), QPointF(c.x() + 16, c.y()));
    Text(p, QRectF(62, 12, 130, 26), "WWW", Font(false, 18, 800, 3),
         state == 0 ? kText : QColor(255, 255, 255));
    p.fillRect(QRectF(64, 40, 90, 2), state == 0 ? kDim : kCtl);
    return img;
}

QImage CheckMark(bool on) {
    QImage img = Canvas(16, 16);
    Painter p(&img);
    QPainterPath box;
    // A 14-px box inset 1 px from the 16-px picture. The on state fills it with the accent and
    // draws a dark tick; the off state is dark with a grey border.
    box.addRoundedRect(QRectF(1, 1, 14, 14), 3.5, 3.5);
    if (on) {
        QLinearGradient g(0, 0, 0, 16);
        g.setColorAt(0, kCtl.lighter(115));
        g.setColorAt(1, kCtl.darker(130));
        p.fillPath(box, g);
        p.setPen(QPen(QColor(0x08, 0x12, 0x18), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(4.2, 8.3);
        tick.lineTo(6.9, 11);
        tick.lineTo(11.8, 5.2);
        p.drawPath(tick);
    } else {
        p.fillPath(box, QColor(0x12, 0x15, 0x1A));
        p.setPen(QPen(QColor(0x5A, 0x64, 0x74), 1.2));
        p.drawPath(box);
    }
    return img;
}

QImage RadioMark(bool on) {
    QImage img = Canvas(15, 15);
    Painter p(&img);
    const QPointF c(7.5, 7.5);
    p.setBrush(QColor(0x12, 0x15, 0x1A));
    // The ring is accent when on and grey when off. Only the on state gets the 3.4-px inner dot.
    p.setPen(QPen(on ? kCtl : QColor(0x5A, 0x64, 0x74), 1.3));
    p.drawEllipse(c, 6.3, 6.3);
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(kCtl);
        p.drawEllipse(c, 3.4, 3.4);
    }
    return img;
}

// Bar cell: the cells adjoin (or are spaced by the layout), so the segment is inset.
QImage BarCell(int w, int h, bool on, bool vertical) {
    QImage img = Canvas(w, h);
    Painter p(&img);
    // Vertical cells are inset more on left and right, horizontal ones more on top and bottom. A
    // 26×18 horizontal cell gives a 23×14 segment at (1.5,2); a 20×18 vertical cell gives 18×15 at
    // (1,1.5).
    const QRectF r = vertical ? QRectF(1, 1.5, w - 2, h - 3) : QRectF(1.5, 2, w - 3, h - 4);
    QPainterPath path;
    path.addRoundedRect(r, 3, 3);
    if (on) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, kCtl.lighter(125));
        g.setColorAt(1, kCtl.darker(125));
        p.fillPath(path, g);
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        // A one-pixel highlight along the lit segment's top, 3 px short of each rounded end.
        p.drawLine(QPointF(r.left() + 3, r.top() + 1), QPointF(r.right() - 3, r.top() + 1));
    } else {
        p.fillPath(path, QColor(0x2A, 0x30, 0x3A));
        p.setPen(QPen(QColor(255, 255, 255, 14), 1));
        p.drawPath(path);
    }
    return img;
}

// Swatch frame (grey + alpha): a ring with a see-through middle for the colour under it.
QImage SwatchFrame() {
    QImage img = Canvas(30, 30);
    Painter p(&img);
    QPainterPath outer, inner;
    outer.addRoundedRect(QRectF(0, 0, 30, 30), 7, 7);
    inner.addRoundedRect(QRectF(3, 3, 24, 24), 5, 5);
    // Subtracting the inner shape leaves the 24×24 middle untouched and transparent. Every colour
    // here is grey, which suits the grey + alpha PNG type MakeAll uses.
    p.fillPath(outer.subtracted(inner), QColor(0x2C, 0x2C, 0x2C));
    p.setPen(QPen(QColor(0x9A, 0x9A, 0x9A), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, 29, 29), 7, 7);
    p.setPen(QPen(QColor(0, 0, 0, 160), 1));
    p.drawRoundedRect(QRectF(3.5, 3.5, 23, 23), 5, 5);
    return img;
}

// Rifle silhouettes, 100 x 30 units; kinds 1..7.
QPainterPath GunPath(int kind) {
    // scope and compact are used as flags, where non-zero means the part is drawn. The other
    // fields are lengths in the 100×30 unit box, except magCurve, which scales how far the
    // magazine bottom sweeps forward.
    struct Shape {
        double stock, barrel, magCurve, magLen, scope, compact;
    };
    // Entry 0 is an empty placeholder so that kind indexes the table directly; MakeAll passes
    // kinds 1 to 7.
    const Shape shapes[8] = {{},
                             {22, 26, 0.9, 13, 0, 0},  // long curved magazine
                             {24, 30, 0.1, 11, 1, 0},  // carry handle sight
                             {18, 24, 0.2, 11, 1, 0},  // rails and sight
                             {14, 12, 0.0, 12, 0, 1},  // compact
                             {20, 22, 0.2, 10, 1, 0},  // angular
                             {22, 24, 0.3, 11, 0, 0},
                             {24, 28, 0.8, 12, 1, 0}};
    const Shape& g = shapes[kind];
    QPainterPath path;
    // The receiver spans from the stock length to 100 minus the barrel length, between y 9 and 17.
    // For kind 1 that is x 22..74.
    const double bodyL = g.stock, bodyR = 100 - g.barrel, y0 = 9, y1 = 17;
    // stock
    QPainterPath stock;
    // A compact gun gets a thin three-unit bar in place of the full stock that drops to y 23.
    if (g.compact) {
        stock.moveTo(bodyL + 2, y0 + 1);
        stock.lineTo(2, y0 + 2);
        stock.lineTo(2, y0 + 5);
        stock.lineTo(bodyL, y0 + 5);
        stock.closeSubpath();
    } else {
        stock.moveTo(bodyL + 2, y0);
        stock.lineTo(4, y0 + 2);
        stock.lineTo(2, y1 + 6);
        stock.lineTo(8, y1 + 6);
        stock.lineTo(bodyL + 2, y1);
        stock.closeSubpath();
    }
    path.addPath(stock);
    // receiver
    path.addRoundedRect(QRectF(bodyL, y0, bodyR - bodyL, y1 - y0), 1.5, 1.5);
    // barrel and handguard
    path.addRect(QRectF(bodyR, y0 + 1.5, g.barrel * 0.55, 5));
    path.addRect(QRectF(bodyR, y0 + 3, g.barrel - 1, 1.8));
    path.addRect(QRectF(99 - 2.5, y0 + 2.2, 2.5, 3));
    // grip
    QPainterPath grip;
    grip.moveTo(bodyL + 8, y1);
    grip.lineTo(bodyL + 13, y1);
    grip.lineTo(bodyL + 10, y1 + 9);
    grip.lineTo(bodyL + 5, y1 + 9);
    grip.closeSubpath();
    path.addPath(grip);
    // magazine
    const double mx = bodyL + (bodyR - bodyL) * 0.55;
    QPainterPath mag;
    mag.moveTo(mx, y1);
    mag.lineTo(mx + 5, y1);
    mag.quadTo(mx + 5 + g.magCurve * 3, y1 + g.magLen * 0.6, mx + 4 + g.magCurve * 7,
               y1 + g.magLen);
    mag.lineTo(mx - 1 + g.magCurve * 7, y1 + g.magLen);
    mag.quadTo(mx + g.magCurve * 3, y1 + g.magLen * 0.6, mx, y1);
    mag.closeSubpath();
    path.addPath(mag);
    if (g.scope) {
        path.addRoundedRect(QRectF(bodyL + 8, y0 - 5.5, 16, 4), 1.5, 1.5);
        path.addRect(QRectF(bodyL + 12, y0 - 2, 2, 2));
        path.addRect(QRectF(bodyL + 19, y0 - 2, 2, 2));
    }
    // Winding fill plus simplified() merges the overlapping parts into one outline. Overlaps
    // therefore fill solid instead of cancelling out as they would under odd-even filling.
    path.setFillRule(Qt::WindingFill);
    return path.simplified();
}

// Weapon preset card ("GunN_01" normal, "GunN_02" selected); the caption lies on the lower part.
QImage GunCard(int kind, bool selected) {
    QImage img = Canvas(120, 56);
    Painter p(&img);
    const QRectF r(0.5, 0.5, 119, 55);
    QPainterPath path;
    path.addRoundedRect(r, 8, 8);
    QLinearGradient g(0, 0, 0, 56);
    g.setColorAt(0, selected ? kCtl.darker(330) : QColor(0x22, 0x27, 0x30));
    g.setColorAt(1, selected ? kCtl.darker(420) : QColor(0x1A, 0x1E, 0x25));
    p.fillPath(path, g);
    p.setPen(QPen(selected ? kCtl : QColor(0x34, 0x3C, 0x4A), selected ? 1.5 : 1));
    p.drawPath(path);
    QPainterPath gun = GunPath(kind);
    QTransform t;
    // The scale applies to the path before the shift, so the 100×30 unit gun becomes 88×26.4 px
    // starting at (17,1). That keeps it in the card's upper part, above the caption.
    t.translate(17, 1);
    t.scale(0.88, 0.88);
    p.fillPath(t.map(gun), selected ? kCtl : QColor(0x7A, 0x84, 0x95));
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(kCtl);
        p.drawEllipse(QPointF(12, 12), 3, 3);
    }
    return img;
}

// Fire mode pictures: reticles of growing detail.
QImage Reticle(int index, int size) {
    QImage img = Canvas(size, size);
    Painter p(&img);
    // r is inset 2 px from the picture edge, so a 42-px picture gives r = 19.
    const QPointF c(size / 2.0, size / 2.0);
    const double r = size / 2.0 - 2;
    p.setBrush(QColor(0x12, 0x15, 0x1A));
    p.setPen(QPen(QColor(0x3A, 0x42, 0x50), 1));
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kCtl, 1.6));
    // Details add up with index: 2 adds a ring at 0.62r, 3 four ticks from 0.3r to 0.85r, 4 an
    // inner ring at 0.32r, and 5 three short bars below centre 4 px apart. Every index keeps the
    // outer circle and the centre dot.
    if (index >= 2) p.drawEllipse(c, r * 0.62, r * 0.62);
    if (index >= 3) {
        p.drawLine(QPointF(c.x() - r * 0.85, c.y()), QPointF(c.x() - r * 0.3, c.y()));
        p.drawLine(QPointF(c.x() + r * 0.3, c.y()), QPointF(c.x() + r * 0.85, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - r * 0.85), QPointF(c.x(), c.y() - r * 0.3));
        p.drawLine(QPointF(c.x(), c.y() + r * 0.3), QPointF(c.x(), c.y() + r * 0.85));
    }
    if (index >= 4) p.drawEllipse(c, r * 0.32, r * 0.32);
    if (index >= 5)
        for (int i = 1; i <= 3; ++i)
            p.drawLine(QPointF(c.x() - 3, c.y() + r * 0.3 + i * 4),
                       QPointF(c.x() + 3, c.y() + r * 0.3 + i * 4));
    p.setPen(Qt::NoPen);
    p.setBrush(kCtl);
    p.drawEllipse(c, 2.2, 2.2);
    return img;
}

// Background of the macro insert box (207 x 162); kind 0 delay, 1 key, 2 X/Y.
QImage InsertBase(int kind) {
    QImage img = Canvas(207, 162);
    Painter p(&img);
    const QRectF r(0.5, 0.5, 206, 161);
    QPainterPath path;
    path.addRoundedRect(r, 10, 10);
    QLinearGradient g(0, 0, 0, 162);
    g.setColorAt(0, QColor(0x25, 0x2B, 0x35));
    g.setColorAt(1, QColor(0x1B, 0x1F, 0x27));
    p.fillPath(path, g);
    p.setPen(QPen(Alpha(kCtl, 0.6), 1));
    p.drawPath(path);
    p.fillRect(QRectF(10, 36, 187, 1), QColor(0x34, 0x3C, 0x4A));
    // kind glyph, in the free place right of the record button and above OK
    p.setPen(QPen(Alpha(kCtl, 0.25), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The glyph centre is fixed at (184,108). Kind 0 draws a clock face, 1 a key cap, and any
    // other value crossed lines with arrowheads pointing right and up.
    const QPointF c(184, 108);
    if (kind == 0) {
        p.drawEllipse(c, 11, 11);
        p.drawLine(c, c + QPointF(0, -7));
        p.drawLine(c, c + QPointF(5, 3));
    } else if (kind == 1) {
        p.drawRoundedRect(QRectF(c.x() - 11, c.y() - 10, 22, 20), 4, 4);
        p.drawLine(QPointF(c.x() - 5, c.y() + 4), QPointF(c.x() + 5, c.y() + 4));
    } else {
        p.drawLine(c + QPointF(-11, 0), c + QPointF(11, 0));
        p.drawLine(c + QPointF(0, -11), c + QPointF(0, 11));
        p.drawLine(c + QPointF(8, -3), c + QPointF(11, 0));
        p.drawLine(c + QPointF(8, 3), c + QPointF(11, 0));
        p.drawLine(c + QPointF(-3, -8), c + QPointF(0, -11));
        p.drawLine(c + QPointF(3, -8), c + QPointF(0, -11));
    }
    return img;
}

// Dialog background: the panel is visible, the rest is the see-through colour.
QImage DialogBackground() {
    QImage img = Canvas(kMsgW, kMsgH);
    Painter p(&img);
    // The panel rectangle comes from the layout; ApplyShape later turns everything around it into
    // exact maroon.
    const QRectF r = QRectF(kDialogPanel);
    QPainterPath shape;
    shape.addRoundedRect(r, 12, 12);
    p.fillPath(shape, QColor(0x1B, 0x1F, 0x27));
    p.save();
    p.setClipPath(shape);
    // Clipped to the panel, the header strip, its accent hairline (strongest 30 % across) and the
    // bottom-right glow keep to the rounded shape.
    p.fillRect(QRectF(r.left(), r.top(), r.width(), kDialogHeaderH), kHeaderColor);
    QLinearGradient line(r.left(), 0, r.right(), 0);
    line.setColorAt(0, Alpha(kCtl, 0));
    line.setColorAt(0.3, Alpha(kCtl, 0.9));
    line.setColorAt(1, Alpha(kCtl, 0));
    p.fillRect(QRectF(r.left(), r.top() + kDialogHeaderH - 1, r.width(), 1), line);
    QRadialGradient glow(r.bottomRight(), 300);
    glow.setColorAt(0, Alpha(kCtl, 0.07));
    glow.setColorAt(1, Alpha(kCtl, 0));
    p.fillRect(r.adjusted(0, kDialogHeaderH, 0, 0), glow);
    p.restore();
    p.setPen(QPen(QColor(0x34, 0x3C, 0x4A), 2));
    p.drawPath(shape);
    // Painting must end before ApplyShape reads the image.
    p.end();
    return ApplyShape(img, shape);
}

// Update page banner (shared by all skins, so it carries no words).
QImage UpdateBanner() {
    QImage img = Canvas(540, 102);
    Painter p(&img);
    QPainterPath card;
    card.addRoundedRect(QRectF(0.5, 0.5, 539, 101), 12, 12);
    QLinearGradient g(0, 0, 540, 0);
    g.setColorAt(0, QColor(0x22, 0x28, 0x32));
    g.setColorAt(1, QColor(0x1A, 0x1E, 0x26));
    p.fillPath(card, g);
    p.setPen(QPen(QColor(0x30, 0x37, 0x44), 1));
    p.drawPath(card);
    // chip with an upward arrow
    const QRectF chip(26, 24, 54, 54);
    p.setPen(QPen(kCtl, 2));
    // Four pins per chip side, 10 px apart starting 12 px from the corner, each 7 px long. They
    // end at the chip edge, which is filled afterwards.
    for (int i = 0; i < 4; ++i) {
        const double o = 12 + i * 10;
        p.drawLine(QPointF(chip.left() + o, chip.top() - 7), QPointF(chip.left() + o, chip.top()));
        p.drawLine(QPointF(chip.left() + o, chip.bottom()),
                   QPointF(chip.left() + o, chip.bottom() + 7));
        p.drawLine(QPointF(chip.left() - 7, chip.top() + o), QPointF(chip.left(), chip.top() + o));
        p.drawLine(QPointF(chip.right(), chip.top() + o),
                   QPointF(chip.right() + 7, chip.top() + o));
    }
    p.setBrush(QColor(0x12, 0x15, 0x1A));
    p.drawRoundedRect(chip, 6, 6);
    p.setPen(QPen(kText, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The arrow is centred on x 53, the chip's middle (26 + 27), and points up from y 64 to y 38.
    p.drawLine(QPointF(53, 64), QPointF(53, 38));
    p.drawLine(QPointF(43, 48), QPointF(53, 38));
    p.drawLine(QPointF(63, 48), QPointF(53, 38));
    // path field for the file name
    Field(p, QRectF(106, 60, 418, 26));
    // globe (the web link lies on it)
    const QPointF c(508, 22);
    p.setPen(QPen(kMuted, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 11, 11);
    p.drawEllipse(c, 4.5, 11);
    p.drawLine(QPointF(c.x() - 11, c.y()), QPointF(c.x() + 11, c.y()));
    return img;
}

QImage WaitFrame(int frame, int frames) {
    QImage img = Canvas(200, 192);
    Painter p(&img);
    const QPointF c(100, 96);
    const double r = 52;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 30), 9));
    p.drawEllipse(c, r, r);
    // The negative angle advances the arc clockwise from frame to frame. With 24 frames, frame 6
    // gives −90°.
    const double angle = -360.0 * frame / frames;  // clockwise
    QConicalGradient cg(c, angle);
    cg.setColorAt(0, Alpha(kCtl, 1));
    cg.setColorAt(0.35, Alpha(kCtl, 0.5));
    cg.setColorAt(0.72, Alpha(kCtl, 0));
    cg.setColorAt(1, Alpha(kCtl, 0));
    p.setPen(QPen(QBrush(cg), 9, Qt::SolidLine, Qt::FlatCap));
    QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // drawArc takes angles in sixteenths of a degree. The arc starts at the head and runs 260°
    // counter-clockwise, where the conical gradient fades to nothing after 72 % of the turn.
    p.drawArc(box, static_cast<int>(angle * 16), static_cast<int>(260 * 16));
    // bright head with a glow
    const double a = angle * M_PI / 180;
    // y is subtracted because Qt's arc angles run counter-clockwise on a y-down screen. For frame
    // 6, a = −π/2 gives a head at (100,148), straight below the centre.
    const QPointF head(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
    QRadialGradient glow(head, 18);
    glow.setColorAt(0, Alpha(kCtl, 0.6));
    glow.setColorAt(1, Alpha(kCtl, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(head, 18, 18);
    p.setBrush(QColor(0xE8, 0xFA, 0xFF));
    p.drawEllipse(head, 5, 5);
    // pulsing centre
    const double pulse = 0.5 + 0.5 * std::sin(2 * M_PI * frame / frames);
    p.setBrush(Alpha(kCtl, 0.15 + 0.25 * pulse));
    p.drawEllipse(c, 14 + 4 * pulse, 14 + 4 * pulse);
    p.setBrush(Alpha(kText, 0.9));
    p.drawEllipse(c, 5, 5);
    return img;
}

QImage AppIcon() {
    QImage img = Canvas(256, 256);
    Painter p(&img);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(8, 8, 240, 240), 52, 52);
    QLinearGradient g(0, 8, 0, 248);
    g.setColorAt(0, QColor(0x22, 0x27, 0x31));
    g.setColorAt(1, QColor(0x0D, 0x0F, 0x13));
    p.fillPath(tile, g);
    p.save();
    p.setClipPath(tile);
    QRadialGradient glow(QPointF(128, 200), 150);
    glow.setColorAt(0, Alpha(kCtl, 0.45));
    glow.setColorAt(1, Alpha(kCtl, 0));
    p.fillRect(QRect(0, 0, 256, 256), glow);
    p.restore();
    p.setPen(QPen(Alpha(kCtl, 0.7), 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tile);
    // At scale 0.55 the 334-unit body is about 184 px tall, ending near y 220 inside the tile's
    // bottom at 248.
    DrawMouse(p, 128, 36, 0.55, kCtl, false);
    return img;
}

}  // namespace

QStringList MakeAll(const QString& root) {
    // Makes each skin's pictures and layout text, then the pictures shared by all skins, then the
    // waiting animation frames.
    Output out{root, {}, true};
    for (int n = 1; n <= 3; ++n) {
        const Skin& s = SkinByIndex(n);
        const QString dir = QString("skin%1").arg(n), L = QString("L%1_").arg(n);
        // Background is already cut by ApplyShape, so it is written as is. AvoidMaroon would
        // otherwise turn its opaque maroon outside into red 129.
        out.Write(dir, L + "BackGround", Background(s));
        QImage pages[5] = {KeyPage(s), AdvancedPage(s), LightPage(s), MacroPage(s), FirePage(s)};
        for (int i = 0; i < 5; ++i) {
            // Page pictures may hold antialiased pixels that land on the see-through colour, so
            // each is nudged before writing.
            AvoidMaroon(pages[i]);
            out.Write(dir, L + QString("Back%1").arg(i + 1), pages[i]);
        }
        // The layout text goes to resources/text/org<n>.ini. Unlike the picture folders, nothing
        // here creates that folder, so it must already exist.
        QFile layout(root + QString("/resources/text/org%1.ini").arg(n));
        if (!layout.open(QIODevice::WriteOnly) || layout.write(LayoutResource(s)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(layout.fileName()));
            out.ok = false;
        }
    }
    // The image is taken by value, so AvoidMaroon changes the function's own copy before writing.
    auto shared = [&](const QString& name, QImage image, PngType type = PngType::Rgba) {
        AvoidMaroon(image);
        out.Write("shared", name, image, type);
    };
    shared("Update", UpdateBanner());
    for (int i = 0; i < 3; ++i) {
        // State 0, 1, 2 becomes suffix _01, _02, _03. For most buttons _02 is hover, but for WebS
        // it is pressed.
        const QString k = QString("_0%1").arg(i + 1);
        shared("BtnS" + k, TextButton(110, 27, i, false));
        shared("SetS" + k, NavButton(i));
        // The close cross is stored without alpha; its background was painted in the header colour
        // for that reason.
        shared("ExitS" + k, CloseCross(i), PngType::Rgb);
        shared("WebS" + k, WebButton(i));
        shared("MacroS" + k, TextButton(110, 27, i, true));
        shared("MacroBtnS" + k, TextButton(44, 27, i, true));
    }
    shared("KeyS_01", KeyLabel(0));
    shared("KeyS_02", KeyLabel(1));
    shared("CbS_D", CheckMark(false));
    shared("CbS_E", CheckMark(true));
    shared("RdS_D", RadioMark(false));
    shared("RdS_E", RadioMark(true));
    shared("Bar1_D", BarCell(26, 18, false, false));
    shared("Bar1_E", BarCell(26, 18, true, false));
    shared("Bar2_D", BarCell(20, 18, false, true));
    shared("Bar2_E", BarCell(20, 18, true, true));
    // The swatch frame is stored as grey + alpha, keeping its see-through middle.
    shared("Col_F", SwatchFrame(), PngType::GreyAlpha);
    for (int g = 1; g <= 7; ++g) {
        shared(QString("Gun%1_01").arg(g), GunCard(g, false));
        shared(QString("Gun%1_02").arg(g), GunCard(g, true));
    }
    // Picture sizes for fire modes 1 to 5; mode m + 1 gets Reticle(m + 1, modeSize[m]).
    const int modeSize[5] = {42, 52, 42, 52, 62};
    for (int m = 0; m < 5; ++m)
        shared(QString("GunMode%1").arg(m + 1), Reticle(m + 1, modeSize[m]));
    shared("InsertDelayBase", InsertBase(0));
    shared("InsertKeyBase", InsertBase(1));
    shared("InsertXYBase", InsertBase(2));
    // Written without the shared helper for the same reason as Background: ApplyShape already made
    // its outside exact maroon, which AvoidMaroon would break.
    out.Write("shared", "Msg", DialogBackground());
    shared("AppIcon", AppIcon());
    constexpr int kFrames = 24;
    for (int f = 0; f < kFrames; ++f) {
        QImage frame = WaitFrame(f, kFrames);
        AvoidMaroon(frame);
        // Frames are named WaitGif_00 to WaitGif_23; arg pads f to two digits with '0'.
        out.Write("wait", QString("WaitGif_%1").arg(f, 2, 10, QChar('0')), frame);
    }
    // Any failed write, picture or layout text, makes the result an empty list instead of a
    // partial one.
    return out.ok ? out.names : QStringList();
}

}  // namespace art
