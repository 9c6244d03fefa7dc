#pragma once
// A story dialog shown page by page: for each phrase its talker (a scene animation with
// a separate talking one, or a still picture), the talker's name, the phrase's text, an
// optional background and the phrase's recorded voice. Next and previous page through
// it, OK on the last page and the skip button end it; a click anywhere counts as next
// (or OK on the last page), and a while after a voice has ended the page turns by itself.
// An opening animation of the dialog's frame plays first unless the frame is already
// closed. Ending it closes the screen and reports whether the player skipped it: any end
// within half a second of a page appearing counts as skipped.
//
//   auto data = std::make_shared<DialogScreenData>(screen_system(), quest_dialog_skin_path(), "intro", 0);
//   data->set_complete_notify([](bool skipped) { ... });
//   push_modal_screen(screens_background_creator().create_screen(data));
//
// Skin ("menu/quest_dialog"): "/next", "/prev", "/skip_dialog", "/ok" buttons, "/talker"
// (the talker picture's place), "/talker_name" and "/text" (colour, "paragraph_offset"),
// root floats "page_changing_time" and "page_auto_change_after_voice_finish_time"; the
// font "root/quests/font". Talkers: "data/Gui/talkers/<talker>" (picture), ".a3d" and
// "_talk.a3d"; names: the language text "menu/dialogs/talkers/<talker>".
#include "game/core/quests/quests.h"
#include "game/shell/game_screens.h"
#include "game/shell/screen_factory.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvo::engine {
class BasicButton;
class ImagePushButton;
class Skin;
class ImageSpot;
class TextSpotProp;
namespace a3d {
class Animation;
}
} // namespace korvo::engine

namespace korvo::game::shell {
class DialogScreenData;
}

namespace korvo::game::flow {

// The dialog screen's skin root, the one its openers give the screen data.
std::string quest_dialog_skin_path();

// Lays a story text out where its skin node says (the scenario screen shares it).
void place_from_skin(const engine::Skin& skin, const std::string& skin_path, engine::TextSpot& spot);

// What builds a dialog screen from dialog screen data (tests install it for their scope).
shell::ScreenMaker dialog_screen_maker();
// The screen factory builds dialog screens from dialog screen data, and scene-animation
// screens from animation screen data, from now on.
void register_story_screens();

class DialogScreen : public shell::BasicScreen {
public:
    class DialogPage;
    // An end this soon after a page appeared counts as skipped.
    static constexpr float skip_window_seconds = 0.5f;

    explicit DialogScreen(std::shared_ptr<shell::DialogScreenData> data);
    ~DialogScreen() override;

    // The buttons' and the click's answers.
    void on_next();
    void on_prev();
    void on_ok();
    void on_skip();

    void on_resources_ready() override;
    void on_select() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;

    // Null until the resources are ready.
    DialogPage* page() const { return m_page.get(); }
    const core::quests::QuestDialog* dialog() const { return m_dialog; }
    const std::string& dialog_key() const { return m_dialog_key; }
    const std::string& current_text_key() const { return m_current_text_key; }
    // Whether the screen has ended (it then waits for its close to be applied).
    bool ended() const { return m_ended; }

protected:
    void on_activated() override;
    void on_deactivated() override;
    void on_calculate() override;

private:
    friend class DialogPage;
    void end(bool skipped);
    float seconds_on_page() const;
    void hold_talker_media();

    std::shared_ptr<shell::DialogScreenData> m_data;
    std::string m_dialog_id;
    std::string m_current_text_key;
    std::string m_dialog_key;
    core::quests::SubQuest* m_sub_quest = nullptr;
    const core::quests::QuestDialog* m_dialog = nullptr;
    std::shared_ptr<fw::Image> m_default_background;
    std::shared_ptr<DialogPage> m_page;
    std::shared_ptr<engine::a3d::Animation> m_opening_animation;
    // Held only so that they stay loaded while the screen lives.
    std::map<std::string, std::shared_ptr<engine::a3d::Animation>> m_talker_animations;
    std::map<std::string, std::shared_ptr<fw::Image>> m_talker_images;
    std::vector<std::shared_ptr<fw::Image>> m_backgrounds;
    bool m_ended = false;
};

class DialogScreen::DialogPage : public core::quests::QuestDialogEvents {
public:
    enum PageState { page_showing = 0, page_leaving = 1 };
    enum TalkState { talk_idle = 0, talk_talking = 1 };

