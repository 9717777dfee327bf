// Text profiles (`tkmvctl import`): any text is read whole; a document that is taken gives an
// image whose text reads back to the same image and the same text.
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "textprofile/text_profile.h"

using namespace tkmv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TextProfileImport r = ImportTextProfile(text);
    if (!r.ok()) {
        TKMV_FUZZ_CHECK(!r.problems.empty());
        r.Message();
        return 0;
    }
    const std::string again = ExportTextProfile(*r.image);
    const TextProfileImport back = ImportTextProfile(again);
    TKMV_FUZZ_CHECK(back.ok() && *back.image == *r.image);
    TKMV_FUZZ_CHECK(ExportTextProfile(*back.image) == again);
    TKMV_FUZZ_CHECK(DiffTextProfiles(*r.image, *back.image).empty());
    return 0;
}
