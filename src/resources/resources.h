#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tkmv {

using Bytes = std::span<const std::uint8_t>;

// Looks up a built-in resource by name; names compare without regard to case.
std::optional<Bytes> FindResource(std::string_view name);

// Names of all built-in resources, as spelled in the resources folder.
std::vector<std::string> ResourceNames();

// Compares two ASCII names without regard to case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tkmv
