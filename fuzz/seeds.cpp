// fuzz_seeds <folder>: writes the seed corpus of every harness into <folder>/<harness>/ from the
// built-in resources (default images, layouts, options, languages, pictures, the macro library
// seed), the descriptor fixtures of the device tests, and a few inputs built with the program's
// own encoders (device macro areas, event streams, macro texts, libraries).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/channel_message.h"
#include "history/snapshot.h"
#include "image/profile_file.h"
#include "macros/device_macro_area.h"
#include "macros/event_stream.h"
#include "macros/macro_library.h"
#include "macros/macro_lines.h"
#include "resources/resources.h"
#include "textprofile/text_profile.h"

namespace fs = std::filesystem;
using namespace tkmv;

namespace {

// Folder named on the command line; every seed goes to g_root/<harness>/<name>.
fs::path g_root;
// Set by any write or resource failure; main keeps writing the other seeds and only turns this
// into exit code 1 at the end.
bool g_failed = false;

// The harness folder is made first; with trunc, running the tool again replaces an existing seed
// instead of adding to it.
void Put(std::string_view harness, std::string_view name, std::span<const std::uint8_t> bytes) {
    const fs::path dir = g_root / harness;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The stream's failure state stays set after a failed open or a failed write, so this one test
    // catches both.
    if (!out) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", (dir / name).c_str());
        g_failed = true;
    }
}

