/*
 * Tests ImageTransfer against a virtual mouse on a fake clock. They cover reading the whole image
 * when the mouse is accepted, and repairing bad sections in memory only. They check that writes
 * are refused while a read runs or the mouse is refused, and check the exact report sequences of
 * each store, of resets and of profile files, and the recovery from an unplug at any report. Rig
 * chains firmware, virtual backend, ReportHealthBackend, DeviceLink and ImageTransfer. Its host
 * runs BtnRead when the mouse is accepted, so every accepted connection is followed by a full
 * read. Traffic is compared as text lines, counting runs of "S 40", "S 41" and "G 41" prefixes.
 */
#include "image/transfer/image_transfer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/device_fixture.h"
#include "image/profile_file.h"
#include "image/section_defaults.h"
#include "image/transfer/report_health.h"

namespace tkmv {
namespace {

using testing::Describe;
using testing::RecordingHost;

// Used both when MouseImage distributes its image and as the transfer's defaultInputs, so a repair
// rebuilds sections from the same inputs the test image was made with.
const DefaultInputs kRgbInputs{LightType::Rgb, PackagePosition::RgbLed, MemoryKind::I2c};

// Default image 1 with own profile keys, a patch code, and bytes in the unused range, so that
// whatever comes back from the mouse is recognisably its own.
ImageBytes MouseImage() {
    ImageBytes bytes{};
    EXPECT_TRUE(LoadDefaultImage(1, bytes).ok());
    ConfigImage image;
    image.TransferBuffer() = bytes;
    DistributeImage(image, kRgbInputs);
    // Gives slot 3 of profile p the code 02 00 (10+p) 00, so profile 2 shows "02001200". Storing
    // the section checksum afterwards keeps the edited profiles valid, so a read of this image
    // repairs nothing.
    for (int p = 1; p <= 3; ++p) {
        image.SetSlotCode(p, 3, {0x02, 0x00, static_cast<std::uint8_t>(0x10 + p), 0x00});
        image.StoreSectionChecksum(ProfileSection(p));
    }
    // The slot edits live in the image's pieces; they must be copied back into the transfer buffer
    // before it is taken as the mouse's bytes.
    image.CopyPiecesToTransferBuffer();
    ImageBytes out = image.TransferBuffer();
    // Each byte gets the low 8 bits of its offset, e.g. offset 400 holds 400 - 256 = 0x90.
    for (std::size_t i = 380; i < 484; ++i) out[i] = static_cast<std::uint8_t>(i);
    // Covers 1008..1535, the same span the reset and patch-code tests treat as the patch code;
    // e.g. offset 1008 holds (1008*5+1) mod 256 = 5041 - 4864 = 177.
    for (std::size_t i = 1008; i < 1536; ++i) out[i] = static_cast<std::uint8_t>(i * 5 + 1);
    return out;
}

// Hands the transfer's ImageChanged(Whole) to a callback, where the window shows the whole image.
struct WholeImageListener : SessionObserver {
    std::function<void()> shown;
    // Only whole-image changes reach the callback; with no callback set, the event is ignored.
    void ImageChanged(const ImageChange& change) override {
        if (change.area == ImageChange::Area::Whole && shown) shown();
    }
};

// The mouse, the link and the transfer over a fake clock; the host's MouseAccepted runs the
// transfer's, as the window's does.
struct Rig {
    // Members are built in declaration order, so each later member refers to ones already built:
    // firmware, virtual backend, health wrapper, link, image, then the transfer over image and
    // link.
    FakeClock clock;
    VirtualMouseFirmware mouse{clock};
    VirtualMouseBackend virtualBackend{mouse};
    // Wraps the virtual backend; its Failures() feeds the transfer's reportFailures source.
    ReportHealthBackend backend{virtualBackend};
    RecordingHost host;
    DeviceLink link{backend, host, clock};
    ConfigImage image;
    ImageTransfer transfer{image, link};
    WholeImageListener listener;
    // Filled by the host's onBtnRead hook, so tests can inspect the read that acceptance started.
    ReadResult lastRead;

    // The EEPROM is set before the link is configured or opened, so the first read sees it.
    explicit Rig(const ImageBytes& eeprom = MouseImage()) {
        mouse.SetEeprom(eeprom);
        // The link's configuration comes from the default header, so the identity check compares
        // against the default image's numbers.
        std::array<std::uint8_t, kDefaultHeaderSize> header{};
        EXPECT_TRUE(LoadDefaultHeader(header).ok());
        DeviceLinkConfig config;
        config.FromDefaultImage(header);
        link.Configure(config);
        // Stands in for the window: when the link accepts the mouse, the host's hook runs the
        // transfer's read and keeps its result.
        host.onBtnRead = [this] { lastRead = transfer.BtnRead(); };
        transfer.Sources().reportFailures = [this] { return backend.Failures(); };
        transfer.Sources().defaultInputs = [] { return kRgbInputs; };
        transfer.SetObserver(&listener);
    }

