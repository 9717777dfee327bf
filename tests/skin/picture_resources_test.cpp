// The built-in skin pictures: every picture the window loads exists with its size and PNG colour
// type, the window and dialog backgrounds are see-through (maroon) exactly outside their shape,
// and no other picture carries the see-through colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "resources/resources.h"
#include "skin/ini.h"
#include "skin/png.h"

namespace tkmv {
namespace {

constexpr int kRgba = 6, kGreyAlpha = 4, kRgb = 2;  // PNG colour types of the IHDR chunk
constexpr std::uint32_t kMaroon = 0xFF800000;       // opaque RGB (128, 0, 0)

// The expected shape of one named resource, checked both from the raw PNG header and from the
// decoded picture.
struct PictureShape {
    std::string name;
    int width;
    int height;
    int colour_type;
};

// The picture table: name, size, colour type.
std::vector<PictureShape> PictureTable() {
    std::vector<PictureShape> t;
    // Each of the three layouts L1 to L3 has the same six pictures at the same sizes.
    for (int n = 1; n <= 3; ++n) {
        const std::string l = "L" + std::to_string(n) + "_";
        t.push_back({l + "BackGround", 1030, 662, kRgba});
        t.push_back({l + "Back1", 680, 380, kRgba});
        t.push_back({l + "Back2", 800, 374, kRgba});
        t.push_back({l + "Back3", 800, 374, kRgba});
        t.push_back({l + "Back4", 800, 374, kRgba});
        t.push_back({l + "Back5", 826, 575, kRgba});
    }
    t.push_back({"Update", 540, 102, kRgba});
    // Each button has three state pictures with suffixes _01 to _03; ExitS alone is plain RGB with
    // no alpha, which the close-cross test relies on.
    for (const char* state : {"_01", "_02", "_03"}) {
        t.push_back({std::string("BtnS") + state, 110, 27, kRgba});
        t.push_back({std::string("SetS") + state, 100, 30, kRgba});
        t.push_back({std::string("ExitS") + state, 18, 18, kRgb});
        t.push_back({std::string("WebS") + state, 200, 66, kRgba});
        t.push_back({std::string("MacroS") + state, 110, 27, kRgba});
        t.push_back({std::string("MacroBtnS") + state, 44, 27, kRgba});
    }
    t.push_back({"KeyS_01", 170, 27, kRgba});
    t.push_back({"KeyS_02", 170, 27, kRgba});
    t.push_back({"CbS_D", 16, 16, kRgba});
    t.push_back({"CbS_E", 16, 16, kRgba});
    t.push_back({"RdS_D", 15, 15, kRgba});
    t.push_back({"RdS_E", 15, 15, kRgba});
    t.push_back({"Bar1_D", 26, 18, kRgba});
    t.push_back({"Bar1_E", 26, 18, kRgba});
    t.push_back({"Bar2_D", 20, 18, kRgba});
    t.push_back({"Bar2_E", 20, 18, kRgba});
    t.push_back({"Col_F", 30, 30, kGreyAlpha});
    for (int g = 1; g <= 7; ++g) {
        t.push_back({"Gun" + std::to_string(g) + "_01", 120, 56, kRgba});
        t.push_back({"Gun" + std::to_string(g) + "_02", 120, 56, kRgba});
    }
    // The five GunMode pictures are square, with side lengths 42, 52, 42, 52 and 62 in order.
    const int mode_size[5] = {42, 52, 42, 52, 62};
    for (int m = 0; m < 5; ++m)
        t.push_back({"GunMode" + std::to_string(m + 1), mode_size[m], mode_size[m], kRgba});
    t.push_back({"InsertDelayBase", 207, 162, kRgba});
    t.push_back({"InsertKeyBase", 207, 162, kRgba});
    t.push_back({"InsertXYBase", 207, 162, kRgba});
    t.push_back({"Msg", 1000, 660, kRgba});
    t.push_back({"AppIcon", 256, 256, kRgba});
    return t;
}

// Width, height, bit depth and colour type straight from the IHDR chunk.
struct Header {
    // A colour type of -1 never matches a real PNG type, so an unfilled header cannot pass a
    // comparison.
    int width = 0, height = 0, bit_depth = 0, colour_type = -1;
};

// The IHDR fields are read at fixed offsets, so the file must hold at least 33 bytes: 8 of
// signature, 4 of length, 4 of chunk type, 13 of IHDR data and 4 of CRC. A shorter file, a wrong
// signature or a first chunk other than IHDR gives no header.
std::optional<Header> ReadHeader(Bytes png) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 33 || !std::equal(kSignature, kSignature + 8, png.begin())) return {};
    if (std::string(png.begin() + 12, png.begin() + 16) != "IHDR") return {};
    auto be32 = [&](std::size_t at) {
        // Width and height are big-endian 32-bit values at offsets 16 and 20; bit depth and colour
        // type are the single bytes at 24 and 25.
        return static_cast<int>((png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) |
                                png[at + 3]);
    };
    return Header{be32(16), be32(20), png[24], png[25]};
}

