#include "macros/library_event_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "support/session_rig.h"

namespace tkmv {
namespace {

using testing::SessionRig;
using O = EventListResult::Outcome;

// The macro page's event list over a library in a folder of its own and the virtual mouse.
class LibraryEventListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tkmv-event-list-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        library_ = std::make_unique<MacroLibraryEditor>(dir_ / "macros.bin");
        ASSERT_EQ(library_->Load(), "");
        ASSERT_TRUE(library_->New(u"Jump").ok());
        std::string error;
        const auto lines = MacroLines::ParseText("00\n1 A CODE:8204\n2 A CODE:0204\n", &error);
        ASSERT_TRUE(lines) << error;
        ASSERT_TRUE(library_->SetLines(0, *lines).ok());
        rig_.Connect();
        device_ = std::make_unique<DeviceMacroEditor>(rig_.image(), rig_.transfer(),
                                                      DeviceMacroContext{});
        list_ = std::make_unique<LibraryEventList>(*library_, *device_,
                                                   [](std::uint8_t) { return std::string("A"); });
        list_->Show(0, -1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The library as its file holds it.
    std::size_t SavedRows() const {
        MacroLibraryEditor reread(dir_ / "macros.bin");
        EXPECT_EQ(reread.Load(), "");
        return reread.Lines(0).Rows();
    }

    std::filesystem::path dir_;
    SessionRig rig_;
    std::unique_ptr<MacroLibraryEditor> library_;
    std::unique_ptr<DeviceMacroEditor> device_;
    std::unique_ptr<LibraryEventList> list_;
};

// The insert box works on a copy: the list shows it, the library and its file change only when
// the box is kept.
TEST_F(LibraryEventListTest, TheInsertBoxIsKeptOrDropped) {
    for (const bool keep : {false, true}) {
        list_->BeginInsert();
        const EventListResult r = list_->InsertRow(InsertChoice::DelayBack, 0, 30, {});
        ASSERT_TRUE(r.ok()) << keep;
        EXPECT_EQ(r.selected, 1);
        EXPECT_EQ(list_->ShownLines().Rows(), 3u);
        EXPECT_EQ(library_->Lines(0).Rows(), 2u);
        EXPECT_TRUE(list_->EndInsert(keep).ok());
        EXPECT_EQ(SavedRows(), keep ? 3u : 2u);
        EXPECT_EQ(list_->ShownLines(), library_->Lines(0));
    }
    // Without the box nothing is inserted.
    EXPECT_EQ(list_->InsertRow(InsertChoice::DelayBack, 0, 30, {}).outcome, O::Ignored);
}

// A recording replaces the macro when it ends; an insert-recording stays in the box's copy.
TEST_F(LibraryEventListTest, RecordingsGoToTheMacroOrToTheInsertBox) {
    ASSERT_TRUE(list_->BeginRecording({DelayMode::None, 50}));
    EXPECT_TRUE(list_->ShownLines().Empty());
    EXPECT_EQ(list_->RecordButton(kMacroButtonLeft, true, 0), MacroRecorder::Verdict::Recorded);
    EXPECT_EQ(list_->RecordButton(kMacroButtonLeft, false, 5), MacroRecorder::Verdict::Recorded);
    EXPECT_TRUE(list_->EndRecording().ok());
    EXPECT_EQ(SavedRows(), 2u);
    EXPECT_EQ(list_->ShownHeader()->mode, DelayMode::None);

    list_->BeginInsert();
    ASSERT_TRUE(list_->BeginInsertRecording(1, true, {DelayMode::None, 50}));
    EXPECT_TRUE(list_->InsertRecording());
    list_->RecordKey({false, 0x05}, true, 10);
    list_->RecordKey({false, 0x05}, false, 20);
    EXPECT_TRUE(list_->EndRecording().ok());
    EXPECT_EQ(list_->ShownLines().Rows(), 4u);
    EXPECT_EQ(SavedRows(), 2u);
    EXPECT_TRUE(list_->EndInsert(true).ok());
    EXPECT_EQ(SavedRows(), 4u);
}

// A mouse macro is shown but not edited.
TEST_F(LibraryEventListTest, AMouseMacroIsReadOnly) {
    list_->Show(-1, 0);
    EXPECT_FALSE(list_->HasMacro());
    EXPECT_EQ(list_->DeleteRow(0).outcome, O::Ignored);
    EXPECT_FALSE(list_->BeginRecording({}));
    list_->Show(-1, -1);
    EXPECT_TRUE(list_->ShownLines().Empty());
    EXPECT_FALSE(list_->ShownHeader());
}

}  // namespace
}  // namespace tkmv
