/*
 * Builds and checks the frames of the command channel: each frame is a 12-byte little-endian
 * header and a payload of u32 numbers and length-prefixed strings. EncodeRequest and EncodeAnswer
 * write a payload with PutU32 and PutString, then wrap it with Frame. The decoders run the other
 * way. DecodeFrameHeader checks the magic, version, kind and length bound. The payload decoders
 * pull fields in order through a Reader that stops at the first fault and keeps its reason.
 * RequestFault holds the request rules, and both the encoder and the decoder apply them, so
 * neither side hands over a request the other would refuse.
 */
#include "desktop/channel_message.h"

#include <algorithm>
#include <cstring>

namespace tkmv::desktop {
namespace {

constexpr std::uint8_t kMagic[4] = {'T', 'K', 'M', 'C'};
constexpr std::uint32_t kFlagJson = 1;
constexpr std::uint32_t kFlagScript = 2;

// The reason is optional: callers that pass no pointer only learn the outcome through the return
// value.
void Fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

// Least significant byte first, so 0x01020304 goes out as 04 03 02 01, the order the header
// comment gives for every u32.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutString(std::vector<std::uint8_t>& out, const std::string& s) {
    PutU32(out, static_cast<std::uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// Lays out the header at offsets 0, 4, 6, 7 and 8 as in channel_message.h. Byte 7 is always
// written as 0, because DecodeFrameHeader refuses any other value there.
std::vector<std::uint8_t> Frame(FrameKind kind, const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    out.push_back(static_cast<std::uint8_t>(kChannelVersion & 0xFF));
    out.push_back(static_cast<std::uint8_t>(kChannelVersion >> 8));
    out.push_back(static_cast<std::uint8_t>(kind));
    out.push_back(0);
    PutU32(out, static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Reads the fields of a payload in order; the first fault stops it and keeps its reason.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // The check subtracts pos_ from the size rather than adding 4 to pos_. This cannot overflow,
    // because pos_ never passes the size.
    bool U32(std::uint32_t& v, const char* what) {
        if (bytes_.size() - pos_ < 4) return Fault(std::string("the message ends inside ") + what);
        v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t{bytes_[pos_ + i]} << (8 * i);
        pos_ += 4;
        return true;
    }
    bool String(std::string& s, const char* what) {
        std::uint32_t n = 0;
        if (!U32(n, what)) return false;
        // Compares the length against the bytes left before any copy. A claimed length of
        // 0xFFFFFFFF in a 10-byte payload is refused here instead of reading past the span.
        if (n > bytes_.size() - pos_)
            return Fault(std::string(what) + " is longer than the rest of the message");
        s.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
        pos_ += n;
        return true;
    }
    // Run last by each payload decoder, so that a payload with trailing bytes is refused whole and
    // not half read.
    bool End() {
        if (pos_ != bytes_.size())
            return Fault(std::to_string(bytes_.size() - pos_) +
                         " bytes follow the last field of the message");
        return true;
    }
    // Returns false so it can stand in a chain of && checks. Only the first reason is kept, so a
    // later Fault in the same chain does not hide the cause.
    bool Fault(std::string text) {
        if (why_.empty()) why_ = std::move(text);
        return false;
    }
    const std::string& Why() const { return why_; }
    std::size_t Left() const { return bytes_.size() - pos_; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    std::string why_;
};

bool HasNul(const std::string& s) { return s.find('\0') != std::string::npos; }

// The request's rules that both sides check.
std::string RequestFault(const Request& r) {
    // Argument count first, then the folder, then NUL bytes. The first broken rule is the one
    // reported.
    if (r.args.size() > kMaxArguments)
        return "the command has " + std::to_string(r.args.size()) + " arguments, more than " +
               std::to_string(kMaxArguments);
    if (r.workingDir.empty() || r.workingDir.front() != '/')
        return "the working folder is not an absolute path";
    if (HasNul(r.workingDir)) return "the working folder holds a NUL byte";
    for (const std::string& a : r.args)
        if (HasNul(a)) return "an argument holds a NUL byte";
    return {};
}

// Gives whole mebibytes in MiB and anything else in bytes. 4u << 20 prints "4 MiB", and 5000000
// prints "5000000 bytes".
std::string Size(std::size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::optional<FrameHeader> DecodeFrameHeader(std::span<const std::uint8_t> header,
                                             FrameKind expected, std::string* why) {
    // Needs only the first 12 bytes. A longer span is accepted, which lets DecodeFrame pass the
    // whole frame.
    if (header.size() < kFrameHeaderSize) {
        Fail(why, "the message is shorter than its " + std::to_string(kFrameHeaderSize) +
                      "-byte header");
        return std::nullopt;
    }
    if (!std::equal(std::begin(kMagic), std::end(kMagic), header.begin())) {
        Fail(why, "not a message of the tkmv745x command channel");
        return std::nullopt;
    }
    FrameHeader h;
    h.version = static_cast<std::uint16_t>(header[4] | (header[5] << 8));
    // The version is checked before the kind and length, so a frame from another release is
    // reported as a version mismatch and not as a bad kind.
    if (h.version != kChannelVersion) {
        Fail(why, "the message is of channel version " + std::to_string(h.version) +
                      ", this program speaks version " + std::to_string(kChannelVersion) +
                      " (tkmvctl and the running program are of different releases)");
        return std::nullopt;
    }
    if (header[6] != static_cast<std::uint8_t>(expected) || header[7] != 0) {
        Fail(why, expected == FrameKind::Request ? "the message is not a request"
                                                 : "the message is not an answer");
        return std::nullopt;
    }
    h.kind = expected;
    h.length = static_cast<std::uint32_t>(header[8]) | (std::uint32_t{header[9]} << 8) |
               (std::uint32_t{header[10]} << 16) | (std::uint32_t{header[11]} << 24);
    const std::size_t max = expected == FrameKind::Request ? kMaxRequestPayload : kMaxAnswerPayload;
    // The bound depends on the direction: 4 MiB for a request, 16 MiB for an answer. A server
    // reading a header can therefore refuse an oversize request before allocating its payload.
    if (h.length > max) {
        Fail(why, std::string(expected == FrameKind::Request ? "the request" : "the answer") +
                      " is " + Size(h.length) + " long, more than the " + Size(max) +
                      " the channel takes");
        return std::nullopt;
    }
    return h;
}

std::vector<std::uint8_t> EncodeRequest(const Request& request, std::string* why) {
    if (std::string fault = RequestFault(request); !fault.empty()) {
        Fail(why, std::move(fault));
        return {};
    }
    std::vector<std::uint8_t> payload;
    PutU32(payload, (request.json ? kFlagJson : 0) | (request.script ? kFlagScript : 0));
    PutString(payload, request.workingDir);
    if (request.script) PutString(payload, *request.script);
    PutU32(payload, static_cast<std::uint32_t>(request.args.size()));
    for (const std::string& a : request.args) PutString(payload, a);
    // The argument count and NUL bytes were checked above, but the total size can only be known
    // once the payload is built.
    if (payload.size() > kMaxRequestPayload) {
        Fail(why, "the command is " + Size(payload.size()) + " long, more than the " +
                      Size(kMaxRequestPayload) + " the channel takes");
        return {};
    }
    return Frame(FrameKind::Request, payload);
}

std::vector<std::uint8_t> EncodeAnswer(const Answer& answer) {
    // Output beyond the bound is cut, and the cut is said on standard error.
    constexpr std::size_t kFields = 12;  // the exit code and the two lengths
    // The room leaves 256 bytes for the note added below, which is shorter than that. With the 16
    // MiB bound the room is 16777216 − 12 − 256 = 16776948. If err is 20 MiB and out is 1 MiB, err
    // is cut to 8388474 bytes and out stays whole, because the room left for it is larger than
    // out.
    constexpr std::size_t kRoom = kMaxAnswerPayload - kFields - 256;
    std::string out = answer.out;
    std::string err = answer.err;
    if (kFields + out.size() + err.size() > kMaxAnswerPayload) {
        err.resize(std::min(err.size(), kRoom / 2));
        // Standard output gets whatever standard error left. A short err therefore leaves nearly
        // all of the room to out.
        out.resize(std::min(out.size(), kRoom - err.size()));
        err += "\n(the output was longer than the command channel carries and was cut)\n";
    }
    std::vector<std::uint8_t> payload;
    PutU32(payload, static_cast<std::uint32_t>(answer.exitCode));
    PutString(payload, out);
    PutString(payload, err);
    return Frame(FrameKind::Answer, payload);
}

std::optional<Request> DecodeRequestPayload(std::span<const std::uint8_t> payload,
                                            std::string* why) {
    Reader r(payload);
    Request request;
    std::uint32_t flags = 0;
    std::uint32_t count = 0;
    // Each step runs only if the previous ones succeeded. The flag test uses `|| r.Fault(...)` so
    // that an unknown bit both stops the chain and records the reason.
    bool ok = r.U32(flags, "the flags") &&
              ((flags & ~(kFlagJson | kFlagScript)) == 0 || r.Fault("unknown flags are set")) &&
              r.String(request.workingDir, "the working folder");
    // The script sits between the folder and the argument count only when bit 1 is set. Reading it
    // in any other order would misplace every later field.
    if (ok && (flags & kFlagScript)) {
        request.script.emplace();
        ok = r.String(*request.script, "the script");
    }
    ok = ok && r.U32(count, "the argument count");
    // Every argument takes at least its 4-byte length: a count beyond that is a lie.
    if (ok && (count > kMaxArguments || count > r.Left() / 4))
        ok = r.Fault("the message claims " + std::to_string(count) + " arguments");
    // Resizing only after the count passed the check above keeps a forged count from allocating a
    // huge vector. For example, 8 bytes left gives room for at most 2 arguments, so a claimed
    // count of 3 is refused.
    if (ok) request.args.resize(count);
    for (std::uint32_t i = 0; ok && i < count; ++i) ok = r.String(request.args[i], "an argument");
    ok = ok && r.End();
    // This is set even on failure, but the request is then discarded.
    request.json = (flags & kFlagJson) != 0;
    if (ok) {
        // The same rules as EncodeRequest, checked again so that a request written by another
        // client is held to them too.
        if (std::string fault = RequestFault(request); !fault.empty()) ok = r.Fault(fault);
    }
    if (!ok) {
        Fail(why, "malformed request: " + r.Why());
        return std::nullopt;
    }
    return request;
}

std::optional<Answer> DecodeAnswerPayload(std::span<const std::uint8_t> payload, std::string* why) {
    Reader r(payload);
    Answer answer;
    std::uint32_t code = 0;
    const bool ok = r.U32(code, "the exit code") && r.String(answer.out, "the output") &&
                    r.String(answer.err, "the error output") && r.End();
    if (!ok) {
        Fail(why, "malformed answer: " + r.Why());
        return std::nullopt;
    }
    // The u32 is turned back into an int, which carries negative codes such as kExitNotHeld = -1
    // that were sent as 0xFFFFFFFF.
    answer.exitCode = static_cast<int>(code);
    return answer;
}

namespace {

template <typename T, typename DecodePayload>
std::optional<T> DecodeFrame(std::span<const std::uint8_t> frame, FrameKind kind,
                             DecodePayload decode, std::string* why) {
    const std::optional<FrameHeader> h = DecodeFrameHeader(frame, kind, why);
    if (!h) return std::nullopt;
    // The subtraction cannot wrap, because DecodeFrameHeader already refused frames shorter than
    // the header. The header's length must match the bytes that actually came, neither more nor
    // less.
    if (frame.size() - kFrameHeaderSize != h->length) {
        Fail(why, "the message's length says " + std::to_string(h->length) + " bytes, " +
                      std::to_string(frame.size() - kFrameHeaderSize) + " came");
        return std::nullopt;
    }
    return decode(frame.subspan(kFrameHeaderSize), why);
}

}  // namespace

std::optional<Request> DecodeRequestFrame(std::span<const std::uint8_t> frame, std::string* why) {
    return DecodeFrame<Request>(frame, FrameKind::Request, DecodeRequestPayload, why);
}

std::optional<Answer> DecodeAnswerFrame(std::span<const std::uint8_t> frame, std::string* why) {
    return DecodeFrame<Answer>(frame, FrameKind::Answer, DecodeAnswerPayload, why);
}

}  // namespace tkmv::desktop
