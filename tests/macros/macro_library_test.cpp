/*
 * Tests the macro library: a file of kLibraryFileSize bytes made of fixed records, each a 16-byte
 * name field followed by a body of kLibraryBodySize bytes holding an event stream. MacroLibrary
 * keeps its used slots packed at the front. New and ImportOne fill the first free slot, Delete
 * moves later records down, and loading moves records that follow a gap up. A file of any other
 * size is rejected with a message naming its path, leaving the library and the file unchanged.
 * Saving replaces the file whole, keeps its permission bits and leaves no temporary file behind.
 */
#include "macros/macro_library.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "resources/resources.h"

namespace tkmv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test gets its own folder from mkdtemp, which TearDown removes with everything in it.
class MacroLibraryFile : public testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tkmv-macro-lib-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ / kLibraryFileName;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    static void Write(const std::filesystem::path& p, const Bytes& b) {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    static Bytes Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Counts the entries in the test folder, so a save that left a temporary file beside the
    // library would raise the count above 1.
    std::size_t FilesInDir() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                                      std::filesystem::directory_iterator()));
    }

    std::filesystem::path dir_;
    std::filesystem::path path_;
};

// Each body is press 0xA1 and release 0x21 followed by the slot number. For slots 1 and 2 that
// third byte is a two-byte code, whose parameter is the zero byte after it, so the three bodies
// differ while all of them still end.
MacroLibrary ThreeMacros() {
    MacroLibrary lib;
    for (const char16_t* name : {u"One", u"Two", u"Three"}) {
        std::size_t slot = 0;
        EXPECT_EQ(lib.New(name, &slot), LibraryNameResult::Done);
        std::array<std::uint8_t, kLibraryBodySize> body{};
        body[0] = 0xA1;
        body[1] = 0x21;
        body[2] = static_cast<std::uint8_t>(slot);  // 0x00 ends slot 0's body here
        EXPECT_TRUE(lib.SetBody(slot, body));
    }
    return lib;
}

TEST(MacroLibraryResource, SeedIsOneHundredEmptyRecords) {
    // resources/data/PCMacroData.bin is 27200 zero bytes (head -c 27200 /dev/zero).
    const auto seed = FindResource("PCMACRODATA");
    ASSERT_TRUE(seed.has_value());
    ASSERT_EQ(seed->size(), kLibraryFileSize);
    EXPECT_TRUE(std::all_of(seed->begin(), seed->end(), [](auto b) { return b == 0; }));
    MacroLibrary lib;
    // SetBytes returns an empty string on success. Every record of the all-zero seed has an empty
    // name, so none of them counts.
    EXPECT_EQ(lib.SetBytes(*seed), "");
    EXPECT_EQ(lib.Count(), 0u);
}

// The name field holds big-endian UTF-16 units, so "AB" becomes 0x00 0x41 0x00 0x42 followed by a
// zero unit. The body begins at byte 16 of the record.
TEST(MacroLibraryRecord, LayoutAndBodyLength) {
    LibraryRecord r;
    r.name = EncodeNameField(u"AB");
    r.body[0] = 0x82;
    r.body[1] = 0x04;
    r.body[2] = 0x00;
    const LibraryRecordBytes bytes = r.ToBytes();
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), (Bytes{0x00, 0x41, 0x00, 0x42, 0x00, 0x00}));
    EXPECT_EQ(bytes[16], 0x82);
    EXPECT_EQ(LibraryRecord::FromBytes(bytes), r);
    EXPECT_EQ(r.BodyLength().length, 3u);
    EXPECT_FALSE(r.Empty());

    struct Case {
        const char* what;
        Bytes body;  // the rest stays zero
        StreamEnd status;
        std::size_t length;
    };
    // BodyLength walks only the body. 255 one-byte events followed by a zero byte at index 255
    // give length 256, and a delay starting at 254 would need bytes 254 to 256, one past the body.
    const Case cases[] = {
        {"a single 0x00", {}, StreamEnd::Found, 1},
        {"ends at the last byte", Bytes(255, 0xFC), StreamEnd::Found, 256},
        {"no end within 256 bytes", Bytes(256, 0xFC), StreamEnd::NoEnd, 0},
        {"a delay over the body's end",
         [] {
             Bytes b(254, 0xFC);
             b.push_back(0xFE);
             b.push_back(0x00);
             return b;
         }(),
         StreamEnd::NoEnd, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryRecord rec;
        std::copy(c.body.begin(), c.body.end(), rec.body.begin());
        EXPECT_EQ(rec.BodyLength().status, c.status);
        EXPECT_EQ(rec.BodyLength().length, c.length);
    }

    LibraryRecord empty;
    // Setting a later name byte while the first UTF-16 unit stays zero still leaves the record
    // empty.
    empty.name[2] = 0x41;  // only the first two bytes decide
    EXPECT_TRUE(empty.Empty());
}