    // Shows an operation's message, if any, as the window does once the operation returned.
    const ImageStoreResult& Shown(const ImageStoreResult& r) {
        // Only a non-empty message reaches the host; the result is passed through unchanged.
        if (!r.Message().Empty()) host.Message(r.Message());
        return r;
    }

    // Opens and checks the mouse as the poll does (which reads it), then forgets the reports.
    void Connect() {
        ASSERT_TRUE(link.OpenDevice(0xD1E4, 0x4A62));
        // ReadDevInfo triggers acceptance and, through onBtnRead, the full read, so after Connect
        // the image holds what the mouse holds.
        link.ReadDevInfo();
        link.SetDevicePresentCount(link.CountPresentDevices());
        // Reports and host calls from connecting are dropped so each test sees only its own
        // traffic.
        mouse.ClearReports();
        host.calls.clear();
    }

    std::vector<std::string> Wire() const { return testing::WireOf(mouse); }
    // The data bytes of `count` reports starting at report index `from`.
    std::vector<std::uint8_t> Payload(std::size_t from, std::size_t count) const {
        const auto reports = mouse.Reports();
        std::vector<std::uint8_t> out;
        // Byte 0 of each report is skipped. The loop also stops at the end of the report list, so
        // a count reaching past it yields fewer bytes.
        for (std::size_t i = from; i < from + count && i < reports.size(); ++i) {
            out.insert(out.end(), reports[i].bytes.begin() + 1, reports[i].bytes.end());
        }
        return out;
    }
    std::vector<std::uint8_t> Eeprom(Area a) const {
        const auto e = mouse.Eeprom();
        // Slices [offset, end()) of the firmware's EEPROM; the caller must keep the area inside
        // it.
        return {e.begin() + static_cast<std::ptrdiff_t>(a.offset),
                e.begin() + static_cast<std::ptrdiff_t>(a.end())};
    }
    std::vector<std::uint8_t> Mem(Area a) const {
        // as_const selects the const Piece overload so reading does not go through the mutable
        // accessor.
        const auto m = std::as_const(image).Piece(a);
        return {m.begin(), m.end()};
    }
};

// Each test gets a fresh Rig holding the default MouseImage, not yet connected.
class ImageTransferTest : public ::testing::Test {
  protected:
    Rig rig;
};

// Counts consecutive lines from `from` that start with `prefix`, stopping at the first line that
// does not; rfind(prefix, 0) == 0 is the starts-with test.
std::size_t CountPrefix(const std::vector<std::string>& wire, std::size_t from,
                        const std::string& prefix) {
    std::size_t n = 0;
    while (from + n < wire.size() && wire[from + n].rfind(prefix, 0) == 0) ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Reading

TEST_F(ImageTransferTest, AcceptedMouseIsReadCompletelyAndShown) {
    // Opened without Connect, so the reports of the accepting read itself are recorded.
    ASSERT_TRUE(rig.link.OpenDevice(0xD1E4, 0x4A62));
    rig.mouse.ClearReports();
    std::vector<bool> busyAtRefresh;
    // Records whether the link was still busy reading each time the whole image was shown.
    rig.listener.shown = [&] { busyAtRefresh.push_back(rig.link.BusyReading()); };
    rig.link.ReadDevInfo();

    ASSERT_TRUE(rig.link.Accepted());
    const auto wire = rig.Wire();
    // Device information, identity block, then one read of the whole image.
    ASSERT_EQ(wire.size(), 2u + 3u + 1u + 293u);
    EXPECT_EQ(wire[5], "S 40 09 00 00 08 00 00 00");
    EXPECT_EQ(CountPrefix(wire, 6, "G 41"), 293u);
    EXPECT_TRUE(rig.lastRead.complete);
    EXPECT_FALSE(rig.lastRead.repairs.AnyRepaired());
    EXPECT_EQ(rig.image.TransferBuffer(), rig.mouse.Eeprom());
    EXPECT_EQ(rig.Mem(kSectionsRun), rig.Eeprom(kSectionsRun));
    // Profile 2 slot 3 was set by MouseImage to 02 00 12 00.
    EXPECT_EQ(rig.transfer.Texts().Slot(2, 3), "02001200");
    // The whole image is shown exactly once, and still inside the busy state.
    EXPECT_EQ(busyAtRefresh, std::vector<bool>{true});
    EXPECT_FALSE(rig.link.BusyReading());
    EXPECT_TRUE(rig.link.DevTimerEnabled());
    const auto events = rig.host.Events();
    const std::vector<std::string> expected{"Identity 255 255", "MouseAccepted",     "DevTimer off",
                                            "ShowDisableAll",   "DevTimer on", "HideDisableAll"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(rig.host.calls.back(), "HideDisableAll");
}

TEST(ImageTransferRead, BadProfile2ChecksumIsRepairedInMemoryOnly) {
    ImageBytes eeprom = MouseImage();
    // Flips bits of byte 289, which the test expects to break only profile 2's checksum.
    eeprom[289] ^= 0x55;
    Rig rig(eeprom);
    rig.Connect();

    EXPECT_TRUE(rig.lastRead.repairs.Repaired(Section::Profile2));
    EXPECT_FALSE(rig.lastRead.repairs.Repaired(Section::Profile1));
    EXPECT_EQ(rig.transfer.Texts().Slot(1, 3), "02001100");
    // The repaired profile takes the default code, while profiles 1 and 3 keep their codes.
    EXPECT_EQ(rig.transfer.Texts().Slot(2, 3), KeyCodeText(kDefaultProfileCodes[2]));
    EXPECT_EQ(rig.transfer.Texts().Slot(3, 3), "02001300");
    EXPECT_TRUE(rig.image.SectionValid(Section::Profile2));
    // Nothing was written back: the mouse keeps its bad section.
    EXPECT_EQ(rig.mouse.Eeprom(), eeprom);
}

TEST(ImageTransferRead, AllFfMouseGivesSectionDefaultsAndFfElsewhere) {
    ImageBytes eeprom;
    eeprom.fill(0xFF);
    Rig rig(eeprom);
    rig.Connect();  // identity FF FF equals the default image's numbers

    ASSERT_TRUE(rig.link.Accepted());
    // With every byte FF, each section fails its check and is rebuilt from defaults; bytes outside
    // the sections (identity, fire names) stay FF.
    for (Section s : kAllSections) {
        EXPECT_TRUE(rig.lastRead.repairs.Repaired(s));
        EXPECT_TRUE(rig.image.SectionValid(s));
    }
    EXPECT_EQ(rig.Mem(kIdentityBlock), std::vector<std::uint8_t>(12, 0xFF));
    for (const FireName& name : rig.image.FireNames()) {
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](auto b) { return b == 0xFF; }));
    }
    EXPECT_EQ(rig.mouse.Eeprom(), eeprom);
}

TEST(ImageTransferRead, SettingsChangedWhileReadingSendNothing) {
    Rig rig;
    ASSERT_TRUE(rig.link.OpenDevice(0xD1E4, 0x4A62));
    int tries = 0;
    // Runs on every overlay update; only calls made while the link is busy reading try the writes.
    rig.host.onOverlay = [&] {
        if (!rig.link.BusyReading()) return;
        ++tries;
        // The image is changed in memory, yet every write path must refuse to send it during the
        // read.
        rig.image.SetStepTime(77);
        EXPECT_FALSE(rig.transfer.WriteField(56));
        EXPECT_FALSE(rig.transfer.WriteFieldBytes(48, 2));
        EXPECT_FALSE(rig.transfer.SaveProfiles());
        EXPECT_FALSE(rig.transfer.SaveProfilesAndIdentity());
        EXPECT_FALSE(rig.transfer.WriteVendorSection());
        EXPECT_FALSE(rig.transfer.WriteUserSection());
        EXPECT_FALSE(rig.transfer.ReadBackUserSection());
    };
    rig.mouse.ClearReports();
    rig.link.ReadDevInfo();
    rig.host.onOverlay = nullptr;

    // More than 200 overlay updates during one 293-fetch read show the hook ran throughout it.
    EXPECT_GT(tries, 200);
    const auto wire = rig.Wire();
    EXPECT_EQ(wire.size(), 2u + 3u + 1u + 293u);
    // No single-field write command ("S 40 05") reached the wire during the read.
    EXPECT_EQ(std::count_if(wire.begin(), wire.end(),
                            [](const std::string& r) { return r.rfind("S 40 05", 0) == 0; }),
              0);
    // Once the read is over, edits go out again.
    rig.mouse.ClearReports();
    // Offset 56 is 0x38: the report carries offset 38, value 09 and count 01.
    EXPECT_TRUE(rig.transfer.WriteField(56, 9));
    EXPECT_EQ(rig.Wire(), std::vector<std::string>{"S 40 05 00 38 09 00 00 01"});
}

TEST_F(ImageTransferTest, AFieldWriteRefusedWhileReadingLeavesTheImageAsTheMouseHoldsIt) {
    rig.Connect();
    const std::uint8_t held = rig.image.Byte(56);
    // Forces the busy state directly instead of running a read.
    rig.link.SetBusyReading(true);
    EXPECT_FALSE(rig.transfer.WriteField(56, held ^ 0x55));
    EXPECT_FALSE(rig.transfer.WriteByte(56, held ^ 0x0F));
    rig.link.SetBusyReading(false);
    EXPECT_TRUE(rig.Wire().empty());
    // A refused write leaves the image byte untouched as well, not only the wire.
    EXPECT_EQ(rig.image.Byte(56), held);
    // A later section write sends what the mouse holds, not a value it never got.
    ASSERT_TRUE(rig.transfer.WriteVendorSection());
    EXPECT_EQ(rig.mouse.Working()[56], held);
}

// ---------------------------------------------------------------------------------------------
// Write sequences

TEST_F(ImageTransferTest, SaveProfilesStoresReadsBackAndReloads) {
    rig.Connect();
    rig.image.SetSlotCode(2, 5, {0x09, 0x01, 0x00, 0x00});
    rig.image.SetByte(240, 0);  // a stale checksum is recomputed before sending
    ASSERT_TRUE(rig.transfer.SaveProfiles());

    const auto wire = rig.Wire();
    // Store command, 21 data reports, read-back command, 4 fetches, then 2 single writes.
    ASSERT_EQ(wire.size(), 1u + 21u + 1u + 4u + 2u);
    // Stores 0x93 = 147 bytes from 0xC0 = 192; 21 reports of 7 bytes carry exactly 147.
    EXPECT_EQ(wire[0], "S 40 07 00 C0 00 93 00 00");
    EXPECT_EQ(CountPrefix(wire, 1, "S 41"), 21u);
    // Reads back 0x1C = 28 bytes from 0xA4 = 164, which takes 4 fetches of 7.
    EXPECT_EQ(wire[22], "S 40 06 00 A4 00 1C 00 00");
    EXPECT_EQ(CountPrefix(wire, 23, "G 41"), 4u);
    // The two final writes target offset 164: first the value 0F, then the image's own byte at
    // 164.
    EXPECT_EQ(wire[27], "S 40 05 00 A4 0F 00 00 01");
    char last[32];
    std::snprintf(last, sizeof last, "S 40 05 00 A4 %02X 00 00 01", rig.image.Byte(164));
    EXPECT_EQ(wire[28], last);

    for (int p = 1; p <= 3; ++p) EXPECT_TRUE(rig.image.SectionValid(ProfileSection(p)));
    // The data payload equals image bytes 192..338, including the recomputed checksum at 240.
    EXPECT_EQ(rig.Payload(1, 21), rig.Mem({192, 147}));
    EXPECT_EQ(rig.Eeprom({192, 147}), rig.Mem({192, 147}));
    EXPECT_EQ(rig.host.calls.back(), "HideLoadingOverlay");
}

TEST_F(ImageTransferTest, SaveProfilesAndIdentityAlsoStoresTheIdentityBlock) {
    rig.Connect();
    rig.image.SetFireCount(2, 9);
    rig.image.SetFireTime(2, 0x0123);
    ASSERT_TRUE(rig.transfer.SaveProfilesAndIdentity());

    const auto wire = rig.Wire();
    // After the profile store, an identity store (1 command, 2 data reports for 12 bytes) comes
    // before the same read-back sequence.
    ASSERT_EQ(wire.size(), 1u + 21u + 1u + 2u + 1u + 4u + 2u);
    // Stores 0x0C = 12 bytes from 0x01E4 = 484, the identity block.
    EXPECT_EQ(wire[22], "S 40 07 01 E4 00 0C 00 00");
    EXPECT_EQ(wire[25], "S 40 06 00 A4 00 1C 00 00");
    EXPECT_EQ(rig.Eeprom(kIdentityBlock), rig.Mem(kIdentityBlock));
    // The test expects fire count 9 of slot 2 at EEPROM offset 489.
    EXPECT_EQ(rig.mouse.Eeprom()[489], 9);
}

TEST_F(ImageTransferTest, WriteVendorSectionSends55WorkingWritesThenSavesProfiles) {
    rig.Connect();
    rig.image.SetComboKey(9, {0x0E, 0x00, 0x00, 0x00});
    ASSERT_TRUE(rig.transfer.WriteVendorSection());

    const auto wire = rig.Wire();
    // 55 single writes of up to 3 bytes cover 164 bytes (55*3 = 165), followed by the 29 reports
    // of a profile store.
    ASSERT_EQ(wire.size(), 55u + 29u);
    for (std::size_t j = 0; j < 55; ++j) {
        char head[24];
        // Piece j starts at offset 3*j, so the last one, j = 54, starts at 162.
        std::snprintf(head, sizeof head, "S 40 05 00 %02zX", 3 * j);
        EXPECT_EQ(wire[j].rfind(head, 0), 0u) << j;
    }
    // Last piece: P2 = 162, two valid bytes, the third staging byte from the previous piece.
    const auto reports = rig.mouse.Reports();
    // Report layout as on the wire: bytes[3] is the offset, bytes[4..6] the data, bytes[7] the
    // count.
    EXPECT_EQ(reports[54].bytes[3], 162);
    EXPECT_EQ(reports[54].bytes[7], 2);
    // Only bytes 162 and 163 are valid, so the third data byte keeps what the previous piece left
    // there.
    EXPECT_EQ(reports[54].bytes[6], reports[53].bytes[6]);
    EXPECT_EQ(wire[55], "S 40 07 00 C0 00 93 00 00");
    EXPECT_TRUE(rig.image.SectionValid(Section::Vendor));
    const auto working = rig.mouse.Working();
    EXPECT_TRUE(std::equal(working.begin(), working.begin() + 164, rig.image.Bytes().begin()));
}

TEST_F(ImageTransferTest, BlockWritesSendTheSnapshotTakenBeforeTheTransfer) {
    rig.Connect();
    const std::uint8_t before = rig.image.Byte(100);
    int shows = 0;
    // The second overlay show falls between the vendor writes and the profile store, where the
    // image is edited.
    rig.host.onOverlay = [&] {
        if (++shows == 2) {
            rig.image.SetByte(100, before ^ 0xFF);
            rig.image.SetSlotCode(3, 12, {0x0A, 0x0B, 0x0C, 0x0D});
        }
    };
    ASSERT_TRUE(rig.transfer.WriteVendorSection());
    const auto reports = rig.mouse.Reports();
    // Offset 100 travels in the write of piece 33 (offsets 99..101).
    EXPECT_EQ(reports[33].bytes[5], before);
    // The profile store took its snapshot after the edit, and still sends one consistent image.
    const auto stored = rig.Eeprom({290 + 44, 4});
    EXPECT_EQ(stored, (std::vector<std::uint8_t>{0x0A, 0x0B, 0x0C, 0x0D}));
}

TEST_F(ImageTransferTest, SingleFieldWritesUseOneReportPerUpToThreeBytes) {
    rig.Connect();
    // Stored big-endian in the image: 0x1234 goes out as 12 34 at offset 54 (0x36).
    rig.image.SetUpperTime(0x1234);
    rig.image.SetUSBDesc("HID Gaming Mouse");
    ASSERT_TRUE(rig.transfer.WriteField(4, 0xBF));
    ASSERT_TRUE(rig.transfer.WriteFieldBytes(54, 2));
    // 16 bytes from 111 (0x6F) go out as five 3-byte reports and one 1-byte report at 126 (0x7E).
    ASSERT_TRUE(rig.transfer.WriteFieldBytes(111, 16));
    // Offset 256 and the span 250..257 are refused, and the expected wire shows nothing sent for
    // them.
    EXPECT_FALSE(rig.transfer.WriteField(256, 1));
    EXPECT_FALSE(rig.transfer.WriteFieldBytes(250, 8));

    const std::vector<std::string> expected{
        "S 40 05 00 04 BF 00 00 01", "S 40 05 00 36 12 34 00 02", "S 40 05 00 6F 48 49 44 03",
        "S 40 05 00 72 20 47 61 03", "S 40 05 00 75 6D 69 6E 03", "S 40 05 00 78 67 20 4D 03",
        "S 40 05 00 7B 6F 75 73 03", "S 40 05 00 7E 65 00 00 01"};
    EXPECT_EQ(rig.Wire(), expected);
}

TEST_F(ImageTransferTest, UserSectionIsAdoptedOnlyFromASuccessfulReadBack) {
    rig.Connect();
    const auto user = rig.Mem(kUserSection);
    struct Case {
        const char* name;
        VirtualMouseFaults faults;
    };
    // One fault refuses the working-memory read command, the other makes every fetch fail.
    VirtualMouseFaults refuse;
    refuse.refuseCommand = kCmdReadWorking;
    VirtualMouseFaults noFetch;
    noFetch.failAllFetches = true;
    for (const Case& c : {Case{"read refused", refuse}, Case{"fetches failed", noFetch}}) {
        rig.mouse.SetFaults(c.faults);
        rig.transfer.SaveProfiles();
        // In both cases the failed read-back leaves the in-memory user section as it was.
        EXPECT_EQ(rig.Mem(kUserSection), user) << c.name;
        EXPECT_FALSE(rig.transfer.ReadBackUserSection()) << c.name;
    }
    rig.mouse.SetFaults({});
    // The mouse changed its current CPI level by itself: a good read-back takes it.
    rig.mouse.PressCpiButton(0x01, 5);
    EXPECT_TRUE(rig.transfer.ReadBackUserSection());
    EXPECT_EQ(rig.image.CurrentCPI(), 5);
}

TEST_F(ImageTransferTest, AreaStoresWriteTheirAreasFromTheImage) {
    rig.Connect();
    // Bytes 496..2047, except 1536..1695, are changed so each stored area differs from what the
    // mouse holds until it is written.
    for (std::size_t i = 496; i < 2048; ++i) {
        if (i >= 1536 && i < 1696) continue;
        rig.image.SetByte(i, static_cast<std::uint8_t>(i ^ 0x3C));
    }
    struct Case {
        const char* name;
        // Pointer to the store member, called through .* in the loop.
        bool (ImageTransfer::*store)();
        std::vector<std::string> commands;  // command reports, in order
        std::size_t reports;                // all reports
        Area area;
    };
    const std::vector<Case> cases{
        {"device macros",
         &ImageTransfer::StoreDeviceMacroArea,
         {"S 40 07 01 F0 01 00 00 00", "S 40 07 02 F0 01 00 00 00"},
         2 + 2 * 37,
         kDeviceMacroArea},
        {"patch code",
         &ImageTransfer::StorePatchCode,
         {"S 40 07 03 F0 00 10 00 00", "S 40 07 04 00 02 00 00 00"},
         2 + 3 + 74,
         {1008, 528}},
        {"fire macros",
         &ImageTransfer::StoreFireMacroArea,
         {"S 40 07 06 00 02 00 00 00"},
         1 + 74,
         kFireMacroArea},
        {"identity",
         &ImageTransfer::StoreIdentityBlock,
         {"S 40 07 01 E4 00 0C 00 00"},
         1 + 2,
         kIdentityBlock},
    };
    // Reports are cleared per case so each count and command list belongs to one store only.
    for (const Case& c : cases) {
        rig.mouse.ClearReports();
        EXPECT_TRUE((rig.transfer.*c.store)()) << c.name;
        const auto wire = rig.Wire();
        EXPECT_EQ(wire.size(), c.reports) << c.name;
        std::vector<std::string> commands;
        for (const auto& r : wire)
            if (r.rfind("S 40", 0) == 0) commands.push_back(r);
        EXPECT_EQ(commands, c.commands) << c.name;
        EXPECT_EQ(rig.Eeprom(c.area), rig.Mem(c.area)) << c.name;
        EXPECT_EQ(rig.host.calls.back(), "HideLoadingOverlay") << c.name;
    }
}

TEST(ImageTransferGate, ARefusedMouseGetsNoSettingsButCanBeResetToADefault) {
    Rig rig;
    VirtualMouseFaults wrongIdentity;
    // An identity that does not match makes the link refuse the mouse while keeping its handles
    // open.
    wrongIdentity.identity = std::array<std::uint8_t, 2>{0x01, 0x02};
    rig.mouse.SetFaults(wrongIdentity);
    rig.Connect();
    ASSERT_FALSE(rig.link.Accepted());
    ASSERT_TRUE(rig.link.HandlesOpen());
    ASSERT_EQ(rig.link.DevMemType(), "I2C");

    EXPECT_FALSE(rig.transfer.WriteField(56, 1));
    EXPECT_FALSE(rig.transfer.SaveProfiles());
    EXPECT_FALSE(rig.transfer.WriteVendorSection());
    EXPECT_FALSE(rig.transfer.StoreDeviceMacroArea());
    EXPECT_FALSE(rig.transfer.StoreIdentityBlock());
    // Every refused operation sent nothing at all.
    EXPECT_TRUE(rig.Wire().empty());

    rig.mouse.SetFaults({});
    const auto patch = rig.Eeprom({1008, 528});
    // A reset is the one operation allowed on a refused mouse; the fault is cleared first so the
    // restarted mouse is accepted.
    const ImageStoreResult r = rig.transfer.ResetToDefault(1);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.writeComplete);
    EXPECT_TRUE(r.foundAgain);  // the default identity is accepted after the restart
    EXPECT_TRUE(rig.link.Accepted());
    // The refused mouse was never read: its patch code was asked for before the write.
    EXPECT_EQ(rig.Wire()[0], "S 40 09 03 F0 02 10 00 00");
    EXPECT_EQ(rig.Eeprom({1008, 528}), patch);
}

