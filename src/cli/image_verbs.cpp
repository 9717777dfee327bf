// tkmvctl's commands for the mouse's whole image and its fields: profile files in and out, the
// built-in default images, and one field read or set (through its page when a page edits it).

#include "cli/field_rules.h"
#include "cli/verbs.h"
#include "image/field_change.h"

namespace tkmv::cli {

namespace {

// Needs an accepted connection; a refused or failed one returns the code Connect set.
int RunRead(Session& s, const Command& c) {
    const std::string& file = c.args[0];
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    if (s.SentSinceRead()) {
        // Earlier commands of a batch changed the mouse: save as the window's save button does,
        // from a new read.
        const ImageStoreResult r = s.Shown(s.transfer().SaveProfileFile(file));
        switch (r.outcome) {
            case ImageStoreResult::Outcome::Done:
                break;
            case ImageStoreResult::Outcome::BadFile:
                return kExitBadFile;
            case ImageStoreResult::Outcome::NoDevice:
                return kExitNoMouse;
            default:
                return kExitDeviceIo;
        }
    } else if (const ImageFileStatus status = WriteProfileFile(file, s.image().TransferBuffer());
               !status.ok()) {
        s.Error(status.message);
        return kExitBadFile;
    }
    // The size printed is always 2048, the size of a whole image.
    s.Out() << "saved the mouse's image to " << file << " (2048 bytes)" << std::endl;
    return kExitOk;
}

// The file is read and checked before connecting, so a refused file sends nothing to the mouse.
int RunLoad(Session& s, const Command& c) {
    const std::string& file = c.args[0];
    ImageBytes bytes{};
    const ImageFileStatus status = ReadProfileFile(file, bytes);
    if (!status.ok()) {
        s.Error(status.message);
        return kExitBadFile;
    }
    int code = kExitOk;
    if (!ConnectForStore(s, code)) return code;
    // The transfer reads the file again by its name; the bytes read above serve as the image
    // expected back from the mouse.
    const ImageStoreResult r = s.Shown(s.transfer().LoadProfileFile(file));
    if (r.outcome == ImageStoreResult::Outcome::BadFile) return kExitBadFile;
    if (r.outcome == ImageStoreResult::Outcome::NoDevice) return kExitNoMouse;
    // Every byte, patch code included, must read back as the file held it.
    code = CheckStored(s, r, bytes, {0, 0});
    if (code == kExitOk) {
        s.Out() << "loaded " << file << " into the mouse; it restarted and was read back"
                << std::endl;
    }
    return code;
}

// reset 1|2|3: values = {the default image's number}.
int CheckReset(Command& c, Messages& m) {
    // Exactly one argument, which NumberArgument limits to 1 to 3 and turns into a nonzero exit
    // code when it fails.
    if (c.args.size() != 1) return m.Usage("reset needs 1, 2 or 3");
    long n = 0;
    if (const int code = NumberArgument(m, "default image", c.args[0], 1, 3, n))
        return code;
    c.values = {n};
    return kExitOk;
}

// A default image the transfer cannot provide is reported as a bad file, exit 5.
int RunReset(Session& s, const Command& c) {
    const int n = static_cast<int>(c.values[0]);
    int code = kExitOk;
    if (!ConnectForStore(s, code)) return code;
    const ImageStoreResult r = s.Shown(s.transfer().ResetToDefault(n));
    if (r.outcome == ImageStoreResult::Outcome::NoDefault) return kExitBadFile;
    if (r.outcome == ImageStoreResult::Outcome::NoDevice) return kExitNoMouse;
    // The expected bytes come from the same built-in default, loaded here to compare the
    // read-back.
    ImageBytes expected{};
    LoadDefaultImage(n, expected);
    // The mouse keeps its own patch code.
    code = CheckStored(s, r, expected, {kPatchHeader.offset, kPatchHeader.size + kPatchArea.size});
    if (code == kExitOk) {
        s.Out() << "wrote default image " << n << " into the mouse; it restarted and was read back"
                << std::endl;
    }
    return code;
}

// get FIELD, set FIELD VALUE: the field is looked up (c.field), a value checked on a scratch
// image, before the mouse is opened.
int CheckField(Command& c, Messages& m) {
    // set needs two arguments (FIELD VALUE), get needs one (FIELD).
    const bool set = c.name == "set";
    if (c.args.size() != (set ? 2u : 1u)) {
        return m.Usage(set ? "set needs FIELD VALUE" : "get needs a FIELD");
    }
    c.field = FindField(c.args[0]);
    // An unknown name gets a suggestion drawn from every field's name and exits 6.
    if (!c.field) {
        std::vector<std::string> names;
        for (const Field& f : AllFields()) names.push_back(f.name);
        m.Error("unknown field \"" + c.args[0] + "\"" + DidYouMean(c.args[0], names) + " ('" +
                std::string(kName) + " fields' lists them)");
        return kExitUnknownField;
    }
    if (set) {
        // A read-only field also exits 6, the code of unknown fields.
        if (c.field->write == FieldWrite::ReadOnly) {
            m.Error(c.field->name + " is read-only");
            return kExitUnknownField;
        }
        // The value is parsed and set on a scratch image, not the mouse, so a bad value is refused
        // before any connection; outOfRange picks exit 7 over the usage exit 2.
        ConfigImage scratch;
        if (auto why = ParseAndSetField(scratch, *c.field, c.args[1])) {
            return why->outOfRange ? m.OutOfRange(why->message) : m.Usage(why->message);
        }
    }
    return kExitOk;
}

int RunGet(Session& s, const Command& c) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    if (c.AsJson()) c.Emit({{"field", c.field->name}, {"value", FormatField(s.image(), *c.field)}});
    s.Out() << FormatField(s.image(), *c.field) << std::endl;
    return kExitOk;
}

// Sets one field on the mouse, through its page when a page edits it, otherwise as a direct field
// change whose failure is judged by the outcome and the health counter.
int RunSet(Session& s, const Command& c) {
    const Field& f = *c.field;
    const std::string& value = c.args[1];
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    // A field a page edits goes through that page, with its rules and follow-up writes.
    if (const std::optional<int> paged = SetThroughPage(s, f, value)) {
        if (*paged == kExitOk) s.Out() << f.name << " = " << FormatField(s.image(), f) << std::endl;
        return *paged;
    }
    // A report-rate change restarts the mouse; the read that follows is a new one.
    s.session().ForgetLastRead();
    // A change counts as failed when the health failure counter rose during it, even if the
    // outcome reads Done.
    const std::uint64_t before = s.health().Failures();
    const FieldChange change = ApplyFieldChange(s.image(), s.transfer(), f, value);
    // Every outcome but Refused marks the mouse as sent to, so a later read in a batch reads it
    // anew.
    if (change.outcome != FieldChange::Outcome::Refused) s.MarkSent();
    // Changing a key code field tells the session that the key data beneath the shown keys
    // changed.
    if (f.kind == FieldKind::Code) s.ImageChangedBeneathKeys();
    switch (change.outcome) {
        case FieldChange::Outcome::Refused:
            s.Error(change.message);
            return kExitOutOfRange;
        case FieldChange::Outcome::NotFoundAgain:
            s.Error(change.message);
            return kExitDeviceIo;
        case FieldChange::Outcome::WriteFailed:
        case FieldChange::Outcome::Done:
            break;
    }
    // WriteFailed lands here through ok(), like a Done that raised the failure counter.
    if (!change.ok() || s.health().Failures() != before) {
        s.Error("the mouse did not take the change of " + f.name + " (device I/O failure)");
        return kExitDeviceIo;
    }
    s.Out() << f.name << " = " << FormatField(s.image(), f) << std::endl;
    return kExitOk;
}

// Needs no mouse: it lists the field table only, which is why the Verb has no Session runner.
int RunFields(const Command& c, Environment& env, Messages&) {
    if (c.AsJson()) {
        Json fields = Json::array();
        for (const Field& f : AllFields()) {
            const char* page = PageOfField(f);
            fields.push_back({{"name", f.name},
                              {"values", FieldRange(f)},
                              {"write", FieldWriteText(f.write)},
                              {"read_only", f.write == FieldWrite::ReadOnly},
                              {"page", page ? Json(page) : Json(nullptr)}});
        }
        c.Emit({{"fields", fields}});
        return kExitOk;
    }
    for (const Field& f : AllFields()) {
        *env.out << f.name << "  " << FieldRange(f) << "  [" << FieldWriteText(f.write);
        if (const char* page = PageOfField(f)) *env.out << "; through " << page;
        *env.out << "]\n";
    }
    env.out->flush();
    return kExitOk;
}

}  // namespace

