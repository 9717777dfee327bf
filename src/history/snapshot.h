#pragma once

// A snapshot of the mouse: the whole image the program held right before an operation replaced
// more than one field of the mouse's memory, when that was, what the operation was (in the
// user's words) and which mouse it was. One snapshot is one file of the history folder; this is
// its format.
//
// File layout (little-endian), version 1:
//   0  8  magic "TKMVSNAP"
//   8  2  format version (1)
//  10  2  length of the operation text (at most kMaxOperationSize)
//  12  8  time, microseconds since 1970-01-01 UTC
//  20  2  USB vendor ID       22  2  USB product ID
//  24  1  manufacturer number 25  1  product number the mouse reported
//  26  2  reserved (0)
//  28  2048  the image
//  2076  n   the operation text (UTF-8)
//  2076+n 4  CRC-32 of every byte before it

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/image.h"

namespace tkmv {

// Which mouse an image belongs to: its USB IDs and the identity numbers it reported.
struct MouseIdentity {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint8_t manufacturer = 0;
    std::uint8_t product = 0;
    friend bool operator==(const MouseIdentity&, const MouseIdentity&) = default;
};

// "USB 04D9:A0CD, manufacturer 5, product 12".
std::string IdentityText(const MouseIdentity& id);

struct Snapshot {
    ImageBytes image{};
    std::int64_t timeMicros = 0;  // since 1970-01-01 UTC
    std::string operation;        // "Restore defaults (image 2)"
    MouseIdentity identity;
};

inline constexpr std::size_t kMaxOperationSize = 200;
inline constexpr std::size_t kSnapshotHeaderSize = 28;
inline constexpr std::size_t kMaxSnapshotFileSize =
    kSnapshotHeaderSize + kImageSize + kMaxOperationSize + 4;

// The time now, in microseconds since 1970-01-01 UTC.
std::int64_t NowMicros();
// The local time of `micros` as "2026-12-13 14:05:09".
std::string LocalTimeText(std::int64_t micros);

// The file's bytes. An operation text longer than kMaxOperationSize is cut (at a character
// boundary).
std::vector<std::uint8_t> EncodeSnapshot(const Snapshot& s);

// The snapshot a file holds, or nothing with the reason in `why`: not a snapshot file (foreign),
// a version this program does not know, a cut or damaged file (length or checksum wrong).
std::optional<Snapshot> DecodeSnapshot(std::span<const std::uint8_t> bytes, std::string* why);

}  // namespace tkmv
