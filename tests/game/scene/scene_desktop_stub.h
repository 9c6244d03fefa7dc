/*
 * Gives a test a whole desktop to derive from, so that it overrides just the services its actor or
 * foul uses. Pointers come back null and the game time stands at zero, so code that needs a real
 * service gets one through an override. Packets, renderers, play time and click blocking are
 * dropped without a record, and a test that wants to see them overrides the method too.
 */
#pragma once
// A level desktop for the tests of the scene's actors and fouls: every drawing service
// answers as GameInterfaceDummy does, and the actors' services answer nothing, each
// overridable by a test.
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/scene_desktop.h"

#include <memory>
#include <optional>

namespace korvo::test {

struct SceneDesktopStub : game::scene::SceneDesktop {
    // ---- drawing services ----
    bool editor_mode() const override { return false; }
    const std::shared_ptr<game::logic::ObjsDataManager>& objs_data_manager() const override { return m_manager; }
    game::scene::ObjDrawer* obj_drawer(StrDup) const override { return nullptr; }
    DarkeningAdder darkening_adder() const override { return {}; }
    LightSourceImage light_source_image() const override { return {}; }
    float cursor_speed() const override { return 0.f; }
    float level_marking_value() const override { return 0.f; }
    game::logic::Game* game() const override { return nullptr; }
    game::gui::ImagesCache* images_cache() const override { return nullptr; }
    game::logic::GamePacketSender* packet_sender() const override { return nullptr; }
    std::shared_ptr<game::scene::BasicGameRenderer> find_renderer(const game::logic::Obj&) const override { return {}; }
    void add_renderer(std::shared_ptr<game::scene::BasicGameRenderer>) override {}
    std::shared_ptr<fw::Image> shadow_image(StrDup) override { return {}; }

    // ---- the actors' services ----
    float game_time() const override { return 0.f; }
    // The one nonzero number among the answers, so code that scales by the step or divides by it
    // has something to work with.
    float step_seconds() const override { return 0.01f; }
    void send_packet(const game::logic::GameAction&) override {}
    std::optional<math::RectI> tip_button_rect() const override { return std::nullopt; }
    void note_ghost_hit() override {}
    void add_player_play_time(float) override {}
    void block_clicks_on_objs() override {}
    void unblock_clicks_on_objs() override {}
    game::gui::CursorManager* cursor_manager() const override { return nullptr; }
    void set_mouse_pos(const math::Point2F&) override {}

private:
    // Stays null, as nothing here assigns it. It exists because objs_data_manager() returns a
    // reference, which needs an object that outlives the call. A derived test can't reach it and
    // overrides the method instead.
    std::shared_ptr<game::logic::ObjsDataManager> m_manager;
};

} // namespace korvo::test
