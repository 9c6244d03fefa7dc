#pragma once
// One step of a campaign scenario: a picture and one line of text, the first phrase of a
// sub-quest's dialog. Any click, or its next button, ends it: the sub-quest's actions
// run, the screen closes itself and reports through the skip notify when the click came
// within half a second of the screen becoming active, else through the complete notify.
//
//   auto screen = std::make_shared<ScenarioActionScreen>(sub_quest, "data/Gui/scenario/hall", events);
//   screen->set_complete_notify([] { ... });
//   screen->set_skip_notify([] { ... });
//   push_screen(screen);
//
// Skin ("menu/scenario-action"): "/text" (colour, "paragraph_offset") and the "/next" button.
#include "game/core/quests/quests.h"
#include "game/shell/game_screens.h"

#include <functional>
#include <memory>
#include <string>

namespace korvo::engine {
class ImagePushButton;
class ImageSpot;
} // namespace korvo::engine

namespace korvo::game::flow {

class ScenarioActionScreen : public shell::BasicScreen {
public:
    static constexpr const char* node = "menu/scenario-action";
    static constexpr float skip_window_seconds = 0.5f;

    // The receiver must outlive the screen; a null sub-quest shows nothing and ends at
    // the first click like any other.
    ScenarioActionScreen(core::quests::SubQuest* sub_quest, std::string picture_path,
                         core::quests::QuestsEvents& events);
    ~ScenarioActionScreen() override;

    void set_complete_notify(std::function<void()> notify) { m_complete_notify = std::move(notify); }
    // Also opens the skip window: without a skip notify every end is complete.
    void set_skip_notify(std::function<void()> notify);

    // The next button's click, and any click that no control took.
    void finish();
    void on_select() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;

    engine::ImageSpot& picture() const;
    engine::TextSpot& text() const;
    engine::ImagePushButton& next() const;
    const std::string& current_text_key() const { return m_current_text_key; }
    bool finished() const { return m_finished; }

protected:
    void on_activated() override;

private:
    class DialogPage;

    core::quests::QuestsEvents& m_events;
    core::quests::SubQuest* m_sub_quest;
    std::shared_ptr<DialogPage> m_page;
    std::string m_current_text_key;
    std::string m_dialog_key;
    float m_activation_time;
    float m_skip_window;
    std::function<void()> m_skip_notify, m_complete_notify;
    bool m_finished = false;
};

} // namespace korvo::game::flow
