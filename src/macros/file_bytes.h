#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tkmv {

// Reads a whole file of at most `maxSize` bytes. Returns an error text naming the file (empty on
// success); `out` is only assigned on success.
std::string ReadFileBytes(const std::filesystem::path& path, std::size_t maxSize,
                          std::vector<std::uint8_t>& out);

// Writes `bytes` to `path` atomically: a temporary file beside it is written, flushed to disk and
// renamed over the target, so a failure never leaves a half-written file. An existing target keeps
// its permissions. Returns an error text naming the file (empty on success).
std::string WriteFileAtomically(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes);

}  // namespace tkmv
