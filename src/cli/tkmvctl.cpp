#include "cli/tkmvctl.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "cli/cli_session.h"
#include "cli/field_rules.h"
#include "cli/script.h"
#include "cli/verbs.h"
#include "device/device_link.h"
#include "device/prime_thread.h"
#include "device/report_trace.h"
#include "engineer/engineer_editor.h"
#include "files/host_file.h"
#include "image/field_change.h"
#include "image/profile_file.h"
#include "image/transfer/device_session.h"
#include "image/transfer/factory_image.h"
#include "image/transfer/image_transfer.h"
#include "image/transfer/report_health.h"
#include "keys/function_text.h"
#include "keys/image_code_text.h"
#include "keys/key_editor.h"
#include "keys/keyboard_keys.h"
#include "macros/device_macro_editor.h"
#include "macros/library_editor.h"
#include "skin/language.h"
#include "skin/org_options.h"

namespace tkmv::cli {

namespace {

// ---------------------------------------------------------------------------------------------
// Commands

int CmdList(Session& s) {
    int found = 0;
    for (const HidInterfaceInfo& i : s.backend().Enumerate()) {
        if (i.vendorId != s.config().vendorId || i.productId != s.config().productId) continue;
        ++found;
        s.Out() << i.path << "  " << Hex4(i.vendorId) << ":" << Hex4(i.productId) << "  feature "
                << i.featureReportLength << "  input " << i.inputReportLength
                << (i.featureReportLength == kFeatureReportLength ? "  (command interface)" : "")
                << "\n";
    }
    s.Out().flush();
    if (found == 0) {
        s.Error("no mouse found (no HID interface " + Hex4(s.config().vendorId) + ":" +
                Hex4(s.config().productId) + ")");
        return kExitNoMouse;
    }
    return kExitOk;
}

int CmdInfo(Session& s) {
    int code = kExitOk;
    const Session::Connection c = s.Connect(code);
    if (c == Session::Connection::Failed && code != kExitRefused) return code;
    DeviceLink& link = s.link();
    std::string answer = "no answer";
    if (link.SendCommand(kCmdDeviceInfo)) {
        link.FetchAnswer();
        answer.clear();
        for (std::uint8_t b : link.Answer()) answer += (answer.empty() ? "" : " ") + Hex2(b);
    }
    std::ostream& out = s.Out();
    out << "interface      " << s.InterfacePath() << "\n";
    out << "usb ids        " << Hex4(link.ConnectedVendorId()) << ":"
        << Hex4(link.ConnectedProductId()) << "\n";
    out << "device info    " << answer << "\n";
    out << "memory         " << (link.DevMemType().empty() ? "unknown" : link.DevMemType()) << "\n";
    if (s.host().identity) {
        out << "identity       manufacturer " << int((*s.host().identity)[0]) << ", product "
            << int((*s.host().identity)[1]) << "\n";
    }
    out << "accepted ids   manufacturer " << s.config().defaultManuId << ", product "
        << s.config().defaultProdId << "; manufacturer " << s.config().revManuId << ", product "
        << s.config().revProdId << "\n";
    const bool accepted = c == Session::Connection::Accepted;
    out << "status         " << (accepted ? "accepted" : "refused") << "\n";
    if (accepted) {
        const ConfigImage& img = s.image();
        out << "usb string     \"" << img.USBDesc() << "\"\n";
        out << "profile        " << int(img.Profile()) + 1 << "\n";
        out << "cpi level      " << int(img.CurrentCPI()) + 1 << " of "
            << CpiLevelCountOf(img.CPISteps()) << "\n";
        out << "report rate    " << ReportRateHz(img.RepRate()) << " Hz\n";
    }
    out.flush();
    return accepted ? kExitOk : code;
}

int CmdRead(Session& s, const std::string& file) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    if (s.SentSinceRead()) {
        // Earlier commands of a batch changed the mouse: save as the window's save button does,
        // from a new read.
        const ImageStoreResult r = s.transfer().SaveProfileFile(file);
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
    s.Out() << "saved the mouse's image to " << file << " (2048 bytes)" << std::endl;
    return kExitOk;
}

}  // namespace

// After a whole-image store: did it go through, did the mouse come back, and does it hold
// `expected` (outside `skip`)?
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
        if (i >= skip.offset && i < skip.end()) continue;
        if (got[i] != expected[i]) {
            s.Error("the image read back differs from the one written (first at offset " +
                    std::to_string(i) + ")");
            return kExitDeviceIo;
        }
    }
    s.MarkAccepted();
    return kExitOk;
}

// Connection for the operations that may also repair a refused mouse.
bool ConnectForStore(Session& s, int& code) {
    const Session::Connection c = s.Connect(code);
    if (c == Session::Connection::Failed) return false;
    if (c == Session::Connection::RefusedButOpen) {
        s.Error("going on: the whole image gives the mouse a valid identity block again");
    }
    s.host().refused = false;
    s.session().ForgetLastRead();
    return true;
}

namespace {

int CmdLoad(Session& s, const std::string& file) {
    ImageBytes bytes{};
    const ImageFileStatus status = ReadProfileFile(file, bytes);
    if (!status.ok()) {
        s.Error(status.message);
        return kExitBadFile;
    }
    int code = kExitOk;
    if (!ConnectForStore(s, code)) return code;
    const ImageStoreResult r = s.transfer().LoadProfileFile(file);
    if (r.outcome == ImageStoreResult::Outcome::BadFile) return kExitBadFile;
    if (r.outcome == ImageStoreResult::Outcome::NoDevice) return kExitNoMouse;
    code = CheckStored(s, r, bytes, {0, 0});
    if (code == kExitOk) {
        s.Out() << "loaded " << file << " into the mouse; it restarted and was read back"
                << std::endl;
    }
    return code;
}

int CmdReset(Session& s, int n) {
    int code = kExitOk;
    if (!ConnectForStore(s, code)) return code;
    const ImageStoreResult r = s.transfer().ResetToDefault(n);
    if (r.outcome == ImageStoreResult::Outcome::NoDefault) return kExitBadFile;
    if (r.outcome == ImageStoreResult::Outcome::NoDevice) return kExitNoMouse;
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

// ---------------------------------------------------------------------------------------------
// Engineer page commands: each calls the engineer editor as the page's control does.

// The outcome of an engineer edit: an ignored text is a usage error, a failure an I/O error.
int CheckEngineer(Session& s, const EngineerResult& r, std::uint64_t failuresBefore,
                  const std::string& what) {
    if (r.outcome == EngineerResult::Outcome::Ignored) {
        return s.messages().Usage(r.message.empty() ? what + ": nothing to send" : r.message);
    }
    s.MarkSent();
    if (!r.ok() || s.health().Failures() != failuresBefore) {
        s.Error(r.message.empty() ? "the mouse did not take " + what + " (device I/O failure)"
                                  : r.message);
        return kExitDeviceIo;
    }
    return kExitOk;
}

int CmdXData(Session& s, const std::vector<std::string>& args) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    const std::uint64_t before = s.health().Failures();
    EngineerEditor& e = s.Engineer();
    if (args[0] == "read") {
        const EngineerResult r = e.ReadXData(args[1]);
        if ((code = CheckEngineer(s, r, before, "the XDATA read")) != kExitOk) return code;
        s.Out() << HexText4(*ParseHexDigits(args[1], 4)) << " = " << r.shownText << std::endl;
        return kExitOk;
    }
    if (args[0] == "write") {
        const EngineerResult r = e.WriteXData(args[1], args[2]);
        if ((code = CheckEngineer(s, r, before, "the XDATA write")) != kExitOk) return code;
        s.Out() << "wrote " << HexText2(*ParseHexDigits(args[2], 2)) << " to XDATA "
                << HexText4(*ParseHexDigits(args[1], 4)) << std::endl;
        return kExitOk;
    }
    const EngineerResult r = e.PresetXData();
    if ((code = CheckEngineer(s, r, before, "the XDATA preset")) != kExitOk) return code;
    s.Out() << "wrote the XDATA preset (7241 = 01, 7242 = 06, 7243 = 01)" << std::endl;
    return kExitOk;
}

int CmdIdentity(Session& s, const std::string& manufacturer, const std::string& product) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    const std::uint64_t before = s.health().Failures();
    const EngineerResult r = s.Engineer().SetIdentityNumbers(manufacturer, product);
    if ((code = CheckEngineer(s, r, before, "the identity numbers")) != kExitOk) return code;
    s.Out() << "ManuID = " << int{s.image().ManuID()} << ", ProdID = " << int{s.image().ProdID()}
            << " (stored; checked the next time the mouse is found)" << std::endl;
    return kExitOk;
}

