/*
 * Tests the engineer editor in two layers: pure helpers first, then an EngineerEditor driven
 * against the virtual mouse. The helpers are the bit composition of option bytes, the option
 * tables, the patch-code header and checksum, hex parsing and register names. SessionRig supplies
 * the image, the transfer and the mouse. Each test reads back what was sent (rig.Sets()), the
 * image and the mouse's working bytes or EEPROM. PatchFileTest adds a temporary directory per test
 * for patch and firmware files.
 */
#include "engineer/engineer_editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/session_rig.h"

namespace tkmv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::SessionRig;
using testing::WriteFieldReport;

// ---- Pure parts ----

TEST(EngineerOptions, ComposeReplacesOnlyTheFieldsBits) {
    struct Case {
        std::uint8_t byte;
        BitField field;
        std::uint8_t value;
        std::uint8_t expected;
    };
    // In every case the bits outside the field keep their value and only the field takes the new
    // value. For example, 0xAA becomes 0xBA, where only bit 4 changes.
    const Case cases[] = {
        {0xFF, field::kCPIIndication, 2, 0xEF},    // "Fade " into 0xFF
        {0x00, field::kCPIPrescaleSel, 3, 0x30},   // "1.00x" sets bits 5..4
        {0x07, field::kICType, 3, 0xC7},           // bits 2..0 of byte 4 left as read
        {0xF0, field::kProfileLEDFlash, 1, 0xF1},  // bits 7..4 of byte 8 left as read
        {0xFF, field::kLEDCtrl0, 0, 0x7F},
        {0xAA, field::kRepRate, 7, 0xBA},  // a value wider than the field is cut
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComposeOptionByte(c.byte, c.field, c.value), c.expected)
            << "byte " << HexText2(c.byte) << " value " << int{c.value};
    }
}

// Each option holds items (captions), values (the field value each item writes) and shown (for
// every possible field value, the item displayed). Writing and showing are separate mappings. So
// cb_CPIIndication item 0 writes 1, yet a stored 0 still shows item 0.
TEST(EngineerOptions, ItemsWriteAndShowThroughTheirOwnTables) {
    struct Case {
        const char* control;
        int item;
        std::uint8_t written;  // field value written for the item
        std::uint8_t read;     // a field value read ...
        int shown;             // ... and the item it shows
    };
    const Case cases[] = {
        {"cb_CPIIndication", 0, 1, 0, 0},  // a stored 0 shows "No Indication"
        {"cb_CPIIndication", 1, 2, 1, 0},
        {"cb_CPIIndication", 2, 3, 3, 2},
        {"cb_CPISet", 0, 3, 0, 3},          // "800,1200,1600,2400" writes 3; 0 shows "400,...,2400"
        {"cb_CPIPrescaleSel", 0, 3, 0, 3},  // "1.00x" writes 3; 0 shows "1.33x"
        {"cb_CPIPrescaleSel", 1, 1, 2, 2},
        {"cb_ICType", 1, 1, 1, 1},  // the two "7450" items stay apart
        {"cb_LEDModeFuse", 3, 3, 3, 3},
    };
    for (const Case& c : cases) {
        const EngineerOption* o = FindEngineerOption(c.control);
        ASSERT_NE(o, nullptr) << c.control;
        EXPECT_EQ(o->values[static_cast<std::size_t>(c.item)], c.written) << c.control;
        EXPECT_EQ(o->shown[c.read], c.shown) << c.control;
    }
    // There are 23 options. For each, items and values run in parallel, and shown has 2^width
    // entries, so any field value read from the mouse maps to some item.
    EXPECT_EQ(EngineerOptions().size(), 23u);
    for (const EngineerOption& o : EngineerOptions()) {
        EXPECT_EQ(o.items.size(), o.values.size()) << o.control;
        EXPECT_EQ(o.shown.size(), std::size_t{1} << o.field.width) << o.control;
    }
    EXPECT_EQ(FindEngineerOption("cb_CPIIndication")->items[1], "Fade ");
}

