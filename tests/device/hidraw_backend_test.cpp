/*
 * Tests HidrawBackend against a fake sysfs and /dev tree built in a temporary folder, so
 * enumeration, counting, opening and uevent parsing run without real devices. FakeTree writes the
 * uevent and report_descriptor files and the nodes. HidrawBackendTest fills it with a keyboard, a
 * mouse, a uhid mouse, an unopenable node, a bare entry and a folder that is not a hidraw entry.
 * HidrawReadTest links nodes to a pseudo-terminal, so bytes written to its master arrive as input
 * reports and closing the master makes reads end with Gone. One wake test runs a blocking read on
 * a second thread.
 */
#include "device/hidraw_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace tkmv {

std::vector<std::uint8_t> LoadDescriptorFixture(
    const std::string& name);  // in report_descriptor_test

namespace {

namespace fs = std::filesystem;

// A fake sysfs and /dev tree in a temporary folder, laid out like the kernel's:
// sys/class/hidraw/hidrawN/device/{uevent,report_descriptor} and dev/hidrawN.
class FakeTree {
  public:
    FakeTree() {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer;
        // the name it returns becomes the root.
        std::string pattern = (fs::temp_directory_path() / "tkmv-hidraw-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        // Only the two top folders exist up front; each interface's own folders are made by
        // AddInterface.
        fs::create_directories(Sys() + "/class/hidraw");
        fs::create_directories(Dev());
    }
    ~FakeTree() {
        // The error_code overload keeps remove_all from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string Sys() const { return (root_ / "sys").string(); }
    std::string Dev() const { return (root_ / "dev").string(); }

    // A sysfs entry; an empty `hidId` leaves the HID_ID line out, an empty descriptor the file.
    void AddInterface(const std::string& name, const std::string& hidId,
                      const std::vector<std::uint8_t>& descriptor) {
        // Same depth as the kernel's tree: class/hidraw/<name>/device holds uevent and
        // report_descriptor.
        const fs::path device = fs::path(Sys()) / "class/hidraw" / name / "device";
        fs::create_directories(device);
        std::ofstream uevent(device / "uevent");
        uevent << "DRIVER=hid-generic\n";
        if (!hidId.empty()) uevent << "HID_ID=" << hidId << "\n";
        // The other keys are always written, so a parser has to pick HID_ID out from among several
        // lines.
        uevent << "HID_NAME=Test device\nHID_PHYS=usb-0000:00:14.0-2/input1\nHID_UNIQ=\n";
        if (!descriptor.empty()) {
            // Binary mode keeps the descriptor bytes unchanged.
            std::ofstream(device / "report_descriptor", std::ios::binary)
                .write(reinterpret_cast<const char*>(descriptor.data()),
                       static_cast<std::streamsize>(descriptor.size()));
        }
    }
    // The node as a plain file (opens, but answers no ioctl).
    void AddNode(const std::string& name) { std::ofstream(fs::path(Dev()) / name); }
    // The node as something that cannot be opened read/write, even by root.
    void AddUnopenableNode(const std::string& name) {
        // A directory under the node's name: opening it for writing fails with EISDIR whatever the
        // permissions.
        fs::create_directory(fs::path(Dev()) / name);
    }
    void LinkNode(const std::string& name, const std::string& target) {
        // The target can lie outside the tree, as the pseudo-terminal's slave does in
        // HidrawReadTest.
        fs::create_symlink(target, fs::path(Dev()) / name);
    }

  private:
    fs::path root_;
};

constexpr const char* kMouseId = "0003:0000D1E4:00004A62";

class HidrawBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tree_.AddInterface("hidraw0", "0003:0000046D:0000C31C",
                           LoadDescriptorFixture("keyboard.rdesc"));
        tree_.AddNode("hidraw0");
        tree_.AddInterface("hidraw1", kMouseId, LoadDescriptorFixture("mouse.rdesc"));
        tree_.AddNode("hidraw1");
        // A uhid device: virtual bus, no USB parent; the IDs come from HID_ID alone.
        tree_.AddInterface("hidraw10", "0006:0000D1E4:00004A62",
                           LoadDescriptorFixture("mouse-64.rdesc"));
        tree_.AddNode("hidraw10");
        tree_.AddInterface("hidraw2", kMouseId, LoadDescriptorFixture("mouse.rdesc"));
        // hidraw2 matches hidraw1 in sysfs, so it is enumerated, but its node cannot be opened, so
        // CountOpenable and Open leave it out.
        tree_.AddUnopenableNode("hidraw2");
        // No HID_ID, no descriptor, no node: still present, with nothing known.
        tree_.AddInterface("hidraw3", "", {});
        // Not a hidraw entry.
        std::filesystem::create_directories(tree_.Sys() + "/class/hidraw/hidrawx");
    }
    FakeTree tree_;
};

// The order is numeric: hidraw10 comes after hidraw3, although it sorts before hidraw2 as a
// string. hidrawx is not listed. hidraw2 is listed although it does not open, and hidraw3 has
// every ID and length at zero.
TEST_F(HidrawBackendTest, EnumeratesInNumericOrderWithIdsAndLengths) {
    HidrawBackend backend(tree_.Sys(), tree_.Dev());
    const auto interfaces = backend.Enumerate();
    struct Expected {
        std::string name;
        std::uint16_t vendor, product, feature, input;
    };
    // Feature and input lengths come from the descriptor fixtures: 8 and 7 for mouse.rdesc, 64 and
    // 16 for mouse-64.rdesc.
    const std::vector<Expected> expected = {
        {"hidraw0", 0x046D, 0xC31C, 0, 9},    {"hidraw1", 0xD1E4, 0x4A62, 8, 7},
        {"hidraw2", 0xD1E4, 0x4A62, 8, 7},    {"hidraw3", 0, 0, 0, 0},
        {"hidraw10", 0xD1E4, 0x4A62, 64, 16},
    };
    ASSERT_EQ(interfaces.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(interfaces[i].path, tree_.Dev() + "/" + expected[i].name);
        EXPECT_EQ(interfaces[i].vendorId, expected[i].vendor);
        EXPECT_EQ(interfaces[i].productId, expected[i].product);
        EXPECT_EQ(interfaces[i].featureReportLength, expected[i].feature);
        EXPECT_EQ(interfaces[i].inputReportLength, expected[i].input);
    }
}

TEST_F(HidrawBackendTest, CountsOnlyNodesThatOpen) {
    HidrawBackend backend(tree_.Sys(), tree_.Dev());
    // hidraw2 is a directory and hidraw3 has no node, so three of the five entries count.
    EXPECT_EQ(backend.CountOpenable(), 3);  // hidraw0, hidraw1, hidraw10
    // A sysfs root that does not exist gives a count of zero and an empty list.
    EXPECT_EQ(HidrawBackend(tree_.Sys() + "/nothing", tree_.Dev()).CountOpenable(), 0);
    EXPECT_TRUE(HidrawBackend(tree_.Sys() + "/nothing", tree_.Dev()).Enumerate().empty());
}

TEST_F(HidrawBackendTest, OpenTakesTheIdsFromSysfsAndRefusesWhatDoesNotOpen) {
    HidrawBackend backend(tree_.Sys(), tree_.Dev());
    // Both access modes must give a handle whose Info is filled from sysfs.
    for (HidAccess access : {HidAccess::None, HidAccess::ReadWrite}) {
        auto handle = backend.Open(tree_.Dev() + "/hidraw1", access);
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->Info().path, tree_.Dev() + "/hidraw1");
        EXPECT_EQ(handle->Info().vendorId, 0xD1E4);
        EXPECT_EQ(handle->Info().productId, 0x4A62);
        EXPECT_EQ(handle->Info().featureReportLength, 8);
        EXPECT_EQ(handle->Info().inputReportLength, 7);
        // A plain file answers no feature request.
        std::uint8_t report[8] = {0x40, 0x0D};
        EXPECT_FALSE(handle->SetFeature(report));
        EXPECT_FALSE(handle->GetFeature(report));
        // An empty report fails as well.
        EXPECT_FALSE(handle->SetFeature({}));
    }
    EXPECT_FALSE(backend.Open(tree_.Dev() + "/hidraw2", HidAccess::None));  // does not open
    EXPECT_FALSE(backend.Open(tree_.Dev() + "/hidraw3", HidAccess::None));  // no node
    EXPECT_FALSE(backend.Open(tree_.Dev() + "/hidraw9", HidAccess::None));  // not present
}

