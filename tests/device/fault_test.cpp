#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "device/prime_thread.h"
#include "device_fixture.h"

namespace tkmv::testing {
namespace {

// A connected, accepted mouse with the listener running, as the window has it.
class Rig : public DeviceTest {
  public:
    Rig() : listener(link, clock, nullptr) {
        host.onBtnRead = [this] { link.ReadEepromShown(0, shown); };
        link.DevTimerTimer();
        listener.Start();
    }
    void TestBody() override {}

    // The mouse is accepted and will vanish at report `n` from now on.
    void VanishAt(long n) {
        ASSERT_TRUE(link.Accepted());
        VirtualMouseFaults faults;
        faults.disappearAtReport = n;
        mouse.SetFaults(faults);
    }

    // After the mouse vanished: the poll notices, the mouse comes back, the poll finds it again.
    void ExpectRecovery() {
        EXPECT_FALSE(mouse.Present());
        link.DevTimerTimer();
        EXPECT_FALSE(link.HandlesOpen());
        EXPECT_EQ(link.ReadHandle(), nullptr);
        EXPECT_EQ(link.DevMemType(), "");
        EXPECT_FALSE(link.Accepted());
        EXPECT_FALSE(link.PollBusy());
        mouse.SetFaults({});
        mouse.Plug();
        const int reads = link.ImageReadsStarted();
        link.DevTimerTimer();
        EXPECT_EQ(link.ImageReadsStarted(), reads + 1);
        EXPECT_TRUE(link.Accepted());
        EXPECT_EQ(shown, mouse.Eeprom());
        listener.Stop();
    }

    std::array<std::uint8_t, 2048> shown{};
    TPrimeThread listener;
};

constexpr long kReportsOfAWholeTransfer = 1 + 293;

TEST(DisappearingMouseTest, DuringAFullRead) {
    for (long n = 0; n < kReportsOfAWholeTransfer; ++n) {
        SCOPED_TRACE("gone at report " + std::to_string(n));
        Rig rig;
        ASSERT_NO_FATAL_FAILURE(rig.VanishAt(n));
        std::array<std::uint8_t, 2048> out{};
        const bool ok = rig.link.ReadEeprom(0, out);
        EXPECT_EQ(ok, n > 0);
        // Pieces fetched before the mouse left are right, the rest reads 0xFF.
        const std::size_t good = n > 0 ? static_cast<std::size_t>(7 * (n - 1)) : 0;
        const auto image = rig.mouse.Eeprom();
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + good, image.begin()));
        EXPECT_TRUE(std::all_of(out.begin() + good, out.end(), [](auto b) { return b == 0xFF; }));
        rig.ExpectRecovery();
    }
}

TEST(DisappearingMouseTest, DuringAWholeImageWrite) {
    const auto before = DeviceTest::PatternImage();
    std::array<std::uint8_t, 2048> data = before;
    for (std::size_t i = 4; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(~data[i]);
    data[484] = before[484];
    data[485] = before[485];
    data[495] = before[495];
    for (long n = 0; n < kReportsOfAWholeTransfer; ++n) {
        SCOPED_TRACE("gone at report " + std::to_string(n));
        Rig rig;
        ASSERT_NO_FATAL_FAILURE(rig.VanishAt(n));
        EXPECT_EQ(rig.link.WriteEeprom(0, data), n > 0);
        // Every data report is either stored whole or not at all.
        const std::size_t stored =
            n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(7 * (n - 1)), 2048) : 0;
        const auto eeprom = rig.mouse.Eeprom();
        EXPECT_TRUE(std::equal(eeprom.begin(), eeprom.begin() + stored, data.begin()));
        EXPECT_TRUE(std::equal(eeprom.begin() + stored, eeprom.end(), before.begin() + stored));
        rig.ExpectRecovery();
    }
}

}  // namespace
}  // namespace tkmv::testing
