/*
 * Checks the built-in resource lookup. Every name ResourceNames lists must be found both as listed
 * and in upper case, with both lookups giving the same bytes, while an unlisted name finds
 * nothing.
 */
#include "resources/resources.h"

#include <gtest/gtest.h>

namespace tkmv {
namespace {

TEST(Resources, NamesCompareWithoutRegardToCase) {
    const auto names = ResourceNames();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const auto exact = FindResource(name);
        const auto shouted = FindResource(upper);
        ASSERT_TRUE(exact.has_value()) << name;
        ASSERT_TRUE(shouted.has_value()) << name;
        EXPECT_EQ(exact->data(), shouted->data()) << name;
    }
}

TEST(Resources, UnknownNameIsAbsent) {
    EXPECT_FALSE(FindResource("NoSuchResource").has_value());
}

}  // namespace
}  // namespace tkmv
