#pragma once

// Profiles as text: the whole 2048-byte configuration image as a TOML document a person can read,
// edit, diff and keep in version control, and back.
//
// The document names what the pages name: the buttons by the function texts `assign` takes, CPI
// levels by their values, colours as #RRGGBB, the light by its type and effect, the device macros
// by name with their events in the line form of the macro library, the remaining fields of the
// image by the names `get` and `set` use. What has no name (reserved bytes, patch code, a value a
// name cannot say exactly) is kept as hexadecimal in the [unnamed] section. A value is written by
// name only when reading that name back gives exactly the bytes it came from, so that
// ImportTextProfile(ExportTextProfile(image)) is the image, byte for byte.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/image.h"

namespace tkmv {

// A text profile is a few tens of KiB; a larger file is not one.
inline constexpr std::size_t kMaxTextProfileSize = 512 * 1024;
// The `format` number of the documents this program writes and reads.
inline constexpr int kTextProfileFormat = 1;

// The document of an image.
std::string ExportTextProfile(const ImageBytes& image);

// One thing wrong in a document: its line (0 when it names no line: a missing key), the key
// ("cpi.values", "buttons.profile1.3") and what is wrong.
struct TextProfileProblem {
    long line = 0;
    std::string key;
    std::string message;
    // "line 12: cpi.values: 7000 is no CPI value ..."
    std::string Text() const;
};

struct TextProfileImport {
    std::optional<ImageBytes> image;  // only when the whole document is right
    std::vector<TextProfileProblem> problems;
    bool ok() const { return image.has_value(); }
    // Every problem, one a line.
    std::string Message() const;
};

// Reads a whole document. Every key is checked before an image is made: an unknown key, a value
// of the wrong type or out of range, a function text that names nothing, macros that do not fit
// the mouse's memory, bytes of the image that nothing gives (a missing key) are all reported, and
// then no image is made.
TextProfileImport ImportTextProfile(std::string_view text);

// One value that differs between two images, by the document's key.
struct TextProfileDifference {
    std::string key;
    std::string a;  // the value as the document writes it; "-" when that image has no such key
    std::string b;
};

// The differences between two images in the document's words, in document order. Hexadecimal
// runs of [unnamed] are compared by bytes ("3 bytes differ").
std::vector<TextProfileDifference> DiffTextProfiles(const ImageBytes& a, const ImageBytes& b);

// True for a file name ending in ".toml" (any case): such a file is a text profile.
bool IsTextProfilePath(const std::filesystem::path& path);

}  // namespace tkmv