// With a zero area, header bytes 0..7 are rewritten and bytes 8..15 are left as they were. The
// checksum lands in bytes 6..7.
TEST(PatchCode, HeaderCarriesTheAreaChecksum) {
    std::array<std::uint8_t, 16> header{};
    header.fill(0xEE);
    std::array<std::uint8_t, 512> area{};
    CheckEEPatchCodeSection(header, area);
    EXPECT_THAT(std::vector(header.begin(), header.begin() + 8),
                ElementsAre(0x04, 0x00, 0x02, 0x00, 0x00, 0x1A, 0x01, 0x5A));
    EXPECT_EQ(header[8], 0xEE);  // bytes 8..15 kept
    EXPECT_EQ(header[15], 0xEE);
    area.fill(0xFF);  // 512 x 255 = 0x1FE00: the sum is taken modulo 65536
    // 0x1FE00 keeps 0xFE00, and XOR with 0x015A gives 0xFF5A; the zero area above gave 0x015A
    // itself.
    EXPECT_EQ(PatchCodeChecksum(area), 0xFE00 ^ 0x015A);
}

// ParseHexDigits takes 1 up to the given count of hex digits in either case. Empty, over-long and
// non-hex text give no value. In the cases here a register's offset is its id + 9: 0 goes to 9, 31
// to 40 and 32 to 41.
TEST(EngineerText, HexDigits) {
    EXPECT_EQ(ParseHexDigits("7241", 4), 0x7241u);
    EXPECT_EQ(ParseHexDigits("1fF", 4), 0x1FFu);
    EXPECT_FALSE(ParseHexDigits("", 4));
    EXPECT_FALSE(ParseHexDigits("12345", 4));
    EXPECT_FALSE(ParseHexDigits("G1", 4));
    EXPECT_EQ(EngineerRegisterName(0), "Avg_lb_lq");
    EXPECT_EQ(EngineerRegisterName(31), "LEDInit0");
    EXPECT_EQ(EngineerRegisterOffset(32), 41u);
}

// ---- On the virtual mouse ----

struct EngineerRig : SessionRig {
    // The two lambdas read the link's state each time they are called. Tests can therefore flip
    // SetBusyReading later and the editor sees it.
    EngineerEditor editor{image(),
                          transfer(),
                          {[this] { return session.Link().BusyReading(); },
                           [this] { return session.Link().HandlesOpen(); }}};
    // Every test starts with the rig connected.
    EngineerRig() { Connect(); }
};

// One item rewrites the whole byte 5, composed from the image's 0xFF. Item 1 writes value 2, which
// gives 0xEF as in the first compose case. The image, the mouse and the view then agree.
TEST(EngineerEditorTest, AnOptionWritesItsWholeByte) {
    EngineerRig rig;
    rig.image().SetByte(5, 0xFF);
    const EngineerResult r = rig.editor.SelectOption(*FindEngineerOption("cb_CPIIndication"), 1);
    EXPECT_TRUE(r.ok());
    EXPECT_THAT(rig.Sets(), ElementsAre(WriteFieldReport(5, 0xEF)));
    EXPECT_EQ(rig.image().Byte(5), 0xEF);
    EXPECT_EQ(rig.mouse.Working()[5], 0xEF);
    EXPECT_EQ(rig.editor.View().optionItems[5], 1);
}

// The report rate sits in option byte 1. Selecting the current item sends it without a restart.
// Another item restarts the mouse once, and the session finds and reads it again.
TEST(EngineerEditorTest, AChangedReportRateRestartsTheMouse) {
    EngineerRig rig;
    const EngineerOption& rate = *FindEngineerOption("cb_RepRate");
    const int current = rig.editor.View().optionItems[1];
    rig.editor.SelectOption(rate, current);  // same rate: written, no restart
    EXPECT_EQ(rig.mouse.RestartCount(), 0);
    const EngineerResult r = rig.editor.SelectOption(rate, current == 0 ? 1 : 0);
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(rig.mouse.RestartCount(), 1);
    EXPECT_TRUE(rig.session.LastRead());  // found and read again
}

