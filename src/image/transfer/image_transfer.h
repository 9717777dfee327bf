#pragma once

// Moves the configuration image between the mouse and the program: the complete read of an
// accepted mouse (Btn_Read), the write sequences the settings editors use, the stores of the
// other areas, the resets to the three built-in default images and the profile file save and
// load.
//
// Everything runs on the owner's (UI) thread, over a DeviceLink. The transfer never talks to the
// screen: what a running operation tells (progress steps, covered pages, the poll) goes to the
// link's DeviceEvents, what changed in the image to its SessionObserver (the session), and the
// operations return their outcome with the message's language key for the caller to show.
// The mouse accepted by DeviceLink::ReadDevInfo() is read by DeviceSession, which calls BtnRead.
//
// Gates:
// - The settings write sequences (WriteField, WriteFieldBytes, WriteVendorSection,
//   WriteUserSection, SaveProfiles, SaveProfilesAndIdentity, ReadBackUserSection) send nothing
//   while BusyReading is set, and nothing to a mouse that ReadDevInfo did not accept (a refused
//   mouse keeps its handles open, and its image in memory is the built-in defaults).
// - The area stores send only to an accepted mouse.
// - The resets and the profile load need only the command and data handles: they are how a
//   refused mouse is given a valid image again.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "device/device_link.h"
#include "image/image.h"
#include "image/key_code_texts.h"
#include "image/profile_file.h"
#include "image/section_defaults.h"
#include "image/settings_writer.h"
#include "image/transfer/distribute.h"
#include "image/transfer/session_observer.h"

namespace tkmv {

// What the transfers ask of their owner that is no screen work: the inputs of the section
// repairs and the count of failed reports. Either may be empty.
struct TransferSources {
    // Light type and package position the section repairs build with. The storage kind is
    // filled from the mouse's memory kind when this is empty.
    std::function<DefaultInputs()> defaultInputs;
    // Number of feature reports that failed so far (see ReportHealthBackend). When given, the
    // transfers tell whether every report went through, and a profile save refuses to write a
    // file from a read that lost reports.
    std::function<std::uint64_t()> reportFailures;
};

// Outcome of Btn_Read.
struct ReadResult {
    bool read = false;      // DevMemType was "I2C" and the read command was accepted
    bool complete = false;  // read, and no report failed (always equal to `read` without the
                            // reportFailures source)
    DistributeResult repairs;
};

// Outcome of a reset, a profile load or a profile save.
struct ImageStoreResult {
    enum class Outcome {
        Done,           // the sequence ran
        NoDevice,       // command or data handle invalid: Str022 shown, nothing sent
        BadFile,        // the profile file was refused (or could not be written): nothing sent
        NoDefault,      // the built-in default image is missing: nothing sent
        NotIdentified,  // the mouse never answered the device information: nothing stored
        ReadFailed,     // save: the mouse's image could not be read completely; no file written
    };
    Outcome outcome = Outcome::Done;
    // What the user is to be told, if anything: the language key of the message, or none where
    // the message is a ready text (a file's problem names the file).
    std::string messageKey;
    // The ready text, where the message has no language key.
    std::string message;
    bool written = false;        // the whole-image write's command was accepted
    bool writeComplete = false;  // ... and no report of the write failed
    bool foundAgain = false;     // after the restart the mouse was found, accepted and read again
    bool ok() const { return outcome == Outcome::Done; }
    // The message for the caller to show (empty when there is none).
    UserMessage Message() const {
        return messageKey.empty() ? UserMessage::Text(message) : UserMessage::Key(messageKey);
    }
};

// The operation an ImageTransfer::Operation scope names: its words, the image before it, and
// whether a snapshot was already taken for it. (Outside the class: an optional of a nested type
// with member initializers cannot be made before the class is complete.)
struct PendingImageOperation {
    std::string words;
    ImageBytes before{};
    bool reported = false;
};

class ImageTransfer : public SettingsWriter {
  public:
    ImageTransfer(ConfigImage& image, DeviceLink& link) : image_(image), link_(link) {}

    ConfigImage& Image() { return image_; }
    const KeyCodeTexts& Texts() const { return texts_; }
    TransferSources& Sources() { return sources_; }
    // The one listener of the transfer's events: the session, which tells its observers.
    void SetObserver(SessionObserver* observer) { observer_ = observer; }
    // The storage kind of the mouse: I2c once it answered the device information.
    MemoryKind MouseMemory() const;
    // The storage kind the program's built-in default image is for (MemType).
    MemoryKind ProgramMemory() const;

