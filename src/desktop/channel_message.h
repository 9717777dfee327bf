#pragma once

// The messages of the command channel between tkmvctl and the running program: a request (one
// tkmvctl command line) and its answer (what the command printed, and its exit code).
//
// Every message is one frame: a 12-byte header, then the payload.
//
//   offset 0  "TKMC"           magic
//          4  u16 LE version    kChannelVersion
//          6  u8  kind          1 request, 2 answer
//          7  u8  0             reserved
//          8  u32 LE length     of the payload; at most kMaxRequestPayload / kMaxAnswerPayload
//
// A string in a payload is a u32 LE length and that many bytes. A request's payload is:
// u32 flags (bit 0 --json, bit 1 a batch script follows), the working folder (absolute), the
// script (present only with bit 1), u32 count of arguments, the arguments. An answer's payload is:
// i32 exit code, standard output, standard error. Nothing may follow the last field, no flag bit
// beyond these may be set, and no argument or folder may hold a NUL byte: a frame that breaks any
// rule is refused whole, with a reason, and nothing of it is run.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tkmv::desktop {

inline constexpr std::uint16_t kChannelVersion = 1;
inline constexpr std::size_t kFrameHeaderSize = 12;
// A batch script of a few thousand lines fits many times over.
inline constexpr std::size_t kMaxRequestPayload = 4u << 20;
inline constexpr std::size_t kMaxArguments = 4096;
// A command's printed output (dumps, lists, JSON) stays far below this.
inline constexpr std::size_t kMaxAnswerPayload = 16u << 20;

enum class FrameKind : std::uint8_t { Request = 1, Answer = 2 };

struct Request {
    std::vector<std::string> args;      // the command line without the program name
    std::optional<std::string> script;  // the batch script's text, when the command reads one
    bool json = false;                  // --json: answers as JSON
    std::string workingDir;             // files named in the command are relative to it

    friend bool operator==(const Request&, const Request&) = default;
};

struct Answer {
    std::string out;  // standard output
    std::string err;  // standard error
    int exitCode = 0;

    friend bool operator==(const Answer&, const Answer&) = default;
};

// The exit codes the server answers with when it runs nothing (the same meaning as tkmvctl's):
// a malformed, oversize or foreign-version request, and a peer that is not the user.
inline constexpr int kExitBadRequest = 2;
inline constexpr int kExitPeerRefused = 4;
// An answer that is no exit code: the command names a mouse the program does not hold (another
// virtual mouse), so the client runs it itself. Nothing of it was run.
inline constexpr int kExitNotHeld = -1;

// The header of a frame: refused (with `why`) when the magic, version, kind or length is wrong.
struct FrameHeader {
    std::uint16_t version = kChannelVersion;
    FrameKind kind = FrameKind::Request;
    std::uint32_t length = 0;
};
std::optional<FrameHeader> DecodeFrameHeader(std::span<const std::uint8_t> header,
                                             FrameKind expected, std::string* why);

// Whole frames (header and payload). Encoding refuses a request that breaks a rule above
// (returns an empty vector and sets `why`).
std::vector<std::uint8_t> EncodeRequest(const Request& request, std::string* why = nullptr);
std::vector<std::uint8_t> EncodeAnswer(const Answer& answer);

// Payloads alone (after DecodeFrameHeader).
std::optional<Request> DecodeRequestPayload(std::span<const std::uint8_t> payload,
                                            std::string* why);
std::optional<Answer> DecodeAnswerPayload(std::span<const std::uint8_t> payload, std::string* why);

// A whole frame in one buffer: the header, then exactly `length` bytes.
std::optional<Request> DecodeRequestFrame(std::span<const std::uint8_t> frame, std::string* why);
std::optional<Answer> DecodeAnswerFrame(std::span<const std::uint8_t> frame, std::string* why);

}  // namespace tkmv::desktop
