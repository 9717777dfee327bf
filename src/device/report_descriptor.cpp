/*
 * Walks a HID report descriptor one item at a time, tracking only the global Report Size, Report
 * Count and Report ID (saved and restored by Push and Pop) and adding, per report ID, the bits
 * that each Input, Output or Feature main item contributes. Collection items are only counted to
 * check that they balance; local items, long items and all other tags are stepped over. A
 * truncated item, a bad report ID, unbalanced Push/Pop or collections, or a report over
 * kMaxReportBytes ends the parse with an error that names the byte offset. The per-ID totals, kept
 * in a map ordered by ID, become the ReportDescriptorInfo, whose byte lengths add one byte for the
 * report ID.
 */
#include "device/report_descriptor.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace tkmv {
namespace {

// Item types and tags of the short item prefix byte (tag << 4 | type << 2 | size code).
constexpr int kTypeMain = 0;
// Type values come from bits 2–3 of the prefix; local (2) and reserved (3) items need no constant
// because they are skipped.
constexpr int kTypeGlobal = 1;

constexpr int kMainInput = 0x8;
constexpr int kMainOutput = 0x9;
constexpr int kMainCollection = 0xA;
constexpr int kMainFeature = 0xB;
constexpr int kMainEndCollection = 0xC;

constexpr int kGlobalReportSize = 0x7;
constexpr int kGlobalReportId = 0x8;
constexpr int kGlobalReportCount = 0x9;
constexpr int kGlobalPush = 0xA;
constexpr int kGlobalPop = 0xB;

constexpr std::uint8_t kLongItemPrefix = 0xFE;
constexpr std::size_t kMaxPushDepth = 16;
// 16383 data bytes times 8 gives 131064 bits, so that a report plus its ID byte fits in
// kMaxReportBytes.
constexpr std::uint64_t kMaxReportBits = (kMaxReportBytes - 1) * 8;  // one byte for the report ID

// The global items that decide report lengths; Push and Pop save and restore them together.
struct GlobalState {
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    // Stays 0 until a Report ID item appears, so reports of a descriptor without IDs all collect
    // under ID 0.
    std::uint32_t reportId = 0;
};

// Running totals per report ID, 64-bit so that a sum can be checked against the limit before it is
// narrowed to the 32-bit ReportSizes fields.
struct Bits {
    std::uint64_t input = 0;
    std::uint64_t output = 0;
    std::uint64_t feature = 0;
};

// Zero-padded upper-case hex with a 0x prefix; for example, Hex(0x42, 2) gives "0x42".
std::string Hex(std::size_t value, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*zX", width, value);
    return text;
}

// Always returns false; the message is written only when the caller passed somewhere to put it.
bool Fail(std::string* error, std::size_t offset, const std::string& what) {
    if (error) *error = "report descriptor: " + what + " (at byte " + std::to_string(offset) + ")";
    return false;
}

// Rounds bits up to whole bytes and adds the report ID byte: 56 bits give 7 + 1 = 8, and 9 bits
// give 2 + 1 = 3. Zero bits means no such report, so the length stays 0 rather than 1.
std::size_t ByteLength(std::uint64_t bits) {
    return bits == 0 ? 0 : (bits + 7) / 8 + 1;
}

// Linear search by ID; the member pointer picks the input, output or feature total, and an ID that
// is not listed gives 0.
std::size_t LengthOf(const std::vector<ReportSizes>& reports, std::uint8_t reportId,
                     std::uint32_t ReportSizes::*member) {
    for (const ReportSizes& r : reports) {
        if (r.reportId == reportId) return ByteLength(r.*member);
    }
    return 0;
}

}  // namespace

std::size_t ReportDescriptorInfo::InputLength(std::uint8_t reportId) const {
    return LengthOf(reports, reportId, &ReportSizes::inputBits);
}
std::size_t ReportDescriptorInfo::OutputLength(std::uint8_t reportId) const {
    return LengthOf(reports, reportId, &ReportSizes::outputBits);
}
std::size_t ReportDescriptorInfo::FeatureLength(std::uint8_t reportId) const {
    return LengthOf(reports, reportId, &ReportSizes::featureBits);
}

