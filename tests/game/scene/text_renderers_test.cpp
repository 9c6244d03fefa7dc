// Pop-up texts: they rise 15 px a second and fade 85 alpha a second to nothing as their
// three seconds run out, hide while the game is paused, hold the level's end only when
// told to, and a text without a font goes at once.
#include "game/scene/effects/text_renderers.h"

#include "effects_test_support.h"
#include "framework/font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

namespace scene = korvo::game::scene;
using korvo::test::EffectsDesktop;

class FixedFont : public fw::Font {
public:
    int ascent() const override { return 10; }
    int descent() const override { return 2; }
    int height() const override { return 12; }
    int string_width(std::wstring_view text) const override { return int(text.size()) * 6; }
    int char_width(wchar_t) const override { return 6; }
    int char_width_kern(wchar_t, wchar_t) const override { return 6; }
    void DrawString(fw::Graphics*, int, int, std::wstring_view, const fw::Color&, const fw::Rect&) override {}
};

scene::TextRenderer make_text(EffectsDesktop& desktop, std::shared_ptr<fw::Font> font)
{
    return scene::TextRenderer(desktop, scene::foreground_plane, {L"first", L"second"}, {100.f, 200.f}, std::move(font),
                               fw::Color(10, 20, 30));
}

TEST(TextRenderersFading, RisesAndFadesToNothingAsItsLifeRunsOut)
{
    EffectsDesktop desktop;
    auto text = std::make_shared<scene::TextRenderer>(desktop, 2, std::vector<std::wstring>{L"+5!"},
                                                      korvo::math::Point2F{100.f, 200.f}, std::make_shared<FixedFont>(),
                                                      fw::Color(10, 20, 30));
    EXPECT_EQ(text->get_level(), scene::levels_drawing::text);
    EXPECT_EQ(text->get_plane(), 2);
    EXPECT_FALSE(text->visible_while_paused());
    struct Step {
        float at; // seconds since creation
        float alpha;
        float y;
        bool expired;
    };
    const Step steps[] = {
        {1.0f, 170.f, 185.f, false}, {2.0f, 85.f, 170.f, false}, {2.875f, 10.625f, 156.875f, false},
        {3.0f, 0.f, 155.f, true},    {3.5f, 0.f, 147.5f, true}, // drawn safely after it has gone: the alpha stays at 0
    };
    float now = 0.f;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        while (now < step.at - 1e-4f) {
            text->update(0.125f); // exact in binary: the life ends on the step
            now += 0.125f;
        }
        EXPECT_NEAR(text->alpha(), step.alpha, 0.05f);
        EXPECT_NEAR(text->position().y, step.y, 0.01f);
        EXPECT_FLOAT_EQ(text->position().x, 100.f);
        EXPECT_EQ(text->expired(), step.expired);
    }
}

TEST(TextRenderersFading, ATextWithoutAFontGoesAtOnce)
{
    EffectsDesktop desktop;
    EXPECT_TRUE(make_text(desktop, nullptr).expired());
    EXPECT_FALSE(make_text(desktop, std::make_shared<FixedFont>()).expired());
}

TEST(TextRenderersQuestions, OnlyATextToldToHoldTheLevelAnswersNo)
{
    EffectsDesktop desktop;
    auto text = make_text(desktop, std::make_shared<FixedFont>());
    EXPECT_TRUE(desktop.may_level_end());
    text.set_lets_level_complete(false);
    EXPECT_FALSE(desktop.may_level_end());
}

TEST(TextRenderersPopUp, AScoreWithoutASkinTextShowsPlusScoreBang)
{
    EffectsDesktop desktop;
    auto pop_up = scene::create_pop_up_score(desktop, 7, {40, 50});
    ASSERT_TRUE(pop_up);
    EXPECT_EQ(pop_up->lines(), (std::vector<std::wstring>{L"+7!"}));
    EXPECT_EQ(pop_up->get_plane(), scene::foreground_plane);
    EXPECT_EQ(pop_up->position(), (korvo::math::Point2F{40.f, 50.f}));
}

} // namespace
