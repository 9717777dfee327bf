#include "device/report_descriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tkmv {

// Reads a descriptor fixture: hexadecimal bytes, "#" starts a comment. Shared with the hidraw
// backend tests of this executable.
std::vector<std::uint8_t> LoadDescriptorFixture(const std::string& name) {
    std::ifstream in(std::string(TKMV_TEST_DATA) + "/hidraw/" + name);
    if (!in) throw std::runtime_error("missing fixture " + name);
    std::vector<std::uint8_t> bytes;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        while (words >> word)
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
    }
    return bytes;
}

namespace {

struct LengthCase {
    const char* fixture;
    bool usesReportIds;
    std::size_t maxInput, maxOutput, maxFeature;
    // (report ID, input length, feature length) of single reports.
    std::vector<std::tuple<std::uint8_t, std::size_t, std::size_t>> reports;
};

class DescriptorLengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(DescriptorLengths, MatchTheDeclaredReports) {
    const LengthCase& c = GetParam();
    std::string error;
    const auto info = ParseReportDescriptor(LoadDescriptorFixture(c.fixture), &error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->usesReportIds, c.usesReportIds);
    EXPECT_EQ(info->maxInputLength, c.maxInput);
    EXPECT_EQ(info->maxOutputLength, c.maxOutput);
    EXPECT_EQ(info->maxFeatureLength, c.maxFeature);
    for (const auto& [id, input, feature] : c.reports) {
        EXPECT_EQ(info->InputLength(id), input) << "report " << int(id);
        EXPECT_EQ(info->FeatureLength(id), feature) << "report " << int(id);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DescriptorLengths,
    ::testing::Values(
        // Mouse report 1 (6 data bytes) is the longest input; 0x40/0x41 are 8 with their ID.
        LengthCase{
            "mouse.rdesc", true, 7, 0, 8, {{0x01, 7, 0}, {0x40, 0, 8}, {0x41, 0, 8}, {0x42, 4, 0}}},
        // No report IDs: the lengths still count the (zero) report ID byte.
        LengthCase{"keyboard.rdesc", false, 9, 2, 0, {{0x00, 9, 0}}},
        // Push/Pop around the long report, and a long item in the middle.
        LengthCase{
            "mouse-64.rdesc", true, 16, 0, 64, {{0x40, 0, 64}, {0x41, 0, 8}, {0x42, 16, 0}}}),
    [](const auto& info) {
        std::string name = info.param.fixture;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST(ReportDescriptor, PopRestoresReportIdAndSizes) {
    const std::vector<std::uint8_t> bytes = {
        0x85, 0x01, 0x75, 0x08, 0x95, 0x02,  // ID 1, 2 x 8 bits
        0xA4,                                // Push
        0x85, 0x02, 0x95, 0x05, 0xB1, 0x02,  // ID 2: feature 5 bytes
        0xB4,                                // Pop: back to ID 1, 2 x 8 bits
        0x81, 0x02,                          // ID 1: input 2 bytes
        0x75, 0x01, 0x95, 0x03, 0x81, 0x02,  // ID 1: 3 more bits, rounded up to a byte
    };
    const auto info = ParseReportDescriptor(bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->InputLength(1), 4u);  // ID + 19 bits
    EXPECT_EQ(info->FeatureLength(1), 0u);
    EXPECT_EQ(info->FeatureLength(2), 6u);
    EXPECT_EQ(info->InputLength(2), 0u);
}

struct BadCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* error;  // part of the expected message
};

class MalformedDescriptor : public ::testing::TestWithParam<BadCase> {};

TEST_P(MalformedDescriptor, IsRefusedWithAClearError) {
    std::string error;
    EXPECT_FALSE(ParseReportDescriptor(GetParam().bytes, &error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

std::vector<std::uint8_t> Repeat(std::uint8_t byte, std::size_t count) {
    return std::vector<std::uint8_t>(count, byte);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedDescriptor,
    ::testing::Values(
        BadCase{"Empty", {}, "empty"},
        BadCase{"ShortItemCut", {0x05, 0x01, 0x75}, "truncated item 0x75"},
        BadCase{"FourByteItemCut", {0x27, 0x01, 0x02}, "truncated item"},
        BadCase{"LongItemHeaderCut", {0xFE, 0x05}, "truncated long item"},
        BadCase{"LongItemDataCut", {0xFE, 0x05, 0x10, 0x01}, "truncated long item"},
        BadCase{"PopWithoutPush", {0xB4}, "pop without push"},
        BadCase{"PushTooDeep", Repeat(0xA4, 17), "push nested too deeply"},
        BadCase{"EndWithoutCollection", {0xC0}, "end of collection without a collection"},
        BadCase{"CollectionNotClosed", {0xA1, 0x01}, "collection not closed"},
        BadCase{"ReportIdZero", {0x85, 0x00}, "invalid report ID 0"},
        BadCase{"ReportIdTooLarge", {0x86, 0x00, 0x01}, "invalid report ID 256"},
        BadCase{"HugeSizeTimesCount",
                {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0xB1, 0x02},
                "out of range"},
        // 2 x 8192 bytes in one feature report: past the 16384-byte limit (ID byte included).
        BadCase{"ReportTooLong",
                {0x85, 0x40, 0x75, 0x08, 0x96, 0x00, 0x20, 0xB1, 0x02, 0xB1, 0x02},
                "report 0x40 longer than 16384 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReportDescriptor, TruncationsAreRefusedWithoutReadingPastTheEnd) {
    const auto full = LoadDescriptorFixture("mouse.rdesc");
    ASSERT_TRUE(ParseReportDescriptor(full));
    // Every cut parses within bounds (the sanitizer build checks the reads)...
    for (std::size_t length = 0; length < full.size(); ++length) {
        ParseReportDescriptor(std::span(full).first(length));
    }
    // ...and once the vendor collection is open, every cut leaves an item or it open.
    const std::vector<std::uint8_t> vendorStart = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01};
    const auto at = std::search(full.begin(), full.end(), vendorStart.begin(), vendorStart.end());
    ASSERT_NE(at, full.end());
    for (auto length = static_cast<std::size_t>(at - full.begin()) + vendorStart.size();
         length < full.size(); ++length) {
        std::string error;
        EXPECT_FALSE(ParseReportDescriptor(std::span(full).first(length), &error)) << length;
        EXPECT_FALSE(error.empty()) << length;
    }
}

}  // namespace
}  // namespace tkmv
