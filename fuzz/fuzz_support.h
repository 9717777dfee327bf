// Helpers shared by the harnesses: a scratch file for parsers that read paths, a check that stops
// the run with a message (libFuzzer reports the abort as a crash and keeps the input), and the
// virtual mouse set up as the programs set it up.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "device/clock.h"
#include "device/device_link.h"
#include "image/profile_file.h"

namespace tkmv::fuzz {

// Stops the run when a property the code promises does not hold.
#define TKMV_FUZZ_CHECK(condition)                                                             \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

// A file of this process in the temporary folder, rewritten for every input and removed at exit.
class ScratchFile {
  public:
    explicit ScratchFile(const char* tag) {
        const char* dir = std::getenv("TMPDIR");
        path_ = std::filesystem::path(dir && *dir ? dir : "/tmp") /
                ("tkmv-fuzz-" + std::to_string(::getpid()) + "-" + tag + ".bin");
    }
    ~ScratchFile() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::filesystem::path& Write(std::span<const std::uint8_t> bytes) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path_;
    }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The link configuration the programs take from built-in default image 1.
inline DeviceLinkConfig ProgramLinkConfig() {
    std::array<std::uint8_t, kDefaultHeaderSize> header{};
    TKMV_FUZZ_CHECK(LoadDefaultHeader(header).ok());
    DeviceLinkConfig config;
    config.FromDefaultImage(header);
    return config;
}

// `size` bytes taken from the front of `bytes`, the rest filled with `fill`.
inline std::vector<std::uint8_t> Padded(std::span<const std::uint8_t> bytes, std::size_t size,
                                        std::uint8_t fill) {
    std::vector<std::uint8_t> out(size, fill);
    std::copy_n(bytes.begin(), std::min(size, bytes.size()), out.begin());
    return out;
}

}  // namespace tkmv::fuzz
