/*
 * Records HID traffic as lines of text in a trace file and reads such files back. TracingBackend
 * wraps another backend: it passes enumeration through and wraps each opened handle in a
 * TracingHandle, which forwards every call to the inner handle and then hands the bytes and the
 * outcome to a shared TraceWriter. The writer stamps each line with the microseconds elapsed since
 * it was created and writes it to its file descriptor under a mutex; a write failure is kept as a
 * message instead of disturbing the caller. A line reads "time direction kind bytes result", and
 * lines starting with '#' are comments; ParseTraceLine and ReadTrace turn lines back into
 * TraceRecords.
 */
#include "device/report_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

namespace tkmv {
namespace {

constexpr const char* kHexDigits = "0123456789ABCDEF";

const char* DirectionName(TraceDirection direction) {
    return direction == TraceDirection::Out ? "out" : "in";
}

const char* KindName(TraceKind kind) {
    switch (kind) {
        case TraceKind::SetFeature:
            return "set-feature";
        case TraceKind::GetFeature:
            return "get-feature";
        case TraceKind::Input:
            return "input";
    }
    return "?";
}

const char* ResultName(TraceResult result) {
    switch (result) {
        case TraceResult::Ok:
            return "ok";
        case TraceResult::Refused:
            return "refused";
        case TraceResult::Failed:
            return "failed";
        case TraceResult::Gone:
            return "gone";
    }
    return "?";
}

// Microseconds to milliseconds with exactly three decimals: 1234567 gives "1234.567", and 5003
// gives "5.003" because the fraction "3" is padded to "003".
std::string TimeText(std::uint64_t us) {
    std::string text = std::to_string(us / 1000) + ".";
    const std::string fraction = std::to_string(us % 1000);
    text.append(3 - fraction.size(), '0');
    return text + fraction;
}

// UTC in ISO 8601 form with microseconds; gmtime_r fills a local struct, so no shared static
// buffer is involved.
std::string WallClockText() {
    const auto now = std::chrono::system_clock::now();
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(us / 1000000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06ldZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<long>(us % 1000000));
    return text;
}

// Splits only on spaces, and runs of them count as one separator: "  a  b " gives "a" and "b". A
// tab stays inside its token.
std::vector<std::string_view> SplitSpaces(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ') ++pos;
        const std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ') ++pos;
        if (pos > start) tokens.push_back(line.substr(start, pos - start));
    }
    return tokens;
}

// -1 marks a non-hex character so that the caller can reject the token.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Inverse of TimeText: it needs at least one digit before the dot and exactly three after it, and
// it joins all the digits into microseconds, so "1234.567" gives 1234567.
std::optional<std::uint64_t> ParseTime(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || dot == 0 || text.size() - dot != 4) return std::nullopt;
    std::uint64_t us = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == dot) continue;
        // Rejects a value before multiplying by 10 and adding a digit could overflow.
        if (text[i] < '0' || text[i] > '9' || us > (UINT64_MAX - 9) / 10) return std::nullopt;
        us = us * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    return us;
}

// Forwards each call to the handle it owns and traces it afterwards, when the outcome is known; it
// shares the writer, so the file stays open until the last handle and the backend are gone.
class TracingHandle : public HidHandle {
  public:
    TracingHandle(std::unique_ptr<HidHandle> inner, std::shared_ptr<TraceWriter> writer)
        : inner_(std::move(inner)), writer_(std::move(writer)) {}
    ~TracingHandle() override { writer_->Comment("close " + inner_->Info().path); }

    const HidInterfaceInfo& Info() const override { return inner_->Info(); }

    // A rejected set is traced as "refused" together with the bytes that were offered.
    bool SetFeature(std::span<const std::uint8_t> report) override {
        const bool ok = inner_->SetFeature(report);
        writer_->Report(TraceDirection::Out, TraceKind::SetFeature, report,
                        ok ? TraceResult::Ok : TraceResult::Refused);
        return ok;
    }

    // On success the buffer now holds the device's reply, and that reply is what gets traced.
    bool GetFeature(std::span<std::uint8_t> report) override {
        // A failed get may have scribbled on the buffer: trace the request as it was sent.
        const std::vector<std::uint8_t> request(report.begin(), report.end());
        const bool ok = inner_->GetFeature(report);
        writer_->Report(TraceDirection::In, TraceKind::GetFeature,
                        ok ? std::span<const std::uint8_t>(report) : std::span(request),
                        ok ? TraceResult::Ok : TraceResult::Failed);
        return ok;
    }