// Register 31 (LEDInit0, working byte 40, starting at 0x1C) gets a fresh rig per case, so sets and
// image never carry over between cases.
TEST(EngineerEditorTest, RegisterEdits) {
    struct Case {
        const char* text;
        std::vector<std::string> sets;
        std::string shown;
    };
    // shown is the text the edit box must now hold, and empty leaves it as typed. For example
    // "1FF" is above 255 and becomes FF.
    const Case cases[] = {
        {"1FF", {WriteFieldReport(40, 0xFF)}, "FF"},  // above 255: "FF" shown and sent
        {"3c", {WriteFieldReport(40, 0x3C)}, ""},
        {"", {}, ""},  // empty: nothing sent while the value is typed again
        // Non-hex text sends nothing, and the edit shows what the mouse holds again.
        {"X1", {}, "1C"},
        {"G", {}, "1C"},
        {"1G", {}, "1C"},
    };
    for (const Case& c : cases) {
        EngineerRig rig;
        const std::uint8_t before = rig.image().LEDInit0();
        ASSERT_EQ(before, 0x1C);
        const EngineerResult r = rig.editor.EditRegister(31, c.text);
        EXPECT_EQ(rig.Sets(), c.sets) << c.text;
        EXPECT_EQ(r.shownText, c.shown) << c.text;
        // After a send the image matches the mouse's byte 40. Without one the image keeps 0x1C.
        if (!c.sets.empty()) {
            EXPECT_EQ(rig.image().LEDInit0(), rig.mouse.Working()[40]) << c.text;
        } else {
            EXPECT_EQ(rig.image().LEDInit0(), before) << c.text;
        }
    }
}

// Register 0 is working byte 9. A later vendor section write must carry the edited image byte
// rather than the value first read.
TEST(EngineerEditorTest, ARegisterEditSurvivesALaterVendorSectionWrite) {
    EngineerRig rig;
    ASSERT_TRUE(rig.editor.EditRegister(0, "5A").ok());
    ASSERT_TRUE(rig.transfer().WriteVendorSection());
    EXPECT_EQ(rig.mouse.Working()[9], 0x5A);
}

// While the link reports BusyReading, both an option select and a VID change fail. After the flag
// clears, nothing has been sent and byte 5 is unchanged.
TEST(EngineerEditorTest, NothingIsSentOrStoredWhileTheImageIsShown) {
    EngineerRig rig;
    const std::uint8_t before = rig.image().Byte(5);
    rig.session.Link().SetBusyReading(true);
    EXPECT_FALSE(rig.editor.SelectOption(*FindEngineerOption("cb_Package"), 0).ok());
    EXPECT_FALSE(rig.editor.SetVid("1234").ok());
    rig.session.Link().SetBusyReading(false);
    EXPECT_THAT(rig.Sets(), IsEmpty());
    EXPECT_EQ(rig.image().Byte(5), before);
}

// A write sends command 0x01 with address bytes 72 41 and the value. A read sends command 0x02
// with the same address. The preset writes 0x7241, 0x7242 and 0x7243 in that order.
TEST(EngineerEditorTest, XDataReadWriteAndPreset) {
    EngineerRig rig;
    ASSERT_TRUE(rig.editor.WriteXData("7241", "5a").ok());
    EngineerResult r = rig.editor.ReadXData("7241");
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.shownText, "5A");
    EXPECT_THAT(rig.Sets(), ElementsAre("40 01 72 41 5A 00 00 00", "40 02 72 41 00 01 00 00"));
    rig.mouse.ClearReports();
    ASSERT_TRUE(rig.editor.PresetXData().ok());
    EXPECT_THAT(rig.Sets(), ElementsAre("40 01 72 41 01 00 00 00", "40 01 72 42 06 00 00 00",
                                        "40 01 72 43 01 00 00 00"));
    EXPECT_EQ(rig.mouse.Register(0x7242), 0x06);
}