TEST(MacroLibraryList, NewRenameDeleteImport) {
    MacroLibrary lib = ThreeMacros();
    EXPECT_EQ(lib.Names(), (std::vector<std::u16string>{u"One", u"Two", u"Three"}));
    EXPECT_EQ(lib.New(u"Two"), LibraryNameResult::AlreadyExists);
    EXPECT_EQ(lib.New(u""), LibraryNameResult::EmptyName);
    EXPECT_EQ(lib.Rename(0, u"Three"), LibraryNameResult::AlreadyExists);
    // With three macros only slots 0 to 2 are in use, so slot 3 cannot be renamed.
    EXPECT_EQ(lib.Rename(3, u"Four"), LibraryNameResult::NoSuchSlot);
    EXPECT_EQ(lib.Rename(0, u"First"), LibraryNameResult::Done);
    EXPECT_EQ(lib.Count(), 3u);

    // Deleting the first moves the others down; slot 2 becomes all zero.
    const LibraryRecord second = lib.Slot(1);
    const LibraryRecord third = lib.Slot(2);
    EXPECT_TRUE(lib.Delete(0));
    // After the first delete only two macros remain, so slot 2 is now empty and cannot be deleted.
    EXPECT_FALSE(lib.Delete(2));
    EXPECT_EQ(lib.Slot(0), second);
    EXPECT_EQ(lib.Slot(1), third);
    EXPECT_EQ(lib.Slot(2), LibraryRecord{});
    EXPECT_EQ(lib.Count(), 2u);

    // Import One compares the 16 name bytes.
    LibraryRecord dup = lib.Slot(0);
    // Only the body changes, so the unchanged name field still makes this record a duplicate.
    dup.body.fill(0x11);
    EXPECT_EQ(lib.ImportOne(dup), LibraryImportResult::AlreadyExists);
    EXPECT_EQ(lib.ImportOne(LibraryRecord{}), LibraryImportResult::EmptyName);
    LibraryRecord fresh;
    fresh.name = EncodeNameField(u"Fresh");
    std::size_t slot = 0;
    EXPECT_EQ(lib.ImportOne(fresh, &slot), LibraryImportResult::Imported);
    // The import takes the first free slot, which is 2 after the delete.
    EXPECT_EQ(slot, 2u);
    EXPECT_EQ(lib.Count(), 3u);
}

// The library holds 100 records, so the hundredth New fills it. Deleting one frees a slot again.
TEST(MacroLibraryList, OneHundredAtMost) {
    MacroLibrary lib;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(lib.New(Utf8ToUtf16("M" + std::to_string(i))), LibraryNameResult::Done);
    }
    EXPECT_TRUE(lib.Full());
    EXPECT_EQ(lib.New(u"More"), LibraryNameResult::Full);
    LibraryRecord more;
    more.name = EncodeNameField(u"More");
    EXPECT_EQ(lib.ImportOne(more), LibraryImportResult::Full);
    EXPECT_TRUE(lib.Delete(99));
    EXPECT_FALSE(lib.Full());
}

// A sits in slot 0 and B in slot 5, and slot 2 holds a stray body byte. Loading moves B up to slot
// 1. Sorting both byte sequences shows that every byte, the stray one included, is still somewhere
// in the output.
TEST(MacroLibraryList, MacrosAfterAGapMoveUp) {
    Bytes file(kLibraryFileSize, 0);
    const NameField a = EncodeNameField(u"A");
    const NameField b = EncodeNameField(u"B");
    std::copy(a.begin(), a.end(), file.begin());
    std::copy(b.begin(), b.end(), file.begin() + 5 * kLibraryRecordSize);
    file[5 * kLibraryRecordSize + 16] = 0xA1;
    file[2 * kLibraryRecordSize + 20] = 0x77;  // bytes of an empty slot are kept too
    MacroLibrary lib;
    ASSERT_EQ(lib.SetBytes(file), "");
    EXPECT_EQ(lib.Names(), (std::vector<std::u16string>{u"A", u"B"}));
    EXPECT_EQ(lib.Slot(1).body[0], 0xA1);
    Bytes out = lib.ToBytes();
    std::sort(out.begin(), out.end());
    std::sort(file.begin(), file.end());
    EXPECT_EQ(out, file);  // nothing was dropped
}