TEST(ImageTransferGate, WithoutHandlesTheOperationsShowFindingTheDevice) {
    Rig rig;
    // The unary + turns each captureless lambda into a plain function pointer, so the braced list
    // has a single element type.
    for (auto run : {+[](ImageTransfer& t) { return t.ResetToDefault(2); },
                     +[](ImageTransfer& t) { return t.LoadProfileFile("/nonexistent.bin"); },
                     +[](ImageTransfer& t) { return t.SaveProfileFile("/tmp/never.bin"); }}) {
        rig.host.calls.clear();
        // Without Connect there are no handles; each operation returns NoDevice and Shown passes
        // its message to the host.
        const ImageStoreResult r = rig.Shown(run(rig.transfer));
        EXPECT_EQ(r.outcome, ImageStoreResult::Outcome::NoDevice);
        EXPECT_EQ(rig.host.Events().back(), "Message <Str022>");
    }
    EXPECT_FALSE(rig.link.BusyReading());
    EXPECT_TRUE(rig.Wire().empty());
    EXPECT_FALSE(std::filesystem::exists("/tmp/never.bin"));
}

// ---------------------------------------------------------------------------------------------
// Resets and profile files

class ProfileFileTest : public ImageTransferTest {
  protected:
    void SetUp() override {
        // The directory name carries the process id and test name, so parallel runs and tests do
        // not share files.
        dir = std::filesystem::temp_directory_path() /
              ("tkmv-transfer-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void WriteBytes(const std::filesystem::path& p, std::span<const std::uint8_t> bytes) {
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path dir;
};

TEST_F(ProfileFileTest, AFileSavedFromTheMouseLoadsBackByteForByte) {
    ImageBytes eeprom = MouseImage();
    // The file keeps the wrong checksum even though the in-memory image is repaired after the
    // read.
    eeprom[240] ^= 0x01;  // profile 1 checksum wrong: the window repairs, the file is kept
    rig.mouse.SetEeprom(eeprom);
    rig.Connect();
    const auto file = dir / "mouse.bin";
    ASSERT_TRUE(rig.transfer.SaveProfileFile(file).ok());
    ASSERT_EQ(std::filesystem::file_size(file), 2048u);

    // Changing the mouse shows the load writes the file's bytes rather than keeping what the mouse
    // held.
    rig.mouse.SetEeprom(MouseImage());  // the mouse changes meanwhile
    rig.mouse.ClearReports();
    const ImageStoreResult r = rig.transfer.LoadProfileFile(file);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_TRUE(r.writeComplete);
    EXPECT_TRUE(r.foundAgain);
    EXPECT_EQ(rig.mouse.Eeprom(), eeprom);
    EXPECT_EQ(rig.mouse.RestartCount(), 1);

    const auto wire = rig.Wire();
    ASSERT_GE(wire.size(), 295u);
    // Stores 0x0800 = 2048 bytes from offset 0, in 293 data reports.
    EXPECT_EQ(wire[0], "S 40 07 00 00 08 00 00 00");
    EXPECT_EQ(CountPrefix(wire, 1, "S 41"), 293u);
    // The report expected after the data; the mouse's restart count then reads 1.
    EXPECT_EQ(wire[294], "S 40 0E 00 00 00 00 00 00");
    const auto payload = rig.Payload(1, 293);
    EXPECT_TRUE(std::equal(eeprom.begin(), eeprom.end(), payload.begin()));
    // After the re-find: read again, repaired in memory, busy state left.
    EXPECT_TRUE(rig.lastRead.repairs.Repaired(Section::Profile1));
    EXPECT_FALSE(rig.link.BusyReading());
    EXPECT_TRUE(rig.link.DevTimerEnabled());
}

TEST_F(ProfileFileTest, RefusedFilesSendNothingAndChangeNothing) {
    rig.Connect();
    ImageBytes good = MouseImage();
    ImageBytes badMark = good;
    // Zeroes byte 495, which the test expects to make the file fail its check with the bad-mark
    // message.
    badMark[495] = 0x00;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string message;  // part of the message shown
    };
    const std::vector<Case> cases{
        {"short", {good.begin(), good.begin() + 1000}, "1000 bytes"},
        {"empty", {}, "0 bytes"},
        {"bad mark", {badMark.begin(), badMark.end()}, "Loading .bin is error!"},
        {"missing", {}, "Cannot open"},
    };
    const auto memBefore = rig.Mem({0, 2048});
    for (const Case& c : cases) {
        const auto file = dir / (std::string(c.name) + ".bin");
        // The "missing" case writes no file, so opening it fails.
        if (std::string(c.name) != "missing") WriteBytes(file, c.bytes);
        rig.host.calls.clear();
        const ImageStoreResult r = rig.Shown(rig.transfer.LoadProfileFile(file));
        EXPECT_EQ(r.outcome, ImageStoreResult::Outcome::BadFile) << c.name;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.name << ": " << r.message;
        EXPECT_EQ(rig.host.Events().back(), "Message " + r.message) << c.name;
        EXPECT_TRUE(rig.Wire().empty()) << c.name;
        EXPECT_FALSE(rig.link.BusyReading()) << c.name;
        // A refused file leaves all 2048 image bytes as they were and sends nothing.
        EXPECT_EQ(rig.Mem({0, 2048}), memBefore) << c.name;
    }
    EXPECT_EQ(rig.mouse.Eeprom(), MouseImage());
}

TEST_F(ProfileFileTest, ALongerFileLoadsItsFirst2048Bytes) {
    rig.Connect();
    ImageBytes image = MouseImage();
    image[1800] = 0x42;
    std::vector<std::uint8_t> bytes(image.begin(), image.end());
    // Pads to 3000 bytes with AB; only the first 2048 are loaded.
    bytes.resize(3000, 0xAB);
    WriteBytes(dir / "long.bin", bytes);
    ASSERT_TRUE(rig.transfer.LoadProfileFile(dir / "long.bin").ok());
    EXPECT_EQ(rig.mouse.Eeprom(), image);
}

TEST_F(ProfileFileTest, ResetsWriteTheirDefaultKeepingThePatchCode) {
    rig.Connect();
    const auto patch = rig.Eeprom({1008, 528});
    std::array<ImageBytes, 4> after{};
    for (int n : {1, 2, 3}) {
        rig.mouse.ClearReports();
        const ImageStoreResult r = rig.transfer.ResetToDefault(n);
        ASSERT_TRUE(r.ok()) << n;
        EXPECT_TRUE(r.foundAgain) << n;
        after[n] = rig.mouse.Eeprom();
        ImageBytes expected{};
        ASSERT_TRUE(LoadDefaultImage(n, expected).ok());
        // Each default is expected with the mouse's patch code copied over 1008..1535.
        std::copy(patch.begin(), patch.end(), expected.begin() + 1008);
        EXPECT_EQ(after[n], expected) << n;
        // The accepted mouse's patch code came from memory: the wire starts with the write.
        EXPECT_EQ(rig.Wire()[0], "S 40 07 00 00 08 00 00 00") << n;
        EXPECT_FALSE(rig.link.BusyReading());
    }
    // Defaults 2 and 3 are expected to match everywhere outside 1696..2015, and to differ
    // somewhere inside it.
    for (std::size_t i = 0; i < 2048; ++i) {
        if (i >= 1696 && i < 2016) continue;
        EXPECT_EQ(after[2][i], after[3][i]) << i;
    }
    EXPECT_NE(after[2], after[3]);
}

TEST_F(ProfileFileTest, AnUnfinishedReadWritesNoFile) {
    rig.Connect();
    VirtualMouseFaults faults;
    // Fetch 100 fails, so the read stops part way and no file may be created.
    faults.failFetchAt = 100;
    rig.mouse.SetFaults(faults);
    const auto file = dir / "partial.bin";
    const ImageStoreResult r = rig.transfer.SaveProfileFile(file);
    EXPECT_EQ(r.outcome, ImageStoreResult::Outcome::ReadFailed);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// ---------------------------------------------------------------------------------------------
// A mouse that disappears in the middle of a transfer

void ExpectSettledWithoutTheMouse(const Rig& rig, const std::string& where) {
    EXPECT_FALSE(rig.link.BusyReading()) << where;
    EXPECT_TRUE(rig.link.DevTimerEnabled()) << where;
    for (Section s : kAllSections) EXPECT_TRUE(rig.image.SectionValid(s)) << where;
    // The overlay is not left up.
    const auto& calls = rig.host.calls;
    // Searches backwards for the last show and the last hide of the overlay.
    const auto lastShow = std::find(calls.rbegin(), calls.rend(), "ShowLoadingOverlay");
    const auto lastHide = std::find(calls.rbegin(), calls.rend(), "HideLoadingOverlay");
    // With reverse iterators, lastHide < lastShow means the hide came after the show; having no
    // show at all also passes.
    EXPECT_TRUE(lastShow == calls.rend() || lastHide < lastShow) << where;
}

TEST(ImageTransferUnplug, AtEveryReportOfAFullRead) {
    // The read command plus 293 fetches; the loop also tries at = 294, after the last report.
    constexpr long kReadReports = 1 + 293;
    for (long at = 0; at <= kReadReports; ++at) {
        Rig rig;
        rig.Connect();
        VirtualMouseFaults faults;
        faults.disappearAtReport = at;
        rig.mouse.SetFaults(faults);
        const ReadResult r = rig.transfer.BtnRead();
        const std::string where = "unplugged at report " + std::to_string(at);
        // Only a loss after all 294 reports leaves a complete read.
        EXPECT_EQ(r.complete, at == kReadReports) << where;
        ExpectSettledWithoutTheMouse(rig, where);
        // The next poll notices the loss and puts the window into its no-device state.
        rig.link.DevTimerTimer();
        if (at < kReadReports) {
            EXPECT_FALSE(rig.link.HandlesOpen()) << where;
            EXPECT_FALSE(rig.link.Accepted()) << where;
        }
    }
}

TEST(ImageTransferUnplug, AtEveryReportOfAWholeImageWrite) {
    // Store command, 293 data reports and the final report after them, at indexes 0..294.
    constexpr long kWriteReports = 1 + 293 + 1;  // command, data, reset: indexes 0..294
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tkmv-unplug-" + std::to_string(::getpid()));
    ImageBytes image = MouseImage();
    image[1900] = 0x5A;
    ASSERT_TRUE(WriteProfileFile(file, image).ok());
    for (long at = 0; at < kWriteReports; ++at) {
        Rig rig;
        rig.Connect();
        VirtualMouseFaults faults;
        faults.disappearAtReport = at;
        rig.mouse.SetFaults(faults);
        const ImageStoreResult r = rig.transfer.LoadProfileFile(file);
        const std::string where = "unplugged at report " + std::to_string(at);
        // The write counts as complete only when the mouse is lost at the final report, after all
        // data was sent.
        EXPECT_EQ(r.writeComplete, at >= 1 + 293) << where;
        // A mouse lost during the transfer is never found again by the operation itself.
        EXPECT_FALSE(r.foundAgain) << where;
        ExpectSettledWithoutTheMouse(rig, where);
        EXPECT_FALSE(rig.link.HandlesOpen()) << where;
        EXPECT_EQ(rig.link.DevicePresentCount(), 0) << where;
        const auto events = rig.host.Events();
        EXPECT_NE(std::find(events.begin(), events.end(), "NoMouse"), events.end()) << where;
        // Plugged in again, the mouse is found by the next poll and read.
        rig.mouse.Plug();
        rig.mouse.SetFaults({});
        rig.link.DevTimerTimer();
        EXPECT_TRUE(rig.link.Accepted()) << where;
        EXPECT_TRUE(rig.lastRead.complete) << where;
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace tkmv
