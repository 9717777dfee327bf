// The program options ("org", section "[org]").
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "skin/org_options.h"

using namespace tkmv;

// Whatever text the input holds is read as the org resource; the options that come out must keep
// Gun6Num in 1..2, Gun7Num in 1..3 and NumOrder in 0..1, and every error needs a message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const OrgOptionsRead read = ReadOrgOptions(IniFile::Parse(text, kOrgResource));
    const OrgOptions& o = read.options;
    TKMV_FUZZ_CHECK(o.Gun6Num >= 1 && o.Gun6Num <= 2);
    TKMV_FUZZ_CHECK(o.Gun7Num >= 1 && o.Gun7Num <= 3);
    TKMV_FUZZ_CHECK(o.NumOrder >= 0 && o.NumOrder <= 1);
    for (const SkinError& e : read.errors) TKMV_FUZZ_CHECK(!e.message.empty());
    return 0;
}