    // Only the first `length` bytes are traced, clamped to the buffer. Woken writes no line
    // because it comes from a wake call, not from the device.
    HidReadStatus ReadInput(std::span<std::uint8_t> report, std::size_t& length) override {
        const HidReadStatus status = inner_->ReadInput(report, length);
        switch (status) {
            case HidReadStatus::Ok:
                writer_->Report(TraceDirection::In, TraceKind::Input,
                                report.first(std::min(length, report.size())), TraceResult::Ok);
                break;
            case HidReadStatus::Gone:
                writer_->Report(TraceDirection::In, TraceKind::Input, {}, TraceResult::Gone);
                break;
            case HidReadStatus::Error:
                writer_->Report(TraceDirection::In, TraceKind::Input, {}, TraceResult::Failed);
                break;
            case HidReadStatus::Woken:
                break;
        }
        return status;
    }

    void Wake() override { inner_->Wake(); }

  private:
    std::unique_ptr<HidHandle> inner_;
    std::shared_ptr<TraceWriter> writer_;
};

}  // namespace

// For example, "out set-feature 42 01 ok"; a record with no bytes shows "-" so that the token
// count stays fixed.
std::string DescribeTraceRecord(const TraceRecord& record) {
    std::string line = DirectionName(record.direction);
    line += ' ';
    line += KindName(record.kind);
    line += ' ';
    if (record.bytes.empty()) {
        line += '-';
    } else {
        for (std::size_t i = 0; i < record.bytes.size(); ++i) {
            if (i) line += ' ';
            line += kHexDigits[record.bytes[i] >> 4];
            line += kHexDigits[record.bytes[i] & 0xF];
        }
    }
    line += ' ';
    line += ResultName(record.result);
    return line;
}

std::string FormatTraceLine(const TraceRecord& record) {
    return TimeText(record.timeUs) + " " + DescribeTraceRecord(record);
}

// One trailing CR is dropped so that files with CRLF line ends still parse. Five tokens are the
// minimum: time, direction, kind, one byte or "-", and result.
std::optional<TraceRecord> ParseTraceLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto tokens = SplitSpaces(line);
    if (tokens.size() < 5 || tokens[0].front() == '#') return std::nullopt;
    TraceRecord record;
    const auto time = ParseTime(tokens[0]);
    if (!time) return std::nullopt;
    record.timeUs = *time;

    if (tokens[1] == "out") {
        record.direction = TraceDirection::Out;
    } else if (tokens[1] == "in") {
        record.direction = TraceDirection::In;
    } else {
        return std::nullopt;
    }
    if (tokens[2] == "set-feature") {
        record.kind = TraceKind::SetFeature;
    } else if (tokens[2] == "get-feature") {
        record.kind = TraceKind::GetFeature;
    } else if (tokens[2] == "input") {
        record.kind = TraceKind::Input;
    } else {
        return std::nullopt;
    }
    // The result is always the last token, so every token between the kind and it must be a byte.
    const std::string_view result = tokens.back();
    if (result == "ok") {
        record.result = TraceResult::Ok;
    } else if (result == "refused") {
        record.result = TraceResult::Refused;
    } else if (result == "failed") {
        record.result = TraceResult::Failed;
    } else if (result == "gone") {
        record.result = TraceResult::Gone;
    } else {
        return std::nullopt;
    }
    const std::size_t byteTokens = tokens.size() - 4;
    // "-" stands for no bytes only when it is alone; among bytes it fails the hex check below.
    if (byteTokens == 1 && tokens[3] == "-") return record;
    for (std::size_t i = 3; i < 3 + byteTokens; ++i) {
        const std::string_view hex = tokens[i];
        if (hex.size() != 2 || HexValue(hex[0]) < 0 || HexValue(hex[1]) < 0) return std::nullopt;
        record.bytes.push_back(static_cast<std::uint8_t>(HexValue(hex[0]) * 16 + HexValue(hex[1])));
    }
    return record;
}

// Skips blank lines and '#' lines, and stops at the first line it cannot parse, returning the
// records read so far with an error of the form path:line. A file that cannot be opened gives an
// empty list and an error.
std::vector<TraceRecord> ReadTrace(const std::string& path, std::string* error) {
    std::vector<TraceRecord> records;
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot open trace file " + path;
        return records;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const auto tokens = SplitSpaces(line);
        if (tokens.empty() || tokens[0].front() == '#') continue;
        auto record = ParseTraceLine(line);
        if (!record) {
            if (error) {
                *error = path + ":" + std::to_string(number) + ": not a trace line: " + line;
            }
            return records;
        }
        records.push_back(std::move(*record));
    }
    return records;
}

