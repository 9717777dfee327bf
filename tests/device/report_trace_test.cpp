/*
 * Tests the report trace: MaybeWrapWithTrace puts a TracingBackend around a HidBackend, and the
 * wrapper and its handles write one text line per report and per open and close to a file.
 * ReadTrace, ParseTraceLine and DescribeTraceRecord read those report lines back. A FakeBackend
 * drives the device side: every FakeHandle call pops its answer from one shared Script, so a test
 * fills the script's lists before the calls that use them. TraceFile gives each test a fresh
 * temporary folder and reads the trace both parsed (Described) and as raw lines (RawLines).
 * Further tests cover the choice between a path option and the environment variable, and the line
 * format in both directions.
 */
#include "device/report_trace.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <thread>

namespace tkmv {
namespace {

namespace fs = std::filesystem;

// A backend whose handles answer from scripted lists.
struct Script {
    // SetFeature results, taken from the front; once the list is empty, every SetFeature succeeds.
    std::deque<bool> setResults;
    // GetFeature takes the front answer and copies its bytes into the caller's buffer even when ok
    // is false, which models a failed get that still wrote into the buffer.
    std::deque<std::pair<bool, std::vector<std::uint8_t>>> getAnswers;  // ok, bytes written
    // ReadInput results; when the list is empty the handle answers with four 0x42 bytes and Ok,
    // which the two-thread test relies on.
    std::deque<std::pair<HidReadStatus, std::vector<std::uint8_t>>> reads;
};

// Holds the Script by reference, so every handle opened from one backend consumes the same queues,
// and the Script must outlive the handles.
class FakeHandle : public HidHandle {
  public:
    // The path is the one Enumerate lists and Open accepts.
    explicit FakeHandle(Script& script) : script_(script) { info_.path = "/dev/fake0"; }
    const HidInterfaceInfo& Info() const override { return info_; }
    bool SetFeature(std::span<const std::uint8_t>) override {
        if (script_.setResults.empty()) return true;
        const bool ok = script_.setResults.front();
        script_.setResults.pop_front();
        return ok;
    }
    bool GetFeature(std::span<std::uint8_t> report) override {
        auto [ok, bytes] = script_.getAnswers.front();
        script_.getAnswers.pop_front();
        // At most report.size() bytes are copied, so a long scripted answer is cut to the caller's
        // buffer and the rest of the buffer keeps its old bytes.
        std::copy_n(bytes.begin(), std::min(bytes.size(), report.size()), report.begin());
        return ok;
    }
    HidReadStatus ReadInput(std::span<std::uint8_t> report, std::size_t& length) override {
        if (script_.reads.empty()) {
            length = 4;
            std::fill_n(report.begin(), 4, std::uint8_t{0x42});
            return HidReadStatus::Ok;
        }
        auto [status, bytes] = script_.reads.front();
        script_.reads.pop_front();
        std::copy(bytes.begin(), bytes.end(), report.begin());
        // The length is the scripted byte count, so the empty lists given for Woken, Error and
        // Gone report length 0.
        length = bytes.size();
        return status;
    }
    // Only counts calls; the trace test expects Wake to add no report line.
    void Wake() override { ++wakes; }
    int wakes = 0;

  private:
    Script& script_;
    HidInterfaceInfo info_;
};

class FakeBackend : public HidBackend {
  public:
    explicit FakeBackend(Script& script) : script_(script) {}
    std::vector<HidInterfaceInfo> Enumerate() override { return {HidInterfaceInfo{"/dev/fake0"}}; }
    // An arbitrary count that the test checks comes through the tracing wrapper unchanged.
    int CountOpenable() override { return 7; }
    std::unique_ptr<HidHandle> Open(const std::string& path, HidAccess) override {
        // Any other path gives nullptr, which the wrapper records as a failed open.
        if (path != "/dev/fake0") return nullptr;
        return std::make_unique<FakeHandle>(script_);
    }

