// A message on the command channel, as the running program reads it from a client (and tkmvctl
// reads the program's answer): refused with a reason, or decoded into a request (an answer) that
// encodes back to the very same bytes.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "desktop/channel_message.h"
#include "fuzz_support.h"

using namespace tkmv;
using namespace tkmv::desktop;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::string why;
    if (const std::optional<Request> r = DecodeRequestFrame(bytes, &why)) {
        const std::vector<std::uint8_t> again = EncodeRequest(*r, &why);
        TKMV_FUZZ_CHECK(again.size() == size && std::equal(again.begin(), again.end(), data));
    } else {
        TKMV_FUZZ_CHECK(!why.empty());
    }
    why.clear();
    if (const std::optional<Answer> a = DecodeAnswerFrame(bytes, &why)) {
        const std::vector<std::uint8_t> again = EncodeAnswer(*a);
        TKMV_FUZZ_CHECK(again.size() == size && std::equal(again.begin(), again.end(), data));
    } else {
        TKMV_FUZZ_CHECK(!why.empty());
    }
    return 0;
}
