#include "image/profile_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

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

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool HasProfileMark(std::span<const std::uint8_t> bytes) {
    return bytes.size() > kMarkOffset && bytes[kMarkOffset] == kI2cMemTypeMark;
}

ImageFileStatus ReadProfileFile(const std::filesystem::path& path, ImageBytes& buffer) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Fail(ImageFileError::CannotOpen, "Cannot open the profile file " + Quoted(path));
    ImageBytes bytes{};
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (in.bad())
        return Fail(ImageFileError::CannotOpen, "Cannot read the profile file " + Quoted(path));
    if (got > kMarkOffset && !HasProfileMark(bytes)) {
        return Fail(ImageFileError::BadMark, kBadProfileFileText);
    }
    if (got < kImageSize) {
        return Fail(ImageFileError::TooShort, "The profile file " + Quoted(path) + " holds " +
                                                  std::to_string(got) + " bytes, not 2048");
    }
    buffer = bytes;
    return {};
}

ImageFileStatus WriteProfileFile(const std::filesystem::path& path, const ImageBytes& image) {
    std::random_device rd;
    std::filesystem::path temp = path;
    temp += ".tmp" + std::to_string(rd() % 1000000);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return Fail(ImageFileError::CannotWrite,
                    "Cannot create " + Quoted(path) + ": " + std::strerror(errno));
    }
    bool ok = WriteAll(fd, image.data(), image.size()) && ::fsync(fd) == 0;
    const int saved = errno;
    ok = (::close(fd) == 0) && ok;
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(temp, path, ec);
        if (!ec) return {};
    }
    std::filesystem::remove(temp, ec);
    return Fail(ImageFileError::CannotWrite,
                "Cannot write " + Quoted(path) + ": " + std::strerror(ok ? errno : saved));
}

std::filesystem::path ProfileSavePath(const std::filesystem::path& chosen) {
    std::filesystem::path result = chosen;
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
    if (bytes->size() != kImageSize) {
        return Fail(ImageFileError::TooShort, "Built-in resource " + name + " holds " +
                                                  std::to_string(bytes->size()) +
                                                  " bytes, not 2048");
    }
    std::copy(bytes->begin(), bytes->end(), out.begin());
    return {};
}

ImageFileStatus LoadDefaultHeader(std::array<std::uint8_t, kDefaultHeaderSize>& out) {
    ImageBytes image{};
    ImageFileStatus status = LoadDefaultImage(1, image);
    if (!status.ok()) return status;
    std::copy_n(image.begin(), kDefaultHeaderSize, out.begin());
    return {};
}

std::vector<std::uint8_t> DefaultImageBytes(int n) {
    ImageBytes image{};
    if (!LoadDefaultImage(n, image).ok()) return {};
    return {image.begin(), image.end()};
}

}  // namespace tkmv
