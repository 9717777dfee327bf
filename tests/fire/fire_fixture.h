// Mice for the rapid-fire and recoil tests: the built-in default image with the codes, rapid-fire
// definitions and recoil bodies a test names.
#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "image/image.h"
#include "image/profile_file.h"

namespace tkmv::testing {

constexpr KeyCode kNoKey{0x00, 0x00, 0x00, 0x00};

inline ConfigImage DefaultConfig() {
    ImageBytes bytes{};
    EXPECT_TRUE(LoadDefaultImage(1, bytes).ok());
    ConfigImage img;
    std::copy(bytes.begin(), bytes.end(), img.Bytes().begin());
    return img;
}

// Profiles hold `profiles` in slots 1.. and "Key Off" after them; checksums are made again.
inline void SetProfiles(ConfigImage& img, const std::array<std::vector<KeyCode>, 3>& profiles) {
    for (int p = 1; p <= 3; ++p) {
        const auto& codes = profiles[static_cast<std::size_t>(p - 1)];
        for (int s = 1; s <= 12; ++s) {
            img.SetSlotCode(p, s,
                            s <= static_cast<int>(codes.size())
                                ? codes[static_cast<std::size_t>(s - 1)]
                                : kNoKey);
        }
        img.StoreSectionChecksum(ProfileSection(p));
    }
}

inline std::vector<std::uint8_t> BytesOf(const ConfigImage& img) {
    return {img.Bytes().begin(), img.Bytes().end()};
}

}  // namespace tkmv::testing
