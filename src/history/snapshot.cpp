/*
 * Turns a Snapshot into the bytes of one history file and back, and formats the identity and time
 * texts shown with it. EncodeSnapshot lays out the 28-byte header, the image and the cut operation
 * text, then appends a CRC-32 of all bytes before it. DecodeSnapshot checks magic, header length,
 * version, text length, reserved bytes, exact length and checksum, in that order, before it reads
 * any field. Integers are little-endian on both sides: the local put writes them and Get reads
 * them, so both must use the same offsets.
 */
#include "history/snapshot.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace tkmv {

namespace {

constexpr char kMagic[8] = {'T', 'K', 'M', 'V', 'S', 'N', 'A', 'P'};
constexpr std::uint16_t kVersion = 1;

// Reads `bytes` little-endian bytes from `at`, starting with the highest so each shift moves the
// earlier bytes up: 0x34, 0x12 give 0x1234. It does no bounds check; callers check the size first.
std::uint64_t Get(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

// Seeding with crc32(0, nullptr, 0), zlib's start value, gives the plain CRC-32 of the span.
std::uint32_t Crc(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint32_t>(
        crc32(crc32(0, nullptr, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

// `text` cut to at most `max` bytes, never inside a UTF-8 character.
std::string CutText(const std::string& text, std::size_t max) {
    if (text.size() <= max) return text;
    // `text[n]` is the first byte left out; while it is a UTF-8 continuation byte (10xxxxxx) the
    // cut would split a character, so n steps back. With max 3, "abé" (61 62 C3 A9) gives n 3,
    // then 2, and "ab".
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

}  // namespace

std::string IdentityText(const MouseIdentity& id) {
    // 80 bytes hold the longest output: two four-digit hex IDs and two numbers of at most three
    // digits.
    char buf[80];
    std::snprintf(buf, sizeof buf, "USB %04X:%04X, manufacturer %u, product %u",
                  unsigned(id.vendorId), unsigned(id.productId), unsigned(id.manufacturer),
                  unsigned(id.product));
    return buf;
}

std::int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string LocalTimeText(std::int64_t micros) {
    const std::time_t seconds = static_cast<std::time_t>(micros / 1'000'000);
    std::tm local{};
    // localtime_r fails for a time it cannot represent; "?" is shown then.
    if (!localtime_r(&seconds, &local)) return "?";
    char buf[32];
    if (std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local) == 0) return "?";
    return buf;
}

std::vector<std::uint8_t> EncodeSnapshot(const Snapshot& s) {
    const std::string operation = CutText(s.operation, kMaxOperationSize);
    // Header, image, text and 4 CRC bytes. The zero fill leaves the reserved bytes 26 and 27 at 0,
    // which DecodeSnapshot requires; the text is cut first so its length fits the 2-byte field.
    std::vector<std::uint8_t> out(kSnapshotHeaderSize + kImageSize + operation.size() + 4, 0);
    const auto put = [&](std::size_t at, std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out[at + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(v >> (8 * i));
    };
    std::copy(std::begin(kMagic), std::end(kMagic), out.begin());
    put(8, kVersion, 2);
    put(10, operation.size(), 2);
    put(12, static_cast<std::uint64_t>(s.timeMicros), 8);
    put(20, s.identity.vendorId, 2);
    put(22, s.identity.productId, 2);
    put(24, s.identity.manufacturer, 1);
    put(25, s.identity.product, 1);
    std::copy(s.image.begin(), s.image.end(), out.begin() + kSnapshotHeaderSize);
    std::copy(operation.begin(), operation.end(),
              out.begin() + static_cast<std::ptrdiff_t>(kSnapshotHeaderSize + kImageSize));
    const std::size_t crcAt = out.size() - 4;
    put(crcAt, Crc(std::span(out).first(crcAt)), 4);
    return out;
}

std::optional<Snapshot> DecodeSnapshot(std::span<const std::uint8_t> b, std::string* why) {
    auto fail = [&](const char* text) -> std::optional<Snapshot> {
        if (why) *why = text;
        return std::nullopt;
    };
    // The magic is checked before the length, so a short foreign file is called foreign rather
    // than cut short.
    if (b.size() < sizeof kMagic || !std::equal(std::begin(kMagic), std::end(kMagic), b.begin())) {
        return fail("not a snapshot file");
    }
    if (b.size() < kSnapshotHeaderSize) return fail("the file is cut short");
    const auto version = static_cast<std::uint16_t>(Get(b, 8, 2));
    if (version != kVersion) return fail("a snapshot of a format this program does not know");
    const std::size_t textSize = Get(b, 10, 2);
    if (textSize > kMaxOperationSize || Get(b, 26, 2) != 0) {
        return fail("the file is damaged (header)");
    }
    const std::size_t size = kSnapshotHeaderSize + kImageSize + textSize + 4;
    // An exact length rejects both cut files and trailing bytes, and keeps the CRC read at size -
    // 4 inside the span.
    if (b.size() != size) return fail("the file is damaged (wrong length)");
    if (Crc(b.first(size - 4)) != static_cast<std::uint32_t>(Get(b, size - 4, 4))) {
        return fail("the file is damaged (checksum)");
    }
    // Fields are read only after every check has passed, so no damaged file yields a Snapshot.
    Snapshot s;
    s.timeMicros = static_cast<std::int64_t>(Get(b, 12, 8));
    s.identity.vendorId = static_cast<std::uint16_t>(Get(b, 20, 2));
    s.identity.productId = static_cast<std::uint16_t>(Get(b, 22, 2));
    s.identity.manufacturer = b[24];
    s.identity.product = b[25];
    std::copy_n(b.begin() + kSnapshotHeaderSize, kImageSize, s.image.begin());
    const auto text = b.subspan(kSnapshotHeaderSize + kImageSize, textSize);
    s.operation.assign(text.begin(), text.end());
    return s;
}

}  // namespace tkmv