// Truncates any existing file and writes two '#' header lines, which ReadTrace skips.
std::shared_ptr<TraceWriter> TraceWriter::Create(const std::string& path, std::string* error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = "cannot create trace file " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::shared_ptr<TraceWriter> writer(new TraceWriter(fd, path));
    writer->WriteLine("# tkmv report trace");
    writer->WriteLine("# started " + WallClockText() +
                      "; times are milliseconds since then (monotonic clock)");
    return writer;
}

// Times count from here; the wall-clock time in the header is read just afterwards.
TraceWriter::TraceWriter(int fd, std::string path)
    : fd_(fd), path_(std::move(path)), start_(std::chrono::steady_clock::now()) {}

TraceWriter::~TraceWriter() {
    close(fd_);
}

std::uint64_t TraceWriter::ElapsedUs() const {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now() - start_)
                                          .count());
}

// Loops over partial writes and retries after EINTR; a write of zero bytes is reported as ENOSPC.
// Only the first failure is kept, and later lines are dropped without notice. Report and Comment
// call it with mutex_ held; Create calls it before the writer is shared.
void TraceWriter::WriteLine(const std::string& text) {
    const std::string line = text + "\n";
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = write(fd_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A full disk must not disturb the device link; the owner learns of it at the end.
            if (error_.empty()) {
                error_ = "cannot write " + path_ + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            }
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

// Empty unless a write has failed; otherwise it holds the first failure.
std::string TraceWriter::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// The bytes are copied before taking the lock, which keeps the locked part short.
void TraceWriter::Report(TraceDirection direction, TraceKind kind,
                         std::span<const std::uint8_t> bytes, TraceResult result) {
    TraceRecord record;
    record.direction = direction;
    record.kind = kind;
    record.bytes.assign(bytes.begin(), bytes.end());
    record.result = result;
    // Time stamp and write under one lock, so that the lines are in time order.
    std::lock_guard lock(mutex_);
    record.timeUs = ElapsedUs();
    WriteLine(FormatTraceLine(record));
}

// The time sits inside the comment, so ReadTrace skips these lines along with the header.
void TraceWriter::Comment(std::string_view text) {
    std::lock_guard lock(mutex_);
    WriteLine("# " + TimeText(ElapsedUs()) + " " + std::string(text));
}

TracingBackend::TracingBackend(std::unique_ptr<HidBackend> inner,
                               std::shared_ptr<TraceWriter> writer)
    : inner_(std::move(inner)), writer_(std::move(writer)) {}

// Enumeration and counting pass straight through and leave no lines in the trace.
std::vector<HidInterfaceInfo> TracingBackend::Enumerate() {
    return inner_->Enumerate();
}

int TracingBackend::CountOpenable() {
    return inner_->CountOpenable();
}

// Every attempt is logged, including failed ones; HidAccess::None shows as "no-access". Only a
// handle that opened gets wrapped.
std::unique_ptr<HidHandle> TracingBackend::Open(const std::string& path, HidAccess access) {
    auto handle = inner_->Open(path, access);
    const char* mode = access == HidAccess::ReadWrite ? "read-write" : "no-access";
    writer_->Comment(std::string("open ") + path + " " + mode + (handle ? " ok" : " failed"));
    if (!handle) return nullptr;
    return std::make_unique<TracingHandle>(std::move(handle), writer_);
}

// A non-empty explicit path wins over the environment variable. With neither, or without a
// backend, the backend comes back unchanged. When the file cannot be created, the unwrapped
// backend is returned and `error` says why, so the device can still be used; clearing `error`
// first means that an empty error signals no failure.
std::unique_ptr<HidBackend> MaybeWrapWithTrace(std::unique_ptr<HidBackend> backend,
                                               const std::optional<std::string>& path,
                                               std::string* error) {
    if (error) error->clear();
    std::string target;
    if (path && !path->empty()) {
        target = *path;
    } else if (const char* env = std::getenv(kTraceEnvironmentVariable); env && *env) {
        target = env;
    }
    if (target.empty() || !backend) return backend;
    auto writer = TraceWriter::Create(target, error);
    if (!writer) return backend;
    return std::make_unique<TracingBackend>(std::move(backend), std::move(writer));
}

}  // namespace tkmv