int CmdUsbId(Session& s, const std::string& vid, const std::string& pid) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    const std::uint64_t before = s.health().Failures();
    EngineerEditor& e = s.Engineer();
    if ((code = CheckEngineer(s, e.SetVid(vid), before, "the VID")) != kExitOk) return code;
    if ((code = CheckEngineer(s, e.SetPid(pid), before, "the PID")) != kExitOk) return code;
    s.Out() << "VID = " << HexText4(s.image().VID()) << ", PID = " << HexText4(s.image().PID())
            << " (the mouse takes them when it is plugged in again)" << std::endl;
    return kExitOk;
}

int CmdUsbString(Session& s, const std::string& text) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    const std::uint64_t before = s.health().Failures();
    const EngineerResult r = s.Engineer().SetUsbString(text);
    if ((code = CheckEngineer(s, r, before, "the USB string")) != kExitOk) return code;
    s.Out() << "USBDesc = " << s.image().USBDesc() << std::endl;
    return kExitOk;
}

int CmdPatch(Session& s, const std::string& file) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    // A patch code file is 528 bytes; a folder, FIFO or device is refused without waiting.
    std::vector<std::uint8_t> bytes;
    if (const HostFileStatus read =
            ReadHostFile(file, kPatchFileSize, bytes, LongerFile::TakeStart);
        !read.ok()) {
        s.Error("the patch code file cannot be read: " + read.message);
        return kExitBadFile;
    }
    s.session().ForgetLastRead();
    const EngineerResult r = s.Engineer().LoadPatchCode(file);
    s.MarkSent();
    if (!r.ok()) {
        s.Error(r.message);
        return kExitDeviceIo;
    }
    s.Out() << "stored the patch code of " << file << " (checksum "
            << HexText4(s.image().PatchChecksum()) << "); the mouse restarted and was read back"
            << std::endl;
    return kExitOk;
}

int CmdFactoryReset(Session& s, std::optional<LightType> light,
                    std::optional<PackagePosition> package) {
    int code = kExitOk;
    if (!ConnectForStore(s, code)) return code;
    // By default the mouse's own light type and package.
    DefaultInputs in;
    in.light = light.value_or(LightTypeFromLedMode(s.image().LEDMode()));
    in.package =
        package.value_or(s.image().Package() ? PackagePosition::RgbLed : PackagePosition::ATechLed);
    // What the mouse must hold afterwards, built the same way on a copy.
    ConfigImage expectedImage = s.image();
    PrepareFactoryImage(expectedImage, in);
    const ImageBytes expected = expectedImage.TransferBuffer();
    const ImageStoreResult r = s.transfer().FactoryRestore(in);
    if (r.outcome == ImageStoreResult::Outcome::NoDevice) return kExitNoMouse;
    if (r.outcome == ImageStoreResult::Outcome::NotIdentified) {
        s.Error("the mouse did not identify itself as an EEPROM mouse; nothing was stored");
        return kExitRefused;
    }
    code = CheckStored(s, r, expected, {0, 0});
    if (code == kExitOk) {
        s.Out() << "restored the factory image (light " << LightTypeText(in.light) << ", package "
                << (in.package == PackagePosition::RgbLed ? "1 RGB LED" : "0 A-Tech LED")
                << "); the mouse restarted and was read back" << std::endl;
    }
    return code;
}

const Field* LookUpField(Messages& m, const std::string& name) {
    const Field* f = FindField(name);
    if (!f) {
        m.Error("unknown field \"" + name + "\" ('" + std::string(kName) + " fields' lists them)");
    }
    return f;
}

int CmdGet(Session& s, const Field& f) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    s.Out() << FormatField(s.image(), f) << std::endl;
    return kExitOk;
}

int CmdSet(Session& s, const Field& f, const std::string& value) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    // A field a page edits goes through that page, with its rules and follow-up writes.
    if (const std::optional<int> paged = SetThroughPage(s, f, value)) {
        if (*paged == kExitOk) s.Out() << f.name << " = " << FormatField(s.image(), f) << std::endl;
        return *paged;
    }
    // A report-rate change restarts the mouse; the read that follows is a new one.
    s.session().ForgetLastRead();
    const std::uint64_t before = s.health().Failures();
    const FieldChange change = ApplyFieldChange(s.image(), s.transfer(), f, value);
    if (change.outcome != FieldChange::Outcome::Refused) s.MarkSent();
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
    if (!change.ok() || s.health().Failures() != before) {
        s.Error("the mouse did not take the change of " + f.name + " (device I/O failure)");
        return kExitDeviceIo;
    }
    s.Out() << f.name << " = " << FormatField(s.image(), f) << std::endl;
    return kExitOk;
}

int CmdFields(Environment& env) {
    for (const Field& f : AllFields()) {
        *env.out << f.name << "  " << FieldRange(f) << "  [" << FieldWriteText(f.write);
        if (const char* page = PageOfField(f)) *env.out << "; through " << page;
        *env.out << "]\n";
    }
    env.out->flush();
    return kExitOk;
}

// The profile the key page shows: the image's Profile field (0..2 for profile 1..3); for another
// value the window keeps the page it shows, profile 1 at first.
int CurrentProfile(const ConfigImage& image) {
    const int p = image.Profile();
    return p <= 2 ? p + 1 : 1;
}