    DialogPage(DialogScreen& screen, const core::quests::QuestDialog& dialog, std::size_t first_index,
               bool borders_closed);
    ~DialogPage() override;

    void fill_phrase(const core::quests::QuestDialogPhrase& phrase, const std::string& text_key) override;
    void fill_question(const core::quests::QuestDialogQuestion& question) override;

    // Starts leaving the current page for that one.
    void go_to_page(std::size_t index);
    void update(float seconds);
    // A click anywhere: finishes the opening, else next, else OK.
    void on_click();
    void draw(fw::Graphics& graphics);
    void start_voice();
    void stop_voice();
    void update_buttons();

    std::size_t current_index() const { return m_cur_page; }
    bool ready() const { return m_ready; }
    PageState page_state() const { return m_page_state; }
    TalkState talk_state() const { return m_talk_state; }
    bool talker_changes() const { return m_talker_changes; }
    float talker_alpha() const { return m_talker_alpha; }
    float page_shown_time() const { return m_page_shown_time; }
    const std::shared_ptr<fw::Image>& background() const { return m_background; }
    engine::ImagePushButton& next() const { return *m_next; }
    engine::ImagePushButton& prev() const { return *m_prev; }
    engine::ImageTextPushButton& skip() const { return *m_skip; }
    engine::ImageTextPushButton& ok() const { return *m_ok; }
    engine::ImageSpot& talker_image() const { return *m_talker_image; }
    engine::TextSpot& talker_name() const;
    engine::TextSpot& phrase_text() const;
    // The two texts are bound to their language keys, where the layout editor finds them.
    engine::TextSpotProp& talker_name_binding() const { return *m_talker_name; }
    engine::TextSpotProp& phrase_text_binding() const { return *m_phrase_text; }
    bool has_idle_render() const;
    bool has_talk_render() const;

private:
    friend class DialogScreen;
    void load_talker(const std::string& talker);
    void show_page_reached();
    void apply_alphas();
    // "debug/@debug_out": a red frame around the text's area and whether the frame came closed.
    void draw_debug(fw::Graphics& graphics) const;
    static bool pressable(const engine::BasicButton& button);

    DialogScreen& m_screen;
    const core::quests::QuestDialog& m_dialog;
    float m_page_shown_time;
    std::shared_ptr<engine::ImagePushButton> m_next, m_prev;
    std::shared_ptr<engine::ImageTextPushButton> m_skip, m_ok;
    std::size_t m_cur_page;
    PageState m_page_state = page_showing;
    float m_talker_alpha = 255.0f;
    float m_text_alpha = 255.0f;
    float m_page_changing_time = 0.4f;
    bool m_talker_changes = false;
    std::shared_ptr<fw::Image> m_background;
    std::string m_current_talker;
    TalkState m_talk_state = talk_idle;
    std::shared_ptr<engine::ImageSpot> m_talker_image;
    std::shared_ptr<engine::a3d::AnimationRender> m_idle_render, m_talk_render;
    std::shared_ptr<engine::TextSpotProp> m_talker_name, m_phrase_text;
    bool m_ready = true;
    bool m_borders_closed = false;
    std::shared_ptr<engine::a3d::AnimationRender> m_opening_render;
    int m_voice_sound = -1;
    std::uint32_t m_voice_instance;
    float m_auto_change_time = 5.0f;
    float m_auto_change_countdown;
};

} // namespace korvo::game::flow
