// tkmvctl's commands for profiles as text: the mouse's whole configuration as a TOML document
// (export), such a document written into the mouse (import), and the differences between two
// profiles, text or binary or the mouse itself, in the document's words (diff).

#include <istream>
#include <optional>

#include "cli/verbs.h"
#include "files/host_file.h"
#include "image/profile_file.h"
#include "textprofile/text_profile.h"

namespace tkmv::cli {

namespace {

// Standard input whole, at most `limit` bytes; nothing, with `error` set, past that or when it
// cannot be read.
std::optional<std::string> ReadBoundedStream(std::istream* in, std::size_t limit,
                                             std::string& error) {
    // A null stream fails the loop at once and is reported as unreadable. Reaching end of file
    // only ends the loop; a bad stream is a read failure.
    std::string text;
    char buffer[4096];
    while (in && *in) {
        in->read(buffer, sizeof buffer);
        text.append(buffer, static_cast<std::size_t>(in->gcount()));
        if (text.size() > limit) {
            error = "standard input: larger than " + std::to_string(limit) +
                    " bytes, too large for a text profile";
            return std::nullopt;
        }
    }
    if (!in || in->bad()) {
        error = "standard input cannot be read";
        return std::nullopt;
    }
    return text;
}

// A text profile, read whole (FILE through the host-file library, - from standard input) and
// checked; nothing on any problem (told, with the exit code in `code`).
std::optional<ImageBytes> ReadTextProfile(const std::string& file, Environment& env, Messages& m,
                                          int& code) {
    std::string text;
    if (file == "-") {
        std::string error;
        std::optional<std::string> read = ReadBoundedStream(env.in, kMaxTextProfileSize, error);
        if (!read) {
            m.Error(error);
            code = kExitBadFile;
            return std::nullopt;
        }
        // An empty standard input is refused instead of being imported as an empty document.
        if (read->empty()) {
            // Also what a batch read from standard input leaves for its commands.
            m.Error("standard input is empty: no text profile to import");
            code = kExitBadFile;
            return std::nullopt;
        }
        text = std::move(*read);
    } else {
        std::vector<std::uint8_t> bytes;
        const HostFileStatus read = ReadHostFile(file, kMaxTextProfileSize, bytes);
        if (!read.ok()) {
            m.Error(read.message);
            code = kExitBadFile;
            return std::nullopt;
        }
        text.assign(bytes.begin(), bytes.end());
    }
    // Every problem ImportTextProfile finds is told, each prefixed with the file name or "standard
    // input", before the command exits kExitBadFile.
    const TextProfileImport r = ImportTextProfile(text);
    if (!r.ok()) {
        const std::string where = file == "-" ? "standard input" : file;
        for (const TextProfileProblem& p : r.problems) m.Error(where + ": " + p.Text());
        code = kExitBadFile;
        return std::nullopt;
    }
    return r.image;
}

// A profile file of either form: text for a ".toml" name, else the binary image.
std::optional<ImageBytes> ReadAnyProfile(const std::string& file, Environment& env, Messages& m,
                                         int& code) {
    // The file name alone decides the format: a text profile path is parsed as TOML, and any other
    // path is read as a binary image.
    if (IsTextProfilePath(file)) return ReadTextProfile(file, env, m, code);
    ImageBytes bytes{};
    const ImageFileStatus status = ReadProfileFile(file, bytes);
    if (!status.ok()) {
        m.Error(file + ": " + status.message);
        code = kExitBadFile;
        return std::nullopt;
    }
    return bytes;
}

// Exports the image the session holds after connecting. With "-", the text goes to standard
// output, wrapped under "toml" in JSON mode. Otherwise it is written to the file in one atomic
// step, with no JSON.
int RunExport(Session& s, const Command& c) {
    const std::string& file = c.args[0];
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    const std::string text = ExportTextProfile(s.image().HeldImage());
    if (file == "-" && c.AsJson()) {
        c.Emit({{"toml", text}});
        return kExitOk;
    }
    if (file == "-") {
        s.Out() << text;
        s.Out().flush();
        return kExitOk;
    }
    const std::string error = WriteFileAtomically(
        file, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size()));
    if (!error.empty()) {
        s.Error(error);
        return kExitBadFile;
    }
    s.Out() << "exported the mouse's configuration to " << file << " (text profile)" << std::endl;
    return kExitOk;
}

int RunImport(Session& s, const Command& c) {
    const std::string& file = c.args[0];
    int code = kExitOk;
    // The whole document is checked before the mouse is opened: nothing is sent on a problem.
    const std::optional<ImageBytes> image = ReadTextProfile(file, s.env(), s.messages(), code);
    if (!image) return code;
    if (!ConnectForStore(s, code)) return code;
    const std::string source = file == "-" ? "standard input" : file;
    // The image is written through RestoreImage, with a label naming the source. NoDevice exits
    // kExitNoMouse; CheckStored then compares the stored result with the checked image.
    const ImageStoreResult r =
        s.Shown(s.transfer().RestoreImage(*image, "Import text profile " + source));
    if (r.outcome == ImageStoreResult::Outcome::NoDevice) return kExitNoMouse;
    code = CheckStored(s, r, *image, {0, 0});
    if (code == kExitOk) {
        s.Out() << "imported " << source << " into the mouse; it restarted and was read back"
                << std::endl;
    }
    return code;
}

int CheckDiff(Command& c, Messages& m) {
    return c.args.size() == 2 ? kExitOk
                              : m.Usage("diff needs two profiles A B (a .toml or .bin file, or mouse)");
}

// Reads both profiles before comparing. A "mouse" argument connects and takes the held image; a
// file is read as text or binary by its name. Any failure returns its exit code before any output.
int RunDiff(Session& s, const Command& c) {
    std::optional<ImageBytes> images[2];
    int code = kExitOk;
    for (int i = 0; i < 2; ++i) {
        const std::string& what = c.args[static_cast<std::size_t>(i)];
        if (what == "mouse") {
            if (s.Connect(code) != Session::Connection::Accepted) return code;
            images[i] = s.image().HeldImage();
        } else {
            images[i] = ReadAnyProfile(what, s.env(), s.messages(), code);
            if (!images[i]) return code;
        }
    }
    const std::vector<TextProfileDifference> diff = DiffTextProfiles(*images[0], *images[1]);
    const std::string& a = c.args[0];
    const std::string& b = c.args[1];
    if (c.AsJson()) {
        Json differences = Json::array();
        for (const TextProfileDifference& d : diff) {
            differences.push_back({{"key", d.key}, {"a", d.a}, {"b", d.b}});
        }
        c.Emit({{"a", a}, {"b", b}, {"same", diff.empty()}, {"differences", differences}});
        // Differences exit kExitDifferent, which the help text gives as 9, in both JSON and text
        // form.
        return diff.empty() ? kExitOk : kExitDifferent;
    }
    if (diff.empty()) {
        s.Out() << a << " and " << b << " hold the same configuration" << std::endl;
        return kExitOk;
    }
    for (const TextProfileDifference& d : diff) {
        // A key beginning "unnamed." whose two sides are equal is printed once with its single
        // value instead of the "A has, B has" form.
        if (d.key.rfind("unnamed.", 0) == 0 && d.a == d.b) {
            s.Out() << d.key << ": " << d.a << "\n";
        } else {
            s.Out() << d.key << ": " << a << " has " << d.a << ", " << b << " has " << d.b << "\n";
        }
    }
    s.Out().flush();
    return kExitDifferent;
}

}  // namespace

std::vector<Verb> TextProfileVerbs() {
    return {
        {"export", CheckOneFile, RunExport,
         R"(  export FILE          write the mouse's whole configuration as a text profile (TOML:
                       buttons by function texts, CPI, light, macros by their lines, the
                       rest as hexadecimal; docs/text-profile.md); FILE - is standard output
)"},
        {"import", CheckOneFile, RunImport,
         R"(  import FILE          check a text profile whole (a problem names its line and key;
                       nothing is sent then), then write it into the mouse as load does:
                       history snapshot, whole image, restart, read back. The restart changes
                       no byte of the image: the mouse holds the file's image, byte for byte.
                       FILE - reads standard input (at most 512 KiB)
)"},
        {"diff", CheckDiff, RunDiff,
         R"(  diff A B             the differences between two profiles (.toml text, .bin binary, or
                       mouse) by the text profile's keys; exit 0 when equal, 9 when not
)"},
    };
}

}  // namespace tkmv::cli
