// The EEPROM file of the virtual mouse (--virtual=FILE): loaded as the programs load it, then the
// mouse is searched for, checked and read as at start-up.
#include <cstdint>
#include <span>

#include "device/virtual_mouse.h"
#include "fuzz_support.h"
#include "image/profile_file.h"
#include "image/transfer/device_session.h"

using namespace tkmv;

// The scratch files are static, so each keeps one path for the whole run and is removed only at
// process exit. Every input rewrites the first one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchFile file("eeprom");
    static fuzz::ScratchFile saved("eeprom-saved");
    const std::span<const std::uint8_t> bytes(data, size);
    const auto& path = file.Write(bytes);

    FakeClock clock;
    VirtualMouseFirmware mouse(clock, DefaultImageBytes());
    mouse.SetRecording(false);
    // The image is copied before loading so a refused file can be shown to leave the EEPROM
    // exactly as it was.
    const auto before = mouse.Eeprom();
    std::string error;
    if (!mouse.SetBackingFile(path.string(), &error)) {
        TKMV_FUZZ_CHECK(!error.empty());
        TKMV_FUZZ_CHECK(mouse.Eeprom() == before);
        return 0;
    }
    const auto loaded = mouse.Eeprom();
    // Only the first min(size, EEPROM size) bytes are compared, so a short file checks its prefix
    // and a long one checks the whole EEPROM.
    TKMV_FUZZ_CHECK(
        std::equal(loaded.begin(), loaded.begin() + std::min(size, loaded.size()), bytes.begin()));

    VirtualMouseBackend backend(mouse);
    DeviceSession session(backend, clock);
    // The link takes the ids and settings that built-in default image 1 gives the programs, so
    // OpenDevice searches for the same mouse they would.
    session.Link().Configure(fuzz::ProgramLinkConfig());
    const DeviceLinkConfig& c = session.Link().Config();
    if (session.Link().OpenDevice(c.vendorId, c.productId)) {
        session.Link().ReadDevInfo();
        // The read must be complete and match the loaded bytes only when the link accepted the
        // mouse; a refused mouse is not checked further.
        if (session.Link().Accepted()) {
            TKMV_FUZZ_CHECK(session.LastRead() && session.LastRead()->complete);
            for (Section s : kAllSections) TKMV_FUZZ_CHECK(session.Image().SectionValid(s));
            TKMV_FUZZ_CHECK(session.Image().TransferBuffer() == loaded);
        }
    }
    // Reading never changes the mouse; a save gives back the bytes it holds.
    TKMV_FUZZ_CHECK(mouse.Eeprom() == loaded);
    TKMV_FUZZ_CHECK(mouse.SaveEepromFile(saved.Path().string(), &error));
    ImageBytes back{};
    std::ifstream in(saved.Path(), std::ios::binary);
    in.read(reinterpret_cast<char*>(back.data()), static_cast<std::streamsize>(back.size()));
    // gcount must equal the image size, so a save shorter than the image fails the check as well
    // as one with different bytes.
    TKMV_FUZZ_CHECK(in.gcount() == static_cast<std::streamsize>(back.size()) && back == loaded);
    return 0;
}
