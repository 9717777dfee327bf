// The kernel's uevent messages as the watch reads them where no libudev is built in.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "device/udev_watch.h"

namespace tkmv::testing {
namespace {

using namespace std::string_literals;

// Builds a uevent as the parser takes it: the header, then each field, every part ended by a NUL.
std::string Message(const std::string& header, const std::vector<std::string>& fields) {
    std::string m = header + '\0';
    for (const std::string& f : fields) m += f + '\0';
    return m;
}

// A hidraw node under a uhid device; its last part, hidraw3, is the name used when DEVNAME is
// missing.
const std::string kPath = "/devices/virtual/misc/uhid/0003:D1E4:4A62.0001/hidraw/hidraw3";

// Only add and remove of subsystem hidraw give a change; the node path is /dev plus DEVNAME, or
// the last part of DEVPATH. Names with a slash, a last field without its NUL, no NUL at all, an
// empty message and a header without an action@ form give nothing.
TEST(KernelUeventTest, OnlyAddsAndRemovalsOfPlainHidrawNodesAreChanges) {
    struct Case {
        const char* name;
        std::string message;
        std::optional<std::string> change;  // "+path" or "-path"; nullopt: no change
    };
    const std::vector<Case> cases = {
        {"an added node",
         Message("add@" + kPath,
                 {"ACTION=add", "DEVPATH=" + kPath, "SUBSYSTEM=hidraw", "DEVNAME=hidraw3"}),
         "+/dev/hidraw3"},
        {"a removed node",
         Message("remove@" + kPath,
                 {"ACTION=remove", "SUBSYSTEM=hidraw", "DEVNAME=hidraw3", "SEQNUM=1207"}),
         "-/dev/hidraw3"},
        {"no DEVNAME: the last part of DEVPATH",
         Message("add@" + kPath, {"ACTION=add", "DEVPATH=" + kPath, "SUBSYSTEM=hidraw"}),
         "+/dev/hidraw3"},
        {"another subsystem",
         Message("add@/devices/x/input/input7",
                 {"ACTION=add", "SUBSYSTEM=input", "DEVNAME=hidraw3"}),
         std::nullopt},
        {"another action",
         Message("bind@" + kPath, {"ACTION=bind", "SUBSYSTEM=hidraw", "DEVNAME=hidraw3"}),
         std::nullopt},
        {"a name that leaves the folder",
         Message("add@" + kPath, {"ACTION=add", "SUBSYSTEM=hidraw", "DEVNAME=hidraw3/../sda"}),
         std::nullopt},
        {"a name of another node",
         Message("add@" + kPath, {"ACTION=add", "SUBSYSTEM=hidraw", "DEVNAME=input/event3"}),
         std::nullopt},
        {"cut short before the name",
         "add@"s + kPath + '\0' + "ACTION=add\0SUBSYSTEM=hidraw\0DEVNAME=hidraw3"s, std::nullopt},
        {"no NUL at all", "add@/x", std::nullopt},
        {"libudev's own format",
         Message("libudev", {"ACTION=add", "SUBSYSTEM=hidraw", "DEVNAME=hidraw3"}), std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The span's size comes from the string, so the embedded NULs are part of the message;
        // "/dev" is the folder the node paths are built under.
        auto got =
            ParseKernelUevent(std::span<const char>(c.message.data(), c.message.size()), "/dev");
        std::optional<std::string> shown;
        // Folds the result into "+path" or "-path" so that one comparison checks both kind and
        // path.
        if (got) shown = (got->kind == DeviceChange::Kind::Added ? "+" : "-") + got->path;
        EXPECT_EQ(shown, c.change);
    }
}

}  // namespace
}  // namespace tkmv::testing
