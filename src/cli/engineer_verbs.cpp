// tkmvctl's commands for the engineer page: XDATA, the identity and USB numbers, the USB string,
// the patch code and the factory image. Each calls the engineer editor as the page's control
// does.

#include "cli/verbs.h"
#include "files/host_file.h"

namespace tkmv::cli {

namespace {

// The outcome of an engineer edit: an ignored text is a usage error, a failure an I/O error.
int CheckEngineer(Session& s, const EngineerResult& r, std::uint64_t failuresBefore,
                  const std::string& what) {
    // An Ignored result means nothing went out, so it becomes a usage error before MarkSent is
    // called. When the editor gave no message, the text is built from `what`, e.g. "the VID:
    // nothing to send".
    if (r.outcome == EngineerResult::Outcome::Ignored) {
        return s.messages().Usage(r.message.empty() ? what + ": nothing to send" : r.message);
    }
    // Every outcome other than Ignored counts as a send, failures included, so the session records
    // it before judging the result.
    s.MarkSent();
    // A failure shows either in the result or as a rise in the session's failure counter since
    // `failuresBefore`. For example, with 3 before and 4 now, even an ok result gives
    // kExitDeviceIo.
    if (!r.ok() || s.health().Failures() != failuresBefore) {
        s.Error(r.message.empty() ? "the mouse did not take " + what + " (device I/O failure)"
                                  : r.message);
        return kExitDeviceIo;
    }
    return kExitOk;
}

// The sub-verb is lowercased in place, so RunXData can compare exact words. The argument counts
// are read 2, write 3 and preset 1. For example, "xdata Write 7241 1" passes as "write" with three
// arguments.
int CheckXData(Command& c, Messages& m) {
    const auto need = [&](std::size_t n) { return c.args.size() == n; };
    if (!c.args.empty()) c.args[0] = Lower(c.args[0]);
    const bool read = !c.args.empty() && c.args[0] == "read";
    const bool write = !c.args.empty() && c.args[0] == "write";
    const bool preset = !c.args.empty() && c.args[0] == "preset";
    if (!((read && need(2)) || (write && need(3)) || (preset && need(1)))) {
        // A wrong word or a wrong count gets the same usage text. A suggestion from DidYouMean is
        // added only when there is a first argument to compare.
        return m.Usage("xdata needs read ADDR, write ADDR VALUE or preset" +
                       (c.args.empty() ? std::string()
                                       : DidYouMean(c.args[0], {"read", "write", "preset"})));
    }
    // Read and write both carry the address in args[1]. It is checked with a width of 4, as the
    // run later parses it.
    if (!preset) {
        if (const int code =
                HexArgument(m, "address", c.args[1], 4))
            return code;
    }
    // Only write has a value in args[2], checked with a width of 2.
    if (write) {
        if (const int code =
                HexArgument(m, "value", c.args[2], 2))
            return code;
    }
    return kExitOk;
}

// RunXData relies on CheckXData: args[0] is already lowercase, and the hex arguments are known to
// parse.
int RunXData(Session& s, const Command& c) {
    const std::vector<std::string>& args = c.args;
    int code = kExitOk;
    // A refused or failed connection leaves its exit code in `code`.
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    // The failure count is taken before any device traffic, so CheckEngineer can see failures
    // counted outside the editor's result.
    const std::uint64_t before = s.health().Failures();
    EngineerEditor& e = s.Engineer();
    if (args[0] == "read") {
        const EngineerResult r = e.ReadXData(args[1]);
        if ((code = CheckEngineer(s, r, before, "the XDATA read")) != kExitOk) return code;
        // The address is dereferenced without a test because CheckXData already parsed it. It is
        // printed in HexText4 form rather than as typed.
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
    // Only preset is left here, since CheckXData admits no other word.
    const EngineerResult r = e.PresetXData();
    if ((code = CheckEngineer(s, r, before, "the XDATA preset")) != kExitOk) return code;
    s.Out() << "wrote the XDATA preset (7241 = 01, 7242 = 06, 7243 = 01)" << std::endl;
    return kExitOk;
}

int CheckIdentity(Command& c, Messages& m) {
    // Exactly two decimal arguments are required; each is range-checked in turn.
    if (c.args.size() != 2) return m.Usage("identity needs MANU PROD (decimal numbers)");
    // Up to 999 is taken as the engineer page takes it (256 and more become 255).
    for (const std::string& a : c.args) {
        long v = 0;
        // `a` refers into c.args, so comparing addresses tells the first argument from the second.
        const char* name = &a == &c.args[0] ? "manufacturer number" : "product number";
        if (const int code = NumberArgument(m, name, a, 0, 999, v)) return code;
        // A leading sign is refused even when the number is within range, e.g. "+12".
        if (a[0] == '-' || a[0] == '+') {
            return m.Usage(std::string(name) + " \"" + a + "\" takes digits only");
        }
    }
    return kExitOk;
}

int RunIdentity(Session& s, const Command& c) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    const std::uint64_t before = s.health().Failures();
    // The arguments go to the editor as text. The line printed after this reads the image, so it
    // shows what was stored rather than what was typed.
    const EngineerResult r = s.Engineer().SetIdentityNumbers(c.args[0], c.args[1]);
    if ((code = CheckEngineer(s, r, before, "the identity numbers")) != kExitOk) return code;
    s.Out() << "ManuID = " << int{s.image().ManuID()} << ", ProdID = " << int{s.image().ProdID()}
            << " (stored; checked the next time the mouse is found)" << std::endl;
    return kExitOk;
}

int CheckUsbId(Command& c, Messages& m) {
    if (c.args.size() != 2) return m.Usage("usb-id needs VID PID, each 4 hexadecimal digits");
    for (const std::string& a : c.args) {
        const std::string name = &a == &c.args[0] ? "VID" : "PID";
        // HexArgument checks the digits. The length test then refuses shorter forms such as "46d",
        // so each ID is exactly four digits.
        if (const int code = HexArgument(m, name, a, 4)) return code;
        if (a.size() != 4) return m.Usage(name + " " + a + " is not 4 hexadecimal digits");
    }
    return kExitOk;
}

int RunUsbId(Session& s, const Command& c) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    const std::uint64_t before = s.health().Failures();
    EngineerEditor& e = s.Engineer();
    // The VID goes first. If it fails, the PID is never sent. Both checks compare against the same
    // `before`, so any failure since the start counts.
    if ((code = CheckEngineer(s, e.SetVid(c.args[0]), before, "the VID")) != kExitOk) return code;
    if ((code = CheckEngineer(s, e.SetPid(c.args[1]), before, "the PID")) != kExitOk) return code;
    s.Out() << "VID = " << HexText4(s.image().VID()) << ", PID = " << HexText4(s.image().PID())
            << " (the mouse takes them when it is plugged in again)" << std::endl;
    return kExitOk;
}

int CheckUsbString(Command& c, Messages& m) {
    if (c.args.size() != 1)
        return m.Usage("usb-string needs one TEXT (quote it when it has blanks)");
    // The limit is measured in bytes of the std::string. An empty TEXT passes this check.
    if (c.args[0].size() > kUsbDescSize) {
        return m.OutOfRange("usb-string: TEXT has at most 16 characters");
    }
    return kExitOk;
}

int RunUsbString(Session& s, const Command& c) {
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    const std::uint64_t before = s.health().Failures();
    const EngineerResult r = s.Engineer().SetUsbString(c.args[0]);
    if ((code = CheckEngineer(s, r, before, "the USB string")) != kExitOk) return code;
    s.Out() << "USBDesc = " << s.image().USBDesc() << std::endl;
    return kExitOk;
}

// The file argument was checked by CheckOneFile. The connection comes first, then the file is read
// as a check before anything is sent.
int RunPatch(Session& s, const Command& c) {
    const std::string& file = c.args[0];
    int code = kExitOk;
    if (s.Connect(code) != Session::Connection::Accepted) return code;
    // A patch code file is 528 bytes; a folder, FIFO or device is refused without waiting.
    std::vector<std::uint8_t> bytes;
    // At most kPatchFileSize bytes are asked for; TakeStart is the choice for a longer file. A
    // read failure returns kExitBadFile with nothing sent.
    if (const HostFileStatus read =
            ReadHostFile(file, kPatchFileSize, bytes, LongerFile::TakeStart);
        !read.ok()) {
        s.Error("the patch code file cannot be read: " + read.message);
        return kExitBadFile;
    }
    // The patch restarts the mouse, so the last read is forgotten and the read that follows counts
    // as new.
    s.session().ForgetLastRead();
    const EngineerResult r = s.Engineer().LoadPatchCode(file);
    // The send is recorded whatever the result. Unlike CheckEngineer, there is no Ignored branch
    // and no failure-counter test; only r.ok() decides.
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

// factory-reset [--light RGB|Sync|NT] [--package 0|1]: values = {the LightType, the
// PackagePosition}, -1 for the mouse's own.
int CheckFactoryReset(Command& c, Messages& m) {
    // -1 means "keep the mouse's own". Options may come in any order, and a repeated one overrides
    // the earlier value. An option without a following argument falls to the usage error, e.g. a
    // trailing "--light".
    long light = -1;
    long package = -1;
    for (std::size_t i = 0; i < c.args.size(); ++i) {
        const std::string& a = c.args[i];
        if (a == "--light" && i + 1 < c.args.size()) {
            static const std::vector<std::string> kTypes{"RGB", "Sync", "NT"};
            const std::optional<std::size_t> type = WordArgument(m, "--light", c.args[++i], kTypes);
            // WordArgument has already reported the bad word, so only the exit code is returned.
            if (!type) return kExitUsage;
            // The LightType's enum value is kept as a long so it fits in c.values.
            light = static_cast<long>(LightTypeFromText(kTypes[*type]));
        } else if (a == "--package" && i + 1 < c.args.size()) {
            long v = 0;
            if (const int code =
                    NumberArgument(m, "--package", c.args[++i], 0, 1, v))
                return code;
            package =
                static_cast<long>(v == 1 ? PackagePosition::RgbLed : PackagePosition::ATechLed);
        } else {
            return m.Usage("factory-reset takes --light RGB|Sync|NT and --package 0|1 only");
        }
    }
    // Two entries are always stored, so RunFactoryReset can index 0 and 1 without a test.
    c.values = {light, package};
    return kExitOk;
}

int RunFactoryReset(Session& s, const Command& c) {
    int code = kExitOk;
    if (!ConnectForStore(s, code)) return code;
    // By default the mouse's own light type and package.
    DefaultInputs in;
    // The default light type comes from the image's LEDMode byte. A non-zero Package byte means
    // the RGB LED.
    in.light = LightTypeFromLedMode(s.image().LEDMode());
    in.package = s.image().Package() ? PackagePosition::RgbLed : PackagePosition::ATechLed;
    // Only values that CheckFactoryReset set (non-negative) override the mouse's own.
    if (c.values[0] >= 0) in.light = static_cast<LightType>(c.values[0]);
    if (c.values[1] >= 0) in.package = static_cast<PackagePosition>(c.values[1]);
    // What the mouse must hold afterwards, built the same way on a copy.
    ConfigImage expectedImage = s.image();
    PrepareFactoryImage(expectedImage, in);
    const ImageBytes expected = expectedImage.TransferBuffer();
    // The restore is given the same inputs as the expected image, so a correct store matches
    // `expected` byte for byte.
    const ImageStoreResult r = s.Shown(s.transfer().FactoryRestore(in));
    if (r.outcome == ImageStoreResult::Outcome::NoDevice) return kExitNoMouse;
    if (r.outcome == ImageStoreResult::Outcome::NotIdentified) {
        s.Error("the mouse did not identify itself as an EEPROM mouse; nothing was stored");
        return kExitRefused;
    }
    // CheckStored compares the stored image with `expected` and chooses the exit code. The summary
    // is printed only on success.
    code = CheckStored(s, r, expected, {0, 0});
    if (code == kExitOk) {
        s.Out() << "restored the factory image (light " << LightTypeText(in.light) << ", package "
                << (in.package == PackagePosition::RgbLed ? "1 RGB LED" : "0 A-Tech LED")
                << "); the mouse restarted and was read back" << std::endl;
    }
    return code;
}

}  // namespace

// Each entry pairs a check, which validates and may rewrite the command's arguments, with the run
// that relies on it, plus the help text.
std::vector<Verb> EngineerVerbs() {
    return {
        {"xdata", CheckXData, RunXData,
         R"(  xdata read ADDR      read one byte of the controller's XDATA space (ADDR in hexadecimal)
  xdata write ADDR VALUE
                       write one byte (VALUE in hexadecimal) to XDATA
  xdata preset         write the engineer page's XDATA preset: 7241 = 01, 7242 = 06, 7243 = 01
)"},
        {"identity", CheckIdentity, RunIdentity,
         R"(  identity MANU PROD   store the manufacturer and product numbers (decimal; 256 and more
                       become 255) in the mouse's identity block. The program refuses a mouse
                       whose pair it does not accept the next time it finds it
)"},
        {"usb-id", CheckUsbId, RunUsbId,
         R"(  usb-id VID PID       set the USB vendor and product IDs (4 hexadecimal digits each); the
                       mouse reports them when it is plugged in again
)"},
        {"usb-string", CheckUsbString, RunUsbString,
         "  usb-string TEXT      set the USB product string (at most 16 characters)\n"},
        {"patch", CheckOneFile, RunPatch,
         R"(  patch FILE           Load Patch Code: header (file bytes 0..15) and patch code (16..527) of
                       FILE stored with their checksum; the mouse restarts and is read back
)"},
        {"factory-reset", CheckFactoryReset, RunFactoryReset,
         R"(  factory-reset [--light RGB|Sync|NT] [--package 0|1]
                       the engineer page's Default: every section rebuilt from the built-in
                       factory defaults (by default for the mouse's own light type and
                       package), device macros emptied, fire macro names reset, stored as a
                       whole image; the mouse restarts and is read back
)"},
    };
}

}  // namespace tkmv::cli
