#pragma once
// How a level looks beyond its objects' own drawing: the lighting that darkens the scene
// and lets the level's light sources shine through it, the looks prepared while the level
// loads (each distinct presentation and drawing parameters the level's places and
// objects can show, made once behind the loading screen), and the renderers of the
// level's actors.
//
//   DesktopLooks looks(host);            // host: the desktop, or a test's stand-in
//   looks.make_lighting(&control);       // the control takes the lighting's key toggle
//   looks.install_precomputed_drawers(); // the level set up, before its first frame
//   looks.set_level_lighting();
//   looks.rebuild_light_sources();       // the level's objects made anew
#include "game/scene/game_interface.h"

#include <memory>
#include <string>
#include <vector>

namespace fw {
class Graphics;
}

namespace korvo::engine {
class Control;
}

namespace korvo::game::gui {
class ImagesCache;
}

namespace korvo::game::logic {
class Game;
class GameAction;
class MaterialObj;
class Obj;
class ObjsDataManager;
} // namespace korvo::game::logic

namespace korvo::game::scene {
namespace presentation_drawer {
class PrecomputeTable;
}
class BasicGameRenderer;
class Lighting;
} // namespace korvo::game::scene

namespace korvo::game::level {

// What the looks are given by the desktop whose scene they dress.
class DesktopLooksHost {
public:
    virtual ~DesktopLooksHost() = default;
    virtual logic::Game& looks_game() = 0;
    // The level's catalogue; none for a desktop without a level.
    virtual const logic::ObjsDataManager* looks_catalogue() const = 0;
    virtual gui::ImagesCache& looks_images() = 0;
    virtual const std::vector<std::shared_ptr<scene::BasicGameRenderer>>& looks_renderers() const = 0;
    virtual std::shared_ptr<scene::BasicGameRenderer> looks_renderer_of(const logic::Obj& obj) const = 0;
    virtual void add_looks_renderer(std::shared_ptr<scene::BasicGameRenderer> renderer) = 0;
    // The scene and the control a person's renderer draws for.
    virtual scene::GameInterface& looks_scene() = 0;
    virtual engine::Control& looks_control() = 0;
    // An actor the task list draws gets its renderer there: true when it did.
    virtual bool add_task_renderer(const std::shared_ptr<logic::Obj>& obj) = 0;
    // The level's record of its darkening; empty for a level that has none to read.
    virtual std::string looks_lighting_file() const = 0;
    virtual math::Point2<int> looks_size() const = 0;
    // The mouse in the desktop's coordinates, the cursor in the scene's.
    virtual math::Point2<int> looks_mouse() const = 0;
    virtual math::Point2F looks_cursor() const = 0;
    // The player holds the torch in a level in play.
    virtual bool torch_held() const = 0;
};

class DesktopLooks {
public:
    explicit DesktopLooks(DesktopLooksHost& host);
    ~DesktopLooks();

    // ---- the lighting ----
    // None before make_lighting.
    scene::Lighting* lighting() const { return m_lighting.get(); }
    // The lighting over the desktop; the control (when given) takes its key toggle.
    void make_lighting(engine::Control* control);
    // The darkening of the level's record, set at the desktop's present size; an empty
    // record for a level without one.
    void set_level_lighting();
    scene::GameInterface::DarkeningAdder darkening_adder() const;
    // The torch spot centred on the cursor; empty without the lighting or its spot.
    scene::GameInterface::LightSourceImage light_source_image() const;
    // One light per object with a light source, made again from the level's objects.
    void rebuild_light_sources();
    // A light source switched, an object's state set: its light joins (once per object).
    void on_light_source_switched(const logic::GameAction& action);
    void on_obj_state_set_light(const logic::GameAction& action);
    void draw_lighting(fw::Graphics& graphics);

    // ---- looks prepared with the level ----
    // Prepares each distinct (presentation, drawing parameters) that the level's marked
    // places and objects can show, once, and gives the prepared drawers to the renderers
    // before the first frame; a look that shows later takes its prepared picture. A new
    // level's table starts empty.
    void install_precomputed_drawers();
    // The records of every look of the marked places and of the level's objects.
    void prepare_every_look();
    const scene::presentation_drawer::PrecomputeTable& precompute_table() const { return *m_precompute; }

    // ---- the actors ----
    // The task list's renderer when it draws the actor, else a person's own.
    void add_actor_renderer(const std::shared_ptr<logic::Obj>& obj);

private:
    void add_light_source_of(const logic::MaterialObj& obj);

    DesktopLooksHost& m_host;
    std::unique_ptr<scene::Lighting> m_lighting;
    std::unique_ptr<scene::presentation_drawer::PrecomputeTable> m_precompute;
};

// Whether a level prepares every look its places and objects can show (the default) or
// only each object's current one, as before: the benchmark's measure of what the rest
// costs the level's load.
void set_prepare_every_look(bool every);

} // namespace korvo::game::level