    // Names the operation a caller is about to run ("Assign profile 2 button 4") and keeps the
    // image as it stands, before the operation's editor changes it: the first store inside the
    // scope reports these words and that image to BeforeOverwrite (a read of the mouse inside
    // the scope, before any store, takes the image from the mouse instead). Scopes nest: the
    // outermost one keeps the image, the first one with words names it; without words the store
    // names itself ("Restore defaults (image 2)"). A store outside every scope reports the image
    // as it is then, with a generic description of the store.
    class Operation {
      public:
        Operation(ImageTransfer& transfer, std::string words);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

      private:
        ImageTransfer& transfer_;
        bool outermost_;
    };

    // ---- Reading ----
    // Btn_Read: reads the whole image of the mouse (when DevMemType is "I2C"), distributes it
    // with the section checks and shows it. Sets BusyReading, stops the poll and shows the covers
    // and the overlay for its whole length, and undoes all of that at its end.
    ReadResult BtnRead();
    // Copies the transfer buffer into the pieces with the five section checks.
    DistributeResult DistributeImage(ImageSource source);
    // Rebuilds the 45 key code texts and tells that the whole image changed (ImageChanged).
    void DataBufToUI();
    // Tells that a reset empties the device macro lists and the macro editor.
    void ClearDeviceMacroViews();

    // ---- Settings write sequences (see the gates above) ----
    // True when a settings edit may send now: not BusyReading, the mouse accepted, handles open.
    bool CanSendSettings() const;
    // Not while the image is being read and shown (BusyReading).
    bool TakesEdits() const override;
    // One working-copy write of `value` at `offset` (0..255). The value is stored in the
    // in-memory image first (also without an accepted mouse), but not while the image is being
    // read: that write changes nothing.
    bool WriteField(std::size_t offset, std::uint8_t value);
    // The same with the in-memory image's byte at `offset`.
    bool WriteField(std::size_t offset) override;
    // WriteField(offset, value).
    bool WriteByte(std::size_t offset, std::uint8_t value) override;
    // One four-byte working-copy write (WriteWorking4) of the image's bytes at `offset`.
    bool WriteCode(std::size_t offset) override;
    // `count` bytes of the in-memory image from `offset` (inside 0..255) as working-copy writes of
    // up to three bytes each (a 16-bit field is one two-byte write; the USB string five
    // three-byte writes and one one-byte write).
    bool WriteFieldBytes(std::size_t offset, std::size_t count) override;
    // Vendor checksum, snapshot, 55 working-copy writes of the vendor section, then SaveProfiles.
    bool WriteVendorSection() override;
    // User checksum, snapshot, 10 working-copy writes of the user section.
    bool WriteUserSection() override;
    // Profile checksums, snapshot, EEPROM write of 192..338 (when DevMemType is "I2C"), user
    // section read back, then offset 164 written with 0x0F and with its image value.
    bool SaveProfiles() override;
    // As SaveProfiles, also storing the identity and rapid-fire block after the profiles.
    bool SaveProfilesAndIdentity() override;
    // Restarts the mouse and searches for it again (ResetAndReFind); true when it was found,
    // accepted and read again.
    bool RestartAndReFind() override;
    // Reads the user section of the working copy and adopts it, but only when the read command
    // was accepted and something other than 0xFF bytes arrived.
    bool ReadBackUserSection() override;
    // Direct XDATA access of the controller (40 02 hi lo 00 01 00 00 and a fetch; 40 01 hi lo vv
    // 00 00 00). Sent to an accepted mouse only, and not while the image is being shown.
    std::optional<std::uint8_t> ReadXData(std::uint16_t address) override;
    bool WriteXData(std::uint16_t address, std::uint8_t value) override;

    // ---- Whole image and area stores ----
    // EEPROM write of the whole transfer buffer (when DevMemType is "I2C"); handle-only gate.
    // Leaves the overlay shown (the caller goes on with ResetAndReFind).
    bool WriteWholeImage();
    // Device macro area in two halves 496..751 and 752..1007.
    bool StoreDeviceMacroArea();
    // Patch code header 1008..1023, then patch code area 1024..1535.
    bool StorePatchCode() override;
    // Fire macro area 1536..2047 as the in-memory piece holds it (join the name and body tables
    // into it first when they were edited).
    bool StoreFireMacroArea() override;
    // Snapshot of the identity and rapid-fire block, then its EEPROM write.
    bool StoreIdentityBlock() override;
    // EEPROM write of the identity send copy as it stands.
    bool StoreIdentitySendCopy();

