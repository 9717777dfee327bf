#pragma once

// Profile files (the raw 2048-byte image, no header or trailer) and the three built-in default
// images "TKMV745xData_Cfg1".."TKMV745xData_Cfg3".

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "image/image.h"

namespace tkmv {

// The fixed (untranslated) text shown for a file whose storage mark is wrong.
inline constexpr const char kBadProfileFileText[] = "Loading .bin is error!";

constexpr std::size_t kDefaultHeaderSize = 512;
constexpr int kDefaultImageCount = 3;

enum class ImageFileError { None, CannotOpen, BadMark, TooShort, CannotWrite, NoSuchResource };

struct ImageFileStatus {
    ImageFileError error = ImageFileError::None;
    std::string message;  // empty when ok
    bool ok() const { return error == ImageFileError::None; }
};

// True when the bytes hold the storage mark 0xE0 at offset 495.
bool HasProfileMark(std::span<const std::uint8_t> bytes);

// Reads a profile file into `buffer`. Refused, with `buffer` unchanged: a file that cannot be
// opened; a file whose byte 495 is not 0xE0 (message kBadProfileFileText); a file shorter than
// 2048 bytes. A longer file gives its first 2048 bytes.
ImageFileStatus ReadProfileFile(const std::filesystem::path& path, ImageBytes& buffer);

// Writes the 2048 bytes atomically: into a temporary file beside `path`, then renamed over it.
// On failure the existing file is untouched and no temporary file is left.
ImageFileStatus WriteProfileFile(const std::filesystem::path& path, const ImageBytes& image);

// The file a save writes for the name chosen in the dialog: the chosen name with ".bin"
// appended ("a" -> "a.bin", "a.bin" -> "a.bin.bin"), in the chosen folder.
std::filesystem::path ProfileSavePath(const std::filesystem::path& chosen);

// "TKMV745xData_Cfg<n>".
std::string DefaultImageName(int n);
// Default image n (1..3) from the built-in resources; refused (out unchanged) when n is out of
// range or the resource is missing or not 2048 bytes.
ImageFileStatus LoadDefaultImage(int n, ImageBytes& out);
// The first 512 bytes of default image 1 (VID/PID and storage mark are read from them).
ImageFileStatus LoadDefaultHeader(std::array<std::uint8_t, kDefaultHeaderSize>& out);
// Default image n (1..3) as bytes, for the EEPROM the virtual mouse starts with; no bytes when
// LoadDefaultImage refuses it.
std::vector<std::uint8_t> DefaultImageBytes(int n = 1);

}  // namespace tkmv
