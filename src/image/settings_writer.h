#pragma once

// The seam between the editors of the pages and the mouse: the write sequences an edit ends with.
// An editor changes the in-memory image first and then asks for one of these; ImageTransfer sends
// them to the mouse (and skips them while the image is being decoded into the window, or when no
// accepted mouse is there). Editors are tested with a real transfer over the virtual mouse, or
// with a writer that only records what was asked.
//
// Every call returns whether the mouse took the write. While the image is being read and shown
// (TakesEdits false) every call is refused, and an editor leaves the image as it is: the image
// holds nothing that was not sent.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tkmv {

class SettingsWriter {
  public:
    virtual ~SettingsWriter() = default;

    // False while the image is being read and shown: every write below is refused then, and an
    // edit that stores into the image before it writes must not start.
    virtual bool TakesEdits() const { return true; }

    // One working-copy write of the in-memory image's byte at `offset` (0..255).
    virtual bool WriteField(std::size_t offset) = 0;
    // Stores `value` at `offset` in the in-memory image, then writes it as WriteField does: what
    // the mouse holds and what a later section write sends stay the same. While the image is
    // being read nothing is stored.
    virtual bool WriteByte(std::size_t offset, std::uint8_t value) = 0;
    // The four bytes of the in-memory image at `offset` (a key function code) in one
    // working-copy write.
    virtual bool WriteCode(std::size_t offset) = 0;
    // `count` bytes of the in-memory image from `offset` (inside 0..255), up to three a report.
    virtual bool WriteFieldBytes(std::size_t offset, std::size_t count) = 0;
    // The whole vendor section into the working copy, then SaveProfiles.
    virtual bool WriteVendorSection() = 0;
    // The whole user section into the working copy.
    virtual bool WriteUserSection() = 0;
    // The three profile sections into the EEPROM; the mouse then reloads its current profile.
    virtual bool SaveProfiles() = 0;
    // As SaveProfiles, also storing the identity and rapid-fire block.
    virtual bool SaveProfilesAndIdentity() = 0;
    // EEPROM store of the identity and rapid-fire block.
    virtual bool StoreIdentityBlock() = 0;
    // Restarts the mouse and finds and reads it again (a new report rate takes effect so); true
    // when the mouse was read again.
    virtual bool RestartAndReFind() = 0;

    // The engineer page's direct controller access and patch code store. A writer without a
    // mouse behind it takes none of them.
    // One byte of the controller's XDATA space; empty when the mouse refused or failed the read.
    virtual std::optional<std::uint8_t> ReadXData(std::uint16_t /*address*/) {
        return std::nullopt;
    }
    virtual bool WriteXData(std::uint16_t /*address*/, std::uint8_t /*value*/) { return false; }
    // EEPROM store of the patch code header and area as the image holds them.
    virtual bool StorePatchCode() { return false; }
    // EEPROM store of the fire macro area as the image holds it.
    virtual bool StoreFireMacroArea() { return false; }
    // Reads the mouse's user section and adopts it into the image (a CPI level or profile the
    // mouse changed by its own buttons); false when nothing was adopted.
    virtual bool ReadBackUserSection() { return false; }
};

}  // namespace tkmv