// The cases show that the hex digits may be in either case, the newline is optional and HID_ID may
// stand among other lines. Parsing fails on a missing key, a missing or empty field, a vendor
// above 16 bits or a non-hex digit.
TEST(HidIdFromUevent, ParsesBusVendorAndProduct) {
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t bus;
        std::uint16_t vendor, product;
    };
    const Case cases[] = {
        {"DRIVER=hid-generic\nHID_ID=0003:0000D1E4:00004A62\nHID_NAME=x\n", true, 3, 0xD1E4,
         0x4A62},
        {"HID_ID=0006:0000d1e4:00004a62", true, 6, 0xD1E4, 0x4A62},
        {"HID_ID=0005:0000045E:000002E0\n", true, 5, 0x045E, 0x02E0},
        {"HID_NAME=x\n", false, 0, 0, 0},
        {"HID_ID=0003:0000D1E4\n", false, 0, 0, 0},
        {"HID_ID=0003:0001D1E4:00004A62\n", false, 0, 0, 0},  // vendor beyond 16 bits
        {"HID_ID=0003:0000D1G4:00004A62\n", false, 0, 0, 0},
        {"HID_ID=0003::00004A62\n", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::uint32_t bus = 0;
        std::uint16_t vendor = 0, product = 0;
        EXPECT_EQ(ParseHidIdFromUevent(c.text, bus, vendor, product), c.ok) << c.text;
        // The output values are checked only when parsing succeeds.
        if (!c.ok) continue;
        EXPECT_EQ(bus, c.bus) << c.text;
        EXPECT_EQ(vendor, c.vendor) << c.text;
        EXPECT_EQ(product, c.product) << c.text;
    }
}

