// The layout files ("org1".."org3") and any other INI text: parsed, then every entry read the way
// the skin reads a layout section (numbers, colours, texts, "_Enable" switches).
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "skin/ini.h"

using namespace tkmv;

namespace {

// The reference reading of a decimal number: an optional sign, digits only, within int.
std::optional<int> ReferenceInt(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::string signed_text = text.front() == '-' ? "-" : "";
    signed_text += digits;
    int value = 0;
    const auto [end, ec] =
        std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), value);
    if (ec != std::errc() || end != signed_text.data() + signed_text.size()) return std::nullopt;
    return value;
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const IniFile ini = IniFile::Parse(text, "fuzz");

    std::size_t reads = 0;
    for (const IniFile::Line& line : ini.Lines()) {
        TKMV_FUZZ_CHECK(ini.HasSection(line.section));
        TKMV_FUZZ_CHECK(TrimBlanks(line.value) == line.value);
        // An entry without a key ("=5") is kept but never found.
        if (!line.is_entry || line.key.empty()) continue;
        // A bounded number of lookups keeps long inputs from being slow by design only.
        if (++reads > 64) break;
        const auto value = ini.Value(line.section, line.key);
        TKMV_FUZZ_CHECK(value.has_value());
        const auto number = ini.Int(line.section, line.key);
        TKMV_FUZZ_CHECK(number.ok() == ReferenceInt(*value).has_value());
        if (number.ok()) TKMV_FUZZ_CHECK(*number == *ReferenceInt(*value));
        TKMV_FUZZ_CHECK(ParseDecimalInt(*value) == ReferenceInt(*value));

        IniSectionReader reader(ini, line.section);
        reader.Int(line.key);
        reader.String(line.key);
        TKMV_FUZZ_CHECK(reader.Has(line.key));
        const std::string_view key = line.key;
        if (EndsWith(key, "_R")) reader.Colour(key.substr(0, key.size() - 2));
        if (EndsWith(key, "_Enable")) reader.Enabled(key.substr(0, key.size() - 7));
        for (const SkinError& e : reader.Errors()) TKMV_FUZZ_CHECK(!e.message.empty());
    }
    return 0;
}
