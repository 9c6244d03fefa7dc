#pragma once
// The campaign map: the chapter's background picture and scene animation, a level button
// for every level the player may play now (its tooltip says what the level holds), a
// picture above the buttons, the "choose a level" caption, Back (the in-game menu: leave
// for the main menu, or the options) and the diary. A level button hands its level to
// the level-action runner, which plays the level's actions above the map; the buttons
// are built again from the progress when they are done. A chapter may start one of its
// levels by itself. When no level is left the map closes and, where the common skin asks
// for it, the best results show.
//
// Skin root "menu/campaign": "/back", "/diary", "/text_choose_level" (its language text,
// font and colour, and "/position_center_by_x"), "/plane_above_level_buttons" ("file_path"
// and "position"), "/level-button/" + a level's button id. Language texts
// "menu/campaign/levels/" + button id + "/tooltip" (or "/tooltip/level_action_" + the
// index of the level's next action), and "menu/campaign/levels/tooltip/objs_left" with
// "%value%" for the objects a saved level has left.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/gui/images_cache.h"
#include "game/logic/objects/game_packets.h"
#include "game/shell/game_screens.h"
#include "k/str_dup.h"

namespace fw {
class Image;
}
namespace korvo::engine {
class ImageTextPushButton;
class TextSpot;
} // namespace korvo::engine
namespace korvo::engine::a3d {
class AnimationRender;
}
namespace korvo::game::core {
class CampaignProgressBase;
class ChapterDescriptor;
} // namespace korvo::game::core
namespace korvo::game::shell {
class SessionControllerBase;
}

namespace korvo::game::menu {

class CampaignManager;
class LevelButton;

class CampaignScreen : public shell::BasicScreen {
public:
    static constexpr const char* node = "menu/campaign";
    static constexpr const char* bracket_left = "data/Gui/Buttons/campaign-bracket-left";
    static constexpr const char* bracket_right = "data/Gui/Buttons/campaign-bracket-right";

    // start_hidden: the map opens to take up the level left current (a saved game is
    // continued), showing itself only once that level's actions are done.
    explicit CampaignScreen(bool start_hidden = false);
    // Plays through that controller (none: the screen shows and leaves only).
    CampaignScreen(shell::SessionControllerBase* controller, bool start_hidden = false);
    ~CampaignScreen() override;

    // The live map, between its push and its pop; null otherwise.
    static CampaignScreen* instance();

    CampaignManager& runner() { return *m_runner; }
    core::CampaignProgressBase* campaign_progress() const;

    // The buttons, built again first when the progress has changed.
    const std::vector<std::shared_ptr<LevelButton>>& buttons();
    // The level ids of the buttons, in their order.
    std::vector<std::string> level_buttons();
    std::wstring level_tooltip_text(const std::string& level_id) const;
    // A level button's action: the runner plays the level in the campaign mode.
    void start_level(const std::string& level_id);
    // Whether the level's HUD may leave for the map: not while the chapter's own level
    // is open, nor when nothing is left to choose.
    bool campaign_button_allowed();
    // The objects left to find in the level's saved game; -1 without one, or when it
    // cannot be read.
    int saved_level_objs_left(const std::string& level_id) const;
    // What reads the objects left of a saved game's file (-1 when it cannot): the level
    // layer's restore, installed with the game's screens.
    using ObjsLeftReader = std::function<int(const std::string& saved_game_path)>;
    static void set_objs_left_reader(ObjsLeftReader reader);

    engine::ImageTextPushButton* back_button() const { return m_back.get(); }
    engine::ImageTextPushButton* diary_button() const { return m_diary.get(); }
    const std::shared_ptr<fw::Image>& background() const { return m_background; }

    void on_resources_ready() override;
    void start_show() override;
    void on_escape() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;

    static void reset_debug_start_for_tests();

protected:
    void on_push() override;
    void on_pop() override;
    void on_activated() override;
    void on_calculate() override;

private:
    const core::ChapterDescriptor* chapter() const;
    void register_map_access();
    void load_chapter_background();
    void load_chapter_animation();
    void make_caption();
    void rebuild_level_buttons();
    std::shared_ptr<LevelButton> create_level_button(StrDup level_id);
    void attach_level_tooltip(LevelButton& button);
    StrDup level_button_id(StrDup level_id) const;
    void run(StrDup level_id);
    void on_back_button();
    void on_diary_button();
    void draw_brackets(fw::Graphics& graphics);

    shell::SessionControllerBase* m_controller = nullptr;
    gui::ImagesCache m_images;
    logic::GamePacketClient m_packets;
    bool m_start_hidden;
    std::unique_ptr<engine::ImageTextPushButton> m_back, m_diary;
    std::shared_ptr<engine::TextSpot> m_caption;
    std::shared_ptr<fw::Image> m_background;
    std::string m_background_name;
    std::shared_ptr<engine::a3d::AnimationRender> m_render;
    std::string m_render_path;
    std::vector<std::shared_ptr<LevelButton>> m_buttons;
    // The level of each button, in the buttons' order.
    std::vector<StrDup> m_button_levels;
    std::shared_ptr<fw::Image> m_plane_above;
    math::Point2<int> m_plane_above_at{0, 0};
    bool m_rebuild = true;
    bool m_start_first_level = false;
    std::set<StrDup> m_auto_started;
    bool m_closing = false;
    std::unique_ptr<CampaignManager> m_runner;
};

} // namespace korvo::game::menu