// Characters of a UTF-8 text, for lining up columns.
std::size_t TextWidth(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string Padded(const std::string& text, std::size_t width) {
    const std::size_t w = TextWidth(text);
    return w >= width ? text : text + std::string(width - w, ' ');
}

int CmdKeys(Session& s, int profile) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    if (profile == 0) profile = CurrentProfile(s.image());
    const auto texts = s.Keys().KeyTexts(profile);
    std::size_t width = 0;
    for (const std::string& t : texts) width = std::max(width, TextWidth(t));
    for (int k = 1; k <= kSlotsPerProfile; ++k) {
        s.Out() << (k < 10 ? " " : "") << k << "  "
                << Padded(texts[static_cast<std::size_t>(k - 1)], width) << "  "
                << FormatCode(s.image().SlotCode(profile, k)) << "\n";
    }
    s.Out().flush();
    return kExitOk;
}

int CmdAssign(Session& s, int profile, int button, const std::string& function) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    std::optional<NamedFunction> f;
    if (function.rfind("macro:", 0) == 0) {
        const int slot = s.DeviceMacros().Find(Utf8ToUtf16(function.substr(6)));
        if (slot < 0) {
            s.Error(
                "the mouse holds no macro named "
                " + function.substr(6) + "
                "");
            return kExitUsage;
        }
        NamedFunction named;
        named.kind = NamedFunction::Kind::DeviceMacro;
        named.code = *s.DeviceMacros().CodeOf(slot);
        f = named;
    } else {
        f = FunctionOfText(function, s.KeyTextContext());
    }
    if (!f) {
        return s.messages().Usage("unknown function \"" + function + "\" ('" + std::string(kName) +
                                  " functions' lists the function texts, '" + kName +
                                  " keys' the buttons' functions)");
    }
    KeyEditor& keys = s.Keys();
    const KeyTarget target{KeyTarget::Kind::KeyPage, profile, button};
    const std::uint64_t before = s.health().Failures();
    const EditResult r = f->kind == NamedFunction::Kind::MenuEntry
                             ? keys.AssignMenuEntry(target, f->menuId)
                             : keys.AssignCode(target, f->code);
    switch (r.outcome) {
        case EditResult::Outcome::Refused:
            s.Error(r.message + ": button " + std::to_string(button) +
                    " is the last Left Key of profile " + std::to_string(profile) +
                    "; nothing was sent");
            return kExitRuleRefused;
        case EditResult::Outcome::Ignored:
            s.Error("\"" + function + "\" gives no code now; nothing was sent");
            return kExitRuleRefused;
        case EditResult::Outcome::Done:
            break;
    }
    code = CheckSent(s, r, before, "the assignment");
    if (code != kExitOk) return code;
    s.Out() << "profile " << profile << " button " << button << " = "
            << keys.KeyTexts(profile)[static_cast<std::size_t>(button - 1)] << " ("
            << FormatCode(s.image().SlotCode(profile, button)) << ")" << std::endl;
    return kExitOk;
}

// ---- Macros ----

std::string KeyNameOfUsage(std::uint8_t usage) {
    const std::string_view name = UsageName(usage);
    return name.empty() ? "Usage " + Hex2(usage) : std::string(name);
}

// The library file and its editor, loaded; false (and the exit code) when it cannot be used.
bool OpenLibrary(const std::string& file, Messages& m, std::unique_ptr<MacroLibraryEditor>& out,
                 int& code) {
    out = std::make_unique<MacroLibraryEditor>(file.empty() ? DefaultLibraryPath()
                                                            : std::filesystem::path(file));
    if (std::string error = out->Load(); !error.empty()) {
        m.Error(error);
        code = kExitBadFile;
        return false;
    }
    return true;
}

// The exit code of an editor's result; refusals are told on the error stream.
int MacroExit(Messages& m, const MacroResult& r, int refusedCode = kExitRuleRefused) {
    switch (r.outcome) {
        case MacroResult::Outcome::Done:
            return kExitOk;
        case MacroResult::Outcome::Ignored:
            m.Error("nothing was changed");
            return kExitRuleRefused;
        case MacroResult::Outcome::Refused:
            m.Error(r.message);
            if (r.fileFailure) return kExitBadFile;
            return r.messageKey.empty() ? refusedCode : kExitRuleRefused;
    }
    return kExitOk;
}

int CmdLibrary(const std::vector<std::string>& args, const std::string& file, Environment& env,
               Messages& m) {
    std::unique_ptr<MacroLibraryEditor> lib;
    int code = kExitOk;
    if (!OpenLibrary(file, m, lib, code)) return code;
    std::ostream& out = *env.out;
    const std::string verb = args.empty() ? "list" : args[0];
    const auto slotOf = [&](const std::string& name) {
        const int slot = lib->Find(Utf8ToUtf16(name));
        if (slot < 0) m.Error("no macro named \"" + name + "\" in the library");
        return slot;
    };
    if (verb == "list") {
        for (const std::u16string& name : lib->Names()) out << Utf16ToUtf8(name) << "\n";
        return kExitOk;
    }
    if (verb == "new") return MacroExit(m, lib->New(Utf8ToUtf16(args[1])));
    if (verb == "import") return MacroExit(m, lib->ImportOne(args[1]), kExitBadFile);
    if (verb == "import-all") return MacroExit(m, lib->ImportAll(args[1]), kExitBadFile);
    if (verb == "export-all") return MacroExit(m, lib->ExportAll(args[1]), kExitBadFile);
    const int slot = slotOf(args[1]);
    if (slot < 0) return kExitUsage;
    if (verb == "rename") return MacroExit(m, lib->Rename(slot, Utf8ToUtf16(args[2])));
    if (verb == "delete") return MacroExit(m, lib->Delete(slot));
    if (verb == "show") {
        out << lib->Lines(slot).Text(KeyNameOfUsage);
        return kExitOk;
    }
    if (verb == "export") return MacroExit(m, lib->ExportOne(slot, args[2]), kExitBadFile);
    // set NAME LINES-FILE: the lines of one macro are a few KiB at most.
    std::vector<std::uint8_t> bytes;
    if (const HostFileStatus read = ReadHostFile(args[2], kMaxMacroLinesFile, bytes); !read.ok()) {
        m.Error("cannot read the macro's lines: " + read.message);
        return kExitBadFile;
    }
    const std::string text(bytes.begin(), bytes.end());
    std::string error;
    const std::optional<MacroLines> lines = MacroLines::ParseText(text, &error);
    if (!lines) {
        m.Error(args[2] + ": " + error);
        return kExitBadFile;
    }
    return MacroExit(m, lib->SetLines(slot, *lines));
}

int CmdMacros(Session& s) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    for (const DeviceMacro& mac : s.DeviceMacros().List()) {
        s.Out() << mac.slot + 1 << "  " << MacroKeyCodeText(mac.address) << "  "
                << mac.RecordLength() << " bytes  " << Utf16ToUtf8(mac.Name()) << std::endl;
    }
    return kExitOk;
}

