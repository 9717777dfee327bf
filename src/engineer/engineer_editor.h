#pragma once

// The engineer editor: the controller's option bytes, the sensor and LED registers, the direct
// XDATA access, the USB identity and the patch code. Which bytes an edit changes, which write
// sequence sends them and what the page shows afterwards live here; the engineer page, the
// support page and tkmvctl only move texts in and out.
//
// Every byte sent is stored in the in-memory image first (VID, PID, the USB string, the
// registers, the manufacturer and product numbers): a later section write sends what the mouse
// holds, never an older value.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/image.h"
#include "image/settings_writer.h"

namespace tkmv {

// A patch code file: the 16-byte header and the 512 bytes of patch code.
inline constexpr std::size_t kPatchFileSize = kPatchHeader.size + kPatchArea.size;

// One option combo box: a bit field of one option byte, its items in combo order, the value
// written for each item, and the item shown for each value the field can hold.
struct EngineerOption {
    const char* control;  // cb_ICType ...
    BitField field;
    std::vector<std::string> items;
    std::vector<std::uint8_t> values;  // value written for item i
    std::vector<int> shown;            // item shown for field value v (2^width entries)
};

// The 23 option combo boxes in the order of the option bytes 4..8.
const std::vector<EngineerOption>& EngineerOptions();
const EngineerOption* FindEngineerOption(std::string_view control);

// The option byte with the field's bits replaced by `value` (other bits kept).
std::uint8_t ComposeOptionByte(std::uint8_t byte, BitField field, std::uint8_t value);

// The 33 register edits: the 31 sensor registers at 9..39, then LEDInit0 (40), LEDInit1 (41).
constexpr int kEngineerRegisterCount = kSensorRegisterCount + 2;
// The register's name without "edt_" ("Avg_lb_lq", "LEDInit0").
std::string EngineerRegisterName(int index);
std::size_t EngineerRegisterOffset(int index);

// The patch code header as stored: bytes 0..5 = 04 00 02 00 00 1A, bytes 6..7 the checksum
// (sum of the 512 area bytes modulo 65536, XOR 0x015A) high byte first; bytes 8..15 kept.
std::uint16_t PatchCodeChecksum(std::span<const std::uint8_t> area);
void CheckEEPatchCodeSection(std::span<std::uint8_t, 16> header,
                             std::span<const std::uint8_t, 512> area);

// Up to `maxDigits` hexadecimal digits (either case); empty for anything else.
std::optional<unsigned> ParseHexDigits(std::string_view text, std::size_t maxDigits);
// Two upper-case hexadecimal digits; four for HexText4.
std::string HexText2(unsigned v);
std::string HexText4(unsigned v);

struct EngineerResult {
    enum class Outcome {
        Done,     // stored in the image (where it belongs there) and sent
        Ignored,  // nothing to send (busy, incomplete or non-hex text, no loaded file)
        Failed,   // the mouse refused or failed it, or a file could not be read; `message` says
    };
    Outcome outcome = Outcome::Done;
    bool sent = false;      // every write was taken
    std::string message;    // for the hint line or the message box
    std::string shownText;  // the text the control shows now, when the edit changed it ("FF")
    std::optional<std::uint8_t> value;  // XDATA read: the byte read
    bool ok() const { return outcome == Outcome::Done; }
};

// What the engineer page shows of the image (the show view after every read).
struct EngineerView {
    std::vector<int> optionItems;  // per EngineerOptions() entry
    std::array<std::string, kEngineerRegisterCount> registers;
    std::string vid, pid, usbDesc, vendorId, productId, patchChecksum;
    // Buttons 10..12 of each profile are offered on the engineer key table: only for the
    // "RGB LED" package.
    bool buttonsTenToTwelve = false;
};

struct EngineerContext {
    std::function<bool()> busyReading;  // BusyReading: the handlers send and store nothing
    std::function<bool()> handlesOpen;  // command and data handles valid (Update needs them)
};

class EngineerEditor {
  public:
    EngineerEditor(ConfigImage& image, SettingsWriter& writer, EngineerContext context = {});

    EngineerView View() const;

    // ---- Options and registers ----
    // Item `item` of the option's combo box; the report rate also restarts the mouse and finds
    // it again when the rate changed.
    EngineerResult SelectOption(const EngineerOption& option, int item);
    // A register edit's text: hexadecimal; above 0xFF it becomes "FF"; empty or non-hex text
    // sends nothing, and non-hex text is replaced by the value the mouse holds.
    EngineerResult EditRegister(int index, std::string_view text);

    // ---- XDATA ----
    EngineerResult ReadXData(std::string_view address);
    EngineerResult WriteXData(std::string_view address, std::string_view value);
    // 0x01 to 0x7241, 0x06 to 0x7242, 0x01 to 0x7243.
    EngineerResult PresetXData();

    // ---- USB identity ----
    // Exactly four hexadecimal digits; anything else sends nothing.
    EngineerResult SetVid(std::string_view text);
    EngineerResult SetPid(std::string_view text);
    // At most 16 bytes (one per character of the 8-bit code page); the zero tail is sent too.
    EngineerResult SetUsbString(std::string_view bytes);
    // Decimal numbers; 256 and more become 255 (shownText "255"). Stored in the image and sent
    // as the identity block's EEPROM store.
    EngineerResult SetIdentityNumbers(std::string_view manufacturer, std::string_view product);

    // ---- Patch code ----
    // Reads a patch code file into the image's header (file bytes 0..15) and area (16..527)
    // pieces; a shorter file fills only what it holds, a longer one gives its first
    // kPatchFileSize bytes. A file that cannot be read (missing, a folder, FIFO or device)
    // changes nothing (Failed with a message).
    EngineerResult ReadPatchFile(const std::filesystem::path& path);
    // Load Patch Code: the file, the header check, the two EEPROM stores, the restart and the
    // search (the restart runs also when nothing was stored, but not for an unreadable file).
    EngineerResult LoadPatchCode(const std::filesystem::path& path);
    // Support page: Load File (remembers that a file was loaded) and Update.
    EngineerResult ChooseFirmwareFile(const std::filesystem::path& path);
    EngineerResult ProgramFirmware();
    bool FirmwareFileLoaded() const { return firmwareLoaded_; }
    // The image's patch pieces were replaced (a read), or the support page was opened again:
    // Update needs a new Load File.
    void ForgetFirmwareFile() { firmwareLoaded_ = false; }

  private:
    bool Busy() const;
    EngineerResult SetWord(std::size_t offset, std::string_view text);
    EngineerResult StorePatchAndRestart();

    ConfigImage& image_;
    SettingsWriter& writer_;
    EngineerContext context_;
    bool firmwareLoaded_ = false;
};

}  // namespace tkmv
