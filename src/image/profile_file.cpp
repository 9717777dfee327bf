#include "image/profile_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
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

// Creates a new file beside `path` for writing, named like mkstemp's files: the file name, ".tmp"
// and six letters or digits; a name that is taken is passed over. The file gets the mode a new
// profile file gets (0644 less the umask), which mkstemp's 0600 would not give. The letters come
// from the clock, the process and a counter: std::random_device would wait for the kernel's
// random generator, which is not ready until some time after boot.
int CreateTempBeside(const std::filesystem::path& path, std::filesystem::path& temp) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<std::uint64_t> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t x = static_cast<std::uint64_t>(
                              std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          (static_cast<std::uint64_t>(::getpid()) << 40) ^
                          (counter.fetch_add(1) * 0x9E3779B97F4A7C15u);
        // splitmix64's mixing, so that close inputs give unrelated names.
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
        x ^= x >> 31;
        std::string suffix = ".tmp";
        for (int i = 0; i < 6; ++i) {
            suffix += kLetters[x % (sizeof kLetters - 1)];
            x /= sizeof kLetters - 1;
        }
        temp = path;
        temp += suffix;
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;  // errno: EEXIST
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
    std::filesystem::path temp;
    const int fd = CreateTempBeside(path, temp);
    if (fd < 0) {
        return Fail(ImageFileError::CannotWrite,
                    "Cannot create " + Quoted(path) + ": " + std::strerror(errno));
    }
    int err = 0;
    if (!WriteAll(fd, image.data(), image.size()) || ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    std::string why;
    if (err == 0) {
        std::error_code ec;
        std::filesystem::rename(temp, path, ec);
        if (!ec) return {};
        why = ec.message();
    } else {
        why = std::strerror(err);
    }
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return Fail(ImageFileError::CannotWrite, "Cannot write " + Quoted(path) + ": " + why);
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
