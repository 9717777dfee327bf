// The language files ("lang1".."lang3", UTF-16LE): decoded, split into entries and looked up the
// way the window looks up its texts (by key, and a text back to its key).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "skin/language.h"

using namespace tkmv;

namespace {

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool ValidUtf8(std::string_view s) {
    // The lead byte gives n, the count of continuation bytes, and its payload bits. For example,
    // 0xC3 0xA9 gives n = 1 and cp = 0x03, then 0x03 << 6 | 0x29 = 0xE9, which is at least 0x80
    // and is accepted.
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            n = 1, cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            n = 2, cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            n = 3, cp = b & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + n, so an index at or past the end means the
        // sequence is cut off.
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = cp << 6 | (c & 0x3F);
        }
        // The smallest code point each length may carry rejects overlong forms: 0xC0 0x80 decodes
        // to 0, below 0x80, and is refused.
        const std::uint32_t min = n == 1 ? 0x80 : n == 2 ? 0x800 : 0x10000;
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes(data, size);
    const std::string decoded = DecodeUtf16Le(bytes);
    // Decoding must give well-formed UTF-8 whatever bytes arrive, odd lengths included.
    TKMV_FUZZ_CHECK(ValidUtf8(decoded));

    const LanguageFile file = LanguageFile::Parse(bytes, "lang1");
    for (const std::string& entry : file.Entries()) TKMV_FUZZ_CHECK(ValidUtf8(entry));

    Languages languages;
    languages.SetLanguage(1, file);
    // Language 2 comes from the already decoded text, so ParseText runs on the same content that
    // Parse read.
    languages.SetLanguage(2, LanguageFile::ParseText(decoded, "lang2"));
    std::size_t lookups = 0;
    for (const std::string& section : {std::string("lang1"), std::string("lang2")}) {
        for (const std::string& key : file.Keys(section)) {
            // The break leaves only the inner loop. Once the count passes 64, the second section's
            // loop also stops at its first key.
            if (++lookups > 64) break;
            const auto text = file.Find(section, key);
            TKMV_FUZZ_CHECK(text.has_value());
            TKMV_FUZZ_CHECK(ValidUtf8(*text));
            if (section == "lang1") {
                TKMV_FUZZ_CHECK(languages.LanguageText(1, key) == *text);
                // The reverse lookup walks 2403 keys: one per input is enough.
                if (lookups == 1) {
                    // The same text may stand under another key or in the other language, so the
                    // key found need only give the text back in language 1 or 2.
                    const std::string back = languages.KeyOfText(*text);
                    if (!back.empty())
                        TKMV_FUZZ_CHECK(languages.FindText(1, back) == *text ||
                                        languages.FindText(2, back) == *text);
                }
            }
        }
    }
    // These run only to exercise them on the parsed files; their results are not checked.
    languages.FontName();
    languages.Title();
    return 0;
}
