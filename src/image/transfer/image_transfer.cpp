/*
 * Carries the configuration image between the mouse and the program through a DeviceLink.
 * Operations check a gate (CanSendSettings, Accepted with HandlesOpen, or HandlesOpen alone), send
 * through link_, report progress to the link's DeviceEvents and report image changes to the
 * observer through Tell. A read fills the transfer buffer, DistributeImage copies it into the
 * pieces with the section repairs, and DataBufToUI rebuilds the key code texts. Stores first call
 * BeforeOverwrite, which shares operation_ with the Operation scopes so that one operation yields
 * one snapshot. Resets, file loads, image restores and the factory restore end in
 * WriteImageAndReFind, which writes the whole buffer and restarts the mouse.
 */
#include "image/transfer/image_transfer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "image/transfer/factory_image.h"

namespace tkmv {

namespace {

// Working-copy writes carry a one-byte offset, so only image bytes 0..255 can go out this way;
// WriteField, WriteCode and WriteFieldBytes refuse anything reaching past 255.
constexpr std::size_t kWorkingLimit = 256;
constexpr Area kProfilesRun{192, 147};  // the three profile sections, 192..338
constexpr Area kPatchRun{1008, 528};    // patch code header and area, 1008..1535
// The device macro area is stored in two 256-byte halves: 496+256 = 752 and 752+256 = 1008, which
// is where the patch run starts.
constexpr Area kMacroHalf1{496, 256};
constexpr Area kMacroHalf2{752, 256};

}  // namespace

// When no observer is set (or it was set to null), notifications are dropped and the sequences run
// the same.
template <typename Event>
void ImageTransfer::Tell(Event event) {
    if (observer_) event(*observer_);
}

// Only the first language key is kept. The ready text is copied as well, and
// ImageStoreResult::Message prefers the key when there is one.
void ImageTransfer::Report(ImageStoreResult& result, const UserMessage& message) {
    result.messageKey = message.keys.empty() ? std::string() : message.keys.front();
    result.message = message.text;
}

// outermost_ is decided at construction. The first scope opened while none is pending creates the
// pending operation and keeps the held image. Example: an outer scope with empty words and an
// inner scope named "Assign profile 2 button 4" make the first store report the inner words with
// the outer scope's image.
ImageTransfer::Operation::Operation(ImageTransfer& transfer, std::string words)
    : transfer_(transfer), outermost_(!transfer.operation_) {
    if (outermost_) {
        transfer_.operation_.emplace();
        transfer_.operation_->words = std::move(words);
        transfer_.operation_->before = std::as_const(transfer_.image_).HeldImage();
    } else if (transfer_.operation_->words.empty()) {
        // The outer scope kept the image; this one knows what the operation is.
        transfer_.operation_->words = std::move(words);
    }
}

// Only the outermost scope clears the pending operation, so when an inner scope ends, the kept
// image and the reported flag stay for the outer one.
ImageTransfer::Operation::~Operation() {
    if (outermost_) transfer_.operation_.reset();
}

// Outside any scope, each store reports the image as it is at this moment and uses its own generic
// words.
void ImageTransfer::BeforeOverwrite(const std::string& generic, bool wholeImage) {
    if (!operation_) {
        const ImageBytes held = std::as_const(image_).HeldImage();
        Tell([&](SessionObserver& o) { o.BeforeOverwrite(generic, held, wholeImage); });
        return;
    }
    // One operation, one snapshot: an edit that stores two areas is one step back.
    if (operation_->reported) return;
    operation_->reported = true;
    // A scope's words take precedence; the store's generic words are used only when no scope named
    // the operation.
    const std::string& words = operation_->words.empty() ? generic : operation_->words;
    Tell([&](SessionObserver& o) { o.BeforeOverwrite(words, operation_->before, wholeImage); });
}

// Only the link's I2C answer maps to I2c; every other state maps to Other.
MemoryKind ImageTransfer::MouseMemory() const {
    return link_.DevMemIsI2c() ? MemoryKind::I2c : MemoryKind::Other;
}

// Taken from the link's configuration, not from the mouse; ResetToDefault loads a default image
// only when this is I2c.
MemoryKind ImageTransfer::ProgramMemory() const {
    return link_.Config().ProgramIsI2c() ? MemoryKind::I2c : MemoryKind::Other;
}

bool ImageTransfer::DevIsI2c() const {
    return MouseMemory() == MemoryKind::I2c;
}

// Without a reportFailures source the count stays 0, so every before/after comparison matches and
// completeness equals acceptance of the command.
std::uint64_t ImageTransfer::Failures() const {
    return sources_.reportFailures ? sources_.reportFailures() : 0;
}

// ---------------------------------------------------------------------------------------------
// Reading

ReadResult ImageTransfer::BtnRead() {
    // The scope spans the whole read. The busy flag, stopped poll and covered pages set below are
    // undone in reverse order at the end, and no path returns early.
    DeviceLink::TransferScope scope(link_);
    ReadResult result;
    link_.SetBusyReading(true);
    link_.SetDevTimerEnabled(false);
    Events().PagesCovered(true);
    Events().Progress({ProgressStep::Kind::Begun});

    Tell([](SessionObserver& o) { o.ReadStarting(); });

    // Only an I2C mouse is read and distributed. Otherwise read and complete stay false with no
    // repairs, and the image in memory is shown as it stands.
    if (DevIsI2c()) {
        // The failure count is sampled around the read, so a report lost during it makes complete
        // false even though the read command was accepted.
        const std::uint64_t before = Failures();
        result.read = link_.ReadEepromShown(0, image_.TransferBuffer());
        result.complete = result.read && Failures() == before;
        // Distribution runs even when the read command was refused, so whatever the transfer
        // buffer holds goes through the section checks.
        result.repairs = DistributeImage(ImageSource::Mouse);
    }
    DataBufToUI();
    Tell([](SessionObserver& o) { o.ReadShown(); });
    // An operation that began before the mouse was read starts from what the mouse holds.
    if (operation_ && !operation_->reported) operation_->before = std::as_const(image_).HeldImage();

    Events().Progress({ProgressStep::Kind::Settled});
    Events().Progress({ProgressStep::Kind::Wait});
    link_.SetDevTimerEnabled(true);
    Events().PagesCovered(false);
    link_.SetBusyReading(false);
    return result;
}

// When the owner gives a defaultInputs source, its memory kind is used unchanged. Only the
// default-constructed inputs take the mouse's memory kind.
DistributeResult ImageTransfer::DistributeImage(ImageSource source) {
    const auto& inputs = sources_.defaultInputs;
    DefaultInputs in = inputs ? inputs() : DefaultInputs{};
    if (!inputs) in.memory = MouseMemory();
    // Each step is told after its piece was copied in.
    DistributeHooks steps;
    // Each hook turns one distribution step into an ImageChanged event. The device macro hook
    // passes the copied area, the checksum hook passes only the 16-bit value, and the other two
    // pass neither.
    steps.deviceMacrosChanged = [this](std::span<const std::uint8_t> area) {
        const ImageChange change{ImageChange::Area::DeviceMacros, area, 0};
        Tell([&](SessionObserver& o) { o.ImageChanged(change); });
    };
    steps.patchChecksumRead = [this](std::uint16_t checksum) {
        const ImageChange change{ImageChange::Area::PatchChecksum, {}, checksum};
        Tell([&](SessionObserver& o) { o.ImageChanged(change); });
    };
    steps.patchPiecesReplaced = [this] {
        Tell([](SessionObserver& o) { o.ImageChanged({ImageChange::Area::PatchCode, {}, 0}); });
    };
    steps.fireMacroNamesChanged = [this] {
        Tell([](SessionObserver& o) {
            o.ImageChanged({ImageChange::Area::FireMacroNames, {}, 0});
        });
    };
    // The name is qualified because, inside the class, plain DistributeImage would find this
    // one-argument member instead of the free function.
    return tkmv::DistributeImage(image_, in, source, steps);
}

// The texts are rebuilt before the Whole event, so an observer reacting to that event finds texts_
// already matching the image.
void ImageTransfer::DataBufToUI() {
    BuildKeyCodeTexts(image_, texts_);
    Tell([](SessionObserver& o) { o.ImageChanged({ImageChange::Area::Whole, {}, 0}); });
}

void ImageTransfer::ClearDeviceMacroViews() {
    Tell([](SessionObserver& o) {
        o.ImageChanged({ImageChange::Area::DeviceMacrosCleared, {}, 0});
    });
}

// ---------------------------------------------------------------------------------------------
// Settings write sequences

bool ImageTransfer::CanSendSettings() const {
    // A refused mouse keeps its handles open but fails on Accepted, so a settings edit never
    // reaches it.
    return !link_.BusyReading() && link_.Accepted() && link_.HandlesOpen();
}

bool ImageTransfer::TakesEdits() const {
    return !link_.BusyReading();
}

bool ImageTransfer::WriteField(std::size_t offset, std::uint8_t value) {
    // While the image is being read, the value would stay in it without the mouse ever getting
    // it: nothing is stored.
    if (offset >= kWorkingLimit || !TakesEdits()) return false;
    // What is sent is what the image holds: a later section write must not send an older value.
    image_.SetByte(offset, value);
    // The byte is already in the image even when sending is refused, so a later WriteField(offset)
    // or section write sends it; the return value only tells whether this write went out.
    if (!CanSendSettings()) return false;
    // Count 1 means only the first value byte is used; offset < 256 makes the narrowing cast
    // exact.
    return link_.WriteWorking(static_cast<std::uint8_t>(offset), value, 0, 0, 1);
}

// Resends the byte the image holds; the read gate and the 0..255 range apply as for a new value.
bool ImageTransfer::WriteField(std::size_t offset) {
    return WriteField(offset, image_.Byte(offset));
}

bool ImageTransfer::WriteByte(std::size_t offset, std::uint8_t value) {
    return WriteField(offset, value);
}

// Needs offset+4 <= 256, so 252 is the highest start: offset 252 sends bytes 252..255, and 253 is
// refused. The image is not changed here.
bool ImageTransfer::WriteCode(std::size_t offset) {
    if (!CanSendSettings() || offset + 4 > kWorkingLimit) return false;
    return link_.WriteWorking4(static_cast<std::uint8_t>(offset), image_.Byte(offset),
                               image_.Byte(offset + 1), image_.Byte(offset + 2),
                               image_.Byte(offset + 3));
}

// Chunks are three bytes, with the last one shorter. Example: count 16 gives five writes of 3
// (bytes 0..14) and one of 1 (byte 15). Count 2 gives one write with n = 2 and a zero third byte.
bool ImageTransfer::WriteFieldBytes(std::size_t offset, std::size_t count) {
    if (!CanSendSettings() || count == 0 || offset + count > kWorkingLimit) return false;
    DeviceLink::TransferScope scope(link_);
    // Taken before the first report: edits made while it is sent do not mix into the rest.
    std::array<std::uint8_t, kWorkingLimit> snapshot{};
    std::copy_n(image_.Bytes().begin() + static_cast<std::ptrdiff_t>(offset), count,
                snapshot.begin());
    bool first = true;
    bool result = false;
    for (std::size_t i = 0; i < count; i += 3) {
        const std::size_t n = std::min<std::size_t>(3, count - i);
        const bool ok = link_.WriteWorking(static_cast<std::uint8_t>(offset + i), snapshot[i],
                                           n > 1 ? snapshot[i + 1] : 0, n > 2 ? snapshot[i + 2] : 0,
                                           static_cast<std::uint8_t>(n));
        // The first chunk's outcome is the return value; later chunks are sent whatever the
        // earlier ones returned.
        if (first) result = ok;
        first = false;
    }
    return result;
}

bool ImageTransfer::WriteVendorSection() {
    if (!CanSendSettings()) return false;
    BeforeOverwrite("Store the vendor section and the profiles");
    DeviceLink::TransferScope scope(link_);
    // The checksum is stored before the snapshot, so the copy that goes out carries it.
    image_.StoreSectionChecksum(Section::Vendor);
    image_.SnapshotSections(kVendorSection);
    const bool ok =
        link_.WriteWorkingBlock(0, std::as_const(image_).SectionsSendCopy(kVendorSection));
    // The profiles follow inside the same transfer scope. Their result is not used, so the return
    // value reflects only the vendor block.
    SaveProfilesCore(false);
    return ok;
}

bool ImageTransfer::WriteUserSection() {
    if (!CanSendSettings()) return false;
    BeforeOverwrite("Store the user section");
    DeviceLink::TransferScope scope(link_);
    // The same checksum-then-snapshot order as the vendor section. The block goes out at the user
    // section's own offset.
    image_.StoreSectionChecksum(Section::User);
    image_.SnapshotSections(kUserSection);
    const bool ok = link_.WriteWorkingBlock(static_cast<std::uint8_t>(kUserSection.offset),
                                            std::as_const(image_).SectionsSendCopy(kUserSection));
    // The block write leaves the overlay shown; this sequence ends here.
    Events().Progress({ProgressStep::Kind::Settled});
    return ok;
}

bool ImageTransfer::SaveProfiles() {
    if (!CanSendSettings()) return false;
    // BeforeOverwrite comes after the gate, so a refused call leaves no history step behind.
    BeforeOverwrite("Store the profiles");
    DeviceLink::TransferScope scope(link_);
    return SaveProfilesCore(false);
}

bool ImageTransfer::SaveProfilesAndIdentity() {
    if (!CanSendSettings()) return false;
    BeforeOverwrite("Store the profiles and the identity block");
    DeviceLink::TransferScope scope(link_);
    return SaveProfilesCore(true);
}

// For an I2C mouse the EEPROM write of the profile run decides the result; otherwise the user
// section read-back decides it. The identity write's own result is not used either way.
bool ImageTransfer::SaveProfilesCore(bool identity) {
    bool result = false;
    bool decided = false;
    if (DevIsI2c()) {
        // The checksums of profiles 1..kProfileCount go into the image before the snapshot, so the
        // EEPROM copy of 192..338 carries them.
        for (int p = 1; p <= kProfileCount; ++p) image_.StoreSectionChecksum(ProfileSection(p));
        image_.SnapshotSections(kProfilesRun);
        result = link_.WriteEeprom(static_cast<std::uint16_t>(kProfilesRun.offset),
                                   std::as_const(image_).SectionsSendCopy(kProfilesRun));
        decided = true;
        if (identity) {
            image_.SnapshotIdentity();
            link_.WriteEeprom(static_cast<std::uint16_t>(kIdentityBlock.offset),
                              std::as_const(image_).IdentitySendCopy());
        }
    }
    // The read-back comes before the two writes below. When it is adopted, the profile byte
    // written back is the value the mouse reported.
    const bool readBack = ReadBackUserSectionCore();
    if (!decided) result = readBack;
    // A value that names no profile, then the current one: the mouse reloads the stored keys.
    link_.WriteWorking(static_cast<std::uint8_t>(kUserSection.offset), 0x0F, 0, 0, 1);
    link_.WriteWorking(static_cast<std::uint8_t>(kUserSection.offset),
                       image_.Byte(kUserSection.offset), 0, 0, 1);
    return result;
}

// The address goes out high byte first. The value is the first byte of the fetched answer, and a
// refused command or a failed fetch returns nullopt instead of a value.
std::optional<std::uint8_t> ImageTransfer::ReadXData(std::uint16_t address) {
    if (!CanSendSettings()) return std::nullopt;
    DeviceLink::TransferScope scope(link_);
    if (!link_.SendCommand(kCmdReadRegister, static_cast<std::uint8_t>(address >> 8),
                           static_cast<std::uint8_t>(address & 0xFF), 0x00, 0x01)) {
        return std::nullopt;
    }
    if (!link_.FetchAnswer()) return std::nullopt;
    return link_.Answer()[0];
}

// Only the gate is applied here; the register command itself comes from the link.
bool ImageTransfer::WriteXData(std::uint16_t address, std::uint8_t value) {
    if (!CanSendSettings()) return false;
    return link_.WriteRegister(address, value);
}

bool ImageTransfer::ReadBackUserSection() {
    if (!CanSendSettings()) return false;
    DeviceLink::TransferScope scope(link_);
    return ReadBackUserSectionCore();
}

// The block is read into the user section's send copy, not into the image. Only after both checks
// pass are the bytes copied into the image's user section, so a refused or all-0xFF read leaves
// the image unchanged.
bool ImageTransfer::ReadBackUserSectionCore() {
    std::span<std::uint8_t> copy = image_.SectionsSendCopy(kUserSection);
    if (!link_.ReadWorkingBlock(static_cast<std::uint8_t>(kUserSection.offset), copy)) {
        return false;  // refused: the user section keeps what it held
    }
    // With the data path gone every fetch reads as 0xFF: that is no user section either.
    if (std::all_of(copy.begin(), copy.end(), [](std::uint8_t b) { return b == 0xFF; })) {
        return false;
    }
    std::span<std::uint8_t> user = image_.SectionBytes(Section::User);
    std::copy(copy.begin(), copy.end(), user.begin());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Whole image and area stores

bool ImageTransfer::WriteWholeImage() {
    // The gate is the open handles only, not acceptance, so a refused mouse can still be given a
    // whole image.
    if (!link_.HandlesOpen()) return false;
    return WriteWholeImageCore();
}

bool ImageTransfer::WriteWholeImageCore() {
    if (!DevIsI2c()) return false;
    // The buffer is copied into a local value, so the write sends one fixed image. A non-I2C mouse
    // gets nothing and false is returned.
    const ImageBytes snapshot = image_.TransferBuffer();
    return link_.WriteEeprom(0, snapshot);
}

// Parts are located in the snapshot relative to the first part's offset. Example: for the patch
// code the base is 1008; the header is snapshot bytes 0..15, and the area starts at 1024-1008 = 16
// and runs 512 bytes to 527.
bool ImageTransfer::StoreFromSnapshot(std::span<const std::uint8_t> from,
                                      std::initializer_list<Area> parts) {
    if (!link_.Accepted() || !link_.HandlesOpen()) return false;
    DeviceLink::TransferScope scope(link_);
    // Taken before the first report: edits made while the parts are sent do not mix into them.
    std::array<std::uint8_t, kPatchRun.size> snapshot{};  // the largest run stored
    // No parts, or more bytes than the 528-byte array holds, returns false before anything is sent
    // and before Settled is reported.
    if (parts.size() == 0 || from.size() > snapshot.size()) return false;
    std::copy(from.begin(), from.end(), snapshot.begin());
    const std::size_t base = parts.begin()->offset;
    bool result = false;
    bool first = true;
    for (const Area part : parts) {
        const bool ok =
            link_.WriteEeprom(static_cast<std::uint16_t>(part.offset),
                              std::span(snapshot).subspan(part.offset - base, part.size));
        if (first) result = ok;
        first = false;
    }
    // Settled is reported once every part was sent, whatever each write returned.
    Events().Progress({ProgressStep::Kind::Settled});
    return result;
}

bool ImageTransfer::StoreDeviceMacroArea() {
    // BeforeOverwrite is told only when StoreFromSnapshot's own gate will pass, so a refused store
    // leaves no history step. Halves at 496 and 752 sit at snapshot offsets 0 and 256.
    if (link_.Accepted() && link_.HandlesOpen()) BeforeOverwrite("Store the device macros");
    return StoreFromSnapshot(std::as_const(image_).Piece(kDeviceMacroArea),
                             {kMacroHalf1, kMacroHalf2});
}

bool ImageTransfer::StorePatchCode() {
    if (link_.Accepted() && link_.HandlesOpen()) BeforeOverwrite("Store patch code");
    // Header and area come from one piece, 1008..1535, which is the 528-byte run the snapshot
    // array is sized for.
    return StoreFromSnapshot(std::as_const(image_).Piece(kPatchRun), {kPatchHeader, kPatchArea});
}

bool ImageTransfer::StoreFireMacroArea() {
    if (link_.Accepted() && link_.HandlesOpen()) BeforeOverwrite("Store the fire macros");
    // A single part covers the whole piece, so the result is that one write's.
    return StoreFromSnapshot(std::as_const(image_).Piece(kFireMacroArea), {kFireMacroArea});
}

bool ImageTransfer::StoreIdentityBlock() {
    if (!link_.Accepted() || !link_.HandlesOpen()) return false;
    // The identity snapshot is taken only after the gate; StoreIdentitySendCopy then sends that
    // snapshot.
    image_.SnapshotIdentity();
    return StoreIdentitySendCopy();
}

bool ImageTransfer::RestartAndReFind() {
    // Whether the mouse was found and read again is judged only by the link's image-read counter
    // changing across ResetAndReFind.
    const int reads = link_.ImageReadsStarted();
    link_.ResetAndReFind();
    return link_.ImageReadsStarted() != reads;
}

bool ImageTransfer::StoreIdentitySendCopy() {
    if (link_.Accepted() && link_.HandlesOpen()) BeforeOverwrite("Store the identity block");
    return StoreFromSnapshot(std::as_const(image_).IdentitySendCopy(), {kIdentityBlock});
}

// ---------------------------------------------------------------------------------------------
// Resets and profile files

ImageStoreResult ImageTransfer::NoDevice() {
    // Nothing is sent; the caller gets outcome NoDevice and the language key Str022 as its
    // message.
    ImageStoreResult r;
    r.outcome = ImageStoreResult::Outcome::NoDevice;
    Report(r, UserMessage::Key("Str022"));
    return r;
}

void ImageTransfer::LeaveBusyState() {
    // Undoes, for an early return, what a sequence's start set: progress settled, pages uncovered,
    // poll resumed, busy cleared. OperationStarted has no counterpart here.
    Events().Progress({ProgressStep::Kind::Settled});
    Events().PagesCovered(false);
    link_.SetDevTimerEnabled(true);
    link_.SetBusyReading(false);
}

std::optional<std::array<std::uint8_t, kPatchRun.size>> ImageTransfer::MousePatchCode() {
    std::array<std::uint8_t, kPatchRun.size> bytes{};
    if (link_.Accepted()) {
        // The image in memory was read from this mouse when it was accepted, and patch code
        // stores keep it up to date.
        const auto run = std::as_const(image_).Piece(kPatchRun);
        std::copy(run.begin(), run.end(), bytes.begin());
        return bytes;
    }
    // A refused mouse was never read: ask it for its patch code.
    const std::uint64_t before = Failures();
    // The bytes count only when the read was accepted and no report failed during it; a partial
    // read returns nothing rather than damaged bytes.
    if (link_.ReadEeprom(static_cast<std::uint16_t>(kPatchRun.offset), bytes) &&
        Failures() == before) {
        return bytes;
    }
    return std::nullopt;
}

ImageStoreResult ImageTransfer::ResetToDefault(int n) {
    // Gated on the open handles only, so a refused mouse can be reset. The busy state is set
    // before default image n is loaded, and it stays set on the normal path.
    if (!link_.HandlesOpen()) return NoDevice();
    DeviceLink::TransferScope scope(link_);
    ImageStoreResult result;

    link_.SetBusyReading(true);
    Events().OperationStarted();
    link_.SetDevTimerEnabled(false);
    Events().PagesCovered(true);
    Events().Progress({ProgressStep::Kind::Begun});

    // Zero-initialized. It receives default image n only when the program's default image is for
    // I2C storage.
    ImageBytes defaults{};
    if (ProgramMemory() == MemoryKind::I2c) {
        const ImageFileStatus status = LoadDefaultImage(n, defaults);
        if (!status.ok()) {
            // The mouse has not been touched yet; the busy state set above is undone before
            // returning NoDefault.
            LeaveBusyState();
            result.outcome = ImageStoreResult::Outcome::NoDefault;
            Report(result, UserMessage::Text(status.message));
            return result;
        }
    }

    const bool i2c = DevIsI2c();
    if (i2c) {
        // The history step is taken before the transfer buffer is replaced, and n is included in
        // its words.
        BeforeOverwrite("Restore defaults (image " + std::to_string(n) + ")", true);
        // Our default images carry no patch code: keep the mouse's own.
        if (const auto patch = MousePatchCode()) {
            // When the mouse's patch code cannot be had, the default image's own bytes 1008..1535
            // stay.
            std::copy(patch->begin(), patch->end(),
                      defaults.begin() + static_cast<std::ptrdiff_t>(kPatchRun.offset));
        }
        // The buffer is replaced and then distributed, so the pieces and the section checks follow
        // the new image before DataBufToUI shows it.
        image_.TransferBuffer() = defaults;
        ClearDeviceMacroViews();
        DistributeImage(ImageSource::DefaultOrFile);
    }
    Events().Progress({ProgressStep::Kind::Begun});
    DataBufToUI();
    // For a non-I2C mouse nothing is written and the outcome becomes NotIdentified; the restart
    // and the search still run.
    WriteImageAndReFind(i2c, result);
    return result;
}

ImageStoreResult ImageTransfer::SaveProfileFile(const std::filesystem::path& path) {
    // Uses the standard profile file writer.
    return SaveProfileFile(path, WriteProfileFile);
}

ImageStoreResult ImageTransfer::SaveProfileFile(const std::filesystem::path& path,
                                                const ImageFileWriter& write) {
    Events().OperationStarted();
    if (!link_.HandlesOpen()) return NoDevice();
    ImageStoreResult result;
    // BtnRead runs its whole busy sequence and undoes it before the checks below.
    const ReadResult read = BtnRead();
    // Checked after the read with the same test BtnRead used, so a non-I2C mouse yields
    // NotIdentified and no file.
    if (!DevIsI2c()) {
        result.outcome = ImageStoreResult::Outcome::NotIdentified;
        Report(result,
               UserMessage::Text("The mouse did not identify itself; no profile file was written"));
        return result;
    }
    if (!read.complete) {
        // The buffer holds an older image or 0xFF bytes from lost reports: saving it would
        // pass off a damaged image as the mouse's.
        result.outcome = ImageStoreResult::Outcome::ReadFailed;
        Report(result, UserMessage::Text("The mouse's image could not be read completely; no "
                                         "profile file was written"));
        return result;
    }
    // The file gets the transfer buffer, that is the bytes as read, not the pieces the
    // distribution may have repaired.
    const ImageFileStatus status = write(path, image_.TransferBuffer());
    if (!status.ok()) {
        result.outcome = ImageStoreResult::Outcome::BadFile;
        Report(result, UserMessage::Text(status.message));
    }
    return result;
}

ImageStoreResult ImageTransfer::LoadProfileFile(const std::filesystem::path& path) {
    Events().OperationStarted();
    if (!link_.HandlesOpen()) return NoDevice();
    DeviceLink::TransferScope scope(link_);
    // Busy stays set for the whole load and is cleared on both return paths. For a non-I2C mouse
    // the file is not opened, and the buffer goes on as it is.
    link_.SetBusyReading(true);
    if (DevIsI2c()) {
        ImageBytes loaded{};
        const ImageFileStatus status = ReadProfileFile(path, loaded);
        if (!status.ok()) {
            ImageStoreResult result;
            result.outcome = ImageStoreResult::Outcome::BadFile;
            Report(result, UserMessage::Text(status.message));
            link_.SetBusyReading(false);
            return result;
        }
        // The history step is taken only after the file was accepted, so a refused file changes
        // nothing.
        BeforeOverwrite("Load profile file " + path.filename().string(), true);
        image_.TransferBuffer() = loaded;
    }
    ImageStoreResult result = MemoToDataBuf_OnClick();
    link_.SetBusyReading(false);
    return result;
}

ImageStoreResult ImageTransfer::MemoToDataBuf_OnClick() {
    // The handles are not checked here; the callers check them. Nothing here resumes the poll or
    // uncovers the pages: the sequence ends with the restart.
    DeviceLink::TransferScope scope(link_);
    ImageStoreResult result;
    Events().OperationStarted();
    link_.SetDevTimerEnabled(false);
    Events().PagesCovered(true);
    const bool i2c = DevIsI2c();
    // Only an I2C mouse's buffer is distributed; otherwise the pieces are shown as they stand.
    if (i2c) DistributeImage(ImageSource::DefaultOrFile);
    DataBufToUI();
    Events().Progress({ProgressStep::Kind::Begun});
    // The transfer buffer as loaded: the distribution repaired the pieces, not the buffer.
    WriteImageAndReFind(i2c, result);
    return result;
}

ImageStoreResult ImageTransfer::FactoryRestore(DefaultInputs in) {
    ImageStoreResult result;
    // This return carries no message, unlike NoDevice().
    if (!link_.HandlesOpen()) {
        result.outcome = ImageStoreResult::Outcome::NoDevice;
        return result;
    }
    DeviceLink::TransferScope scope(link_);
    link_.SetDevTimerEnabled(false);
    link_.SetBusyReading(true);
    Events().OperationStarted();
    Tell([](SessionObserver& o) { o.FactoryRestoreRunning(true); });
    Events().Progress({ProgressStep::Kind::Begun});
    Events().Progress({ProgressStep::Kind::Wait});

    const bool i2c = DevIsI2c();
    // The mouse's kind replaces the caller's, so PrepareFactoryImage assembles the transfer buffer
    // only for an I2C mouse. Its return value then decides whether anything is stored.
    in.memory = MouseMemory();
    if (i2c) BeforeOverwrite("Factory restore", true);
    // Builds every section and, for an EEPROM mouse, empties the device macro area, resets the
    // fire macro names and assembles the transfer buffer.
    const bool store = PrepareFactoryImage(image_, in);
    if (store) ClearDeviceMacroViews();
    DataBufToUI();
    WriteImageAndReFind(store, result);
    // Told after the write and the restart, so observers see the restore as running through the
    // whole restart.
    Tell([](SessionObserver& o) { o.FactoryRestoreRunning(false); });
    return result;
}

ImageStoreResult ImageTransfer::RestoreImage(const ImageBytes& image,
                                            const std::string& operation) {
    // Follows the same path as a profile load, but the bytes come from the caller and no file
    // checks apply.
    Events().OperationStarted();
    if (!link_.HandlesOpen()) return NoDevice();
    DeviceLink::TransferScope scope(link_);
    link_.SetBusyReading(true);
    if (DevIsI2c()) {
        BeforeOverwrite(operation, true);
        image_.TransferBuffer() = image;
    }
    ImageStoreResult result = MemoToDataBuf_OnClick();
    link_.SetBusyReading(false);
    return result;
}

void ImageTransfer::WriteImageAndReFind(bool store, ImageStoreResult& result) {
    // When store is false, written and writeComplete stay false and the outcome becomes
    // NotIdentified. The restart and the search run in both cases.
    if (store) {
        const std::uint64_t before = Failures();
        result.written = WriteWholeImageCore();
        result.writeComplete = result.written && Failures() == before;
    } else {
        result.outcome = ImageStoreResult::Outcome::NotIdentified;
    }
    // foundAgain uses the same image-read counter comparison as RestartAndReFind.
    const int reads = link_.ImageReadsStarted();
    link_.ResetAndReFind();
    result.foundAgain = link_.ImageReadsStarted() != reads;
}

}  // namespace tkmv
