/*
 * Builds and sends the writes that make profile 1, 2 or 3 current. ProfileSwitchWrites derives the
 * button effect byte, the three switch bytes and the profile byte with its colour nibble.
 * ProfileSwitchChoicesOf reads the light page choices back from the image. ProfileEditor::Switch
 * sends those writes in order through the writer.
 */
#include "settings/profile_switch.h"

namespace tkmv {

namespace {

constexpr std::size_t kSwitchByte(int i) {
    return kProfileSwitchBytes.offset + static_cast<std::size_t>(i);
}

}  // namespace

std::array<ByteWrite, 5> ProfileSwitchWrites(int profile, const ProfileSwitchChoices& c) {
    // A colour position outside 0..10 becomes 10. Any other position goes in the high nibble and
    // the profile in the low one: profile 3 with colour 4 gives 4 * 16 + 2 = 0x42, and colour 10
    // gives 0xF2.
    const int k = (c.profileColour < 0 || c.profileColour > 10) ? 10 : c.profileColour;
    const auto e = static_cast<std::uint8_t>(c.buttonEffect);
    std::uint8_t eft = e, b0 = 0x00, b2 = 0x00, profileByte = 0;
    switch (profile) {
        case 1:
            profileByte = k == 10 ? 0xF0 : static_cast<std::uint8_t>(k * 16);
            break;
        case 2:
            // Only profile 2 uses gun display. It lifts effect position 0/1 to 4/5 and forces 0xF1
            // whatever the colour. Its switch bytes are 0x0F, 0x00, 0x20; the other profiles send
            // three zeros.
            if (c.gunDisplay) eft = static_cast<std::uint8_t>(e + 4);
            b0 = 0x0F;
            b2 = 0x20;
            profileByte = (c.gunDisplay || k == 10) ? 0xF1 : static_cast<std::uint8_t>(k * 16 + 1);
            break;
        // Covers profile 3 and any other number; Switch lets only 1..3 get this far.
        default:
            profileByte = k == 10 ? 0xF2 : static_cast<std::uint8_t>(k * 16 + 2);
            break;
    }
    return {ByteWrite{field::kBtnEFT.offset, eft}, ByteWrite{kSwitchByte(0), b0},
            ByteWrite{kSwitchByte(1), 0x00}, ByteWrite{kSwitchByte(2), b2},
            ByteWrite{field::kProfile.offset, profileByte}};
}

// 0 and 1 stay as they are, 4 and 5 map to 0 and 1, and anything else goes by its lowest bit: 7 ->
// 1, 2 -> 0.
int ButtonEffectPosition(std::uint8_t value) {
    if (value == 0 || value == 1) return value;
    if (value == 4 || value == 5) return value - 4;
    return value & 1;
}

ProfileSwitchChoices ProfileSwitchChoicesOf(const ConfigImage& image, bool gunDisplay) {
    ProfileSwitchChoices c;
    c.buttonEffect = ButtonEffectPosition(image.BtnEFT());
    c.profileColour = ProfileColorPosition(image.ProfileColor());
    c.gunDisplay = gunDisplay;
    return c;
}

void ProfileEditor::Switch(int profile, const ProfileSwitchChoices& choices) {
    // A profile outside 1..3 sends nothing.
    if (profile < 1 || profile > 3) return;
    // Each byte stays in the image as sent, the profile byte with its colour: a later write of
    // the user section sends what the mouse holds.
    for (const ByteWrite& w : ProfileSwitchWrites(profile, choices)) {
        writer_.WriteByte(w.offset, w.value);
    }
}

}  // namespace tkmv
