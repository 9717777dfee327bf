/*
 * Checks ProfileSaveName's choice of a saved path from the chosen path and whether the text form
 * was picked. A .bin or .toml ending, in any letter case, stays as chosen. Any other name gets
 * .toml appended for text or .bin otherwise, judging only the last path part.
 */
#include "pages/profile_files.h"

#include <gtest/gtest.h>

namespace tkmv {
namespace {

TEST(ProfileFiles, TheSavedNameKeepsAKnownEndingOrTakesTheChosenForms) {
    const struct {
        const char* chosen;
        bool text;
        const char* saved;
    } cases[] = {
        {"/d/mine", false, "/d/mine.bin"},
        {"/d/mine", true, "/d/mine.toml"},
        {"/d/mine.bin", true, "/d/mine.bin"},      // the name says the form
        {"/d/mine.toml", false, "/d/mine.toml"},
        {"/d/MINE.BIN", false, "/d/MINE.BIN"},
        {"/d/mine.Toml", false, "/d/mine.Toml"},
        {"/d/mine.txt", true, "/d/mine.txt.toml"},
        {"/d.bin/mine", false, "/d.bin/mine.bin"},  // the folder's name does not count
        {"/d/.toml", false, "/d/.toml"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProfileSaveName(c.chosen, c.text), std::filesystem::path(c.saved))
            << c.chosen << " " << c.text;
    }
}

}  // namespace
}  // namespace tkmv
