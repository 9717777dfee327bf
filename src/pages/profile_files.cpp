/*
 * Chooses a profile's form by its file name: binary profiles go straight to the transfer's own
 * file methods, and text profiles go through the text exporter and importer here. Saving text
 * passes the transfer a writer that turns the image into text and writes it atomically. Loading
 * text reads the file up to a size limit, parses it whole and restores the image only when the
 * parse succeeds.
 */
#include "pages/profile_files.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <string>
#include <vector>

#include "files/host_file.h"
#include "textprofile/text_profile.h"

namespace tkmv {

namespace {

bool EndsWithNoCase(const std::string& text, std::string_view end) {
    if (text.size() < end.size()) return false;
    // Compares the tail letter by letter in lower case: "Mouse.BIN" ends with ".bin".
    return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

ImageFileStatus WriteTextProfile(const std::filesystem::path& path, const ImageBytes& image) {
    const std::string text = ExportTextProfile(image);
    const std::string error = WriteFileAtomically(
        path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size()));
    // An empty error text means the write succeeded, giving the default status.
    if (error.empty()) return {};
    return {ImageFileError::CannotWrite, error};
}

ImageStoreResult Refused(std::string message) {
    ImageStoreResult result;
    result.outcome = ImageStoreResult::Outcome::BadFile;
    result.message = std::move(message);
    return result;
}

}  // namespace

std::filesystem::path ProfileSaveName(const std::filesystem::path& chosen, bool textChosen) {
    const std::string name = chosen.filename().string();
    // "p" becomes "p.toml" in text form, "p.TOML" stays as it is, and "p.txt" in binary form
    // becomes "p.txt.bin".
    if (EndsWithNoCase(name, ".bin") || EndsWithNoCase(name, ".toml")) return chosen;
    std::filesystem::path result = chosen;
    result += textChosen ? ".toml" : ".bin";
    return result;
}

ImageStoreResult SaveProfile(ImageTransfer& transfer, const std::filesystem::path& path) {
    if (!IsTextProfilePath(path)) return transfer.SaveProfileFile(path);
    return transfer.SaveProfileFile(path, WriteTextProfile);
}

ImageStoreResult LoadProfile(ImageTransfer& transfer, const std::filesystem::path& path) {
    if (!IsTextProfilePath(path)) return transfer.LoadProfileFile(path);
    std::vector<std::uint8_t> bytes;
    // Reads at most kMaxTextProfileSize bytes; a read failure is refused with the reader's
    // message.
    const HostFileStatus read = ReadHostFile(path, kMaxTextProfileSize, bytes);
    if (!read.ok()) return Refused(read.message);
    const TextProfileImport document = ImportTextProfile(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The parse error is prefixed with the file name and a newline, and the mouse is not touched.
    if (!document.ok()) return Refused(path.filename().string() + ":\n" + document.Message());
    return transfer.RestoreImage(*document.image,
                                 "Load profile file " + path.filename().string());
}

}  // namespace tkmv