// The text's bytes go out as they are, with no terminator or line ending added.
void PutText(std::string_view harness, std::string_view name, std::string_view text) {
    Put(harness, name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The seed file takes the resource's own name.
void PutResource(std::string_view harness, std::string_view resource) {
    const auto bytes = FindResource(resource);
    if (!bytes) {
        std::fprintf(stderr, "fuzz_seeds: no built-in resource %s\n",
                     std::string(resource).c_str());
        g_failed = true;
        return;
    }
    Put(harness, resource, *bytes);
}

// If the encoder refuses the events, the seed falls back to a stream of only kEventEnd, so a file
// is still written.
std::vector<std::uint8_t> Stream(const std::vector<MacroEvent>& events) {
    return EncodeMacroStream(events).value_or(std::vector<std::uint8_t>{kEventEnd});
}

// A typed word, a click, a move, a repeated block: every kind of event.
std::vector<MacroEvent> SampleEvents(int n) {
    // The key code moves with n: n = 0 types 0x04, n = 2 types 0x06, so each sample differs.
    std::vector<MacroEvent> e{MacroEvent::ModifierPress(kMacroModifierShift),
                              MacroEvent::Delay(50),
                              MacroEvent::KeyPress(0x04 + static_cast<std::uint8_t>(n)),
                              MacroEvent::Delay(50),
                              MacroEvent::KeyRelease(0x04 + static_cast<std::uint8_t>(n)),
                              MacroEvent::ModifierRelease(kMacroModifierShift)};
    // Odd n adds a block repeated three times with a left click, a delay and a move; even n gives
    // only the six events above.
    if (n % 2) {
        e.push_back(MacroEvent::RepeatStart(3));
        e.push_back(MacroEvent::ButtonPress(kMacroButtonLeft));
        e.push_back(MacroEvent::Delay(20));
        e.push_back(MacroEvent::ButtonRelease(kMacroButtonLeft));
        e.push_back(MacroEvent::Move(-5, 7));
        e.push_back(MacroEvent::RepeatEnd());
    }
    return e;
}

// Reads whitespace-separated hex words, dropping everything after '#' on a line; "05 01 # page"
// gives 0x05, 0x01. A file that cannot be opened gives no bytes, and std::stoul throws on a word
// that is not hex.
std::vector<std::uint8_t> HexFixture(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::uint8_t> bytes;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        while (words >> word)
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the folder; anything else prints the usage and exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    g_root = argv[1];

    // Whole images: the three built-in defaults.
    for (int n = 1; n <= kDefaultImageCount; ++n) {
        const std::vector<std::uint8_t> image = DefaultImageBytes(n);
        const std::string name = DefaultImageName(n);
        Put("profile_file_fuzzer", name, image);
        ImageBytes bytes{};
        // Only the first kImageSize bytes of the default image go into the fixed-size image used
        // for the text profile and the snapshot.
        std::copy_n(image.begin(), kImageSize, bytes.begin());
        PutText("text_profile_fuzzer", name + ".toml", ExportTextProfile(bytes));
        Snapshot snapshot;
        std::copy_n(image.begin(), kImageSize, snapshot.image.begin());
        // Time, operation and identity are fixed values, so each run writes the same snapshot
        // seeds.
        snapshot.timeMicros = 1'765'000'000'000'000;
        snapshot.operation = "Restore defaults (image " + std::to_string(n) + ")";
        snapshot.identity = {0x04D9, 0xA0CD, 5, 12};
        Put("snapshot_fuzzer", name, EncodeSnapshot(snapshot));
        Put("eeprom_file_fuzzer", name, image);
        // The distribute seed is one leading byte followed by the whole image: 0x00 for image 1,
        // 0x25 for the others.
        std::vector<std::uint8_t> picked{static_cast<std::uint8_t>(n == 1 ? 0x00 : 0x25)};
        picked.insert(picked.end(), image.begin(), image.end());
        Put("distribute_fuzzer", name, picked);

        // The device macro area and the fire macro bodies as streams.
        const std::vector<std::uint8_t> area(
            image.begin() + kMacroAreaImageOffset,
            image.begin() + kMacroAreaImageOffset + kMacroAreaSize);
        // The area seed is the kMacroAreaSize bytes found at kMacroAreaImageOffset in the image.
        Put("macro_area_fuzzer", name, area);
    }

    // Text resources.
    for (const char* layout : {"org1", "org2", "org3"}) PutResource("ini_fuzzer", layout);
    // The options resource that org_options_fuzzer reads is named "org".
    PutResource("org_options_fuzzer", "org");
    for (const char* lang : {"lang1", "lang2", "lang3"}) PutResource("language_fuzzer", lang);

    // The smallest pictures (all colour types the skin uses appear among them).
    std::vector<std::pair<std::size_t, std::string>> pictures;
    for (const std::string& name : ResourceNames()) {
        const auto bytes = FindResource(name);
        // Pictures are found by the start of the PNG signature (0x89, 'P') and a size above 8
        // bytes.
        if (bytes && bytes->size() > 8 && (*bytes)[0] == 0x89 && (*bytes)[1] == 'P') {
            pictures.emplace_back(bytes->size(), name);
        }
    }
    // Pairs sort by size first, then by name, so the twelve smallest pictures are chosen and ties
    // always go the same way.
    std::sort(pictures.begin(), pictures.end());
    for (std::size_t i = 0; i < pictures.size() && i < 12; ++i) {
        PutResource("png_fuzzer", pictures[i].second);
    }

    // Report descriptors of real mice and keyboards.
    for (const auto& entry : fs::directory_iterator(TKMV_DESCRIPTOR_FIXTURES)) {
        // Only .rdesc files are taken; each seed is named after its file's stem.
        if (entry.path().extension() == ".rdesc") {
            Put("report_descriptor_fuzzer", entry.path().stem().string(), HexFixture(entry.path()));
        }
    }

    // Device macro areas with macros, up to a full one.
    for (int count : {3, 15}) {
        std::array<std::uint8_t, kMacroAreaSize> area{};
        // The area starts zeroed; for 15 macros every body is a single 5 delay, small enough for
        // all fifteen records, while the 3-macro area uses SampleEvents(0..2).
        for (int i = 0; i < count; ++i) {
            const auto name = EncodeNameFieldUtf8("Macro" + std::to_string(i + 1));
            const auto body = Stream(count == 15 ? std::vector<MacroEvent>{MacroEvent::Delay(5)}
                                                 : SampleEvents(i));
            AddMacroToArea(area, name, body);
        }
        Put("macro_area_fuzzer", "macros" + std::to_string(count), area);
    }

    // Event streams (first byte: the bound) and their text form.
    for (int n = 0; n < 3; ++n) {
        const std::vector<MacroEvent> events = SampleEvents(n);
        std::vector<std::uint8_t> seed{0xFF};
        const auto stream = Stream(events);
        seed.insert(seed.end(), stream.begin(), stream.end());
        Put("event_stream_fuzzer", "stream" + std::to_string(n), seed);
        // n = 0 takes DelayMode::Record and the others DelayMode::Fixed, both with 50; the naming
        // callback shows every code as "A".
        const MacroLines lines({n == 0 ? DelayMode::Record : DelayMode::Fixed, 50}, events);
        PutText("macro_lines_fuzzer", "text" + std::to_string(n),
                lines.Text([](std::uint8_t) { return std::string("A"); }));
    }

    // The library seed, a library with macros, and a single record.
    PutResource("macro_library_fuzzer", kLibrarySeedResource);
    MacroLibrary library;
    for (int n = 0; n < 4; ++n) {
        std::size_t slot = 0;
        // The names run from Macro1 to Macro4 through u'1' + n.
        const std::u16string name = u"Macro" + std::u16string(1, static_cast<char16_t>(u'1' + n));
        library.New(name, &slot);
        // The body field is zero-filled to kLibraryBodySize with the encoded stream copied to its
        // start.
        std::array<std::uint8_t, kLibraryBodySize> body{};
        const auto stream = Stream(SampleEvents(n));
        std::copy(stream.begin(), stream.end(), body.begin());
        library.SetBody(slot, body);
    }
    Put("macro_library_fuzzer", "library", library.ToBytes());
    // The single-record seed is slot 1, the second macro added above.
    const LibraryRecordBytes record = library.Slot(1).ToBytes();
    Put("macro_library_fuzzer", "record", record);

    // The hostile mouse: an honest one, and a few fault plans.
    Put("hostile_mouse_fuzzer", "honest", std::vector<std::uint8_t>{});
    Put("hostile_mouse_fuzzer", "garbage-info", std::vector<std::uint8_t>{2, 2, 0x00, 0x3A, 0xC0});
    Put("hostile_mouse_fuzzer", "short-read", std::vector<std::uint8_t>{40, 3, 3, 200, 5, 9, 4});

    // The command channel: a command, a batch script as JSON, and answers.
    Put("channel_message_fuzzer", "request",
        desktop::EncodeRequest({{"assign", "left", "Forward"}, std::nullopt, false, "/home/u"}));
    // A batch request carries its script text and the flag set to true, with "-" as the batch
    // argument.
    Put("channel_message_fuzzer", "batch",
        desktop::EncodeRequest({{"batch", "-"}, "cpi set 1 800\nprofile 2\n", true, "/tmp"}));
    Put("channel_message_fuzzer", "answer", desktop::EncodeAnswer({"CPI 800\n", "", 0}));
    // A refusal answer has empty output, a message on the second field and exit status 4.
    Put("channel_message_fuzzer", "refusal",
        desktop::EncodeAnswer({"", "tkmv745x: refused; nothing was run\n", 4}));

    // The desktop's settings files.
    PutText("app_rules_fuzzer", "rules",
            "no_match = \"keep\"\n\n[applications]\nFirefox = 1\n\"steam_app_570\" = 2\n"
            "'org.kde.dolphin' = 3\nkrita = 7\n");
    PutText("app_rules_fuzzer", "settings", "background_start = true\nnotices = false\n");
    // Every seed is attempted first; any earlier failure only shows here as exit code 1.
    return g_failed ? 1 : 0;
}
