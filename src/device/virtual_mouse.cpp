/*
 * Simulates a mouse controller behind HID interfaces. VirtualMouseFirmware keeps an EEPROM image,
 * a 256-byte working copy and a 64K register space, which are rebuilt from the EEPROM at each
 * power-up. It answers 8-byte feature reports (ID 0x40 commands, ID 0x41 data) and hands out
 * queued 4-byte input reports, while fault settings make reports hang, fail or unplug the mouse.
 * Unplugging, restarting and loading an image raise generation_, which open handles see as death.
 * An optional backing file holds the EEPROM and is merged with outside edits on each flush.
 * VirtualMouseBackend exposes the firmware as a pointer and a vendor interface plus extra devices.
 */
#include "device/virtual_mouse.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "files/host_file.h"

namespace tkmv {

namespace {

// The profile byte opens the user section, which runs from 164 through its checksum at 191, 28
// bytes in all, the same as the {164, 28} working section.
constexpr std::size_t kUserStart = 164;
constexpr std::size_t kUserChecksum = 191;
constexpr std::size_t kCurrentCpi = 166;
constexpr std::size_t kProfileByte = 164;

// Option registers that the controller loads from image bytes 4..8 at power-up.
constexpr std::array<std::uint16_t, 5> kOptionRegisters{0x70E0, 0x70E4, 0x70E5, 0x70E6, 0x70E7};

// Sums bytes 164 to 190, keeps the low byte and xors it with 0x5A.
std::uint8_t UserChecksum(std::span<const std::uint8_t> image) {
    unsigned sum = 0;
    for (std::size_t i = kUserStart; i < kUserChecksum; ++i) sum += image[i];
    return static_cast<std::uint8_t>((sum & 0xFF) ^ 0x5A);
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Sections of the working copy whose checksum the controller keeps valid when the host writes
// single bytes into them: start, size (the checksum is the last byte).
constexpr std::array<std::pair<std::size_t, std::size_t>, 4> kWorkingSections{
    {{0, 164}, {164, 28}, {192, 49}, {241, 49}}};

// Same rule for any section: bytes start through start + size - 2 are summed, and the last byte is
// the checksum itself. For example, {192, 49} sums 192..239 for the byte at 240.
std::uint8_t SectionChecksumOf(std::span<const std::uint8_t> bytes, std::size_t start,
                               std::size_t size) {
    unsigned sum = 0;
    for (std::size_t i = start; i + 1 < start + size; ++i) sum += bytes[i];
    return static_cast<std::uint8_t>((sum & 0xFF) ^ 0x5A);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Firmware

VirtualMouseFirmware::VirtualMouseFirmware(Clock& clock,
                                           std::span<const std::uint8_t> defaultEeprom)
    : clock_(clock), registers_(0x10000, 0x00) {
    // Bytes the default image does not cover stay 0xFF, and a longer image is cut at the EEPROM
    // size.
    eeprom_.fill(0xFF);
    std::copy_n(defaultEeprom.begin(), std::min(defaultEeprom.size(), eeprom_.size()),
                eeprom_.begin());
    // Runs without the mutex because no other thread can see the object yet.
    PowerUpLocked();
}

// Rebuilds all power-up state from the EEPROM. The working copy is its first bytes, the registers
// are zeroed except the option registers, and the IDs are read big-endian from bytes 0..3, so 12
// 34 56 78 gives 0x1234 and 0x5678. Streams, a pending store and queued input are dropped.
void VirtualMouseFirmware::PowerUpLocked() {
    std::copy_n(eeprom_.begin(), working_.size(), working_.begin());
    std::fill(registers_.begin(), registers_.end(), std::uint8_t{0});
    for (std::size_t i = 0; i < kOptionRegisters.size(); ++i) {
        registers_[kOptionRegisters[i]] = eeprom_[4 + i];
    }
    const auto vid = static_cast<std::uint16_t>(eeprom_[0] << 8 | eeprom_[1]);
    const auto pid = static_cast<std::uint16_t>(eeprom_[2] << 8 | eeprom_[3]);
    // A blank or erased EEPROM: the controller enumerates with its built-in IDs.
    const bool blank = vid == 0 || vid == 0xFFFF || pid == 0 || pid == 0xFFFF;
    vendorId_ = blank ? kDefaultVendorId : vid;
    productId_ = blank ? kDefaultProductId : pid;
    stream_ = Stream::None;
    writeRemaining_ = 0;
    input_.clear();
}

// The save waits for HandleReport's unlocked tail. A negative delay keeps the mouse absent until
// Plug; otherwise it is absent until now plus the delay. The generation bump kills every open
// handle.
void VirtualMouseFirmware::RestartLocked() {
    // The EEPROM the mouse powers up from is the one in the file.
    saveAfterReport_ = true;
    ++generation_;
    ++restarts_;
    absentUntil_ = restartDelay_ < Clock::Duration::zero() ? Clock::TimePoint::max()
                                                           : clock_.Now() + restartDelay_;
    PowerUpLocked();
}

bool VirtualMouseFirmware::PresentLocked() const {
    return !unplugged_ && clock_.Now() >= absentUntil_;
}

// Keeps at most kReportRecordLimit records and drops the oldest; longer reports are cut to the
// record's byte array.
void VirtualMouseFirmware::Record(VirtualReport::Kind kind, std::span<const std::uint8_t> bytes,
                                  bool ok) {
    if (!recording_) return;
    VirtualReport r;
    r.kind = kind;
    r.ok = ok;
    std::copy_n(bytes.begin(), std::min(bytes.size(), r.bytes.size()), r.bytes.begin());
    if (reports_.size() == kReportRecordLimit) reports_.pop_front();
    reports_.push_back(r);
}

// The observer is copied under the mutex and called outside it, so it may call back into the
// firmware without deadlock.
void VirtualMouseFirmware::Notify() {
    std::function<void()> observer;
    {
        std::lock_guard lock(mutex_);
        observer = observer_;
    }
    if (observer) observer();
}

// Runs one feature report under the mutex. When the report's index is hangAtReport while present,
// the report counts as arrived and then waits, with the mutex released, until the hang is lifted
// or the generation moves (unplug, restart), and then fails. hung_ lets the destructor wait for
// such reports. Otherwise the handler runs, and any save or observer call it caused happens after
// unlocking.
bool VirtualMouseFirmware::HandleReport(VirtualReport::Kind kind,
                                        std::span<const std::uint8_t> report,
                                        const std::function<bool()>& handle) {
    bool ok = false;
    bool changed = false;
    bool save = false;
    {
        std::unique_lock lock(mutex_);
        if (reportIndex_ == faults_.hangAtReport && PresentLocked()) {
            // A mouse that stops answering: the report blocks, then fails.
            const std::uint64_t hungIn = generation_;
            ++reportIndex_;
            ++hung_;
            hangChanged_.wait(lock,
                              [&] { return faults_.hangAtReport < 0 || generation_ != hungIn; });
            --hung_;
            hangChanged_.notify_all();
            Record(kind, report, false);
            return false;
        }
        const std::uint64_t generation = generation_;
        ok = handle();
        Record(kind, report, ok);
        changed = generation != generation_;
        save = std::exchange(saveAfterReport_, false);
    }
    if (save) SaveBacking();
    if (changed) Notify();
    return ok;
}

bool VirtualMouseFirmware::HandleSetFeature(std::span<const std::uint8_t> report) {
    return HandleReport(VirtualReport::Kind::SetFeature, report,
                        [&] { return SetFeatureLocked(report); });
}

// Every report takes an index, even one sent while absent. The report at disappearAtReport unplugs
// the mouse and fails.
bool VirtualMouseFirmware::ReportArrivesLocked() {
    const long index = reportIndex_++;
    if (!PresentLocked()) return false;
    if (index == faults_.disappearAtReport) {
        unplugged_ = true;
        ++generation_;
        return false;
    }
    return true;
}

// Only 8-byte reports count. Data reports feed a store armed by 0x07 with up to 7 bytes each: a
// 10-byte store takes 7 bytes, then 3, and the report that ends it schedules a save. Addresses
// past the EEPROM are counted but not written.
bool VirtualMouseFirmware::SetFeatureLocked(std::span<const std::uint8_t> report) {
    if (!ReportArrivesLocked()) return false;
    if (report.size() != 8) return false;
    if (report[0] == 0x41) {
        if (writeRemaining_ == 0) return true;  // data nobody asked for is dropped
        const std::uint32_t count = std::min<std::uint32_t>(7, writeRemaining_);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t address = writeAddress_ + i;
            if (address < eeprom_.size()) eeprom_[address] = report[1 + i];
        }
        writeAddress_ += count;
        writeRemaining_ -= count;
        backingDirty_ = true;
        // A completed store is kept in the file at once (after the report, outside the lock).
        if (writeRemaining_ == 0) saveAfterReport_ = true;
        return true;
    }
    if (report[0] != 0x40) return false;
    const std::uint8_t cmd = report[1];
    // A refused command fails before it can end a running transfer.
    if (faults_.refuseCommand == cmd) return false;
    // A new command ends any transfer still running.
    stream_ = Stream::None;
    writeRemaining_ = 0;
    // Address and length are big-endian in bytes 2..3 and 4..5, and each command reads only the
    // fields it needs.
    const std::uint16_t address16 = static_cast<std::uint16_t>(report[2] << 8 | report[3]);
    const std::uint16_t length16 = static_cast<std::uint16_t>(report[4] << 8 | report[5]);
    switch (cmd) {
        case 0x01:
            registers_[address16] = report[4];
            break;
        // Every fetch repeats this answer, the register value followed by zeros, until another
        // command arrives.
        case 0x02:
            answer_.fill(0x00);
            answer_[0] = registers_[address16];
            stream_ = Stream::Answer;
            break;
        // Byte 2 picks the form: 0x00 writes min(byte 7, 3) bytes from byte 4, and 0x01 writes
        // bytes 4..7. The working address is the single byte 3, and other forms are accepted and
        // do nothing.
        case 0x05:
            if (report[2] == 0x00) {
                const std::uint8_t count = std::min<std::uint8_t>(report[7], 3);
                WriteWorkingLocked(report[3], report.subspan(4, count));
            } else if (report[2] == 0x01) {
                WriteWorkingLocked(report[3], report.subspan(4, 4));
            }
            break;
        // The start is the 8-bit byte 3 and the length is byte 5, unlike the 16-bit fields of the
        // EEPROM stream.
        case 0x06:
            stream_ = Stream::Working;
            streamAddress_ = report[3];
            streamRemaining_ = report[5];
            break;
        case 0x07:
            writeAddress_ = address16;
            writeRemaining_ = length16;
            break;
        case 0x09:
            stream_ = Stream::Eeprom;
            streamAddress_ = address16;
            streamRemaining_ = length16;
            break;
        case 0x0D:
            answer_ = faults_.deviceInfo.value_or(kDeviceInfo);
            stream_ = Stream::Answer;
            break;
        case 0x0E:
            RestartLocked();
            break;
        default:
            break;  // unknown commands are accepted and ignored
    }
    return true;
}

void VirtualMouseFirmware::WriteWorkingLocked(std::uint8_t address,
                                              std::span<const std::uint8_t> bytes) {
    const std::uint8_t oldProfile = working_[kProfileByte] & 0x0F;
    std::array<bool, 256> written{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t at = (address + i) % working_.size();
        working_[at] = bytes[i];
        written[at] = true;
        if (at >= 4 && at <= 8) registers_[kOptionRegisters[at - 4]] = bytes[i];
    }
    // The controller writes the working copy through to its EEPROM, so that a change lasts over a
    // restart (a new report rate takes effect only then). A section the host changed byte by byte
    // keeps a valid checksum; a write that carries the checksum byte itself stores it as sent.
    for (std::size_t at = 0; at < written.size(); ++at) {
        if (written[at]) eeprom_[at] = working_[at];
    }
    // A section with a written byte before its checksum gets the checksum recomputed from the
    // EEPROM, unless the write carried it. For example, one byte at 166 recomputes byte 191 in
    // both copies. For {241, 49}, the checksum at 289 lies beyond the working copy, so only the
    // EEPROM gets it.
    for (const auto& [start, size] : kWorkingSections) {
        const std::size_t checksum = start + size - 1;
        const bool touched = std::any_of(
            written.begin() + static_cast<std::ptrdiff_t>(start),
            written.begin() + static_cast<std::ptrdiff_t>(std::min(checksum, written.size())),
            [](bool w) { return w; });
        if (!touched || (checksum < written.size() && written[checksum])) continue;
        eeprom_[checksum] = SectionChecksumOf(eeprom_, start, size);
        if (checksum < working_.size()) working_[checksum] = eeprom_[checksum];
    }
    if (std::any_of(written.begin(), written.end(), [](bool w) { return w; })) backingDirty_ = true;
    // Selecting a profile loads its stored keys: the part of the profile sections inside the
    // working copy is reloaded from the EEPROM.
    const std::uint8_t newProfile = working_[kProfileByte] & 0x0F;
    // The reload runs only when this write covered byte 164, its low nibble changed and the new
    // profile is 0, 1 or 2.
    const bool touched164 = address <= kProfileByte && kProfileByte < address + bytes.size();
    if (touched164 && newProfile != oldProfile && newProfile <= 2) {
        std::copy(eeprom_.begin() + 192, eeprom_.begin() + 256, working_.begin() + 192);
    }
}

bool VirtualMouseFirmware::HandleGetFeature(std::span<std::uint8_t> report) {
    return HandleReport(VirtualReport::Kind::GetFeature, report,
                        [&] { return GetFeatureLocked(report); });
}

// Only 8-byte ID 0x41 reports are fetches, and each takes a fetch index. With no stream the fetch
// answers zeros. A working or EEPROM stream yields 7 bytes per fetch, padded with 0xFF past its
// end or past the copy: a 10-byte stream gives 7 bytes, then 3 bytes and four 0xFF, and zeros
// after that.
bool VirtualMouseFirmware::GetFeatureLocked(std::span<std::uint8_t> report) {
    if (!ReportArrivesLocked()) return false;
    if (report.size() != 8 || report[0] != 0x41) return false;
    const long fetch = fetchIndex_++;
    const bool fail = faults_.failAllFetches || fetch == faults_.failFetchAt;
    std::array<std::uint8_t, 7> data{};
    switch (stream_) {
        case Stream::None:
            break;
        case Stream::Answer:
            data = answer_;
            break;
        case Stream::Working:
        case Stream::Eeprom: {
            const std::uint32_t count = std::min<std::uint32_t>(7, streamRemaining_);
            data.fill(0xFF);
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t address = streamAddress_ + i;
                if (stream_ == Stream::Working) {
                    if (address < working_.size()) data[i] = working_[address];
                } else if (address < eeprom_.size()) {
                    data[i] = eeprom_[address];
                    // The identity fault changes only what is streamed for these two addresses;
                    // the stored bytes stay.
                    if (faults_.identity && (address == 484 || address == 485)) {
                        data[i] = (*faults_.identity)[address - 484];
                    }
                }
            }
            streamAddress_ += count;
            streamRemaining_ -= count;
            if (streamRemaining_ == 0) stream_ = Stream::None;
            break;
        }
    }
    // A failed fetch loses its answer: the piece is gone from the stream all the same.
    if (fail) return false;
    // The data goes after the report ID, which is left as sent.
    std::copy(data.begin(), data.end(), report.begin() + 1);
    return true;
}

std::optional<std::array<std::uint8_t, 4>> VirtualMouseFirmware::TakeInputReport() {
    std::lock_guard lock(mutex_);
    // Nothing is handed out while absent; reports leave oldest first and are recorded only when
    // taken.
    if (input_.empty() || !PresentLocked()) return std::nullopt;
    const auto report = input_.front();
    input_.erase(input_.begin());
    Record(VirtualReport::Kind::Input, report, true);
    return report;
}

bool VirtualMouseFirmware::Present() {
    std::lock_guard lock(mutex_);
    return PresentLocked();
}

std::uint64_t VirtualMouseFirmware::Generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

// True only during a timed restart, not while unplugged or during a restart with no end.
bool VirtualMouseFirmware::Restarting() const {
    std::lock_guard lock(mutex_);
    return !unplugged_ && absentUntil_ != Clock::TimePoint::max() && clock_.Now() < absentUntil_;
}

std::uint16_t VirtualMouseFirmware::VendorId() const {
    std::lock_guard lock(mutex_);
    return vendorId_;
}

std::uint16_t VirtualMouseFirmware::ProductId() const {
    std::lock_guard lock(mutex_);
    return productId_;
}

std::uint16_t VirtualMouseFirmware::FeatureReportLength() const {
    std::lock_guard lock(mutex_);
    return faults_.featureReportLength;
}

void VirtualMouseFirmware::SetChangeObserver(std::function<void()> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

// Writes both copies and recomputes each copy's user checksum from its own bytes.
void VirtualMouseFirmware::UserByteLocked(std::size_t offset, std::uint8_t value) {
    working_[offset] = value;
    eeprom_[offset] = value;
    eeprom_[kUserChecksum] = UserChecksum(eeprom_);
    working_[kUserChecksum] = UserChecksum(working_);
    backingDirty_ = true;
}

// Changes the stored level and queues the press, plus an all-zero report when release is set; the
// save and the notify run outside the lock.
void VirtualMouseFirmware::PressCpiButton(std::uint8_t kind, std::uint8_t level, bool release) {
    {
        std::lock_guard lock(mutex_);
        UserByteLocked(kCurrentCpi, level);
        input_.push_back({0x42, 0x00, 0x00, kind});
        if (release) input_.push_back({0x42, 0x00, 0x00, 0x00});
    }
    SaveBacking();
    Notify();
}

void VirtualMouseFirmware::PressProfileButton(std::uint8_t profile, bool release) {
    {
        std::lock_guard lock(mutex_);
        // Only the low nibble changes, so 0x31 with profile 2 becomes 0x32.
        const auto value =
            static_cast<std::uint8_t>((working_[kProfileByte] & 0xF0) | (profile & 0x0F));
        UserByteLocked(kProfileByte, value);
        input_.push_back({0x42, 0x00, 0x00, 0x08});
        if (release) input_.push_back({0x42, 0x00, 0x00, 0x00});
    }
    SaveBacking();
    Notify();
}

void VirtualMouseFirmware::ReleaseButton() {
    QueueInputReport({0x42, 0x00, 0x00, 0x00});
}

void VirtualMouseFirmware::QueueInputReport(std::array<std::uint8_t, 4> report) {
    {
        std::lock_guard lock(mutex_);
        input_.push_back(report);
    }
    Notify();
}

// The generation bump kills open handles, and the notify lets reports hung in this generation
// fail.
void VirtualMouseFirmware::Unplug() {
    {
        std::lock_guard lock(mutex_);
        unplugged_ = true;
        ++generation_;
    }
    hangChanged_.notify_all();
    SaveBacking();
    Notify();
}

void VirtualMouseFirmware::Plug() {
    {
        std::lock_guard lock(mutex_);
        // Acts only on an unplugged mouse or one whose restart never ends; a present or
        // timed-restarting mouse is left as it is.
        if (unplugged_ || absentUntil_ == Clock::TimePoint::max()) {
            unplugged_ = false;
            absentUntil_ = {};  // plugged in again: a restart that never ended is over
            ++generation_;
            PowerUpLocked();
        }
    }
    Notify();
}

void VirtualMouseFirmware::Restart() {
    {
        std::lock_guard lock(mutex_);
        RestartLocked();
    }
    Notify();
}

void VirtualMouseFirmware::SetRestartDelay(Clock::Duration delay) {
    std::lock_guard lock(mutex_);
    restartDelay_ = delay;
}

int VirtualMouseFirmware::RestartCount() const {
    std::lock_guard lock(mutex_);
    return restarts_;
}

std::array<std::uint8_t, VirtualMouseFirmware::kEepromSize> VirtualMouseFirmware::Eeprom() const {
    std::lock_guard lock(mutex_);
    return eeprom_;
}

// A shorter image replaces only the first bytes. The power-up does not raise the generation, so
// open handles stay valid.
void VirtualMouseFirmware::SetEeprom(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    std::copy_n(bytes.begin(), std::min(bytes.size(), eeprom_.size()), eeprom_.begin());
    backingDirty_ = true;
    PowerUpLocked();
}

std::array<std::uint8_t, 256> VirtualMouseFirmware::Working() const {
    std::lock_guard lock(mutex_);
    return working_;
}

std::uint8_t VirtualMouseFirmware::Register(std::uint16_t address) const {
    std::lock_guard lock(mutex_);
    return registers_[address];
}

// Indexes restart at zero so the new fault indexes count from now, and the notify lets hung
// reports see a lifted hang.
void VirtualMouseFirmware::SetFaults(const VirtualMouseFaults& faults) {
    {
        std::lock_guard lock(mutex_);
        faults_ = faults;
        reportIndex_ = 0;
        fetchIndex_ = 0;
    }
    hangChanged_.notify_all();
}

void VirtualMouseFirmware::ReleaseHungReports() {
    {
        std::lock_guard lock(mutex_);
        faults_.hangAtReport = -1;
    }
    hangChanged_.notify_all();
}

// Lifts any hang and waits until no report is hung before the members are destroyed.
VirtualMouseFirmware::~VirtualMouseFirmware() {
    std::unique_lock lock(mutex_);
    faults_.hangAtReport = -1;
    hangChanged_.notify_all();
    hangChanged_.wait(lock, [&] { return hung_ == 0; });
}

VirtualMouseFaults VirtualMouseFirmware::Faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

std::vector<VirtualReport> VirtualMouseFirmware::Reports() const {
    std::lock_guard lock(mutex_);
    return {reports_.begin(), reports_.end()};
}

void VirtualMouseFirmware::ClearReports() {
    std::lock_guard lock(mutex_);
    reports_.clear();
}

void VirtualMouseFirmware::SetRecording(bool on) {
    std::lock_guard lock(mutex_);
    recording_ = on;
    if (!on) reports_.clear();
}

// A file larger than kEepromSize and one of any other size get separate messages; `bytes` changes
// only on success.
bool VirtualMouseFirmware::ReadEepromFile(const std::string& path,
                                          std::array<std::uint8_t, kEepromSize>& bytes,
                                          std::string* error) {
    std::vector<std::uint8_t> data;
    const HostFileStatus read = ReadHostFile(path, kEepromSize, data);
    if (read.error == HostFileError::TooLarge) {
        SetError(error, "\"" + path + "\" is larger than an EEPROM image (2048 bytes)");
        return false;
    }
    if (!read.ok()) {
        SetError(error, read.message);
        return false;
    }
    if (data.size() != kEepromSize) {
        SetError(error, "\"" + path + "\" holds " + std::to_string(data.size()) +
                            " bytes; an EEPROM file holds exactly 2048 bytes");
        return false;
    }
    std::copy(data.begin(), data.end(), bytes.begin());
    return true;
}

bool VirtualMouseFirmware::LoadEepromFile(const std::string& path, std::string* error) {
    std::array<std::uint8_t, kEepromSize> bytes{};
    if (!ReadEepromFile(path, bytes, error)) return false;
    {
        std::lock_guard lock(mutex_);
        eeprom_ = bytes;
        // The restart bumps the generation, but the lines below make the mouse present at once and
        // skip the save after the next report.
        RestartLocked();
        saveAfterReport_ = false;
        absentUntil_ = clock_.Now();  // a fresh power-up: present at once
    }
    Notify();
    return true;
}

bool VirtualMouseFirmware::SaveEepromFile(const std::string& path, std::string* error) const {
    std::array<std::uint8_t, kEepromSize> copy;
    {
        std::lock_guard lock(mutex_);
        copy = eeprom_;
    }
    const std::string why = WriteFileAtomically(path, copy);
    if (why.empty()) return true;
    SetError(error, why);
    return false;
}

// The steps run in order. Any held lock is released first. The new file is locked before it is
// read, so another program's change finishes first. It is then read if present and checked for
// writing. A missing file keeps the current EEPROM, and a permission error counts as present so
// that the read reports it. An empty path detaches the file.
bool VirtualMouseFirmware::SetBackingFile(const std::string& path, std::string* error,
                                          FileSharing sharing, std::chrono::milliseconds wait) {
    std::array<std::uint8_t, kEepromSize> bytes{};
    bool load = false;
    ReleaseBackingFile();
    HostFileLock held;
    if (!path.empty()) {
        // Another program that uses the file finishes its change before this one reads it.
        if (std::string why = LockHostFile(path, held, wait); !why.empty()) {
            SetError(error, why);
            return false;
        }
        // A missing file is made by the first save; anything else must be a whole EEPROM image.
        std::error_code ec;
        const bool missing =
            !std::filesystem::exists(path, ec) && ec != std::errc::permission_denied;
        if (!missing) {
            if (!ReadEepromFile(path, bytes, error)) return false;
            load = true;
        }
        if (std::string why = CheckWritable(path, kEepromSize); !why.empty()) {
            SetError(error, why);
            return false;
        }
    }
    // Unless sharing is Held, the lock lasts only for the read.
    if (sharing != FileSharing::Held) held.Release();
    {
        std::lock_guard lock(mutex_);
        if (load) {
            eeprom_ = bytes;
            RestartLocked();
            absentUntil_ = clock_.Now();
        }
        saveAfterReport_ = false;
        backingDirty_ = false;
        backingFile_ = path;
        // The file's content as last read or written, the base for merging later outside changes.
        backingBase_ = eeprom_;
    }
    {
        std::lock_guard saving(saveMutex_);
        backingLock_ = std::move(held);
    }
    if (load) Notify();
    return true;
}

void VirtualMouseFirmware::ReleaseBackingFile() {
    std::lock_guard saving(saveMutex_);
    backingLock_.Release();
}

namespace {

// True for the checksum bytes 163, 191, 240 and 289.
bool IsWorkingChecksum(std::size_t offset) {
    return std::any_of(kWorkingSections.begin(), kWorkingSections.end(),
                       [&](const auto& s) { return offset == s.first + s.second - 1; });
}

bool WorkingChecksumValid(std::span<const std::uint8_t> bytes, std::size_t start,
                          std::size_t size) {
    return bytes[start + size - 1] == SectionChecksumOf(bytes, start, size);
}

// The EEPROM after another program replaced the file: `theirs` with the bytes `ours` changed
// since `base` on top; nullopt when both changed one byte to different values (outside the
// working-copy checksums, which are made again).
std::optional<std::array<std::uint8_t, VirtualMouseFirmware::kEepromSize>> Merge(
    const std::array<std::uint8_t, VirtualMouseFirmware::kEepromSize>& base,
    const std::array<std::uint8_t, VirtualMouseFirmware::kEepromSize>& ours,
    const std::array<std::uint8_t, VirtualMouseFirmware::kEepromSize>& theirs) {
    // Starts from the file and lays our changes over it. Per byte: with base 1 and ours 2, theirs
    // 1 or 2 gives 2, and theirs 3 is a conflict unless the byte is a section checksum.
    auto merged = theirs;
    for (std::size_t i = 0; i < merged.size(); ++i) {
        if (ours[i] == base[i]) continue;
        if (theirs[i] != base[i] && theirs[i] != ours[i] && !IsWorkingChecksum(i))
            return std::nullopt;
        merged[i] = ours[i];
    }
    // A section both kept valid stays valid.
    for (const auto& [start, size] : kWorkingSections) {
        if (WorkingChecksumValid(ours, start, size) && WorkingChecksumValid(theirs, start, size))
            merged[start + size - 1] = SectionChecksumOf(merged, start, size);
    }
    return merged;
}

}  // namespace

// Serialised by saveMutex_. Unless SetBackingFile kept a lock, the file is locked, then read and
// compared with backingBase_. If another program changed it, our changes are merged on top; on a
// conflict the file's content wins and ownLost is reported. The mouse restarts onto a result that
// differs from its EEPROM, and the file is written only when it lacks changes of ours.
std::string VirtualMouseFirmware::FlushBackingFile(std::chrono::milliseconds wait) {
    std::lock_guard saving(saveMutex_);
    std::string path;
    {
        std::lock_guard lock(mutex_);
        if (backingFile_.empty()) return {};
        path = backingFile_;
    }
    std::string why;
    bool changedOutside = false;  // the mouse now holds another program's EEPROM
    bool ownLost = false;         // ...and this mouse's unsaved changes gave way
    HostFileLock perSave;
    bool busy = false;
    if (!backingLock_.Held()) why = LockHostFile(path, perSave, wait, &busy);
    // Giving up quietly leaves backingDirty_ set, so the changes stay pending.
    if (busy && wait.count() == 0) return {};  // the next flush tries again
    std::array<std::uint8_t, kEepromSize> theirs{};
    bool haveTheirs = false;
    if (why.empty()) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            std::string error;
            haveTheirs = ReadEepromFile(path, theirs, &error);
            // A file that is no longer an EEPROM image is not overwritten: the user decides.
            if (!haveTheirs) why = "the file is no longer this mouse's: " + error;
        }
    }
    std::optional<std::array<std::uint8_t, kEepromSize>> copy;
    if (why.empty()) {
        std::lock_guard lock(mutex_);
        if (haveTheirs && theirs != backingBase_) {
            std::optional<std::array<std::uint8_t, kEepromSize>> merged =
                Merge(backingBase_, eeprom_, theirs);
            ownLost = !merged;
            const auto taken = merged.value_or(theirs);
            changedOutside = taken != eeprom_;
            if (changedOutside) {
                eeprom_ = taken;
                RestartLocked();
                saveAfterReport_ = false;
            }
            // The file's content becomes the new base, and a write is needed only if the merge
            // kept changes of ours that the file lacks.
            backingBase_ = theirs;
            backingDirty_ = taken != theirs;
        }
        if (backingDirty_) copy = eeprom_;
        backingDirty_ = false;
    }
    if (why.empty() && copy) {
        why = WriteFileAtomically(path, *copy);
        if (why.empty()) {
            std::lock_guard lock(mutex_);
            backingBase_ = *copy;
        }
    }
    std::function<void(const std::string&)> observer;
    {
        std::lock_guard lock(mutex_);
        // Any failure, including a file that is no longer an image, keeps the changes pending.
        if (!why.empty()) backingDirty_ = true;  // the next flush tries again
        // The observer hears of the first failure after a success, not of every retry.
        const bool tell = !why.empty() && saveFailed_.empty();
        saveFailed_ = why;
        // A lost change is always reported, with its own message in place of `why`.
        if (tell || ownLost) observer = saveFailureObserver_;
    }
    if (observer) {
        observer(ownLost ? "another program changed the same settings in the file; the mouse now "
                           "holds the file's settings and the last change made here is not kept"
                         : why);
    }
    if (changedOutside) Notify();
    return why;
}

void VirtualMouseFirmware::SaveBacking() {
    // The returned text is dropped here, so failures reach no caller except through the
    // save-failure observer.
    FlushBackingFile();
}

void VirtualMouseFirmware::SetSaveFailureObserver(
    std::function<void(const std::string&)> observer) {
    std::lock_guard lock(mutex_);
    saveFailureObserver_ = std::move(observer);
}

// ---------------------------------------------------------------------------------------------
// Backend

class VirtualMouseBackend::Handle : public HidHandle {
  public:
    // isMouse marks the pointer and vendor interfaces, which die with the generation read at open.
    Handle(VirtualMouseBackend& backend, HidInterfaceInfo info, bool isVendor, bool isMouse,
           std::uint64_t generation)
        : backend_(backend),
          info_(std::move(info)),
          vendor_(isVendor),
          mouse_(isMouse),
          generation_(generation) {}

