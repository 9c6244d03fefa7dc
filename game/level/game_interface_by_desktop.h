#pragma once
// The level's desktop as everything drawn on its scene sees it: the object drawers, the
// renderers, the actors and fouls and the HUD's contents ask their services of this and
// never of the desktop control itself. It answers from the desktop's members and parts;
// the desktop owns the one instance (GameDesktop::scene()). The task renderers find the
// tip's answers on it too (task_renderer_host).
//
//   scene::SceneDesktop& scene = desktop.scene();
//   scene.add_renderer(std::make_shared<scene::ObjRenderer>(scene, obj));
#include "game/level/tasks/task_renderer_host.h"
#include "game/scene/scene_desktop.h"

namespace korvo::game::level {

class GameDesktop;

class GameInterfaceByGameDesktop final : public scene::SceneDesktop, public TaskRendererHost {
public:
    explicit GameInterfaceByGameDesktop(GameDesktop& desktop) : m_desktop(desktop) {}

    // ---- the drawing of level objects ----
    bool editor_mode() const override;
    const std::shared_ptr<logic::ObjsDataManager>& objs_data_manager() const override;
    float game_time() const override;
    scene::ObjDrawer* obj_drawer(StrDup obj_name) const override;
    DarkeningAdder darkening_adder() const override;
    LightSourceImage light_source_image() const override;
    float cursor_speed() const override;
    float level_marking_value() const override;
    logic::Game* game() const override;
    gui::ImagesCache* images_cache() const override;
    logic::GamePacketSender* packet_sender() const override;
    std::shared_ptr<scene::BasicGameRenderer> find_renderer(const logic::Obj& obj) const override;
    void add_renderer(std::shared_ptr<scene::BasicGameRenderer> renderer) override;
    std::shared_ptr<fw::Image> shadow_image(StrDup shadow_name) override;

    // ---- the purse, the coins, the texts and the tooltips ----
    math::Point2F cursor_scene_pos() const override;
    bool coins_target_point(math::Point2F& point) const override;
    void add_campaign_score(std::int32_t score) override;
    engine::Control* tooltip_parent() const override;
    math::RectI free_rect() const override;
    math::RectI desktop_rect() const override;
    bool tooltips_enabled() const override;
    const scene::presentation_drawer::PrecomputeTable* prepared_looks() const override;

    // ---- the actors and fouls ----
    float step_seconds() const override;
    std::optional<math::RectI> tip_button_rect() const override;
    void note_ghost_hit() override;
    void add_player_play_time(float dt) override;
    void block_clicks_on_objs() override;
    void unblock_clicks_on_objs() override;
    gui::CursorManager* cursor_manager() const override;
    void set_mouse_pos(const math::Point2F& scene_point) override;

    // ---- the task renderers' tip answers; the game actions of both ----
    void show_tip_not_available() override;
    void show_tip_on_objs(const TipTargets& targets) override;
    void send_packet(const logic::GameAction& action) override;

private:
    GameDesktop& m_desktop;
};

} // namespace korvo::game::level
