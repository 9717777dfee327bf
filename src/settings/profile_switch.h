#pragma once

// The profile switch of the profile buttons: which bytes of the user section go to the mouse, in
// which order, when profile 1, 2 or 3 is made current.

#include <array>
#include <cstddef>
#include <cstdint>

#include "image/image.h"
#include "image/settings_writer.h"

namespace tkmv {

// What the switch sends besides the profile: the choices the light page shows, and the gun key
// panel option.
struct ProfileSwitchChoices {
    int buttonEffect = 0;     // position in the button effect list: 0 "Off", 1 "On"
    int profileColour = 10;   // position in the profile colour list: 0..9 colour 1..10, 10 user
    bool gunDisplay = false;  // the "[org]" GunDisplayEnable option
};

struct ByteWrite {
    std::size_t offset;
    std::uint8_t value;
    friend bool operator==(const ByteWrite&, const ByteWrite&) = default;
};

// The five working-copy writes of a switch to profile p (1..3), in the order they are sent:
// button effect, the three profile switch bytes, then profile and colour. A colour position
// outside 0..10 is sent as the user colour.
std::array<ByteWrite, 5> ProfileSwitchWrites(int profile, const ProfileSwitchChoices& choices);

// The list positions the image's bytes select: the button effect byte 0/1 as it is and 4/5 (the
// game profile with the gun key panel) as off/on, any other value by its lowest bit; the colour
// nibble by ProfileColorPosition (-1 when unassigned).
int ButtonEffectPosition(std::uint8_t btnEft);
ProfileSwitchChoices ProfileSwitchChoicesOf(const ConfigImage& image, bool gunDisplay);

class ProfileEditor {
  public:
    explicit ProfileEditor(SettingsWriter& writer) : writer_(writer) {}

    // Sends the five writes of ProfileSwitchWrites; the image keeps every byte sent.
    void Switch(int profile, const ProfileSwitchChoices& choices);

  private:
    SettingsWriter& writer_;
};

}  // namespace tkmv
