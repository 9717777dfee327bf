// Profile files of either form, as the window's Save Profile and Load Profile write and read
// them: a name ending in ".toml" is a text profile (the TOML document `tkmvctl export` writes),
// any other name the 2048-byte binary image.
#pragma once

#include <filesystem>

#include "image/transfer/image_transfer.h"

namespace tkmv {

// The file a save writes for the name chosen in a dialog: a name ending in ".bin" or ".toml"
// (any case) as it is; another name gets ".toml" when the text form was chosen, else ".bin".
std::filesystem::path ProfileSaveName(const std::filesystem::path& chosen, bool textChosen);

// Reads the mouse's whole image and writes it to `path` in the form its name says.
ImageStoreResult SaveProfile(ImageTransfer& transfer, const std::filesystem::path& path);

// Loads `path` into the mouse as a profile load does (history snapshot, whole image, restart,
// read). A text profile is read and checked whole first: on any problem (each named by its line
// and key) the outcome is BadFile and nothing is sent.
ImageStoreResult LoadProfile(ImageTransfer& transfer, const std::filesystem::path& path);

}  // namespace tkmv