// Checks in order that the image was written, wholly sent, the mouse found again, read back
// completely and equal to expected outside skip; the first failure ends the check.
int CheckStored(Session& s, const ImageStoreResult& r, const ImageBytes& expected, Area skip) {
    if (!r.written) {
        s.Error("the mouse refused the image write");
        return kExitDeviceIo;
    }
    if (!r.writeComplete) {
        s.Error("reports were lost during the image write (was the mouse unplugged?)");
        return kExitDeviceIo;
    }
    if (!r.foundAgain) {
        // A refusal after the restart uses the refusal exit code, without an error text of its own
        // here.
        if (s.host().refused) return kExitRefused;
        s.Error("the mouse was not found again after its restart");
        return kExitDeviceIo;
    }
    if (!s.session().LastRead() || !s.session().LastRead()->complete) {
        s.Error("the mouse's image could not be read back completely");
        return kExitDeviceIo;
    }
    const ImageBytes& got = s.image().TransferBuffer();
    for (std::size_t i = 0; i < kImageSize; ++i) {
        // Bytes in [skip.offset, skip.end()) are not compared; {0, 0} compares all kImageSize
        // bytes.
        if (i >= skip.offset && i < skip.end()) continue;
        if (got[i] != expected[i]) {
            // Only the first differing offset is named, for example "first at offset 495".
            s.Error("the image read back differs from the one written (first at offset " +
                    std::to_string(i) + ")");
            return kExitDeviceIo;
        }
    }
    // The session is marked accepted only when every compared byte matched.
    s.MarkAccepted();
    return kExitOk;
}

