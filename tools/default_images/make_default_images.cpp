// Writes the three default images TKMV745xData_Cfg1.bin .. TKMV745xData_Cfg3.bin into the folder
// given as the only argument (normally resources/images). The content and the reasons for each
// choice are in src/image/shipped_images.cpp.
//
//   cmake --build build --target make_default_images
//   build/src/image/make_default_images resources/images

#include <cstdio>
#include <filesystem>
#include <string>

#include "image/profile_file.h"
#include "image/shipped_images.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    for (int n = 1; n <= tkmv::kDefaultImageCount; ++n) {
        const std::filesystem::path path = folder / (tkmv::DefaultImageName(n) + ".bin");
        const tkmv::ImageFileStatus status =
            tkmv::WriteProfileFile(path, tkmv::BuildShippedImage(n));
        if (!status.ok()) {
            std::fprintf(stderr, "%s\n", status.message.c_str());
            return 1;
        }
        std::printf("wrote %s\n", path.string().c_str());
    }
    return 0;
}