int CmdMacro(Session& s, const std::vector<std::string>& args, const std::string& file) {
    int code = kExitOk;
    const std::string& verb = args[0];
    std::unique_ptr<MacroLibraryEditor> lib;
    std::optional<LibraryRecord> record;
    if (verb == "add") {
        if (!OpenLibrary(file, s.messages(), lib, code)) return code;
        const int slot = lib->Find(Utf8ToUtf16(args[1]));
        if (slot < 0) {
            s.Error("no macro named \"" + args[1] + "\" in the library");
            return kExitUsage;
        }
        record = lib->Library().Slot(static_cast<std::size_t>(slot));
    }
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    DeviceMacroEditor& macros = s.DeviceMacros();
    const std::uint64_t before = s.health().Failures();
    MacroResult r;
    if (verb == "add") {
        r = macros.Add(*record);
    } else if (verb == "delete") {
        const int slot = macros.Find(Utf8ToUtf16(args[1]));
        if (slot < 0) {
            s.Error("the mouse holds no macro named \"" + args[1] + "\"");
            return kExitUsage;
        }
        r = macros.Delete(slot);
    } else if (verb == "export") {
        return MacroExit(s.messages(), macros.ExportArea(args[1]), kExitBadFile);
    } else {
        r = macros.ImportArea(args[1]);
    }
    if ((code = MacroExit(s.messages(), r, kExitBadFile)) != kExitOk) return code;
    s.MarkSent();
    if (!macros.LastSent() || s.health().Failures() != before) {
        s.Error("the mouse did not take the macro memory (device I/O failure)");
        return kExitDeviceIo;
    }
    return kExitOk;
}

// The text a key page label shows for a button of this kind.
std::string KindText(Session& s, ButtonKind kind) {
    std::string_view key;
    switch (kind) {
        case ButtonKind::Middle:
            key = "Str212";
            break;
        case ButtonKind::Back:
            key = "Str213";
            break;
        case ButtonKind::Forward:
            key = "Str214";
            break;
        case ButtonKind::CpiCycle:
            key = "Str221";
            break;
        case ButtonKind::CpiUp:
            key = "Str222";
            break;
        case ButtonKind::CpiDown:
            key = "Str223";
            break;
        case ButtonKind::GunKey:
            return "gun key (a fire macro)";
        default:
            return "matching";
    }
    return "\"" + s.host().FirstLanguageText(key) + "\"";
}

int CmdComboOption(Session& s, int option, bool on) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    KeyEditor& keys = s.Keys();
    const int profile = CurrentProfile(s.image());
    const ComboState before = keys.Combo();
    const auto state = [](bool v) { return v ? "on" : "off"; };
    const auto caption = [&](int n) {
        return OneLine(s.host().FirstLanguageText("Str70" + std::to_string(n - 1)));
    };
    if (before.OptionOn(option) == on) {
        s.Out() << "combo option " << option << " is " << state(on) << " already ("
                << caption(option) << ")" << std::endl;
        return kExitOk;
    }
    // The rules of the click, told before it is made.
    if (option == 8 && profile != 2) {
        s.Error("combo option 8 is offered in profile 2 only; the current profile is " +
                std::to_string(profile) + "; nothing was sent");
        return kExitRuleRefused;
    }
    const ButtonKind needs = ComboOptionNeeds(option);
    bool found = false;
    for (int k = 1; k <= kSlotsPerProfile; ++k) {
        if (keys.KindOf(s.image().SlotCode(profile, k)) == needs) found = true;
    }
    if (!found) {
        s.Error("combo option " + std::to_string(option) + " needs a " + KindText(s, needs) +
                " button in the current profile " + std::to_string(profile) + "; nothing was sent");
        return kExitRuleRefused;
    }
    const std::uint64_t failures = s.health().Failures();
    const EditResult r = keys.ToggleComboOption(option, profile);
    if (!r.ok()) {
        s.Error("combo option " + std::to_string(option) + " cannot be switched " + state(on) +
                " now; nothing was sent");
        return kExitRuleRefused;
    }
    code = CheckSent(s, r, failures, "the combination option");
    if (code != kExitOk) return code;
    // The option, and the others the click switched with it.
    const ComboState after = keys.Combo();
    for (int n = 1; n <= 8; ++n) {
        if (n != option && after.OptionOn(n) == before.OptionOn(n)) continue;
        s.Out() << "combo option " << n << " " << state(after.OptionOn(n)) << " (" << caption(n)
                << ")\n";
    }
    s.Out().flush();
    return kExitOk;
}

int CmdFunctions(Environment& env) {
    const Languages languages = Languages::LoadBuiltIn();
    CodeTextContext context;
    context.text = [&languages](std::string_view key) { return languages.LanguageText(1, key); };
    std::ostream& out = *env.out;

    out << "Function menu entries, by text or control name:\n";
    std::size_t width = 0;
    for (const MenuEntry& e : MenuEntries())
        width = std::max(width, TextWidth(context.text(e.textKey)));
    for (const MenuEntry& e : MenuEntries()) {
        const std::string text = context.text(e.textKey);
        out << "  " << Padded(text, width) << "  " << e.name;
        const std::optional<NamedFunction> byText = FunctionOfText(text, context);
        if (byText && byText->menuId != e.id) {
            out << "  (the text gives " << FindMenuEntry(byText->menuId)->name << ")";
        }
        out << "\n";
    }

    out << "Keyboard combinations: Ctrl, Shift, Alt, Win, then up to two keys, joined by \"+\"\n"
           "(Ctrl+Shift+A). The keys (a name that a menu entry has as well, by its code):\n";
    std::string line = " ";
    std::vector<std::string_view> named;
    for (int usage = 1; usage <= 0xFF; ++usage) {
        const auto u = static_cast<std::uint8_t>(usage);
        const std::string_view name = UsageName(u);
        if (name.empty() || std::find(named.begin(), named.end(), name) != named.end()) continue;
        named.push_back(name);
        std::string item(name);
        const std::optional<NamedFunction> f = FunctionOfText(name, context);
        if (!f || f->kind != NamedFunction::Kind::Keyboard) {
            item += " (" + FormatCode({code_type::kKeyboard, 0x00, u, 0x00}) + ")";
        }
        if (line.size() + item.size() + 2 > 100) {
            out << line << "\n";
            line = " ";
        }
        line += " " + item + ",";
    }
    if (line.size() > 1) line.pop_back();
    out << line << "\n";
    out << "Device macros: by their names, as '" << kName << " keys' shows them.\n"
        << "Any code: 8 hexadecimal digits (01010000 = left button).\n";
    out.flush();
    return kExitOk;
}

