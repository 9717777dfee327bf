/*
 * Reads and writes raw profile images and loads the built-in default images by resource name.
 * ReadProfileFile reads through ReadHostFile, limited to kImageSize bytes, and checks the storage
 * mark before the length. It copies into the caller's buffer only after every check passes.
 * LoadDefaultHeader and DefaultImageBytes both go through LoadDefaultImage, so they inherit its
 * range and size checks.
 */
#include "image/profile_file.h"

#include <algorithm>

#include "files/host_file.h"
#include "resources/resources.h"

namespace tkmv {

namespace {

constexpr std::size_t kMarkOffset = 495;

ImageFileStatus Fail(ImageFileError error, std::string message) {
    return ImageFileStatus{error, std::move(message)};
}

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

}  // namespace

bool HasProfileMark(std::span<const std::uint8_t> bytes) {
    // The size test keeps the index in bounds: a 495-byte span has no byte 495 and gives false.
    return bytes.size() > kMarkOffset && bytes[kMarkOffset] == kI2cMemTypeMark;
}

ImageFileStatus ReadProfileFile(const std::filesystem::path& path, ImageBytes& buffer) {
    std::vector<std::uint8_t> bytes;
    const HostFileStatus read = ReadHostFile(path, kImageSize, bytes, LongerFile::TakeStart);
    if (!read.ok()) {
        return Fail(ImageFileError::CannotOpen, read.message);
    }
    // The mark is judged only when the file reaches byte 495. A 400-byte file skips this check and
    // is reported TooShort. A 600-byte file with a wrong mark is reported BadMark before its
    // length is considered.
    if (bytes.size() > kMarkOffset && !HasProfileMark(bytes)) {
        return Fail(ImageFileError::BadMark, kBadProfileFileText);
    }
    if (bytes.size() < kImageSize) {
        return Fail(ImageFileError::TooShort, "The profile file " + Quoted(path) + " holds " +
                                                  std::to_string(bytes.size()) +
                                                  " bytes, not 2048");
    }
    // Reached only with at least kImageSize bytes. The copy relies on the read keeping no more
    // than kImageSize bytes, so it fits the buffer.
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    return {};
}

ImageFileStatus WriteProfileFile(const std::filesystem::path& path, const ImageBytes& image) {
    if (std::string error = WriteFileAtomically(path, image); !error.empty()) {
        return Fail(ImageFileError::CannotWrite, std::move(error));
    }
    return {};
}

std::filesystem::path ProfileSavePath(const std::filesystem::path& chosen) {
    std::filesystem::path result = chosen;
    // Operator += appends to the file name text and keeps any existing extension, unlike
    // replace_extension.
    result += ".bin";
    return result;
}

std::string DefaultImageName(int n) {
    return "TKMV745xData_Cfg" + std::to_string(n);
}

ImageFileStatus LoadDefaultImage(int n, ImageBytes& out) {
    if (n < 1 || n > kDefaultImageCount) {
        return Fail(ImageFileError::NoSuchResource,
                    "There is no default image " + std::to_string(n));
    }
    const std::string name = DefaultImageName(n);
    const auto bytes = FindResource(name);
    if (!bytes) return Fail(ImageFileError::NoSuchResource, "Missing built-in resource " + name);
    // The size must match exactly. A larger resource is refused as well, under the same TooShort
    // error.
    if (bytes->size() != kImageSize) {
        return Fail(ImageFileError::TooShort, "Built-in resource " + name + " holds " +
                                                  std::to_string(bytes->size()) +
                                                  " bytes, not 2048");
    }
    std::copy(bytes->begin(), bytes->end(), out.begin());
    return {};
}

ImageFileStatus LoadDefaultHeader(std::array<std::uint8_t, kDefaultHeaderSize>& out) {
    // A local scratch image, so `out` is written only when the load succeeds.
    ImageBytes image{};
    // The header always comes from default image 1. Any failure status is passed on unchanged.
    ImageFileStatus status = LoadDefaultImage(1, image);
    if (!status.ok()) return status;
    std::copy_n(image.begin(), kDefaultHeaderSize, out.begin());
    return {};
}

std::vector<std::uint8_t> DefaultImageBytes(int n) {
    ImageBytes image{};
    // An empty vector stands for every kind of refusal, so the caller cannot tell the reasons
    // apart.
    if (!LoadDefaultImage(n, image).ok()) return {};
    return {image.begin(), image.end()};
}

}  // namespace tkmv