// Frame names are two-digit numbered, WaitGif_00 to WaitGif_99. The search stops at the first
// missing name, so frames after a gap are not found.
std::vector<std::string> WaitFrames() {
    std::vector<std::string> frames;
    for (int i = 0; i < 100; ++i) {
        const std::string name = std::string("WaitGif_") + (i < 10 ? "0" : "") + std::to_string(i);
        if (!FindResource(name)) break;
        frames.push_back(name);
    }
    return frames;
}

// Both the file's own header and the decoded result are checked, so a picture that decodes to the
// right size with the wrong bit depth or colour type still fails.
TEST(PictureResources, EveryPictureHasItsSizeAndColourType) {
    for (const PictureShape& want : PictureTable()) {
        SCOPED_TRACE(want.name);
        const auto bytes = FindResource(want.name);
        ASSERT_TRUE(bytes.has_value()) << "missing picture";
        const auto header = ReadHeader(*bytes);
        ASSERT_TRUE(header.has_value()) << "not a PNG";
        EXPECT_EQ(header->width, want.width);
        EXPECT_EQ(header->height, want.height);
        EXPECT_EQ(header->bit_depth, 8);
        EXPECT_EQ(header->colour_type, want.colour_type);
        const auto picture = LoadPicture(want.name);
        ASSERT_TRUE(picture.ok()) << picture.error().message;
        EXPECT_EQ(picture->width, want.width);
        EXPECT_EQ(picture->height, want.height);
    }
}

TEST(PictureResources, WaitAnimationIsAnUnbrokenRunOfFrames) {
    const std::vector<std::string> frames = WaitFrames();
    ASSERT_GE(frames.size(), 8u);
    EXPECT_FALSE(FindResource("WaitGif_" + std::to_string(frames.size())).has_value());
    std::vector<std::uint8_t> previous;
    for (const std::string& name : frames) {
        SCOPED_TRACE(name);
        // WaitFrames only lists names FindResource found, so dereferencing here is backed by that
        // search.
        const auto header = ReadHeader(*FindResource(name));
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->colour_type, kRgba);
        const auto picture = LoadPicture(name);
        ASSERT_TRUE(picture.ok());
        EXPECT_EQ(picture->width, 200);
        EXPECT_EQ(picture->height, 192);
        // The top byte of Argb is alpha, so zero means a fully transparent corner.
        EXPECT_EQ(picture->Argb(0, 0) >> 24, 0u) << "the corners are transparent";
        // The first frame is compared with an empty vector, so only consecutive real frames can
        // collide.
        EXPECT_NE(picture->rgba, previous) << "each frame moves";
        previous = picture->rgba;
    }
}

// The see-through colour lies exactly outside the rounded window: the corners are maroon, and the
// whole window except the four corner squares holds no maroon pixel.
TEST(PictureResources, WindowBackgroundsAreSeeThroughOnlyOutsideTheirShape) {
    for (const char* name : {"L1_BackGround", "L2_BackGround", "L3_BackGround"}) {
        SCOPED_TRACE(name);
        const auto picture = LoadPicture(name);
        ASSERT_TRUE(picture.ok());
        // A pixel counts as corner only when it is within 14 of both a vertical and a horizontal
        // edge. For the 1030 by 662 background these are x < 14 or x >= 1016, together with y < 14
        // or y >= 648.
        const int w = picture->width, h = picture->height, corner = 14;
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            EXPECT_EQ(picture->Argb(x, y), kMaroon) << x << "," << y;
        int stray = 0, translucent = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t c = picture->Argb(x, y);
                const bool in_corner =
                    (x < corner || x >= w - corner) && (y < corner || y >= h - corner);
                // Maroon anywhere outside the four corner squares, including along the straight
                // edges, would cut a hole in the window.
                stray += c == kMaroon && !in_corner;
                // This is checked over every pixel, corners included, since the see-through maroon
                // is itself fully opaque.
                translucent += (c >> 24) != 0xFF;
            }
        EXPECT_EQ(stray, 0);
        EXPECT_EQ(translucent, 0) << "the window background is opaque";
    }
}