int CmdWatch(Session& s, long count, std::optional<double> timeoutSeconds) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    Environment& env = s.env();
    Clock& clock = *env.clock;
    DeviceLink& link = s.link();

    // The listener and the device announcements wake the loop through an eventfd; in between it
    // sleeps until the next poll or the deadline (or the stop descriptor turns readable).
    const int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    struct CloseFd {
        int fd;
        ~CloseFd() {
            if (fd >= 0) close(fd);
        }
    } closeWake{wakeFd};
    const auto wake = [wakeFd] {
        const std::uint64_t one = 1;
        if (wakeFd < 0) return;
        [[maybe_unused]] ssize_t written = write(wakeFd, &one, sizeof one);
    };
    std::atomic<bool> deviceChanged{false};
    TPrimeThread listener(link, clock, wake);
    // Devices arriving and leaving (the system's announcements, or the listener finding the mouse
    // gone) run the poll at once, as in the window; the 3.5 s poll stays as the fallback.
    const auto onDeviceChange = [&] {
        deviceChanged = true;
        wake();
    };
    listener.SetGoneObserver(onDeviceChange);
    DeviceWatch* watch = link.Watch();
    if (watch) watch->SetObserver(onDeviceChange);
    s.host().watching = true;
    s.messages().Note("watching " + s.InterfacePath() + " (Ctrl-C ends)");
    listener.Start();

    const auto pollInterval = Clock::Duration{3500};
    auto nextPoll = clock.Now() + pollInterval;
    std::optional<Clock::TimePoint> deadline;
    if (timeoutSeconds) {
        deadline = clock.Now() + Clock::Duration{static_cast<long>(*timeoutSeconds * 1000)};
    }
    const auto stopped = [&] { return env.stop && env.stop->load(); };
    while (!stopped()) {
        listener.DrainRefreshes();
        if (count > 0 && s.host().events >= count) break;
        if (deadline && clock.Now() >= *deadline) break;
        const bool changed = deviceChanged.exchange(false);
        if (changed && watch) watch->TakeChanges();
        if (link.DevTimerEnabled() && (changed || clock.Now() >= nextPoll)) {
            link.DevTimerTimer();
            nextPoll = clock.Now() + pollInterval;
        }
        std::optional<Clock::TimePoint> until;
        if (link.DevTimerEnabled()) until = nextPoll;
        if (deadline && (!until || *deadline < *until)) until = deadline;
        int waitMs = -1;
        if (until) {
            waitMs = static_cast<int>(std::clamp<Clock::Duration::rep>(
                (*until - clock.Now()).count(), 0, std::numeric_limits<int>::max()));
        }
        // Without a descriptor that tells of a stop, or of the other wake-ups, look now and then.
        if (env.stopFd < 0 || wakeFd < 0) waitMs = waitMs < 0 ? 50 : std::min(waitMs, 50);
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {env.stopFd, POLLIN, 0}};
        if (poll(fds, 2, waitMs) > 0 && (fds[0].revents & POLLIN)) {
            std::uint64_t wakes = 0;
            [[maybe_unused]] ssize_t drained = read(wakeFd, &wakes, sizeof wakes);
        }
    }
    if (watch) watch->SetObserver(nullptr);
    listener.Stop();
    listener.DrainRefreshes();
    s.host().watching = false;
    return kExitOk;
}

// A number of seconds; nothing for a text that is no number.
std::optional<double> ParseSeconds(const std::string& text) {
    try {
        std::size_t used = 0;
        const double v = std::stod(text, &used);
        if (used != text.size()) return std::nullopt;
        return v;
    } catch (const std::out_of_range&) {
        return std::numeric_limits<double>::infinity();
    } catch (...) {
        return std::nullopt;
    }
}

bool ParseOptions(const std::vector<std::string>& args, Options& o, Messages& m, int& code) {
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--virtual") {
            o.useVirtual = true;
        } else if (a.rfind("--virtual=", 0) == 0) {
            o.useVirtual = true;
            o.virtualFile = a.substr(10);
            if (o.virtualFile.empty()) {
                code = m.Usage("--virtual= needs a file name");
                return false;
            }
        } else if (a == "--trace") {
            if (i + 1 >= args.size()) {
                code = m.Usage("--trace needs a file name");
                return false;
            }
            o.trace = args[++i];
            if (o.trace->empty()) {
                code = m.Usage("--trace needs a file name");
                return false;
            }
        } else if (a.rfind("--trace=", 0) == 0) {
            o.trace = a.substr(8);
            if (o.trace->empty()) {
                code = m.Usage("--trace= needs a file name");
                return false;
            }
        } else if (a == "--library") {
            if (i + 1 >= args.size()) {
                code = m.Usage("--library needs a file name");
                return false;
            }
            o.library = args[++i];
        } else if (a.rfind("--library=", 0) == 0) {
            o.library = a.substr(10);
        } else if (!a.empty() && a[0] == '-') {
            code = m.Usage("unknown option " + a);
            return false;
        } else {
            break;
        }
    }
    if (i < args.size()) {
        o.command = args[i];
        o.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    }
    return true;
}

const Verb* FindPageVerb(const std::string& name) {
    for (const Verb& v : PageVerbs()) {
        if (v.name == name) return &v;
    }
    return nullptr;
}