// Connects for a whole-image write; returns false only when the connection failed, with code set
// by Connect.
bool ConnectForStore(Session& s, int& code) {
    const Session::Connection c = s.Connect(code);
    if (c == Session::Connection::Failed) return false;
    // A refused mouse is still written to, since the whole image brings a valid identity block.
    if (c == Session::Connection::RefusedButOpen) {
        s.Error("going on: the whole image gives the mouse a valid identity block again");
    }
    // Clearing the refused flag and the last read means CheckStored sees only the refusal and read
    // that come after the restart.
    s.host().refused = false;
    s.session().ForgetLastRead();
    return true;
}

// The Verb table of these commands: name, argument check, runner and help text; fields adds a
// runner that needs no mouse.
std::vector<Verb> ImageVerbs() {
    return {
        {"read", CheckOneFile, RunRead,
         "  read FILE            read the mouse's whole image and save it as a profile file (2048 "
         "bytes)\n"},
        {"load", CheckOneFile, RunLoad,
         R"(  load FILE            check a profile file (2048 bytes or more, byte 495 = E0), write its
                       first 2048 bytes into the mouse, restart the mouse, find it again and
                       read it back; a refused file sends nothing
)"},
        {"reset", CheckReset, RunReset,
         R"(  reset 1|2|3          write built-in default image 1, 2 or 3 into the mouse (keeping the
                       mouse's own patch code), restart it, find it again and read it back
)"},
        {"get", CheckField, RunGet,
         "  get FIELD            print one field of the mouse's image\n"},
        {"set", CheckField, RunSet,
         R"(  set FIELD VALUE      change one field and send it the way the configuration program does
                       (a working-copy write, or the section store that field's editor uses).
                       A field a page edits is set through that page's editor ('fields'
                       names the page), with its limits, its refusals and the writes that
                       follow: ModeN moves the shown effect off a disabled one, a CPI level's
                       value makes the mouse apply the level again (levels in use only),
                       FireNTime rewrites the buttons of Fire KeyN, LEDMode is 'light type'
                       (the factory image for the type), Profile switches as the profile
                       buttons do, a button keeps profile 1's last Left Key. A value beyond
                       the field's limit is refused
)"},
        {"fields", CheckNoArguments, nullptr,
         R"(  fields               list the fields: the values each takes, how it is written and the page
                       set goes through
)",
         RunFields},
    };
}

}  // namespace tkmv::cli