  private:
    Script& script_;
};

class TraceFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp fills in the trailing XXXXXX of this writable buffer and creates the folder, so
        // each test writes its own trace file.
        std::string pattern = (fs::temp_directory_path() / "tkmv-trace-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        path_ = (dir_ / "trace.txt").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<std::string> Described() {
        std::string error;
        // ReadTrace yields only report records: the header and the open and close lines of the
        // file are not among them, and a bad line leaves a message in error.
        const auto records = ReadTrace(path_, &error);
        EXPECT_EQ(error, "");
        std::vector<std::string> lines;
        for (const auto& r : records) lines.push_back(DescribeTraceRecord(r));
        return lines;
    }
    std::vector<std::string> RawLines() {
        std::ifstream in(path_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path dir_;
    std::string path_;
    Script script_;
};

// With a path given, MaybeWrapWithTrace always wraps, which the cast below checks.
TEST_F(TraceFile, RecordsEveryReportWithItsResultAndKeepsItOnDiskAtOnce) {
    auto backend = MaybeWrapWithTrace(std::make_unique<FakeBackend>(script_), path_);
    ASSERT_TRUE(dynamic_cast<TracingBackend*>(backend.get()));
    EXPECT_EQ(backend->CountOpenable(), 7);
    EXPECT_EQ(backend->Enumerate().size(), 1u);
    // A failed open is written too; it is the first line after the two header lines.
    EXPECT_FALSE(backend->Open("/dev/missing", HidAccess::None));
    auto handle = backend->Open("/dev/fake0", HidAccess::ReadWrite);
    ASSERT_TRUE(handle);

    // The first set succeeds and the second is refused, giving the results ok and refused.
    script_.setResults = {true, false};
    const std::uint8_t command[8] = {0x40, 0x0D, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(handle->SetFeature(command));
    EXPECT_FALSE(handle->SetFeature(command));

    // For the failed get, the trace shows the request as sent (41 then zeros), not the EE bytes
    // the handle wrote over the buffer.
    script_.getAnswers = {{true, {0x41, 0x3A, 0x3A, 0xC0, 1, 2, 3, 4}},
                          {false, {0x41, 0xEE, 0xEE}}};  // a failed get that scribbled
    std::uint8_t answer[8] = {0x41};
    EXPECT_TRUE(handle->GetFeature(answer));
    std::uint8_t request[8] = {0x41};
    EXPECT_FALSE(handle->GetFeature(request));

    // A Woken read writes no line, Error becomes failed and Gone becomes gone; only an Ok read
    // shows its length bytes, and the others show a dash.
    script_.reads = {{HidReadStatus::Ok, {0x42, 0x00, 0x00, 0x01}},
                     {HidReadStatus::Woken, {}},
                     {HidReadStatus::Error, {}},
                     {HidReadStatus::Gone, {}}};
    std::uint8_t buffer[16] = {};
    std::size_t length = 0;
    EXPECT_EQ(handle->ReadInput(buffer, length), HidReadStatus::Ok);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(handle->ReadInput(buffer, length), HidReadStatus::Woken);
    EXPECT_EQ(handle->ReadInput(buffer, length), HidReadStatus::Error);
    EXPECT_EQ(handle->ReadInput(buffer, length), HidReadStatus::Gone);
    handle->Wake();

    // Read while the trace is still open: every line is already written.
    EXPECT_EQ(Described(), (std::vector<std::string>{
                               "out set-feature 40 0D 00 00 00 00 00 00 ok",
                               "out set-feature 40 0D 00 00 00 00 00 00 refused",
                               "in get-feature 41 3A 3A C0 01 02 03 04 ok",
                               "in get-feature 41 00 00 00 00 00 00 00 failed",
                               "in input 42 00 00 01 ok",
                               "in input - failed",
                               "in input - gone",
                           }));
    // The header, then a UTC start time, then the two opens in call order with the access mode
    // spelled out.
    const auto lines = RawLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "# tkmv report trace");
    EXPECT_TRUE(lines[1].starts_with("# started ")) << lines[1];
    EXPECT_NE(lines[1].find("Z; times are milliseconds since then"), std::string::npos);
    EXPECT_NE(lines[2].find(" open /dev/missing no-access failed"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find(" open /dev/fake0 read-write ok"), std::string::npos) << lines[3];

    // The handle keeps the trace open after the backend is gone.
    backend.reset();
    EXPECT_TRUE(handle->SetFeature(command));
    handle.reset();
    EXPECT_EQ(Described().size(), 8u);
    EXPECT_NE(RawLines().back().find(" close /dev/fake0"), std::string::npos);
}

// A reader thread and the main thread write through two handles into one file; all 1000 lines must
// parse and their times must never go backwards.
TEST_F(TraceFile, LinesFromTwoThreadsStayWholeAndInTimeOrder) {
    auto backend = MaybeWrapWithTrace(std::make_unique<FakeBackend>(script_), path_);
    auto commands = backend->Open("/dev/fake0", HidAccess::None);
    auto listener = backend->Open("/dev/fake0", HidAccess::ReadWrite);
    constexpr int kEach = 500;
    std::thread reader([&] {
        std::uint8_t buffer[4];
        std::size_t length;
        // The script's reads list is empty, so each read gets the default four 0x42 bytes.
        for (int i = 0; i < kEach; ++i) listener->ReadInput(buffer, length);
    });
    const std::uint8_t command[8] = {0x40, 0x05, 0x00, 0x04, 0x07, 0x00, 0x00, 0x01};
    for (int i = 0; i < kEach; ++i) commands->SetFeature(command);
    reader.join();

    std::string error;
    const auto records = ReadTrace(path_, &error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(records.size(), 2u * kEach);
    int inputs = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i) {
            EXPECT_LE(records[i - 1].timeUs, records[i].timeUs);
        }
        if (records[i].kind == TraceKind::Input) {
            ++inputs;
            EXPECT_EQ(DescribeTraceRecord(records[i]), "in input 42 42 42 42 ok");
        } else {
            EXPECT_EQ(DescribeTraceRecord(records[i]),
                      "out set-feature 40 05 00 04 07 00 00 01 ok");
        }
    }
    EXPECT_EQ(inputs, kEach);
}

// Sets or clears TKMV_TRACE for one test and restores it afterwards.
class ScopedTraceEnv {
  public:
    // Remembers the previous value, if any, before setting or clearing the variable.
    explicit ScopedTraceEnv(const char* value) {
        if (const char* old = getenv(kTraceEnvironmentVariable)) old_ = old;
        if (value) {
            setenv(kTraceEnvironmentVariable, value, 1);
        } else {
            unsetenv(kTraceEnvironmentVariable);
        }
    }
    // Puts back the value seen at construction, or unsets the variable if it had none.
    ~ScopedTraceEnv() {
        if (old_) {
            setenv(kTraceEnvironmentVariable, old_->c_str(), 1);
        } else {
            unsetenv(kTraceEnvironmentVariable);
        }
    }

  private:
    std::optional<std::string> old_;
};

// A non-empty option wins; an absent or empty option falls back to the environment; an empty or
// unset variable means no wrapping. For example env.txt in the variable with an empty option
// traces to env.txt.
TEST_F(TraceFile, TheOptionComesBeforeTheEnvironment) {
    const std::string envPath = (dir_ / "env.txt").string();
    struct Case {
        const char* env;
        std::optional<std::string> option;
        std::string expectedFile;  // empty: not wrapped
    };
    const Case cases[] = {
        {nullptr, std::nullopt, ""},
        {"", std::nullopt, ""},
        {"", std::string(""), ""},
        {envPath.c_str(), std::nullopt, envPath},
        {envPath.c_str(), std::string(""), envPath},
        {envPath.c_str(), path_, path_},
        {nullptr, path_, path_},
    };
    for (const Case& c : cases) {
        ScopedTraceEnv env(c.env);
        auto inner = std::make_unique<FakeBackend>(script_);
        HidBackend* const raw = inner.get();
        // Starting from "stale" checks that the call clears error also when it succeeds or does
        // not wrap.
        std::string error = "stale";
        auto backend = MaybeWrapWithTrace(std::move(inner), c.option, &error);
        EXPECT_EQ(error, "");
        auto* tracing = dynamic_cast<TracingBackend*>(backend.get());
        if (c.expectedFile.empty()) {
            // Without tracing the same backend object comes back, not a new one.
            EXPECT_EQ(backend.get(), raw);
        } else {
            ASSERT_TRUE(tracing);
            EXPECT_EQ(&tracing->Inner(), raw);
            EXPECT_EQ(tracing->Writer().Path(), c.expectedFile);
        }
    }
}

// When the trace file cannot be created, the inner backend comes back as it was, and the error
// names the path.
TEST_F(TraceFile, AFileThatCannotBeCreatedLeavesTheBackendUntracedWithAnError) {
    ScopedTraceEnv env(nullptr);
    auto inner = std::make_unique<FakeBackend>(script_);
    HidBackend* const raw = inner.get();
    std::string error;
    const std::string bad = (dir_ / "no-such-dir" / "trace.txt").string();
    auto backend = MaybeWrapWithTrace(std::move(inner), bad, &error);
    EXPECT_EQ(backend.get(), raw);
    EXPECT_NE(error.find("cannot create trace file " + bad), std::string::npos) << error;
}

// The time counts milliseconds and is printed as seconds, a dot and exactly three digits: 1234567
// gives 1234.567 and 5 gives 0.005. Bytes are upper-case two-digit hex, and no bytes is written as
// a dash.
TEST(TraceLine, FormatsAndParsesBack) {
    struct Case {
        TraceRecord record;
        const char* line;
    };
    const Case cases[] = {
        {{5,
          TraceDirection::Out,
          TraceKind::SetFeature,
          {0x40, 0x0E, 0, 0, 0, 0, 0, 0},
          TraceResult::Ok},
         "0.005 out set-feature 40 0E 00 00 00 00 00 00 ok"},
        {{1234567, TraceDirection::In, TraceKind::GetFeature, {0x41, 0xFF}, TraceResult::Failed},
         "1234.567 in get-feature 41 FF failed"},
        {{1000, TraceDirection::In, TraceKind::Input, {}, TraceResult::Gone},
         "1.000 in input - gone"},
        {{0, TraceDirection::Out, TraceKind::SetFeature, {0x41}, TraceResult::Refused},
         "0.000 out set-feature 41 refused"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatTraceLine(c.record), c.line);
        const auto parsed = ParseTraceLine(c.line);
        ASSERT_TRUE(parsed) << c.line;
        EXPECT_EQ(*parsed, c.record) << c.line;
    }
    // Lower-case hexadecimal, extra spaces and a carriage return are read too.
    const auto loose = ParseTraceLine("2.500  in  input 42 0a 00 08 ok\r");
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->bytes, (std::vector<std::uint8_t>{0x42, 0x0A, 0x00, 0x08}));
    EXPECT_EQ(loose->timeUs, 2500u);
}

// Refused: empty and comment lines, a trailing word, fewer or no decimals, an unknown direction,
// kind or result, a one-digit or non-hex byte, and no bytes without the dash.
TEST(TraceLine, RefusesWhatIsNotAReportLine) {
    for (const char* line : {
             "",
             "# 1.000 open /dev/hidraw0 read-write ok",
             "1.000 out set-feature 40 ok extra",
             "1.00 out set-feature 40 ok",
             "1 out set-feature 40 ok",
             ".123 out set-feature 40 ok",
             "1.000 sideways set-feature 40 ok",
             "1.000 out get-report 40 ok",
             "1.000 out set-feature 4 ok",
             "1.000 out set-feature 4G ok",
             "1.000 out set-feature 40 fine",
             "1.000 out set-feature ok",
         }) {
        EXPECT_FALSE(ParseTraceLine(line)) << line;
    }
}

// Reading stops at the first bad line: the one record before it is kept, the blank third line is
// skipped, and the line after it is never read.
TEST_F(TraceFile, ReadTraceNamesTheBadLineAndKeepsWhatCameBefore) {
    std::ofstream(path_) << "# tkmv report trace\n"
                         << "0.010 out set-feature 40 0D 00 00 00 00 00 00 ok\n"
                         << "\n"
                         << "0.020 in garbage\n"
                         << "0.030 in input 42 00 00 00 ok\n";
    std::string error;
    const auto records = ReadTrace(path_, &error);
    EXPECT_EQ(records.size(), 1u);
    // The line number counts every line of the file from 1, header and blank line included.
    EXPECT_EQ(error, path_ + ":4: not a trace line: 0.020 in garbage");

    error.clear();
    // A missing file gives no records and an error.
    EXPECT_TRUE(ReadTrace((dir_ / "missing.txt").string(), &error).empty());
    EXPECT_NE(error.find("cannot open trace file"), std::string::npos);
}

}  // namespace
}  // namespace tkmv