// Checks a command's words (the command, then its arguments) before the mouse is opened; returns
// kExitOk, or the exit code after telling why.
int CheckCommand(const std::vector<std::string>& words, bool inBatch, Messages& m, Command& c) {
    c.name = words.front();
    c.args.assign(words.begin() + 1, words.end());
    const auto need = [&](std::size_t n) { return c.args.size() == n; };
    if (inBatch) {
        if (c.name.rfind('-', 0) == 0) {
            return m.Usage("options go before 'batch' on the command line, not into its script");
        }
        if (c.name == "watch" || c.name == "batch" || c.name == "help") {
            return m.Usage(c.name + " cannot run in a batch");
        }
    }
    if (c.name == "list" || c.name == "info" || c.name == "fields" || c.name == "functions") {
        if (!need(0)) return m.Usage(c.name + " takes no arguments");
    } else if (c.name == "read" || c.name == "load") {
        if (!need(1)) return m.Usage(c.name + " needs a FILE");
    } else if (c.name == "reset") {
        if (!need(1)) return m.Usage("reset needs 1, 2 or 3");
        long n = 0;
        if (const int code = NumberArgument(m, "reset needs 1, 2 or 3", c.args[0], 1, 3, n))
            return code;
        c.number = static_cast<int>(n);
    } else if (c.name == "get" || c.name == "set") {
        if (!need(c.name == "get" ? 1 : 2)) {
            return m.Usage(c.name == "get" ? "get needs a FIELD" : "set needs FIELD VALUE");
        }
        c.field = LookUpField(m, c.args[0]);
        if (!c.field) return kExitUnknownField;
        if (c.name == "set") {
            if (c.field->write == FieldWrite::ReadOnly) {
                m.Error(c.field->name + " is read-only");
                return kExitUnknownField;
            }
            ConfigImage scratch;
            if (auto why = ParseAndSetField(scratch, *c.field, c.args[1])) {
                return why->outOfRange ? m.OutOfRange(why->message) : m.Usage(why->message);
            }
        }
    } else if (c.name == "keys") {
        if (c.args.size() > 1) return m.Usage("keys takes one PROFILE (1, 2 or 3) at most");
        long p = 0;
        if (need(1)) {
            if (const int code =
                    NumberArgument(m, "keys: PROFILE is 1, 2 or 3", c.args[0], 1, kProfileCount, p))
                return code;
        }
        c.profile = static_cast<int>(p);
    } else if (c.name == "assign") {
        if (!need(3)) return m.Usage("assign needs PROFILE BUTTON FUNCTION");
        long p = 0, b = 0;
        if (const int code =
                NumberArgument(m, "assign: PROFILE is 1, 2 or 3", c.args[0], 1, kProfileCount, p))
            return code;
        if (const int code =
                NumberArgument(m, "assign: BUTTON is 1..12", c.args[1], 1, kSlotsPerProfile, b))
            return code;
        c.profile = static_cast<int>(p);
        c.number = static_cast<int>(b);
    } else if (c.name == "combo-option") {
        if (!need(2)) return m.Usage("combo-option needs N (1..8) and on or off");
        if (c.args[1] != "on" && c.args[1] != "off") {
            return m.Usage("combo-option: say on or off");
        }
        long n = 0;
        if (const int code = NumberArgument(m, "combo-option: N is 1..8", c.args[0], 1, 8, n))
            return code;
        c.number = static_cast<int>(n);
        c.on = c.args[1] == "on";
    } else if (c.name == "library") {
        static const std::map<std::string, std::size_t> kArgs{
            {"list", 0}, {"new", 1},    {"rename", 2}, {"delete", 1},     {"show", 1},
            {"set", 2},  {"import", 1}, {"export", 2}, {"export-all", 1}, {"import-all", 1}};
        const auto verb = kArgs.find(c.args.empty() ? "list" : c.args[0]);
        if (verb == kArgs.end()) return m.Usage("library: unknown operation \"" + c.args[0] + "\"");
        if (!c.args.empty() && c.args.size() != verb->second + 1)
            return m.Usage("library " + verb->first + " takes " + std::to_string(verb->second) +
                           " argument(s)");
    } else if (c.name == "macros") {
        if (!need(0)) return m.Usage("macros takes no arguments");
    } else if (c.name == "macro") {
        if (!need(2) || (c.args[0] != "add" && c.args[0] != "delete" && c.args[0] != "export" &&
                         c.args[0] != "import"))
            return m.Usage("macro needs add NAME, delete NAME, export FILE or import FILE");
    } else if (c.name == "xdata") {
        const bool read = !c.args.empty() && c.args[0] == "read";
        const bool write = !c.args.empty() && c.args[0] == "write";
        const bool preset = !c.args.empty() && c.args[0] == "preset";
        if (!((read && need(2)) || (write && need(3)) || (preset && need(1)))) {
            return m.Usage("xdata needs read ADDR, write ADDR VALUE or preset");
        }
        if (!preset) {
            if (const int code =
                    HexArgument(m, "xdata: ADDR is 1 to 4 hexadecimal digits", c.args[1], 4))
                return code;
        }
        if (write) {
            if (const int code =
                    HexArgument(m, "xdata: VALUE is 1 or 2 hexadecimal digits", c.args[2], 2))
                return code;
        }
    } else if (c.name == "identity") {
        if (!need(2)) return m.Usage("identity needs MANU PROD (decimal numbers)");
        // Up to 999 is taken as the engineer page takes it (256 and more become 255).
        for (const std::string& a : c.args) {
            long v = 0;
            if (const int code = NumberArgument(
                    m, "identity: MANU and PROD are decimal numbers 0..999", a, 0, 999, v))
                return code;
            if (a[0] == '-' || a[0] == '+') return m.Usage("identity: MANU and PROD take digits");
        }
    } else if (c.name == "usb-id") {
        const std::string what = "usb-id needs VID PID, each exactly 4 hexadecimal digits";
        if (!need(2)) return m.Usage(what);
        for (const std::string& a : c.args) {
            if (const int code = HexArgument(m, what, a, 4)) return code;
            if (a.size() != 4) return m.Usage(what);
        }
    } else if (c.name == "usb-string") {
        if (!need(1)) return m.Usage("usb-string needs one TEXT (quote it when it has blanks)");
        if (c.args[0].size() > kUsbDescSize) {
            return m.OutOfRange("usb-string: TEXT has at most 16 characters");
        }
    } else if (c.name == "patch") {
        if (!need(1)) return m.Usage("patch needs a FILE");
    } else if (c.name == "factory-reset") {
        for (std::size_t i = 0; i < c.args.size(); ++i) {
            const std::string& a = c.args[i];
            if (a == "--light" && i + 1 < c.args.size()) {
                const std::string& v = c.args[++i];
                if (v != "RGB" && v != "Sync" && v != "NT") {
                    return m.Usage("factory-reset: --light is RGB, Sync or NT");
                }
                c.light = LightTypeFromText(v);
            } else if (a == "--package" && i + 1 < c.args.size()) {
                long v = 0;
                if (const int code = NumberArgument(m, "factory-reset: --package is 0 or 1",
                                                    c.args[++i], 0, 1, v))
                    return code;
                c.package = v == 1 ? PackagePosition::RgbLed : PackagePosition::ATechLed;
            } else {
                return m.Usage("factory-reset takes --light RGB|Sync|NT and --package 0|1 only");
            }
        }
    } else if (c.name == "watch") {
        for (std::size_t i = 0; i < c.args.size(); ++i) {
            const std::string& a = c.args[i];
            if ((a == "--count" || a == "--timeout") && i + 1 < c.args.size()) {
                const std::string& v = c.args[++i];
                if (a == "--count") {
                    long n = 0;
                    if (const int code =
                            NumberArgument(m, "--count needs a whole number of events, 0 or more",
                                           v, 0, std::numeric_limits<long>::max() - 1, n))
                        return code;
                    c.watchCount = n;
                } else {
                    const std::optional<double> seconds = ParseSeconds(v);
                    if (!seconds) return m.Usage("--timeout needs a number of seconds");
                    if (!(*seconds >= 0) || *seconds > 1e9) {
                        return m.OutOfRange("--timeout is 0..1000000000 seconds");
                    }
                    c.watchTimeout = seconds;
                }
            } else {
                return m.Usage("watch takes --count N and --timeout S only");
            }
        }
    } else if (const Verb* verb = FindPageVerb(c.name)) {
        return verb->check(c, m);
    } else {
        return m.Usage("unknown command \"" + c.name + "\"");
    }
    return kExitOk;
}

// Commands that need neither the mouse nor the system's HID interfaces.
bool RunsWithoutSession(const Command& c) {
    return c.name == "fields" || c.name == "functions" || c.name == "library";
}

int RunWithoutSession(const Command& c, Environment& env, Messages& m) {
    if (c.name == "library") return CmdLibrary(c.args, c.library, env, m);
    return c.name == "fields" ? CmdFields(env) : CmdFunctions(env);
}

// The words a snapshot taken before a command's store is named by. Empty where the store names
// itself (the resets, file loads, the factory restore, patch code, restores of the history).
std::string OperationWords(const Command& c) {
    const auto arg = [&](std::size_t i) { return i < c.args.size() ? c.args[i] : std::string(); };
    if (c.name == "assign") {
        return "Assign profile " + std::to_string(c.profile) + " button " +
               std::to_string(c.number);
    }
    if (c.name == "combo-option") {
        return "Combination option " + std::to_string(c.number) + (c.on ? " on" : " off");
    }
    if (c.name == "macro" && arg(0) == "add") return "Add device macro " + arg(1);
    if (c.name == "macro" && arg(0) == "delete") return "Delete device macro " + arg(1);
    if (c.name == "macro" && arg(0) == "import") return "Import device macros from " + arg(1);
    if (c.name == "recoil" && arg(0) == "confirm") return "Confirm recoil macro";
    if (c.name == "recoil" && arg(0) == "import") return "Import recoil area file " + arg(1);
    if (c.name == "set" || c.name == "identity" || c.name == "usb-id" || c.name == "usb-string" ||
        c.name == "fire" || c.name == "cpi" || c.name == "light" || c.name == "rate") {
        std::string words = "tkmvctl " + c.name;
        for (const std::string& a : c.args) words += " " + a;
        return words;
    }
    return {};
}

