#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tkmv {

// A macro name as stored by the mouse and the host library: 16 bytes holding up to eight UTF-16
// code units, each high byte first, the rest zero.
constexpr std::size_t kNameFieldSize = 16;
constexpr std::size_t kNameFieldUnits = 8;
using NameField = std::array<std::uint8_t, kNameFieldSize>;

// Encodes at most the first eight code units of `name`; the rest of the field is zero.
NameField EncodeNameField(std::u16string_view name);
// Takes the 16 bytes as eight code units and drops trailing zero units.
std::u16string DecodeNameField(std::span<const std::uint8_t, kNameFieldSize> field);

// UTF-8 conveniences for callers outside the window (CLI, tests).
NameField EncodeNameFieldUtf8(std::string_view utf8);
std::string DecodeNameFieldUtf8(std::span<const std::uint8_t, kNameFieldSize> field);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace tkmv
