// The KWin script the package installs, run in a small JavaScript engine against stand-ins for
// KWin's workspace and callDBus: what it reports to the program, on KWin 6 and on KWin 5.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if TKMV_HAVE_DUKTAPE
#include <duktape.h>
#endif

namespace tkmv {
namespace {

#if TKMV_HAVE_DUKTAPE

// One callDBus call: service, path, interface, method and the arguments, as texts.
using Call = std::vector<std::string>;

class KWinScriptTest : public ::testing::Test {
  protected:
    KWinScriptTest() : ctx_(duk_create_heap_default()) {
        duk_push_global_stash(ctx_);
        duk_push_pointer(ctx_, &calls_);
        duk_put_prop_string(ctx_, -2, "calls");
        duk_pop(ctx_);
        duk_push_c_function(ctx_, &KWinScriptTest::CallDBus, DUK_VARARGS);
        duk_put_global_string(ctx_, "callDBus");
    }
    ~KWinScriptTest() override { duk_destroy_heap(ctx_); }

    static duk_ret_t CallDBus(duk_context* ctx) {
        duk_push_global_stash(ctx);
        duk_get_prop_string(ctx, -1, "calls");
        auto* calls = static_cast<std::vector<Call>*>(duk_get_pointer(ctx, -1));
        duk_pop_2(ctx);
        Call call;
        const duk_idx_t n = duk_get_top(ctx);
        for (duk_idx_t i = 0; i < n; ++i) {
            // Every argument the program's method takes is a string: anything else is a fault.
            call.push_back(duk_is_string(ctx, i) ? duk_get_string(ctx, i) : "<not a string>");
        }
        calls->push_back(call);
        return 0;
    }

    // Runs `js`; the error text when it throws.
    std::string Run(const std::string& js) {
        if (duk_peval_string(ctx_, js.c_str()) != 0) {
            std::string error = duk_safe_to_string(ctx_, -1);
            duk_pop(ctx_);
            return error;
        }
        duk_pop(ctx_);
        return {};
    }

    static std::string Script() {
        std::ifstream in(TKMV_SOURCE_DIR "/packaging/kwin/contents/code/main.js");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The method and its three texts of call `i`, checked to go to the program's object.
    Call Reported(std::size_t i) const {
        if (i >= calls_.size()) return {"<no call>"};
        const Call& c = calls_[i];
        EXPECT_EQ(c.size(), 7u);
        if (c.size() != 7) return c;
        EXPECT_EQ(c[0], "org.tkmv745x.Mouse");
        EXPECT_EQ(c[1], "/org/tkmv745x/Mouse");
        EXPECT_EQ(c[2], "org.tkmv745x.Mouse");
        return {c[3], c[4], c[5], c[6]};
    }

    duk_context* ctx_;
    std::vector<Call> calls_;
};

TEST_F(KWinScriptTest, KWin6ReportsTheWindowInFrontAtStartAndAtEachActivation) {
    ASSERT_EQ(Run("var activated = null;"
                  "var workspace = {"
                  "  windowActivated: { connect: function (f) { activated = f; } },"
                  "  activeWindow: { resourceClass: 'firefox', resourceName: 'Navigator',"
                  "                  desktopFileName: 'firefox' } };"),
              "");
    ASSERT_EQ(Run(Script()), "");
    ASSERT_EQ(calls_.size(), 1u) << "the window in front at start";
    EXPECT_EQ(Reported(0), (Call{"ActiveApplication", "firefox", "Navigator", "firefox"}));

    ASSERT_EQ(Run("activated({ resourceClass: 'steam_app_570', resourceName: 'dota2' });"
                  "activated(null);"),
              "");
    ASSERT_EQ(calls_.size(), 3u);
    // A window without a desktop file gives an empty text, never "undefined".
    EXPECT_EQ(Reported(1), (Call{"ActiveApplication", "steam_app_570", "dota2", ""}));
    EXPECT_EQ(Reported(2), (Call{"ActiveApplication", "", "", ""})) << "no window in front";
}

TEST_F(KWinScriptTest, KWin5ReportsTheClassAndNameItGivesAsBytesAsTexts) {
    ASSERT_EQ(Run("function bytes(s) {"
                  "  var b = new ArrayBuffer(s.length), v = new Uint8Array(b);"
                  "  for (var i = 0; i < s.length; ++i) v[i] = s.charCodeAt(i);"
                  "  return b; }"
                  "var activated = null;"
                  "var workspace = {"
                  "  clientActivated: { connect: function (f) { activated = f; } },"
                  "  activeClient: null };"),
              "");
    ASSERT_EQ(Run(Script()), "");
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(Reported(0), (Call{"ActiveApplication", "", "", ""})) << "none in front at start";

    ASSERT_EQ(Run("activated({ resourceClass: bytes('gimp-2.10'), resourceName: bytes('gimp'),"
                  "            desktopFileName: 'org.gimp.GIMP' });"),
              "");
    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_EQ(Reported(1), (Call{"ActiveApplication", "gimp-2.10", "gimp", "org.gimp.GIMP"}));
}

#else

TEST(KWinScriptTest, NeedsAJavaScriptEngine) {
    GTEST_SKIP() << "built without duktape: the KWin script is not run";
}

#endif

}  // namespace
}  // namespace tkmv