int RunCommand(Session& s, const Command& c) {
    // The image before the command changes it: what a snapshot taken before its store keeps.
    ImageTransfer::Operation operation(s.transfer(), OperationWords(c));
    if (const Verb* verb = FindPageVerb(c.name)) return verb->run(s, c);
    if (c.name == "list") return CmdList(s);
    if (c.name == "info") return CmdInfo(s);
    if (c.name == "read") return CmdRead(s, c.args[0]);
    if (c.name == "load") return CmdLoad(s, c.args[0]);
    if (c.name == "reset") return CmdReset(s, c.number);
    if (c.name == "get") return CmdGet(s, *c.field);
    if (c.name == "set") return CmdSet(s, *c.field, c.args[1]);
    if (c.name == "keys") return CmdKeys(s, c.profile);
    if (c.name == "assign") return CmdAssign(s, c.profile, c.number, c.args[2]);
    if (c.name == "combo-option") return CmdComboOption(s, c.number, c.on);
    if (c.name == "macros") return CmdMacros(s);
    if (c.name == "macro") return CmdMacro(s, c.args, c.library);
    if (c.name == "xdata") return CmdXData(s, c.args);
    if (c.name == "identity") return CmdIdentity(s, c.args[0], c.args[1]);
    if (c.name == "usb-id") return CmdUsbId(s, c.args[0], c.args[1]);
    if (c.name == "usb-string") return CmdUsbString(s, c.args[0]);
    if (c.name == "patch") return CmdPatch(s, c.args[0]);
    if (c.name == "factory-reset") return CmdFactoryReset(s, c.light, c.package);
    return CmdWatch(s, c.watchCount, c.watchTimeout);
}

// `batch SCRIPT`: every line is checked first, then the commands run one after another on one
// session; the first that fails ends the batch with its exit code.
int RunBatch(const Options& o, Environment& env, Messages& m) {
    if (o.args.size() != 1)
        return m.Usage("batch needs a SCRIPT (a file, or - for standard input)");
    const std::string& name = o.args[0];
    // The whole script is read first, within its limits, through the host-file library for a
    // file (a folder, FIFO or device is refused without waiting).
    std::optional<std::string> script;
    std::string why;
    if (name == "-") {
        script = env.in ? ReadScriptStream(*env.in, &why) : std::nullopt;
    } else {
        std::vector<std::uint8_t> bytes;
        const HostFileStatus read = ReadHostFile(name, kMaxScriptSize, bytes);
        if (read.ok()) script = std::string(bytes.begin(), bytes.end());
        why = read.error == HostFileError::TooLarge
                  ? "the script is larger than " + std::to_string(kMaxScriptSize) + " bytes"
                  : read.message;
    }
    const std::optional<std::vector<std::string>> lines =
        script ? ScriptLines(*script, &why) : std::nullopt;
    if (!lines) {
        m.Error("cannot read the script \"" + name + "\"" + (why.empty() ? "" : ": " + why));
        return kExitBadFile;
    }
    std::vector<std::pair<int, Command>> commands;
    for (int line = 1; line <= static_cast<int>(lines->size()); ++line) {
        const std::string& text = (*lines)[static_cast<std::size_t>(line - 1)];
        m.SetLine(line);
        std::string error;
        const std::optional<std::vector<std::string>> words = SplitScriptLine(text, &error);
        if (!words) return m.Usage(error);
        if (words->empty()) continue;
        Command c;
        if (const int code = CheckCommand(*words, true, m, c); code != kExitOk) return code;
        c.library = o.library;
        commands.emplace_back(line, std::move(c));
    }
    m.SetLine(0);

    std::unique_ptr<Session> session;
    const bool needsSession = std::any_of(commands.begin(), commands.end(), [](const auto& c) {
        return !RunsWithoutSession(c.second);
    });
    if (needsSession) {
        session = std::make_unique<Session>(env, m);
        int code = kExitOk;
        if (!session->Open(o, code)) return code;
    }
    for (const auto& [line, c] : commands) {
        m.SetLine(line);
        const long errors = m.Count();
        const int code =
            RunsWithoutSession(c) ? RunWithoutSession(c, env, m) : RunCommand(*session, c);
        if (code == kExitOk) continue;
        if (m.Count() == errors)
            m.Error(c.name + " failed (exit code " + std::to_string(code) + ")");
        m.SetLine(0);
        return session ? session->Finish(code) : code;
    }
    m.SetLine(0);
    return session ? session->Finish(kExitOk) : kExitOk;
}

}  // namespace

const std::vector<Verb>& PageVerbs() {
    static const std::vector<Verb> verbs = [] {
        std::vector<Verb> all;
        for (std::vector<Verb> (*page)() :
             {CpiVerbs, LightVerbs, PointerVerbs, FireVerbs, HistoryVerbs}) {
            std::vector<Verb> verbs = page();
            all.insert(all.end(), verbs.begin(), verbs.end());
        }
        return all;
    }();
    return verbs;
}