// refuseCommand 0x02 makes the mouse refuse the read command. The result is Failed, with no value
// and no shown text but a message.
TEST(EngineerEditorTest, AFailedXDataReadGivesNoValue) {
    EngineerRig rig;
    VirtualMouseFaults faults;
    faults.refuseCommand = 0x02;
    rig.mouse.SetFaults(faults);
    const EngineerResult r = rig.editor.ReadXData("7241");
    EXPECT_EQ(r.outcome, EngineerResult::Outcome::Failed);
    EXPECT_FALSE(r.value);
    EXPECT_TRUE(r.shownText.empty());
    EXPECT_FALSE(r.message.empty());
}

// "D1E" has three digits and is refused before anything is sent. Each set carries the address (00
// 00 for VID, 00 02 for PID), the two bytes high first, and 02 as the last byte.
TEST(EngineerEditorTest, VidAndPidNeedFourDigitsAndStayInTheImage) {
    EngineerRig rig;
    EXPECT_FALSE(rig.editor.SetVid("D1E").ok());
    EXPECT_THAT(rig.Sets(), IsEmpty());
    ASSERT_TRUE(rig.editor.SetVid("ABCD").ok());
    ASSERT_TRUE(rig.editor.SetPid("4a62").ok());
    EXPECT_THAT(rig.Sets(), ElementsAre("40 05 00 00 AB CD 00 02", "40 05 00 02 4A 62 00 02"));
    EXPECT_EQ(rig.image().VID(), 0xABCD);
    // A later vendor section write sends the new identity, not the one read.
    ASSERT_TRUE(rig.transfer().WriteVendorSection());
    EXPECT_EQ(rig.mouse.Working()[0], 0xAB);
}

// "Mouse" goes out three bytes a report at 0x6F, 0x72 … 0x7E, zero-padded through 0x7E. The last
// byte of each report counts the bytes it carries: 03, then 01 for the single byte at 0x7E, which
// is image byte 126.
TEST(EngineerEditorTest, TheUsbStringIsSentWithItsZeroTail) {
    EngineerRig rig;
    ASSERT_TRUE(rig.editor.SetUsbString("Mouse").ok());
    EXPECT_THAT(rig.Sets(), ElementsAre("40 05 00 6F 4D 6F 75 03", "40 05 00 72 73 65 00 03",
                                        "40 05 00 75 00 00 00 03", "40 05 00 78 00 00 00 03",
                                        "40 05 00 7B 00 00 00 03", "40 05 00 7E 00 00 00 01"));
    EXPECT_EQ(rig.image().USBDesc(), "Mouse");
    EXPECT_EQ(rig.image().Byte(126), 0);
}

// "300" is clamped to 255 and the shown text reports the clamp. The two numbers land at EEPROM 484
// and 485. The first set addresses 0x1E4, which is 484.
TEST(EngineerEditorTest, IdentityNumbersAreClampedStoredAndSent) {
    EngineerRig rig;
    const EngineerResult r = rig.editor.SetIdentityNumbers("300", "7");
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.shownText, "255");
    EXPECT_EQ(rig.image().ManuID(), 255);
    EXPECT_EQ(rig.image().ProdID(), 7);
    const auto e = rig.mouse.Eeprom();
    EXPECT_EQ(e[484], 255);
    EXPECT_EQ(e[485], 7);
    ASSERT_FALSE(rig.Sets().empty());
    EXPECT_EQ(rig.Sets().front(), "40 07 01 E4 00 0C 00 00");
}

// Each test gets its own directory, named by pid and test name and removed in TearDown. File(size)
// writes byte i as 0x10 + i % 7, so every byte's value follows from its position.
class PatchFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("tkmv-patch-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path File(std::size_t size) {
        const auto path = dir / ("patch" + std::to_string(size) + ".bin");
        std::ofstream out(path, std::ios::binary);
        for (std::size_t i = 0; i < size; ++i) out.put(static_cast<char>(0x10 + i % 7));
        return path;
    }
    std::filesystem::path dir;
};

