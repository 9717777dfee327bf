// HID report descriptors, as the hidraw backend reads them for every interface on the system.
#include <cstdint>
#include <span>
#include <string>

#include "device/report_descriptor.h"
#include "fuzz_support.h"

using namespace tkmv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    // A descriptor that parses must give no input, output or feature report longer than
    // kMaxReportBytes; one that is refused must leave a reason in error.
    const auto info = ParseReportDescriptor(std::span<const std::uint8_t>(data, size), &error);
    if (!info) {
        TKMV_FUZZ_CHECK(!error.empty());
        return 0;
    }
    TKMV_FUZZ_CHECK(info->maxInputLength <= kMaxReportBytes);
    TKMV_FUZZ_CHECK(info->maxOutputLength <= kMaxReportBytes);
    TKMV_FUZZ_CHECK(info->maxFeatureLength <= kMaxReportBytes);
    for (std::size_t i = 0; i < info->reports.size(); ++i) {
        const ReportSizes& r = info->reports[i];
        // Report IDs rise strictly from entry to entry, so no ID is listed twice, and each
        // report's lengths must stay within the maxima over all reports.
        if (i > 0) TKMV_FUZZ_CHECK(info->reports[i - 1].reportId < r.reportId);
        TKMV_FUZZ_CHECK(info->InputLength(r.reportId) <= info->maxInputLength);
        TKMV_FUZZ_CHECK(info->OutputLength(r.reportId) <= info->maxOutputLength);
        TKMV_FUZZ_CHECK(info->FeatureLength(r.reportId) <= info->maxFeatureLength);
    }
    return 0;
}
