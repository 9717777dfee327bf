// A profile file chosen by the user: read, then loaded into a mouse (the whole image written,
// the mouse restarted, found and read again) as "Load" does on the virtual mouse.
#include <cstdint>
#include <span>

#include "device/virtual_mouse.h"
#include "fuzz_support.h"
#include "image/profile_file.h"
#include "image/transfer/device_session.h"

using namespace tkmv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchFile file("profile");
    const std::span<const std::uint8_t> bytes(data, size);
    const auto& path = file.Write(bytes);

    ImageBytes read{};
    read.fill(0x5A);
    const ImageFileStatus status = ReadProfileFile(path, read);
    if (!status.ok()) {
        // A refused file leaves the buffer as it was.
        for (std::uint8_t b : read) TKMV_FUZZ_CHECK(b == 0x5A);
        return 0;
    }
    TKMV_FUZZ_CHECK(size >= kImageSize && HasProfileMark(bytes));
    TKMV_FUZZ_CHECK(std::equal(read.begin(), read.end(), bytes.begin()));

    FakeClock clock;
    VirtualMouseFirmware mouse(clock, DefaultImageBytes());
    mouse.SetRecording(false);
    VirtualMouseBackend backend(mouse);
    DeviceSession session(backend, clock);
    session.Link().Configure(fuzz::ProgramLinkConfig());
    const DeviceLinkConfig& c = session.Link().Config();
    TKMV_FUZZ_CHECK(session.Link().OpenDevice(c.vendorId, c.productId));
    session.Link().ReadDevInfo();
    TKMV_FUZZ_CHECK(session.Link().Accepted());

    const ImageStoreResult loaded = session.Transfer().LoadProfileFile(path);
    TKMV_FUZZ_CHECK(loaded.written);
    // The mouse holds the file as it was; the program's image has every section valid.
    const auto eeprom = mouse.Eeprom();
    TKMV_FUZZ_CHECK(std::equal(eeprom.begin(), eeprom.end(), bytes.begin()));
    for (Section s : kAllSections) TKMV_FUZZ_CHECK(session.Image().SectionValid(s));
    return 0;
}