// The area at 1024..1535 is set to 0xC3 first so that untouched bytes show. The header sits at
// EEPROM 1008..1023. A 100-byte file gives header bytes 8..15 and area bytes 0..83. The checksum
// at 1014..1015 covers all 512 area bytes, including the kept ones.
TEST_F(PatchFileTest, AShortFileFillsOnlyWhatItHolds) {
    EngineerRig rig;
    for (std::size_t i = 1024; i < 1536; ++i) rig.image().SetByte(i, 0xC3);
    const EngineerResult r = rig.editor.LoadPatchCode(File(100));
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(rig.mouse.RestartCount(), 1);
    const auto e = rig.mouse.Eeprom();
    EXPECT_EQ(e[1008], 0x04);
    EXPECT_EQ(e[1013], 0x1A);
    EXPECT_EQ(e[1016], 0x10 + 8 % 7);   // header bytes 8..15 from the file
    EXPECT_EQ(e[1024], 0x10 + 16 % 7);  // area byte 0 = file byte 16
    EXPECT_EQ(e[1024 + 83], 0x10 + 99 % 7);
    EXPECT_EQ(e[1024 + 84], 0xC3);  // beyond the file: kept
    std::array<std::uint8_t, 512> area{};
    std::copy(e.begin() + 1024, e.begin() + 1536, area.begin());
    EXPECT_EQ((e[1014] << 8) | e[1015], PatchCodeChecksum(area));
    // The two stores, then the restart.
    const auto sets = rig.Sets();
    ASSERT_GE(sets.size(), 3u);
    // 0x3F0 is 1008 and 0x10 is 16, matching the header. The area store names 0x400 = 1024 and
    // 0x200 = 512, and it is sent exactly once.
    EXPECT_EQ(sets[0], "40 07 03 F0 00 10 00 00");
    EXPECT_EQ(std::count(sets.begin(), sets.end(), "40 07 04 00 02 00 00 00"), 1);
}

// A copy of the image taken first. Loading a missing file must fail with a message naming it,
// leave every image byte equal and send nothing. Choosing it as firmware also fails and leaves no
// file loaded.
TEST_F(PatchFileTest, AnUnreadableFileChangesNothing) {
    EngineerRig rig;
    const ImageBytes before = [&] {
        ImageBytes b{};
        std::copy(rig.image().Bytes().begin(), rig.image().Bytes().end(), b.begin());
        return b;
    }();
    const EngineerResult r = rig.editor.LoadPatchCode(dir / "missing.bin");
    EXPECT_EQ(r.outcome, EngineerResult::Outcome::Failed);
    EXPECT_NE(r.message.find("missing.bin"), std::string::npos);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), rig.image().Bytes().begin()));
    EXPECT_THAT(rig.Sets(), IsEmpty());
    EXPECT_FALSE(rig.editor.ChooseFirmwareFile(dir / "missing.bin").ok());
    EXPECT_FALSE(rig.editor.FirmwareFileLoaded());
}

// ProgramFirmware without a loaded file is Ignored and sends nothing. ChooseFirmwareFile only
// loads the file. Programming then writes it and restarts the mouse once. ForgetFirmwareFile
// returns to Ignored.
TEST_F(PatchFileTest, UpdateNeedsALoadedFile) {
    EngineerRig rig;
    EXPECT_EQ(rig.editor.ProgramFirmware().outcome, EngineerResult::Outcome::Ignored);
    EXPECT_THAT(rig.Sets(), IsEmpty());
    ASSERT_TRUE(rig.editor.ChooseFirmwareFile(File(600)).ok());
    EXPECT_THAT(rig.Sets(), IsEmpty());  // Load File sends nothing
    EXPECT_TRUE(rig.editor.ProgramFirmware().ok());
    EXPECT_EQ(rig.mouse.RestartCount(), 1);
    // File byte 16 lands at area byte 0: 0x10 + 16 % 7 = 0x12.
    EXPECT_EQ(rig.mouse.Eeprom()[1024], 0x10 + 16 % 7);
    rig.editor.ForgetFirmwareFile();
    rig.mouse.ClearReports();
    EXPECT_EQ(rig.editor.ProgramFirmware().outcome, EngineerResult::Outcome::Ignored);
    EXPECT_THAT(rig.Sets(), IsEmpty());
}

}  // namespace
}  // namespace tkmv