    // ---- Resets and profile files ----
    // DefaultParameterConfirm1..3: writes default image n (1..3) into the mouse, keeping the
    // mouse's own patch code (1008..1535), then restarts it and reads it again.
    ImageStoreResult ResetToDefault(int n);
    // Btn_Save_0Click without the dialog: reads the whole image (Btn_Read) and writes it
    // atomically to `path` (the caller has already applied ProfileSavePath to the dialog's name).
    ImageStoreResult SaveProfileFile(const std::filesystem::path& path);
    // The same with the file written by `write` (another form of the same image).
    using ImageFileWriter =
        std::function<ImageFileStatus(const std::filesystem::path&, const ImageBytes&)>;
    ImageStoreResult SaveProfileFile(const std::filesystem::path& path,
                                     const ImageFileWriter& write);
    // Btn_Load_0Click without the dialog: checks the file (storage mark, full length), then
    // MemoToDataBuf_OnClick. A refused file changes nothing and sends nothing.
    ImageStoreResult LoadProfileFile(const std::filesystem::path& path);
    // TLDefaultParameter: every section rebuilt from the built-in defaults for `in` (light type
    // and package position; the storage kind is the mouse's), shown, stored as a whole image
    // (device macro area emptied, fire macro names reset, patch code pieces as they stand) and
    // the mouse restarted and searched again. Needs the command and data handles only (no
    // message without them: outcome NoDevice). BusyReading and the stopped poll last until the
    // mouse was read again or the no-device path cleared them; the engineer page's push buttons
    // stay disabled until the restart and the search have ended, so that no other device
    // operation starts inside the restart wait.
    ImageStoreResult FactoryRestore(DefaultInputs in);
    // Takes the transfer buffer into the window and the mouse: distribution, DataBufToUI, the
    // whole-image write of the buffer as loaded, ResetAndReFind.
    ImageStoreResult MemoToDataBuf_OnClick();
    // Writes a whole image the program kept (a snapshot of the history) back into the mouse the
    // way a profile file is loaded: whole image, restart, read. `operation` names it for the
    // snapshot taken before it ("Restore snapshot of 2026-12-13 14:05:09").
    ImageStoreResult RestoreImage(const ImageBytes& image, const std::string& operation);

  private:
    bool DevIsI2c() const;
    std::uint64_t Failures() const;
    bool SaveProfilesCore(bool identity);
    bool ReadBackUserSectionCore();
    bool WriteWholeImageCore();
    // The end of a reset, a file load or the factory restore: the whole transfer buffer into the
    // mouse (when `store`: it identified itself), then the restart and the search; the outcome
    // goes into `result`.
    void WriteImageAndReFind(bool store, ImageStoreResult& result);
    // Accepted mouse only: one EEPROM write per part (contiguous, in order, `from` holding their
    // bytes from the first part's offset), all sent from one snapshot of `from`; the first
    // part's write decides the result. Hides the overlay at its end.
    bool StoreFromSnapshot(std::span<const std::uint8_t> from, std::initializer_list<Area> parts);
    ImageStoreResult NoDevice();
    // The mouse's own patch code bytes 1008..1535, or nothing when they cannot be had.
    std::optional<std::array<std::uint8_t, kPatchHeader.size + kPatchArea.size>> MousePatchCode();
    // Undoes the busy state a sequence set up (for sequences that stop early).
    void LeaveBusyState();
    // Tells BeforeOverwrite for the store that follows (see Operation).
    void BeforeOverwrite(const std::string& generic, bool wholeImage = false);
    // Tells the observer, if any.
    template <typename Event>
    void Tell(Event event);
    // Puts the message into the result for the caller to show.
    void Report(ImageStoreResult& result, const UserMessage& message);
    DeviceEvents& Events() { return link_.Events(); }

    std::optional<PendingImageOperation> operation_;

    ConfigImage& image_;
    DeviceLink& link_;
    TransferSources sources_;
    SessionObserver* observer_ = nullptr;
    KeyCodeTexts texts_;
};

}  // namespace tkmv
