#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tkmv {

// A key function code: type, P1, P2, P3, in image order.
using KeyCode = std::array<std::uint8_t, 4>;

// Key function code types.
namespace code_type {
inline constexpr std::uint8_t kKeyOff = 0x00;
inline constexpr std::uint8_t kMouseButton = 0x01;
inline constexpr std::uint8_t kKeyboard = 0x02;
inline constexpr std::uint8_t kConsumer = 0x03;
inline constexpr std::uint8_t kSystemPower = 0x04;
inline constexpr std::uint8_t kAiming = 0x05;
inline constexpr std::uint8_t kRapidFire = 0x06;
inline constexpr std::uint8_t kProfileSwitch = 0x07;
inline constexpr std::uint8_t kLightSwitch = 0x08;
inline constexpr std::uint8_t kCpi = 0x09;
inline constexpr std::uint8_t kRecoilAdjust = 0x0A;
inline constexpr std::uint8_t kFireMacro = 0x0B;
inline constexpr std::uint8_t kReportRate = 0x0C;
inline constexpr std::uint8_t kLedMode = 0x0E;
inline constexpr std::uint8_t kDeviceMacro = 0x10;
}  // namespace code_type

// Two upper-case hex digits per byte, in order: {0x01, 0x02, 0, 0} -> "01020000".
std::string FormatCode(const KeyCode& code);

// The reverse of FormatCode. Code texts are compared exactly, so only eight upper-case hex digits
// are accepted; anything else gives no code.
std::optional<KeyCode> ParseCode(std::string_view text);

// Two upper-case hex digits of one byte.
std::string HexByte(std::uint8_t value);

}  // namespace tkmv