    const HidInterfaceInfo& Info() const override { return info_; }

    bool SetFeature(std::span<const std::uint8_t> report) override {
        // Only a live vendor handle passes feature reports on; pointer and other-device handles
        // refuse them.
        if (!Alive() || !vendor_) return false;
        return backend_.firmware_.HandleSetFeature(report);
    }

    bool GetFeature(std::span<std::uint8_t> report) override {
        if (!Alive() || !vendor_) return false;
        return backend_.firmware_.HandleGetFeature(report);
    }

    // Waits on the backend's condition variable and re-polls the firmware at each wake-up. It
    // returns when woken (the flag is checked first, so no input is taken), when a mouse handle's
    // generation is gone, or when the vendor handle takes an input report. The pointer handle
    // never receives input.
    HidReadStatus ReadInput(std::span<std::uint8_t> report, std::size_t& length) override {
        length = 0;
        std::unique_lock lock(backend_.mutex_);
        std::optional<std::array<std::uint8_t, 4>> input;
        bool gone = false;
        backend_.changed_.wait(lock, [&] {
            if (woken_) return true;
            if (mouse_ && !Alive()) {
                gone = true;
                return true;
            }
            if (vendor_) input = backend_.firmware_.TakeInputReport();
            return input.has_value();
        });
        if (woken_) {
            woken_ = false;
            if (!input) return HidReadStatus::Woken;
        }
        if (gone) return HidReadStatus::Gone;
        length = std::min(report.size(), input->size());
        std::copy_n(input->begin(), length, report.begin());
        return HidReadStatus::Ok;
    }