std::optional<ReportDescriptorInfo> ParseReportDescriptor(std::span<const std::uint8_t> descriptor,
                                                          std::string* error) {
    if (descriptor.empty()) {
        Fail(error, 0, "empty");
        return std::nullopt;
    }
    GlobalState global;
    std::vector<GlobalState> stack;
    std::map<std::uint32_t, Bits> bits;
    std::size_t collectionDepth = 0;

    std::size_t pos = 0;
    while (pos < descriptor.size()) {
        const std::size_t itemStart = pos;
        const std::uint8_t prefix = descriptor[pos++];
        // A long item is 0xFE, a data size byte, a tag byte and then the data; the first check
        // needs both header bytes.
        if (prefix == kLongItemPrefix) {
            // Long item: data size, tag, then the data. Nothing in it decides a length.
            if (descriptor.size() - pos < 2) {
                Fail(error, itemStart, "truncated long item");
                return std::nullopt;
            }
            const std::size_t dataSize = descriptor[pos];
            // Skips the size and tag bytes.
            pos += 2;
            if (descriptor.size() - pos < dataSize) {
                Fail(error, itemStart, "truncated long item");
                return std::nullopt;
            }
            pos += dataSize;
            continue;
        }
        // Size code 3 means four data bytes. For example, prefix 0x75 is size 1, type 1 (global),
        // tag 7 (Report Size), and 0x81 is size 1, type 0 (main), tag 8 (Input).
        const std::size_t dataSize = (prefix & 3) == 3 ? 4 : (prefix & 3);
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        // pos never passes the end here, so the subtraction cannot wrap.
        if (descriptor.size() - pos < dataSize) {
            Fail(error, itemStart, "truncated item " + Hex(prefix, 2));
            return std::nullopt;
        }
        // Data bytes are little-endian and read unsigned: bytes 00 40 give 0x4000.
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < dataSize; ++i) {
            value |= static_cast<std::uint32_t>(descriptor[pos + i]) << (8 * i);
        }
        pos += dataSize;

        if (type == kTypeGlobal) {
            switch (tag) {
                case kGlobalReportSize:
                    global.reportSize = value;
                    break;
                case kGlobalReportCount:
                    global.reportCount = value;
                    break;
                case kGlobalReportId:
                    // IDs run from 1 to 255; 0 is not a valid ID, and a wider value would not fit
                    // the one-byte ID.
                    if (value == 0 || value > 0xFF) {
                        Fail(error, itemStart, "invalid report ID " + std::to_string(value));
                        return std::nullopt;
                    }
                    global.reportId = value;
                    break;
                case kGlobalPush:
                    // The depth cap keeps a hostile descriptor from growing the stack without
                    // bound.
                    if (stack.size() >= kMaxPushDepth) {
                        Fail(error, itemStart, "push nested too deeply");
                        return std::nullopt;
                    }
                    stack.push_back(global);
                    break;
                case kGlobalPop:
                    if (stack.empty()) {
                        Fail(error, itemStart, "pop without push");
                        return std::nullopt;
                    }
                    global = stack.back();
                    stack.pop_back();
                    break;
                default:
                    break;
            }
        } else if (type == kTypeMain) {
            if (tag == kMainCollection) {
                ++collectionDepth;
            } else if (tag == kMainEndCollection) {
                if (collectionDepth == 0) {
                    Fail(error, itemStart, "end of collection without a collection");
                    return std::nullopt;
                }
                --collectionDepth;
            } else if (tag == kMainInput || tag == kMainOutput || tag == kMainFeature) {
                // Checking each factor first keeps the product within 64 bits (at most 131064
                // squared).
                if (global.reportSize > kMaxReportBits || global.reportCount > kMaxReportBits) {
                    Fail(error, itemStart, "report size or count out of range");
                    return std::nullopt;
                }
                const std::uint64_t add =
                    static_cast<std::uint64_t>(global.reportSize) * global.reportCount;
                // operator[] creates a zeroed entry, so the ID is listed even if this item adds no
                // bits.
                Bits& b = bits[global.reportId];
                std::uint64_t& total =
                    tag == kMainInput ? b.input : (tag == kMainOutput ? b.output : b.feature);
                // For example, Report Size 8 and Report Count 7 under ID 0x40 add 56 bits, which
                // later gives a length of 8 bytes.
                total += add;
                // Checked after every addition, so a running total never holds more than one
                // oversized item past the limit, and the 32-bit narrowing below cannot lose bits.
                if (total > kMaxReportBits) {
                    Fail(error, itemStart,
                         "report " + Hex(global.reportId, 2) + " longer than " +
                             std::to_string(kMaxReportBytes) + " bytes");
                    return std::nullopt;
                }
            }
        }
        // Local items and reserved types are skipped.
    }
    // The offset is the descriptor's end, since no single item is at fault.
    if (collectionDepth != 0) {
        Fail(error, descriptor.size(), "collection not closed");
        return std::nullopt;
    }

    ReportDescriptorInfo info;
    // The map iterates in ascending ID order, which gives reports the order that the header
    // promises.
    for (const auto& [id, b] : bits) {
        // Main items that come before the first Report ID land under ID 0 alongside numbered ones.
        if (id != 0) info.usesReportIds = true;
        ReportSizes sizes;
        sizes.reportId = static_cast<std::uint8_t>(id);
        sizes.inputBits = static_cast<std::uint32_t>(b.input);
        sizes.outputBits = static_cast<std::uint32_t>(b.output);
        sizes.featureBits = static_cast<std::uint32_t>(b.feature);
        info.reports.push_back(sizes);
        info.maxInputLength = std::max(info.maxInputLength, ByteLength(b.input));
        info.maxOutputLength = std::max(info.maxOutputLength, ByteLength(b.output));
        info.maxFeatureLength = std::max(info.maxFeatureLength, ByteLength(b.feature));
    }
    return info;
}

}  // namespace tkmv