std::string HelpText() {
    std::string pages;
    for (const Verb& v : PageVerbs()) pages += v.help;
    return R"(Usage: tkmvctl [--virtual[=EEPROM-FILE]] [--trace FILE] COMMAND [ARGUMENTS]

Configures a USB gaming mouse with the TKMV745x controller over its HID feature reports.

Options:
  --virtual            talk to the built-in virtual mouse instead of /dev/hidraw*
  --virtual=FILE       the same, with its 2048-byte EEPROM loaded from FILE (when it exists)
                       and saved to FILE, so that its state lasts between runs
  --library FILE       the macro library file (default: $XDG_DATA_HOME/tkmv745x/
                       TKMV745x-Macro.bin, or ~/.local/share/tkmv745x/...)
  --trace FILE         write every report sent and received to FILE (the environment
                       variable TKMV_TRACE names a trace file too; --trace wins)
  -h, --help           show this text
  --version            print the program's name and version

Commands:
  list                 list the HID interfaces with the mouse's vendor and product IDs, with
                       their paths and report lengths
  info                 open and check the mouse: interface, USB IDs, device information
                       answer, memory kind, manufacturer and product numbers, accepted or
                       refused; for an accepted mouse also a short summary of its settings
  read FILE            read the mouse's whole image and save it as a profile file (2048 bytes)
  load FILE            check a profile file (2048 bytes or more, byte 495 = E0), write its
                       first 2048 bytes into the mouse, restart the mouse, find it again and
                       read it back; a refused file sends nothing
  reset 1|2|3          write built-in default image 1, 2 or 3 into the mouse (keeping the
                       mouse's own patch code), restart it, find it again and read it back
  get FIELD            print one field of the mouse's image
  set FIELD VALUE      change one field and send it the way the configuration program does
                       (a working-copy write, or the section store that field's editor uses).
                       A field a page edits is set through that page's editor ('fields'
                       names the page), with its limits, its refusals and the writes that
                       follow: ModeN moves the shown effect off a disabled one, a CPI level's
                       value makes the mouse apply the level again (levels in use only),
                       FireNTime rewrites the buttons of Fire KeyN, LEDMode is 'light type'
                       (the factory image for the type), Profile switches as the profile
                       buttons do, a button keeps profile 1's last Left Key. A value beyond
                       the field's limit is refused
  fields               list the fields: the values each takes, how it is written and the page
                       set goes through
  keys [PROFILE]       the twelve buttons of profile 1, 2 or 3 (the current profile when none
                       is given), one line each: number, text as the key page shows it (first
                       language), code in 8 hexadecimal digits
  assign PROFILE BUTTON FUNCTION
                       give button 1..12 of profile 1..3 a new function and send it as the key
                       page's menu does (the three profile sections stored, the profile
                       reloaded). FUNCTION is 8 hexadecimal digits or a text as 'keys' prints
                       it: a menu entry's text ("DPI Up", "Fire Key1") or control name
                       ("Key_WWWForward"; where entries share a text, "Forward", the text gives
                       the first), a keyboard combination ("Ctrl+Shift+A"), a device macro's
                       name (menu entries and keys come first), or macro:NAME for the device
                       macro NAME. Profile 1 keeps a Left Key.
  functions            list the texts assign takes: the menu entries, the key names
  combo-option N on|off
                       switch combination option N (1..8) of the key page on or off as a click
                       on it does in the current profile, with the options that go off with
                       it; asking for the state it has changes nothing. The profile must have
                       the button the option needs; option 8 is offered in profile 2 only
  library [list]       the names of the PC macro library (no mouse needed)
  library new NAME | rename OLD NEW | delete NAME
                       change the library list (names of at most 8 characters; a name in use
                       is refused)
  library show NAME    the macro's lines: a delay-mode header ("10" record, "01"+ms default,
                       "00" none), then one event a line: "0 MS" delay, "1 KEY CODE:82UU" /
                       "2 KEY CODE:02UU" key press/release (UU = HID usage), "1 Ctrl CODE:8101"
                       modifier, "1 LeftKey CODE:00A1" button, "3 04XXYY" move, "7 FDNN"
                       repeat start, "8 FC" repeat end
  library set NAME LINES-FILE
                       replace the macro's events by the lines of LINES-FILE (as show prints
                       them; # begins a comment); more than 256 bytes is refused
  library import FILE | import-all FILE
                       add a single-macro file (272 bytes) / replace the library by a library
                       file (27200 bytes); a short, foreign or duplicate file changes nothing
  library export NAME FILE | export-all FILE
                       write one macro (272 bytes) / the whole library (27200 bytes)
  macros               the mouse's macro list: number, code, record length, name
  macro add NAME       copy the library macro NAME into the mouse (15 macros, 512 bytes)
  macro delete NAME    remove a device macro; buttons of later macros follow them, buttons of
                       the removed one become Key Off (all three profiles)
  macro export FILE | import FILE
                       the mouse's macro memory as a 512-byte file; a shorter or foreign file
                       changes nothing
  xdata read ADDR      read one byte of the controller's XDATA space (ADDR in hexadecimal)
  xdata write ADDR VALUE
                       write one byte (VALUE in hexadecimal) to XDATA
  xdata preset         write the engineer page's XDATA preset: 7241 = 01, 7242 = 06, 7243 = 01
  identity MANU PROD   store the manufacturer and product numbers (decimal; 256 and more
                       become 255) in the mouse's identity block. The program refuses a mouse
                       whose pair it does not accept the next time it finds it
  usb-id VID PID       set the USB vendor and product IDs (4 hexadecimal digits each); the
                       mouse reports them when it is plugged in again
  usb-string TEXT      set the USB product string (at most 16 characters)
  patch FILE           Load Patch Code: header (file bytes 0..15) and patch code (16..527) of
                       FILE stored with their checksum; the mouse restarts and is read back
  factory-reset [--light RGB|Sync|NT] [--package 0|1]
                       the engineer page's Default: every section rebuilt from the built-in
                       factory defaults (by default for the mouse's own light type and
                       package), device macros emptied, fire macro names reset, stored as a
                       whole image; the mouse restarts and is read back
)" + pages +
           R"(  watch [--count N] [--timeout S]
                       print the status events the mouse sends, one line each, until
                       interrupted (Ctrl-C or SIGTERM), N events were printed, or S seconds
                       passed: "cpi L" (current CPI level L = 1..8), "profile P" (P = 1..3),
                       "connected" when the mouse was found and read again
  batch SCRIPT         run the commands of SCRIPT (a file, or - for standard input), one a
                       line, written as on the command line without the options: double
                       quotes around texts with blanks, # begins a comment, blank lines are
                       skipped. Every line is checked before the mouse is opened. The mouse is
                       found and read once; the commands then work on that image and
                       connection as the window does: it is read again only after load, reset
                       or a report-rate change, and by read FILE after a change (a new read,
                       as the window's save does). The first failing line ends the batch with
                       its exit code ("tkmvctl: line 3: ..."). watch and batch cannot run in a
                       batch

Values: decimal numbers (or 0x-prefixed hexadecimal); registers, VID, PID in hexadecimal;
key codes as 8 hexadecimal digits ("01010000" = left button); USBDesc as text.

Exit codes:
  0  success
  1  device I/O failure: a transfer failed, the mouse vanished or did not come back
  2  bad command line: an unknown command or option, a missing or extra argument, a value
     that is not a number (or not the hexadecimal digits, name or word asked for), an
     unknown FUNCTION of assign
  3  no mouse found
  4  identity refused (manufacturer or product number), or not a TKMV745x I2C-EEPROM mouse
  5  bad file: a profile file that is missing, too short or without the storage mark, or an
     EEPROM, trace, script, patch code, macro lines, macro library, gun-key list or desktop
     settings file that cannot be read or written (or that another program keeps locked)
  6  unknown or read-only field
  7  value out of range: a number (or a text's length) beyond what the field or the
     command takes, a CPI value not in the table, an effect the light type lacks; nothing
     was sent
  8  refused by a rule of the page: the last Left Key of profile 1, a combination option
     without the button it needs, a CPI level not in use, a disabled effect, an LED count
     for a light other than NT; nothing was sent
)";
}

int Run(const std::vector<std::string>& args, Environment& env) {
    Messages m(*env.err);
    Options o;
    int code = kExitOk;
    if (!ParseOptions(args, o, m, code)) return code;
    if (o.help || o.command == "help") {
        *env.out << HelpText();
        env.out->flush();
        return kExitOk;
    }
    if (o.version) {
        *env.out << kName << ' ' << TKMV_VERSION << std::endl;
        return kExitOk;
    }
    if (o.command.empty()) return m.Usage("no command given");
    if (o.command == "batch") return RunBatch(o, env, m);

    // Everything that can be refused without the mouse is refused before it is opened.
    std::vector<std::string> words{o.command};
    words.insert(words.end(), o.args.begin(), o.args.end());
    Command c;
    code = CheckCommand(words, false, m, c);
    if (code != kExitOk) return code;
    c.library = o.library;
    if (RunsWithoutSession(c)) return RunWithoutSession(c, env, m);

    Session s(env, m);
    if (!s.Open(o, code)) return code;
    return s.Finish(RunCommand(s, c));
}

}  // namespace tkmv::cli