// Input reads on a pseudo-terminal standing in for the node: like a hidraw node after its
// device went away, the terminal's far end hanging up gives POLLHUP and EIO.
class HidrawReadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            GTEST_SKIP() << "no pseudo-terminals here";
        }
        termios raw{};
        tcgetattr(master_, &raw);
        // Raw mode turns off echo, line buffering and character translation, so the bytes written
        // to the master reach the slave unchanged and at once.
        cfmakeraw(&raw);
        tcsetattr(master_, TCSANOW, &raw);
        tree_.AddInterface("hidraw1", kMouseId, LoadDescriptorFixture("mouse.rdesc"));
        // ptsname gives the slave's path; both nodes link to the same slave.
        tree_.LinkNode("hidraw1", ptsname(master_));
        tree_.AddInterface("hidraw0", "0003:0000046D:0000C31C",
                           LoadDescriptorFixture("keyboard.rdesc"));
        tree_.LinkNode("hidraw0", ptsname(master_));
    }
    void TearDown() override {
        // A test that closes the master itself sets master_ to -1, so it is closed once only.
        if (master_ >= 0) close(master_);
    }
    void Send(std::vector<std::uint8_t> bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::unique_ptr<HidHandle> OpenNode(const std::string& name) {
        return HidrawBackend(tree_.Sys(), tree_.Dev())
            .Open(tree_.Dev() + "/" + name, HidAccess::ReadWrite);
    }

    FakeTree tree_;
    int master_ = -1;
};

TEST_F(HidrawReadTest, ReadsReportsThenReportsTheInterfaceGone) {
    auto handle = OpenNode("hidraw1");
    ASSERT_TRUE(handle);
    // The buffer is seven bytes long, the mouse's input report length.
    std::vector<std::uint8_t> buffer(handle->Info().inputReportLength);
    std::size_t length = 0;

    // Four bytes, fewer than the buffer holds: length reports what was read, not the buffer's
    // size.
    Send({0x42, 0x00, 0x00, 0x01});
    ASSERT_EQ(handle->ReadInput(buffer, length), HidReadStatus::Ok);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + length),
              (std::vector<std::uint8_t>{0x42, 0x00, 0x00, 0x01}));

    // Closing the master hangs up the slave. Each later read returns Gone with a length of zero,
    // and Gone stays.
    close(master_);
    master_ = -1;
    EXPECT_EQ(handle->ReadInput(buffer, length), HidReadStatus::Gone);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(handle->ReadInput(buffer, length), HidReadStatus::Gone);
}

TEST_F(HidrawReadTest, UnnumberedReportsGetAZeroReportIdInFront) {
    auto handle = OpenNode("hidraw0");  // keyboard: no report IDs
    ASSERT_TRUE(handle);
    // Eight data bytes plus the zero report ID put in front make nine.
    ASSERT_EQ(handle->Info().inputReportLength, 9);
    // Filled with 0xEE, so every byte of the result is shown to be written.
    std::vector<std::uint8_t> buffer(9, 0xEE);
    std::size_t length = 0;
    Send({0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00});
    ASSERT_EQ(handle->ReadInput(buffer, length), HidReadStatus::Ok);
    EXPECT_EQ(length, 9u);
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{0x00, 0x02, 0x00, 0x04, 0, 0, 0, 0, 0}));
}

TEST_F(HidrawReadTest, WakeEndsABlockedReadAndIsNotLostWhenEarly) {
    auto handle = OpenNode("hidraw1");
    ASSERT_TRUE(handle);
    std::vector<std::uint8_t> buffer(8);
    std::size_t length = 0;

    // Woken while blocked.
    auto blocked = std::async(std::launch::async, [&] {
        std::size_t n = 0;
        return handle->ReadInput(buffer, n);
    });
    // A read still running after 50 ms shows that it blocks when there is no data.
    EXPECT_EQ(blocked.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    handle->Wake();
    EXPECT_EQ(blocked.get(), HidReadStatus::Woken);

    // A wake that comes before the read is kept for it, and is used up once.
    handle->Wake();
    // The stored wake ends this read at once; the next read waits for data and gets the four
    // bytes.
    EXPECT_EQ(handle->ReadInput(buffer, length), HidReadStatus::Woken);
    Send({0x42, 0x00, 0x00, 0x08});
    EXPECT_EQ(handle->ReadInput(buffer, length), HidReadStatus::Ok);
    EXPECT_EQ(length, 4u);
}

}  // namespace
}  // namespace tkmv
