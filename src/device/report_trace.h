#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/hid_backend.h"

namespace tkmv {

// The report trace: one line for every report sent to or received from a HID interface.
//
// File format (text, one line each, fields separated by one space):
//
//   # tkmv report trace
//   # started 2025-01-02T03:04:05.678901Z; times are milliseconds since then (monotonic clock)
//   0.412 out set-feature 40 0D 00 00 00 00 00 00 ok
//   0.530 in get-feature 41 3A 3A C0 00 00 00 00 ok
//   812.007 in input 42 00 00 01 ok
//   900.100 in input - gone
//
// - time: milliseconds since the trace started with three decimals (microsecond resolution);
// - direction: "out" (set-feature) or "in" (get-feature, input);
// - kind: "set-feature", "get-feature" or "input";
// - bytes: the report in upper-case hexadecimal, report ID first, or "-" when there is none.
//   A set-feature shows the bytes sent; a successful get-feature the bytes received; a failed
//   get-feature the request as sent (report ID and the rest of the buffer); an input read the
//   bytes read;
// - result: "ok"; "refused" (set-feature not accepted); "failed" (get-feature or input read
//   failed); "gone" (input read found the interface gone).
// Lines starting with "#" are comments (the header, interfaces opened and closed); reads ended by
// Wake() are not reports and are not written.

enum class TraceDirection { Out, In };
enum class TraceKind { SetFeature, GetFeature, Input };
enum class TraceResult { Ok, Refused, Failed, Gone };

struct TraceRecord {
    std::uint64_t timeUs = 0;  // microseconds since the trace started
    TraceDirection direction = TraceDirection::Out;
    TraceKind kind = TraceKind::SetFeature;
    std::vector<std::uint8_t> bytes;
    TraceResult result = TraceResult::Ok;

    bool operator==(const TraceRecord&) const = default;
};

// The line of a record, without the line break.
std::string FormatTraceLine(const TraceRecord& record);
// The line of a record without its time stamp, e.g. "out set-feature 40 0D 00 00 00 00 00 00 ok";
// handy for comparing report sequences.
std::string DescribeTraceRecord(const TraceRecord& record);
// Parses one report line; nothing for comments, blank lines and malformed lines.
std::optional<TraceRecord> ParseTraceLine(std::string_view line);
// Reads every report line of a trace file. On a missing file or a malformed line, stops there,
// returns the records read so far and describes the fault in `error` (left untouched otherwise).
std::vector<TraceRecord> ReadTrace(const std::string& path, std::string* error = nullptr);

// Writes trace lines to a file; every line goes out with one write() so that a crash keeps
// everything written before it. Safe to use from several threads.
class TraceWriter {
  public:
    // Creates (or truncates) the file and writes the header; nullptr and `error` on failure.
    static std::shared_ptr<TraceWriter> Create(const std::string& path,
                                               std::string* error = nullptr);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    void Report(TraceDirection direction, TraceKind kind, std::span<const std::uint8_t> bytes,
                TraceResult result);
    // Writes "# <time> <text>".
    void Comment(std::string_view text);
    const std::string& Path() const { return path_; }
    // The first write that failed (full disk...), with the system's reason; empty while every
    // line was written. Later lines are still tried.
    std::string Error() const;

  private:
    TraceWriter(int fd, std::string path);
    void WriteLine(const std::string& line);
    std::uint64_t ElapsedUs() const;

    mutable std::mutex mutex_;
    int fd_;
    std::string error_;  // guarded by mutex_
    std::string path_;
    std::chrono::steady_clock::time_point start_;
};

// A HID backend that traces every report exchanged through the handles it opens. Enumeration and
// counting pass through untraced.
class TracingBackend : public HidBackend {
  public:
    TracingBackend(std::unique_ptr<HidBackend> inner, std::shared_ptr<TraceWriter> writer);

    std::vector<HidInterfaceInfo> Enumerate() override;
    int CountOpenable() override;
    std::unique_ptr<HidHandle> Open(const std::string& path, HidAccess access) override;
    DeviceWatch* Watch() override { return inner_->Watch(); }

    HidBackend& Inner() { return *inner_; }
    TraceWriter& Writer() { return *writer_; }

  private:
    std::unique_ptr<HidBackend> inner_;
    std::shared_ptr<TraceWriter> writer_;
};

// Name of the environment variable that names a trace file.
inline constexpr const char* kTraceEnvironmentVariable = "TKMV_TRACE";

// Wraps `backend` in a TracingBackend writing to `path` when it is given and not empty, else to
// the file named by TKMV_TRACE when that is set and not empty; returns `backend` unchanged when
// neither names a file. When the trace file cannot be created, returns `backend` unchanged and
// describes the fault in `error`; `error` is emptied otherwise.
std::unique_ptr<HidBackend> MaybeWrapWithTrace(std::unique_ptr<HidBackend> backend,
                                               const std::optional<std::string>& path,
                                               std::string* error = nullptr);

}  // namespace tkmv