// A missing file is replaced by the all-zero seed, which is written to disk and loaded as an empty
// library.
TEST_F(MacroLibraryFile, FreshStartWritesTheSeed) {
    MacroLibrary lib;
    EXPECT_EQ(lib.LoadOrSeed(path_), "");
    EXPECT_EQ(Read(path_), Bytes(kLibraryFileSize, 0));
    EXPECT_EQ(lib.Count(), 0u);
}

TEST_F(MacroLibraryFile, SaveAndLoadRoundTrip) {
    const MacroLibrary saved = ThreeMacros();
    EXPECT_EQ(saved.Save(path_), "");
    EXPECT_EQ(std::filesystem::file_size(path_), kLibraryFileSize);
    MacroLibrary loaded;
    EXPECT_EQ(loaded.LoadOrSeed(path_), "");
    EXPECT_EQ(loaded.Slots(), saved.Slots());
    EXPECT_EQ(FilesInDir(), 1u);  // no temporary file left behind
}

// Each case gives a file of the wrong size. LoadOrSeed must return an error naming the path, leave
// the three macros in place, and not write the seed over the file.
TEST_F(MacroLibraryFile, BadFilesAreReportedAndLoseNothing) {
    struct Case {
        const char* what;
        Bytes content;
    };
    const Case cases[] = {
        {"empty", {}},
        {"short", Bytes(100, 0x41)},
        {"one record short", Bytes(kLibraryFileSize - kLibraryRecordSize, 0)},
        {"one byte too many", Bytes(kLibraryFileSize + 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(path_, c.content);
        MacroLibrary lib = ThreeMacros();
        const auto before = lib.Slots();
        const std::string error = lib.LoadOrSeed(path_);
        EXPECT_NE(error, "");
        EXPECT_NE(error.find(path_.string()), std::string::npos) << error;
        EXPECT_EQ(lib.Slots(), before);
        EXPECT_EQ(Read(path_), c.content);  // the file is not replaced by the seed
    }
    MacroLibrary lib;
    // Load never seeds, so a missing file is an error. Save does not create a missing folder.
    EXPECT_NE(lib.Load(dir_ / "missing.bin"), "");
    EXPECT_NE(lib.Save(dir_ / "no-such-dir" / "lib.bin"), "");
}

// The old file has mode 0600 and different content. After the save the content is new but the mode
// is still 0600.
TEST_F(MacroLibraryFile, SaveReplacesTheFileKeepingItsPermissions) {
    Write(path_, Bytes(10, 0x55));
    ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);
    EXPECT_EQ(ThreeMacros().Save(path_), "");
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Read(path_), ThreeMacros().ToBytes());
    EXPECT_EQ(FilesInDir(), 1u);
}

// A single-macro file is exactly one record long. Each wrong size is rejected and leaves the
// target record as it was.
TEST_F(MacroLibraryFile, SingleMacroFiles) {
    const MacroLibrary lib = ThreeMacros();
    const auto one = dir_ / "one.bin";
    EXPECT_EQ(SaveLibraryRecordFile(one, lib.Slot(1)), "");
    EXPECT_EQ(std::filesystem::file_size(one), kLibraryRecordSize);
    LibraryRecord read;
    EXPECT_EQ(LoadLibraryRecordFile(one, read), "");
    EXPECT_EQ(read, lib.Slot(1));

    for (std::size_t size : {0u, 16u, 271u, 273u}) {
        SCOPED_TRACE(size);
        Write(one, Bytes(size, 0x41));
        LibraryRecord keep = lib.Slot(0);
        EXPECT_NE(LoadLibraryRecordFile(one, keep), "");
        EXPECT_EQ(keep, lib.Slot(0));
    }
}

// A non-empty first argument is the folder used, and its trailing slash is handled. When it is
// empty, the file is placed in the second folder.
TEST(MacroLibraryPath, OptionOrProgramFolder) {
    EXPECT_EQ(LibraryFilePath("/data/macros/", "/opt/tkmv"),
              std::filesystem::path("/data/macros/TKMV745x-Macro.bin"));
    EXPECT_EQ(LibraryFilePath("", "/opt/tkmv"),
              std::filesystem::path("/opt/tkmv/TKMV745x-Macro.bin"));
}

}  // namespace
}  // namespace tkmv
