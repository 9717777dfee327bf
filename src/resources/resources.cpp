/*
 * Finds the built-in resources in the embedded table by name, ignoring case, and lists their
 * names. Lookup walks the table in order, so if two entries differ only in case, the first one
 * wins.
 */
#include "resources/resources.h"

#include <cctype>

#include "resources/embedded.h"

namespace tkmv {

// Names of different lengths never match, so that check comes first. Each byte is cast to unsigned
// char before std::tolower, which must not be given a negative char.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::optional<Bytes> FindResource(std::string_view name) {
    for (unsigned i = 0; i < kEmbeddedResourceCount; ++i) {
        const EmbeddedResource& r = kEmbeddedResources[i];
        if (SameNameIgnoringCase(r.name, name)) {
            // The span points at the embedded bytes from begin up to end, so nothing is copied.
            return Bytes(r.begin, static_cast<std::size_t>(r.end - r.begin));
        }
    }
    return std::nullopt;
}

std::vector<std::string> ResourceNames() {
    std::vector<std::string> names;
    names.reserve(kEmbeddedResourceCount);
    for (unsigned i = 0; i < kEmbeddedResourceCount; ++i)
        names.emplace_back(kEmbeddedResources[i].name);
    return names;
}

}  // namespace tkmv
