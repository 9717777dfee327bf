/*
 * Exercises the device macro area, a 512-byte block of the configuration image holding a packed
 * list of records, each a 16-byte name field followed by an event stream that ends in 0x00.
 * ParseMacroArea only reads the list and reports the first problem with its offset.
 * ReadAndRefreshMacro7481 also writes the parsed list back packed and zeroes the rest. The add,
 * delete and pack calls keep to at most 15 records, 512 bytes in all and streams that end within
 * 256 bytes, and leave the area untouched when they refuse. Record addresses are 0x0200 plus the
 * area offset.
 */
#include "macros/device_macro_area.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <vector>

namespace tkmv {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Stream(std::size_t events) {  // `events` one-byte events, then the end
    // Stream(n) is n + 1 bytes long, so a record built from it is n + 17 bytes.
    Bytes s(events, 0xFC);
    s.push_back(0x00);
    return s;
}

Bytes Record(std::u16string_view name, const Bytes& stream) {
    // Name field and stream are copied back to back with no checks, so tests can build broken
    // records on purpose.
    const NameField field = EncodeNameField(name);
    Bytes r(field.size() + stream.size());
    std::copy(field.begin(), field.end(), r.begin());
    std::copy(stream.begin(), stream.end(), r.begin() + static_cast<std::ptrdiff_t>(field.size()));
    return r;
}

// A whole configuration image with guard bytes around the macro area, so that a read or write past
// the area shows up (a write in the guard bytes, or a sanitizer report for reads).
struct Image {
    // Offsets 0..495 and 1008..2047 are guard bytes of 0xEE. Offsets 496..1007 are the macro area,
    // zeroed so that an untouched area reads as an empty list.
    std::array<std::uint8_t, 2048> bytes;
    Image() {
        bytes.fill(0xEE);
        std::fill_n(bytes.begin() + 496, 512, 0x00);
    }
    // Each call returns a fresh span over the same 512 bytes, so begin and end taken from two
    // calls still match.
    MacroAreaSpan area() { return MacroAreaSpan(bytes.data() + 496, 512); }
    void Put(std::size_t offset, const Bytes& b) {
        // A fatal failure here returns only from Put; the test goes on with the record not
        // written.
        ASSERT_LE(offset + b.size(), 512u);
        std::copy(b.begin(), b.end(), bytes.begin() + 496 + static_cast<std::ptrdiff_t>(offset));
    }
    bool GuardsIntact() const {
        return std::all_of(bytes.begin(), bytes.begin() + 496, [](auto b) { return b == 0xEE; }) &&
               std::all_of(bytes.begin() + 1008, bytes.end(), [](auto b) { return b == 0xEE; });
    }
};

TEST(MacroArea, EmptyAreasHoldNoMacros) {
    // Zeroed and erased (0xFF) areas both parse as empty with no issue, and the refresh leaves
    // either one fully zeroed.
    for (std::uint8_t fill : {0x00, 0xFF}) {
        Image img;
        std::fill(img.area().begin(), img.area().end(), fill);
        const MacroAreaParse parsed = ReadAndRefreshMacro7481(img.area());
        EXPECT_TRUE(parsed.macros.empty());
        EXPECT_EQ(parsed.issue, MacroAreaIssue::None);
        EXPECT_TRUE(
            std::all_of(img.area().begin(), img.area().end(), [](auto b) { return b == 0; }));
    }
}

TEST(MacroArea, ParsesAddressesAndPacksBackUnchanged) {
    Image img;
    const Bytes a = Record(u"Alpha", {0x82, 0x04, 0xFE, 0x00, 0x28, 0x02, 0x04, 0x00});
    const Bytes b = Record(u"B", {0x00});
    const Bytes c = Record(u"\u5DE6\u9375", Stream(30));
    img.Put(0, a);
    img.Put(a.size(), b);
    img.Put(a.size() + b.size(), c);
    const auto before = img.bytes;

    const MacroAreaParse parsed = ReadAndRefreshMacro7481(img.area());
    EXPECT_EQ(parsed.issue, MacroAreaIssue::None);
    ASSERT_EQ(parsed.macros.size(), 3u);
    // Record a is 24 bytes, b 17 and c 47, so the addresses are 0x0200, 0x0218 and 0x0229 and the
    // total is 88.
    EXPECT_EQ(parsed.macros[0].address, 0x0200);
    EXPECT_EQ(parsed.macros[1].address, 0x0200 + a.size());
    EXPECT_EQ(parsed.macros[2].address, 0x0200 + a.size() + b.size());
    EXPECT_EQ(parsed.macros[1].RecordLength(), 17u);
    EXPECT_EQ(parsed.macros[2].Name(), u"\u5DE6\u9375");
    EXPECT_EQ(parsed.macros[0].Record(), a);
    EXPECT_EQ(parsed.TotalLength(), a.size() + b.size() + c.size());
    EXPECT_EQ(img.bytes, before);  // the pack writes the same bytes back
}

TEST(MacroArea, PackClearsWhatFollowsTheList) {
    Image img;
    const Bytes a = Record(u"A", Stream(3));
    img.Put(0, a);
    // The refresh must zero everything after the last record, including these bytes two past its
    // end.
    img.Put(a.size() + 2, {0x12, 0x34, 0x56});  // after the 00 00 end marker
    ReadAndRefreshMacro7481(img.area());
    EXPECT_TRUE(std::all_of(img.area().begin() + static_cast<std::ptrdiff_t>(a.size()),
                            img.area().end(), [](auto x) { return x == 0; }));
}

// Puts two records that end exactly at `offset` (34..544), so that the next record starts there.
std::size_t FillUpTo(Image& img, std::size_t offset) {
    // Returns the number of filler records so callers can add it to the expected count. For offset
    // 272 both fillers are 136 bytes: Stream(119) is 120 bytes plus the 16-byte name field. Each
    // filler must be 17..272 bytes, which gives the stated range.
    if (offset == 0) return 0;
    const std::size_t first = offset / 2;
    img.Put(0, Record(u"F1", Stream(first - 17)));
    img.Put(first, Record(u"F2", Stream(offset - first - 17)));
    return 2;
}

TEST(MacroArea, RecordsNearTheEndNeverReachPastTheArea) {
    struct Case {
        const char* what;
        std::size_t start;  // area offset of the last record
        Bytes tail;         // the bytes put there
        std::size_t extra;  // macros taken from the tail
        MacroAreaIssue issue;
    };
    // In every issue case here, the expected offset is the start of the broken record, not the
    // byte that broke it. A record at 495 ends exactly at 512 and is taken. A name with only 12
    // bytes or 1 byte left is cut off, while a single zero byte at 511 ends the list cleanly. In
    // the delay case the 0x00 after 0xFE is read as part of the delay, so the stream never ends
    // inside the area. Stream(255) gives a 256-byte stream, the longest accepted. A run of 0xFF
    // ends the list with no issue.
    const Case cases[] = {
        {"12 bytes of a name at 500", 500, Bytes(12, 0x41), 0, MacroAreaIssue::RecordCutOff},
        {"one non-zero byte at 511", 511, {0x41}, 0, MacroAreaIssue::RecordCutOff},
        {"a zero byte at 511", 511, {0x00}, 0, MacroAreaIssue::None},
        {"a 17-byte record ending at 511", 495, Record(u"Z", {0x00}), 1, MacroAreaIssue::None},
        {"a stream running into the area's end", 495, Record(u"Z", {0xFC}), 0,
         MacroAreaIssue::StreamWithoutEnd},
        {"a delay cut by the area's end", 490, Record(u"Z", {0xFC, 0xFC, 0xFC, 0xFC, 0xFE, 0x00}),
         0, MacroAreaIssue::StreamWithoutEnd},
        {"no end within 256 bytes", 0, Record(u"Z", Bytes(300, 0xFC)), 0,
         MacroAreaIssue::StreamWithoutEnd},
        {"a byte that is no event code", 100, Record(u"X", {0xA1, 0x77, 0x00}), 0,
         MacroAreaIssue::UnknownEventCode},
        {"a longest record", 0, Record(u"Q", Stream(255)), 1, MacroAreaIssue::None},
        {"a record after a longest record", 272, Record(u"Q", Stream(200)), 1,
         MacroAreaIssue::None},
        {"erased memory", 200, Bytes(312, 0xFF), 0, MacroAreaIssue::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image img;
        const std::size_t fillers = FillUpTo(img, c.start);
        img.Put(c.start, c.tail);
        const MacroAreaParse parsed = ReadAndRefreshMacro7481(img.area());
        EXPECT_EQ(parsed.macros.size(), fillers + c.extra);
        EXPECT_EQ(parsed.issue, c.issue);
        if (c.issue != MacroAreaIssue::None) {
            EXPECT_EQ(parsed.issueOffset, c.start);
        }
        // Whatever the input, the parsed records never add up past 512 bytes, and the guards stay
        // 0xEE, so nothing was written outside the area.
        EXPECT_LE(parsed.TotalLength(), 512u);
        EXPECT_TRUE(img.GuardsIntact());
        // What was taken survives a second parse unchanged.
        EXPECT_EQ(ParseMacroArea(img.area()).macros, parsed.macros);
    }
}

TEST(MacroArea, FifteenRecordsAtMost) {
    // Sixteen 17-byte records with names "Ma" to "Mp" are put back to back. The sixteenth, at
    // offset 255, is refused with TooManyRecords, and the first fifteen are kept.
    Image img;
    for (std::size_t k = 0; k < 16; ++k)
        img.Put(17 * k, Record(u"M" + std::u16string(1, u'a' + k), {0x00}));
    const MacroAreaParse parsed = ParseMacroArea(img.area());
    EXPECT_EQ(parsed.macros.size(), 15u);
    EXPECT_EQ(parsed.issue, MacroAreaIssue::TooManyRecords);
    EXPECT_EQ(parsed.issueOffset, 15u * 17);
    EXPECT_EQ(parsed.macros[14].address, 0x0200 + 14 * 17);
}

TEST(MacroArea, NamesWithFfBytes) {
    struct Case {
        std::u16string name;
        bool listed;  // whether the list keeps it (only its first two bytes matter)
    };
    // Names are stored as big-endian UTF-16, as the byte comments show. A name with 0xFF in its
    // first two bytes ends the list, so parsing stops there with no issue and only "First" is
    // listed.
    const Case cases[] = {
        {u"\u00FFA", false},  // 00 FF
        {u"\uFF21", false},   // FF 21, a fullwidth letter
        {u"\u21FF", false},   // 21 FF
        {u"A\u00FF", true},   // 00 41 00 FF
        {u"\uFFFF\uFFFF\uFFFF\uFFFF\uFFFF\uFFFF\uFFFF\uFFFF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(Utf16ToUtf8(c.name)));
        Image img;
        const Bytes first = Record(u"First", Stream(2));
        img.Put(0, first);
        img.Put(first.size(), Record(c.name, Stream(1)));
        // The middle record is 18 bytes: the name field and a two-byte stream.
        img.Put(first.size() + 18, Record(u"Third", {0x00}));
        const MacroAreaParse parsed = ParseMacroArea(img.area());
        EXPECT_EQ(parsed.macros.size(), c.listed ? 3u : 1u);
        EXPECT_EQ(parsed.issue, MacroAreaIssue::None);

        // Adding such a name is refused instead of writing a macro that the next parse drops.
        std::vector<DeviceMacro> macros;
        const Bytes body = Stream(1);
        // AddDeviceMacro works on a plain vector and refuses the same names with NameEndsList.
        EXPECT_EQ(AddDeviceMacro(macros, EncodeNameField(c.name), body),
                  c.listed ? AddMacroResult::Added : AddMacroResult::NameEndsList);
    }
}

TEST(MacroArea, AddFollowsTheLimits) {
    const NameField name = EncodeNameField(u"New");
    struct Case {
        const char* what;
        std::vector<std::size_t> existing;  // record lengths of the macros already there
        Bytes body;
        AddMacroResult result;
    };
    const Bytes noEnd(256, 0xFC);
    // With records of 272 and 200 bytes, the 16-byte name field and Stream(23) add 40 bytes for
    // exactly 512, while Stream(24) makes 513. A stream with no end, one with a byte that is no
    // event code, and one too short for the delay it starts all come back as NoEnd.
    const Case cases[] = {
        {"first macro", {}, {0x00}, AddMacroResult::Added},
        {"exactly 512 bytes", {272, 200}, Stream(23), AddMacroResult::Added},
        {"513 bytes", {272, 200}, Stream(24), AddMacroResult::TooLong},
        {"fifteen already", std::vector<std::size_t>(15, 17), {0x00}, AddMacroResult::Full},
        {"fourteen already", std::vector<std::size_t>(14, 17), {0x00}, AddMacroResult::Added},
        {"body without end", {}, noEnd, AddMacroResult::NoEnd},
        {"body with a byte that is no event code", {}, {0xA1, 0x55, 0x00}, AddMacroResult::NoEnd},
        {"body shorter than its events", {}, {0xFE, 0x00}, AddMacroResult::NoEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image img;
        std::size_t offset = 0;
        for (std::size_t k = 0; k < c.existing.size(); ++k) {
            // Stream(len - 17) plus the name field gives exactly the listed record length.
            const Bytes r = Record(u"E" + std::u16string(1, u'a' + k), Stream(c.existing[k] - 17));
            img.Put(offset, r);
            offset += r.size();
        }
        const auto before = img.bytes;
        // A refusal must leave every image byte as it was. On success the new macro is last in the
        // list, at 0x0200 plus the old total length.
        EXPECT_EQ(AddMacroToArea(img.area(), name, c.body), c.result);
        EXPECT_TRUE(img.GuardsIntact());
        const MacroAreaParse after = ParseMacroArea(img.area());
        if (c.result == AddMacroResult::Added) {
            ASSERT_EQ(after.macros.size(), c.existing.size() + 1);
            const DeviceMacro& added = after.macros.back();
            EXPECT_EQ(added.name, name);
            EXPECT_EQ(added.address, 0x0200 + offset);
        } else {
            EXPECT_EQ(img.bytes, before);  // nothing changes
        }
    }
}

TEST(MacroArea, FirstMacroCodeAndDuplicates) {
    Image img;
    const NameField name = EncodeNameField(u"Macro1");
    const Bytes body = {0x82, 0x04, 0x02, 0x04, 0x00};
    ASSERT_EQ(AddMacroToArea(img.area(), name, body), AddMacroResult::Added);
    const MacroAreaParse parsed = ParseMacroArea(img.area());
    ASSERT_EQ(parsed.macros.size(), 1u);
    // The macro key code is 0x10, then the address's high and low bytes, then 0. For example,
    // 0x0211 gives 10 02 11 00, written as eight upper-case hex digits.
    EXPECT_EQ(MacroKeyCode(parsed.macros[0].address),
              (std::array<std::uint8_t, 4>{0x10, 0x02, 0, 0}));
    EXPECT_EQ(MacroKeyCodeText(parsed.macros[0].address), "10020000");
    EXPECT_EQ(MacroKeyCodeText(0x0211), "10021100");
    // FindDeviceMacro looks up by exact address, so 0x0201, inside the first record, finds
    // nothing.
    EXPECT_NE(FindDeviceMacro(parsed.macros, std::uint16_t{0x0200}), nullptr);
    EXPECT_EQ(FindDeviceMacro(parsed.macros, std::uint16_t{0x0201}), nullptr);

    const auto before = img.bytes;
    // A second macro with the same name is refused even with a different body, and nothing is
    // written.
    EXPECT_EQ(AddMacroToArea(img.area(), name, Bytes{0x00}), AddMacroResult::AlreadyExists);
    EXPECT_EQ(img.bytes, before);
}

TEST(MacroArea, DeleteMovesLaterMacrosAndRelinksButtons) {
    Image img;
    const Bytes a = Record(u"A", Stream(10));  // 27 bytes
    const Bytes b = Record(u"B", Stream(3));   // 20 bytes
    const Bytes c = Record(u"C", Stream(0));   // 17 bytes
    img.Put(0, a);
    img.Put(27, b);
    img.Put(47, c);
    const std::vector<DeviceMacro> before = ParseMacroArea(img.area()).macros;
    // After the first record is deleted, B and C move down by 27 bytes to 0x0200 and 0x0214,
    // everything from offset 37 is zero, and index 2 no longer exists.
    ASSERT_TRUE(DeleteMacroFromArea(img.area(), 0));
    EXPECT_FALSE(DeleteMacroFromArea(img.area(), 2));
    const std::vector<DeviceMacro> after = ParseMacroArea(img.area()).macros;
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].Name(), u"B");
    EXPECT_EQ(after[0].address, 0x0200);
    EXPECT_EQ(after[1].address, 0x0200 + (47 - 27));
    EXPECT_TRUE(
        std::all_of(img.area().begin() + 37, img.area().end(), [](auto x) { return x == 0; }));

    // Button codes: macro A (deleted), B, C, a code for no macro, and a key code.
    Bytes codes = {0x10, 0x02, 0x00, 0x00, 0x10, 0x02, 27,   0x00, 0x10, 0x02,
                   47,   0x00, 0x10, 0x03, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00};
    // Each four-byte code that points at a macro in the old list is mapped to its new address: A's
    // code becomes all zeros, B's 27 becomes 0 and C's 47 becomes 20. The code 10 03 00 00 matches
    // no macro and 01 01 00 00 is a key code, so both stay. The return value counts the three
    // changed codes.
    EXPECT_EQ(RelinkMacroCodes(codes, before, after), 3u);
    const Bytes expected = {0x00, 0x00, 0x00, 0x00, 0x10, 0x02, 0x00, 0x00, 0x10, 0x02,
                            20,   0x00, 0x10, 0x03, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00};
    EXPECT_EQ(codes, expected);
}

TEST(MacroArea, PackRefusesWhatDoesNotFit) {
    struct Case {
        const char* what;
        std::vector<DeviceMacro> macros;
        MacroPackResult result;
    };
    // Builds a macro whose stream is streamLength bytes, streamLength - 1 events then the end, so
    // its record is streamLength + 16 bytes.
    auto macro = [](std::size_t streamLength) {
        DeviceMacro m;
        m.name = EncodeNameField(u"M");
        m.stream = Stream(streamLength - 1);
        return m;
    };
    DeviceMacro junk = macro(5);
    junk.stream.push_back(0xFC);  // bytes after the end
    DeviceMacro open = macro(5);
    open.stream.back() = 0xFC;  // no end
    DeviceMacro empty = macro(1);
    empty.stream.clear();
    // Streams of 256 and 224 bytes plus two 16-byte name fields make 512, and 225 makes 513. A
    // stream with bytes after its end, with no end byte, or with no bytes at all is BadStream.
    const Case cases[] = {
        {"512 bytes", {macro(256), macro(224)}, MacroPackResult::Packed},
        {"513 bytes", {macro(256), macro(225)}, MacroPackResult::TooLong},
        {"sixteen macros", std::vector<DeviceMacro>(16, macro(1)), MacroPackResult::TooManyMacros},
        {"bytes after the end", {junk}, MacroPackResult::BadStream},
        {"a stream without end", {open}, MacroPackResult::BadStream},
        {"an empty stream", {empty}, MacroPackResult::BadStream},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        Image img;
        img.Put(0, Record(u"Old", {0x00}));
        const auto before = img.bytes;
        // RefreshMacro7481 replaces the area's "Old" record. When it refuses, the whole image,
        // "Old" included, must be as before.
        EXPECT_EQ(RefreshMacro7481(c.macros, img.area()), c.result);
        EXPECT_TRUE(img.GuardsIntact());
        if (c.result != MacroPackResult::Packed) {
            EXPECT_EQ(img.bytes, before);
        }
    }
}

class MacroAreaFile : public testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tkmv-macro-area-XXXXXX";
        // mkdtemp fills in the XXXXXX part of tmpl in place and creates the directory, so dir_
        // takes the real name.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void Write(const std::filesystem::path& p, const Bytes& b) {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    std::filesystem::path dir_;
};

TEST_F(MacroAreaFile, LoadsTheFirst512BytesAndRefusesShortFiles) {
    Image img;
    img.Put(0, Record(u"Keep", {0x00}));
    const auto before = img.bytes;
    Write(dir_ / "short.bin", Bytes(511, 0x00));
    // A file under 512 bytes and a missing file both give a non-empty error text and leave the
    // image untouched.
    EXPECT_NE(LoadMacroAreaFile(dir_ / "short.bin", img.area()), "");
    EXPECT_NE(LoadMacroAreaFile(dir_ / "missing.bin", img.area()), "");
    EXPECT_EQ(img.bytes, before);

    Bytes longer = Record(u"File", {0xA1, 0x21, 0x00});
    // The file is 600 bytes, so only the first 512 are taken, and the trailing 0x77 bytes never
    // reach the image or the guards.
    longer.resize(600, 0x77);
    Write(dir_ / "long.bin", longer);
    EXPECT_EQ(LoadMacroAreaFile(dir_ / "long.bin", img.area()), "");
    EXPECT_TRUE(img.GuardsIntact());
    EXPECT_EQ(ParseMacroArea(img.area()).macros[0].Name(), u"File");

    EXPECT_EQ(SaveMacroAreaFile(dir_ / "out.bin", img.area()), "");
    EXPECT_EQ(std::filesystem::file_size(dir_ / "out.bin"), 512u);
}

}  // namespace
}  // namespace tkmv