TEST(PictureResources, DialogBackgroundShowsOnlyItsPanel) {
    const auto msg = LoadPicture("Msg");
    ASSERT_TRUE(msg.ok());
    EXPECT_EQ(msg->Argb(0, 0), kMaroon);
    EXPECT_EQ(msg->Argb(msg->width - 1, msg->height - 1), kMaroon);
    EXPECT_NE(msg->Argb(msg->width / 2, msg->height / 2), kMaroon);
    int panel = 0;
    for (int y = 0; y < msg->height; ++y)
        for (int x = 0; x < msg->width; ++x) panel += msg->Argb(x, y) != kMaroon;
    // At least 30000 pixels, for example a 200 by 150 panel, must be something other than maroon.
    EXPECT_GT(panel, 200 * 150) << "the panel is large enough for the dialog controls";
}

// Pictures lie on the window, so an opaque maroon pixel in any of them would be a hole.
TEST(PictureResources, NoOtherPictureHoldsTheSeeThroughColour) {
    std::vector<std::string> names;
    for (const PictureShape& want : PictureTable()) names.push_back(want.name);
    for (const std::string& frame : WaitFrames()) names.push_back(frame);
    for (const std::string& name : names) {
        // Msg and the three window backgrounds are the only pictures allowed to hold maroon.
        if (name == "Msg" || name.find("_BackGround") != std::string::npos) continue;
        const auto picture = LoadPicture(name);
        ASSERT_TRUE(picture.ok()) << name;
        int maroon = 0;
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x) maroon += picture->Argb(x, y) == kMaroon;
        EXPECT_EQ(maroon, 0) << name;
    }
}

// The close cross has no alpha: its surroundings must match the title strip where each layout
// puts it.
TEST(PictureResources, CloseCrossBlendsIntoTheTitleStrip) {
    const auto cross = LoadPicture("ExitS_01");
    ASSERT_TRUE(cross.ok());
    for (int n = 1; n <= 3; ++n) {
        const std::string section = "org" + std::to_string(n);
        const auto layout = IniFile::FromResource(section);
        ASSERT_TRUE(layout.ok());
        // Btn_A4_X and Btn_A4_Y in each orgN layout section give where the cross is drawn on that
        // layout's background.
        const auto x = layout->Int(section, "Btn_A4_X"), y = layout->Int(section, "Btn_A4_Y");
        ASSERT_TRUE(x.ok() && y.ok());
        const auto background = LoadPicture("L" + std::to_string(n) + "_BackGround");
        ASSERT_TRUE(background.ok());
        // The cross is 18 by 18, so offsets 0 and 17 are its four corner pixels, compared with the
        // background pixels they cover.
        for (auto [dx, dy] : {std::pair{0, 0}, {17, 0}, {0, 17}, {17, 17}})
            EXPECT_EQ(cross->Argb(dx, dy), background->Argb(*x + dx, *y + dy)) << section;
    }
}

// The recoil page's picture covers the whole page panel of the background: its cut corner is the
// panel's, drawn in greys, with none of the skin's accent a card of its own would have there.
TEST(PictureResources, RecoilPagePictureCornerIsThePanelsCorner) {
    for (const char* name : {"L1_Back5", "L2_Back5", "L3_Back5"}) {
        SCOPED_TRACE(name);
        const auto picture = LoadPicture(name);
        ASSERT_TRUE(picture.ok());
        int coloured = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const std::uint32_t c = picture->Argb(x, y);
                // Pixels with alpha below 0x40 are mostly transparent and are skipped.
                if ((c >> 24) < 0x40) continue;
                const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                // A pixel counts as coloured when its channel spread exceeds 40. For example (120,
                // 100, 90) spreads 30 and passes as grey, while (200, 60, 60) spreads 140 and
                // counts.
                coloured += std::max({r, g, b}) - std::min({r, g, b}) > 40;
            }
        EXPECT_EQ(coloured, 0);
    }
}

}  // namespace
}  // namespace tkmv
