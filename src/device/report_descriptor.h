#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tkmv {

// Sizes, in bits, of the report data one report ID carries (report ID byte not counted).
struct ReportSizes {
    std::uint8_t reportId = 0;  // 0 when the descriptor uses no report IDs
    std::uint32_t inputBits = 0;
    std::uint32_t outputBits = 0;
    std::uint32_t featureBits = 0;
};

// What a HID report descriptor says about report lengths.
//
// Byte lengths count the report ID byte, the way the HID class driver of the other desktop system
// reports them: a report with ID 0x40 and 7 data bytes is 8 bytes long. A descriptor without
// report IDs also gets one leading byte (always 0) on every kind that has any report; the hidraw
// backend adds that byte to unnumbered input reports so that byte 0 is always the report ID.
// A kind with no report at all has length 0.
struct ReportDescriptorInfo {
    bool usesReportIds = false;
    std::vector<ReportSizes> reports;  // ordered by report ID

    std::size_t maxInputLength = 0;
    std::size_t maxOutputLength = 0;
    std::size_t maxFeatureLength = 0;

    // Byte length (report ID included) of one report; 0 when the ID carries no such report.
    std::size_t InputLength(std::uint8_t reportId) const;
    std::size_t OutputLength(std::uint8_t reportId) const;
    std::size_t FeatureLength(std::uint8_t reportId) const;
};

// Longest report the parser accepts, in bytes (the kernel's hidraw buffer limit).
inline constexpr std::size_t kMaxReportBytes = 16384;

// Parses the items that decide report lengths: Report ID, Report Size, Report Count, Push, Pop
// and the Input, Output and Feature main items; collections are checked for balance, long items
// and every other item are skipped. Returns nothing and describes the fault in `error` when the
// descriptor is empty, truncated or malformed.
std::optional<ReportDescriptorInfo> ParseReportDescriptor(std::span<const std::uint8_t> descriptor,
                                                          std::string* error = nullptr);

}  // namespace tkmv
