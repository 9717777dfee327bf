#pragma once

#include <cstdint>

namespace tkmv {

// Single-bit helpers on integers; n is 0..31.
constexpr bool TestBit(std::uint32_t value, int n) { return ((value >> n) & 1u) != 0; }
constexpr std::uint32_t SetBit(std::uint32_t value, int n) { return value | (1u << n); }
constexpr std::uint32_t ClearBit(std::uint32_t value, int n) { return value & ~(1u << n); }

}  // namespace tkmv