    // Setting the flag under the mutex keeps a reader from missing it between its check and its
    // wait.
    void Wake() override {
        {
            std::lock_guard lock(backend_.mutex_);
            woken_ = true;
        }
        backend_.changed_.notify_all();
    }

  private:
    // Other devices never die. A mouse handle opened at generation 5 stays dead after a restart to
    // 6, even once the mouse is back, and must be reopened.
    bool Alive() const {
        return !mouse_ ||
               (backend_.firmware_.Generation() == generation_ && backend_.firmware_.Present());
    }

    VirtualMouseBackend& backend_;
    HidInterfaceInfo info_;
    bool vendor_;
    bool mouse_;
    std::uint64_t generation_;
    bool woken_ = false;  // guarded by backend_.mutex_
};

VirtualMouseBackend::VirtualMouseBackend(VirtualMouseFirmware& firmware) : firmware_(firmware) {
    firmware_.SetChangeObserver([this] {
        { std::lock_guard lock(mutex_); }
        changed_.notify_all();
        TellWatch();
    });
}

VirtualMouseBackend::~VirtualMouseBackend() {
    // The observer captures this backend, so it is cleared before the backend goes.
    firmware_.SetChangeObserver(nullptr);
}

std::vector<HidInterfaceInfo> VirtualMouseBackend::Enumerate() {
    std::vector<HidInterfaceInfo> list;
    if (firmware_.Present()) {
        const std::uint16_t vid = firmware_.VendorId();
        const std::uint16_t pid = firmware_.ProductId();
        // The pointer interface has no feature reports and 8-byte input.
        list.push_back({kPointerPath, vid, pid, 0, 8});
        list.push_back({kVendorPath, vid, pid, firmware_.FeatureReportLength(),
                        VirtualMouseFirmware::kInputReportLength});
    }
    std::lock_guard lock(mutex_);
    for (const Other& other : others_) list.push_back(other.info);
    return list;
}

int VirtualMouseBackend::CountOpenable() {
    int count = firmware_.Present() ? 2 : 0;
    std::lock_guard lock(mutex_);
    for (const Other& other : others_) count += other.openable ? 1 : 0;
    return count;
}

std::unique_ptr<HidHandle> VirtualMouseBackend::Open(const std::string& path, HidAccess access) {
    const bool pointer = path == kPointerPath;
    const bool vendor = path == kVendorPath;
    if (pointer || vendor) {
        // Read before the presence check, so a change in between leaves the handle bound to the
        // older generation and dead at once.
        const std::uint64_t generation = firmware_.Generation();
        if (!firmware_.Present()) return nullptr;
        {
            std::lock_guard lock(mutex_);
            if (access == HidAccess::ReadWrite && refuseReadWrite_) return nullptr;
        }
        // Enumerate takes mutex_ itself, which is why the lock above is already released.
        for (const HidInterfaceInfo& info : Enumerate()) {
            if (info.path == path) {
                return std::make_unique<Handle>(*this, info, vendor, true, generation);
            }
        }
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    for (const Other& other : others_) {
        if (other.info.path == path && other.openable) {
            // Handles of other devices are never vendor handles, so they refuse feature reports
            // and give no input.
            return std::make_unique<Handle>(*this, other.info, false, false, 0);
        }
    }
    return nullptr;
}

void VirtualMouseBackend::AddOtherDevice(const HidInterfaceInfo& info, bool openable) {
    {
        std::lock_guard lock(mutex_);
        others_.push_back({info, openable});
    }
    TellWatch();
}

void VirtualMouseBackend::RemoveOtherDevice(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        std::erase_if(others_, [&](const Other& o) { return o.info.path == path; });
    }
    TellWatch();
}

void VirtualMouseBackend::SetRefuseReadWrite(bool refuse) {
    std::lock_guard lock(mutex_);
    refuseReadWrite_ = refuse;
}

}  // namespace tkmv
