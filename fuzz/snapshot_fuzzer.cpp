// A file of the history folder (a snapshot of the mouse, or anything else put there): refused
// with a reason, or decoded into a snapshot that encodes back to the very same bytes.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "history/snapshot.h"

using namespace tkmv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::string why;
    const std::optional<Snapshot> s = DecodeSnapshot(bytes, &why);
    if (!s) {
        TKMV_FUZZ_CHECK(!why.empty());
    } else {
        // A snapshot that decodes is exactly the file it came from.
        const std::vector<std::uint8_t> again = EncodeSnapshot(*s);
        TKMV_FUZZ_CHECK(again.size() == size && std::equal(again.begin(), again.end(), data));
    }
    return 0;
}
