/*
 * Checks reading and writing profile .bin files. A file is accepted only when it holds at least
 * 2048 bytes and has the mark 0xE0 at byte 495, and a refused read leaves the caller's buffer
 * untouched. Writes replace the target without leaving temporary files, even when they fail, and a
 * new file gets 0644 less the umask. The file also covers the .bin suffix of save paths and the
 * numbered built-in default images and header. Each fixture test works in its own freshly emptied
 * temporary folder.
 */
#include "image/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace tkmv {
namespace {

class ProfileFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder name joins the run's random seed with the test name. Clearing it first keeps
        // leftovers from a crashed run out of the folder listings checked below.
        dir_ =
            std::filesystem::temp_directory_path() /
            ("tkmv_profile_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = dir_ / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Byte i holds i * 7 mod 256, so neighbouring bytes differ and a shifted copy would not
    // compare equal; for example, byte 3 is 21. Byte 495 gets the mark when the file is long
    // enough to hold it.
    static std::vector<std::uint8_t> Image(std::size_t size, std::uint8_t mark = 0xE0) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        if (size > 495) bytes[495] = mark;
        return bytes;
    }

    std::filesystem::path dir_;
};

TEST_F(ProfileFileTest, ReadAcceptsOrRefuses) {
    const struct {
        const char* name;
        std::size_t size;
        std::uint8_t mark;
        ImageFileError error;
    } cases[] = {
        {"exact.bin", 2048, 0xE0, ImageFileError::None},
        {"long.bin", 3000, 0xE0, ImageFileError::None},  // first 2048 bytes
        {"badmark.bin", 2048, 0xE1, ImageFileError::BadMark},
        {"short.bin", 1000, 0xE0, ImageFileError::TooShort},
        {"tiny.bin", 10, 0xE0, ImageFileError::TooShort},
        {"empty.bin", 0, 0xE0, ImageFileError::TooShort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = Image(c.size, c.mark);
        const auto path = Write(c.name, bytes);
        ImageBytes buffer;
        // The 0x5C fill shows whether a refused read wrote anything into the buffer.
        buffer.fill(0x5C);
        const ImageFileStatus status = ReadProfileFile(path, buffer);
        EXPECT_EQ(status.error, c.error);
        if (c.error == ImageFileError::None) {
            // Only the buffer's 2048 bytes are compared, so for the 3000-byte file the extra bytes
            // are ignored.
            EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), bytes.begin()));
        } else {
            EXPECT_FALSE(status.message.empty());
            EXPECT_TRUE(
                std::all_of(buffer.begin(), buffer.end(), [](auto b) { return b == 0x5C; }));
        }
        if (c.error == ImageFileError::BadMark) {
            // The bad-mark message is compared as exact text.
            EXPECT_EQ(status.message, "Loading .bin is error!");
        }
    }
    ImageBytes buffer{};
    EXPECT_EQ(ReadProfileFile(dir_ / "missing.bin", buffer).error, ImageFileError::CannotOpen);
}

TEST_F(ProfileFileTest, WriteReplacesAtomicallyAndRoundTrips) {
    ImageBytes image{};
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i);
    image[495] = 0xE0;
    // The file already exists with three bytes, so the first save has to replace it, not create
    // it.
    const auto path = Write("profile.bin", {1, 2, 3});
    // Saved again and again (as the window does on every Save): each time the new content, and
    // only the file itself is left in the folder.
    for (int round = 0; round < 20; ++round) {
        image[0] = static_cast<std::uint8_t>(round);
        ASSERT_TRUE(WriteProfileFile(path, image).ok()) << round;
        ImageBytes back{};
        ASSERT_TRUE(ReadProfileFile(path, back).ok());
        EXPECT_EQ(back, image);  // byte for byte, the unused range too
        // After each save the folder holds just the one entry, so no temporary file is left beside
        // it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
    }
    // A new file gets the mode of any new file: 0644 less the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const auto perms = std::filesystem::status(path).permissions();
    EXPECT_EQ(static_cast<mode_t>(perms), 0644 & ~mask);
}

TEST_F(ProfileFileTest, FailedWriteLeavesNoTemporaryFile) {
    ImageBytes image{};
    image[495] = 0xE0;
    // A folder under the target name blocks the write.
    std::filesystem::create_directories(dir_ / "taken.bin");
    const struct {
        const char* what;
        std::filesystem::path path;
    } cases[] = {
        {"folder missing", dir_ / "no" / "such" / "dir.bin"},
        {"a folder in the way", dir_ / "taken.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ImageFileStatus bad = WriteProfileFile(c.path, image);
        EXPECT_EQ(bad.error, ImageFileError::CannotWrite);
        // The message must name the path that could not be written.
        EXPECT_NE(bad.message.find(c.path.string()), std::string::npos) << bad.message;
        // Only the folder that was there before.
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"taken.bin"});
        // Nothing may be left in the blocking folder either.
        EXPECT_TRUE(std::filesystem::is_empty(dir_ / "taken.bin"));
    }
}

TEST(ProfileSavePath, AppendsBin) {
    // The suffix is always appended, even to a name that already ends in .bin.
    EXPECT_EQ(ProfileSavePath("/tmp/a"), std::filesystem::path("/tmp/a.bin"));
    EXPECT_EQ(ProfileSavePath("/tmp/a.bin"), std::filesystem::path("/tmp/a.bin.bin"));
}

TEST(DefaultImages, LoadByNumber) {
    for (int n = 1; n <= 3; ++n) {
        ImageBytes image{};
        ASSERT_TRUE(LoadDefaultImage(n, image).ok()) << n;
        EXPECT_TRUE(HasProfileMark(image));
    }
    ImageBytes image{};
    image.fill(0x12);
    // Numbers outside 1..3 fail with NoSuchResource and leave the image as it was, so byte 0 keeps
    // 0x12.
    for (int n : {0, 4, -1}) {
        const ImageFileStatus status = LoadDefaultImage(n, image);
        EXPECT_EQ(status.error, ImageFileError::NoSuchResource);
        EXPECT_EQ(image[0], 0x12);
    }
    std::array<std::uint8_t, kDefaultHeaderSize> header{};
    ASSERT_TRUE(LoadDefaultHeader(header).ok());
    EXPECT_EQ(header[0], 0xD1);
    // The default header carries the same 0xE0 mark at byte 495 as a full image.
    EXPECT_EQ(header[495], 0xE0);
}

}  // namespace
}  // namespace tkmv
