/*
 * Tests how FormNotice turns a cause and the mouse's state into a notice's summary, body and
 * colour. When the text lookup gives nothing, English lines are used. Otherwise the profile names
 * and the CPI line come from the current language, and a translated CPI line may place its values
 * in its own order.
 */
#include "desktop/notice_text.h"

#include <gtest/gtest.h>

#include "skin/language.h"

namespace tkmv::desktop {
namespace {

TEST(NoticeText, SaysTheNewStateInEnglishWhenTheLanguageHasNoText) {
    // The fields are CPI, level, level count, colour and profile, as the cases below bear out.
    const MouseNoticeState state{1600, 2, 4, {255, 0, 128}, 2};
    struct Case {
        const char* name;
        NoticeCause cause;
        MouseNoticeState state;
        const char* summary;
        const char* body;
    } cases[] = {
        {"level", NoticeCause::CpiLevel, state, "CPI 1600, level 2 of 4", "Game Mode"},
        {"profile", NoticeCause::Profile, state, "Game Mode", "CPI 1600, level 2 of 4"},
        {"profile 3", NoticeCause::Profile, {800, 1, 1, {}, 3}, "Third Mode", "CPI 800, level 1 of 1"},
        {"level beyond the count", NoticeCause::CpiLevel, {800, 5, 4, {}, 1}, "CPI 800", "Office Mode"},
        {"no level count", NoticeCause::CpiLevel, {400, 1, 0, {}, 1}, "CPI 400", "Office Mode"},
        {"profile not known", NoticeCause::CpiLevel, {400, 1, 2, {}, 0}, "CPI 400, level 1 of 2", ""},
        {"profile 7", NoticeCause::Profile, {400, 1, 2, {}, 7}, "CPI 400, level 1 of 2", ""},
        {"CPI not known", NoticeCause::CpiLevel, {0, 1, 2, {}, 1}, "Office Mode", ""},
    };
    for (const Case& c : cases) {
        const NoticeText n = FormNotice(c.cause, c.state, {});
        EXPECT_EQ(n.summary, c.summary) << c.name;
        EXPECT_EQ(n.body, c.body) << c.name;
    }
    EXPECT_EQ(FormNotice(NoticeCause::CpiLevel, state, {}).colour, (Colour{255, 0, 128}));
    // Each channel becomes two lowercase hex digits: 255 gives ff, 0 gives 00 and 128 gives 80.
    EXPECT_EQ(ColourHex({255, 0, 128}), "#ff0080");
}

TEST(NoticeText, TakesTheProfileNamesAndTheCpiLineOfTheCurrentLanguage) {
    Languages languages = Languages::LoadBuiltIn();
    const NoticeTexts texts = [&](std::string_view key) { return languages.LanguageText(key); };
    const MouseNoticeState state{1600, 2, 4, {}, 2};
    for (int lang = 1; lang <= Languages::kCount; ++lang) {
        ASSERT_TRUE(languages.SetLangIndex(lang));
        const NoticeText n = FormNotice(NoticeCause::Profile, state, texts);
        // For the Profile cause, the summary is profile 2's name, which is Str252 in each
        // language.
        EXPECT_EQ(n.summary, languages.LanguageText("Str252")) << lang;
        EXPECT_FALSE(n.summary.empty());
        // The second language is the Chinese one; the other two are English.
        EXPECT_EQ(n.body, lang == 2 ? "CPI 1600，第 2 檔，共 4 檔" : "CPI 1600, level 2 of 4")
            << lang;
    }
}

TEST(NoticeText, ATranslatedLineMayOrderItsValuesItsOwnWay) {
    const NoticeTexts texts = [](std::string_view key) -> std::string {
        // %1 is the CPI, %2 the level and %3 the level count. So 3200, 3 and 5 give "5 段中的第 3
        // 段：3200 CPI", and a % with no digit after it stays as written.
        if (key == kNoticeCpiKey) return "%3 段中的第 %2 段：%1 CPI (100%)";
        if (key == "Str251") return "辦公模式";
        return {};
    };
    const NoticeText n = FormNotice(NoticeCause::CpiLevel, {3200, 3, 5, {}, 1}, texts);
    EXPECT_EQ(n.summary, "5 段中的第 3 段：3200 CPI (100%)");
    EXPECT_EQ(n.body, "辦公模式");
}

}  // namespace
}  // namespace tkmv::desktop
