/*
 * Converts gun-key group settings to and from four-byte fire-macro codes, and keeps the ten-slot
 * list of such codes in a host file through the host-file helpers. The list stays packed: Add
 * appends after the leading codes, Remove shifts later ones up, and Count, Names and Entry look
 * only at that leading run. Update wraps reload, change and save in the file's lock.
 */
#include "fire/gun_key_list.h"

#include <algorithm>
#include <system_error>

#include "files/host_file.h"
#include "keys/key_code.h"

namespace tkmv {

namespace {

// An all-zero code marks an empty slot; Count stops at the first one and Add refuses it.
constexpr KeyCode kNoCode{0, 0, 0, 0};

}  // namespace

std::filesystem::path GunKeyListPath() {
    return UserDataFolder() / kGunKeyListFileName;
}

KeyCode GunKeyCodeOf(const GunKeyEntry& entry) {
    if (entry.colourMode) {
        // Any item outside 1..9 gives colour 15; item 3 gives byte 1 = 0x83.
        const int colour = entry.colourItem >= 1 && entry.colourItem <= 9 ? entry.colourItem : 15;
        return {code_type::kFireMacro, static_cast<std::uint8_t>(0x80 + colour), 0x00, 0x00};
    }
    const int start = std::clamp(entry.start, 0, kGunKeyListSize - 1);
    // For example, start 8 and number 5 become number 2, covering only slots 8 and 9.
    const int number = std::clamp(entry.number, 1, kGunKeyListSize - start);
    return {code_type::kFireMacro,
            static_cast<std::uint8_t>((entry.keepLeftKey ? 0x10 : 0x00) + start),
            static_cast<std::uint8_t>(number), 0x00};
}

GunKeyEntry GunKeyEntryOf(const KeyCode& code) {
    GunKeyEntry s;
    if (code[1] & 0x80) {
        s.colourMode = true;
        const int colour = code[1] & 0x0F;
        // Anything but 1..9 (15 included) comes back as item 10, which GunKeyCodeOf turns into 15
        // again.
        s.colourItem = colour >= 1 && colour <= 9 ? colour : 10;
        return s;
    }
    s.keepLeftKey = (code[1] & 0x10) != 0;
    s.start = std::min(code[1] & 0x0F, kGunKeyListSize - 1);
    s.number = std::clamp<int>(code[2], 1, kGunKeyListSize);
    return s;
}

std::string GunKeyList::Load(const std::filesystem::path& path) {
    // Reset first, so any failed load leaves the list empty and absent.
    entries_ = {};
    present_ = false;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    std::vector<std::uint8_t> bytes;
    // A file one byte over the size still reaches the parser and gets its message; longer ones are
    // refused as too large.
    if (const HostFileStatus read = ReadHostFile(path, kFireMacroFileSize + 1, bytes); !read.ok()) {
        return read.message;
    }
    const std::optional<FireMacroList> list = ParseFireMacroFile(bytes);
    if (!list) return "\"" + path.string() + "\" is not a gun-key list (40 bytes)";
    entries_ = *list;
    present_ = true;
    return {};
}

std::string GunKeyList::Save(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    for (const KeyCode& c : entries_) bytes.insert(bytes.end(), c.begin(), c.end());
    std::error_code ec;
    // A failed create_directories is ignored; the write then reports the missing folder.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::string error = WriteFileAtomically(path, bytes);
    if (error.empty()) present_ = true;
    return error;
}

std::string GunKeyList::Update(const std::filesystem::path& path,
                               const std::function<bool(GunKeyList& list)>& change) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    HostFileLock lock;
    if (std::string why = LockHostFile(path, lock); !why.empty()) return why;
    if (std::filesystem::exists(path, ec)) {
        GunKeyList current;
        // Loads into a copy, because Load clears the list before it can fail.
        if (std::string error = current.Load(path); !error.empty()) return error;
        *this = current;
    }
    GunKeyList next = *this;
    // The change works on a copy, so returning false saves nothing.
    if (!change(next)) return {};
    if (std::string error = next.Save(path); !error.empty()) return error;
    *this = next;
    return {};
}

int GunKeyList::Count() const {
    int n = 0;
    while (n < kGunKeyListSize && entries_[static_cast<std::size_t>(n)] != kNoCode) ++n;
    return n;
}

std::vector<std::string> GunKeyList::Names() const {
    std::vector<std::string> names;
    for (int n = 1; n <= Count(); ++n) names.push_back("Fire Macro" + std::to_string(n));
    return names;
}

std::optional<KeyCode> GunKeyList::Entry(int n) const {
    if (n < 1 || n > Count()) return std::nullopt;
    return entries_[static_cast<std::size_t>(n - 1)];
}

bool GunKeyList::Add(const KeyCode& code) {
    const int n = Count();
    if (n >= kGunKeyListSize || code == kNoCode) return false;
    entries_[static_cast<std::size_t>(n)] = code;
    return true;
}

std::optional<int> GunKeyList::Remove(int n) {
    if (n < 1 || n > Count()) return std::nullopt;
    for (int i = n; i < kGunKeyListSize; ++i) {
        entries_[static_cast<std::size_t>(i - 1)] = entries_[static_cast<std::size_t>(i)];
    }
    entries_[kGunKeyListSize - 1] = kNoCode;
    // Removing entry 4 selects 3; removing entry 1 selects 1.
    return std::max(1, n - 1);
}

}  // namespace tkmv
