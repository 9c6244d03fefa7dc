/*
 * Keeps a level's lighting and its table of prepared pictures, and creates renderers for the
 * level's persons, asking the host for what it needs to know of the scene. Lights are registered
 * as callbacks that hold their object weakly and work out its image, place and intensity anew when
 * called, so a moved or vanished object needs no message. The table is emptied and refilled for a
 * level, then feeds the renderers that have no drawer yet. Until make_lighting has run, the
 * lighting methods do nothing or return empty results.
 */
#include "game/level/desktop/desktop_looks.h"

#include "framework/graphics.h"
#include "game/gui/images_cache.h"
#include "game/logic/data/light_source_data.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/game/game.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/level/place.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/persons/person.h"
#include "game/scene/fire/obj_fire.h"
#include "game/scene/lighting/lighting.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/persons/person_renderer.h"
#include "game/scene/presentation_drawer.h"
#include "imaging/images/memory_image.h"

namespace korvo::game::level {

using scene::GameInterface;
namespace lighting = scene::lighting;
using scene::Lighting;
using scene::ObjDrawer;
using scene::ObjRenderer;
using scene::PersonRenderer;
namespace presentation_drawer = scene::presentation_drawer;

namespace {

// The light-source record of the object's current presentation, or null.
std::shared_ptr<logic::LightSourcePresentationData> light_source_data_of(logic::MaterialObj& obj,
                                                                         const logic::ObjsDataManager* catalogue)
{
    const std::shared_ptr<logic::PresentationData> presentation = obj.presentation_data_curr();
    // A desktop without a level has no catalogue; the object is then treated as one without a
    // record.
    if (!presentation || !presentation->light_source || !catalogue)
        return nullptr;
    return catalogue->light_source_data(presentation->light_source->presentation_id);
}

// Unlike light_source_data_of this needs no catalogue: an object counts as soon as its current
// presentation carries a light source, even if no record can be found for it.
bool has_light_source(logic::MaterialObj& obj)
{
    const std::shared_ptr<logic::PresentationData> presentation = obj.presentation_data_curr();
    return presentation && presentation->light_source;
}

} // namespace

// The lighting image of a light-source object and where its top-left lies: a named
// position lights the whole scene from (0, 0); otherwise the record's default image is
// centred on the flame's light centre.
struct LightOfObj {
    std::shared_ptr<fw::Image> image;
    math::Point2I position{0, 0};
};

static LightOfObj light_of(logic::MaterialObj& obj, const logic::ObjsDataManager* catalogue, gui::ImagesCache& cache,
                           const ObjDrawer* drawer)
{
    LightOfObj light;
    const std::shared_ptr<logic::LightSourcePresentationData> data = light_source_data_of(obj, catalogue);
    const logic::Position& position = obj.position();
    // The position's own name wins over the record's default. With neither, the name stays empty
    // and the light has no image.
    const std::string name = !position.name().empty() ? position.name()
                             : data                   ? data->lighting_image_default
                                                      : std::string();
    if (name.empty())
        return light;
    light.image = cache.load_image("data/gui/lightings/" + name, lib::no_check);
    // Each of these cases leaves the image at (0, 0): a named position covers the scene from
    // there, and the others lack something the centring below needs.
    if (!position.name().empty() || !data || data->default_center_missing || !light.image || !drawer)
        return light;
    // The index is negative while the light is off, and it must also fall inside this record's
    // animations before it is used as a subscript.
    const int state = drawer->light_source().state_index();
    if (state < 0 || std::size_t(state) >= data->light_source_animations.size() ||
        !drawer->presentation_drawer_curr() || !drawer->obj_position_inited())
        return light;
    // No null test is needed: data was found through this same presentation and its light source,
    // so both exist.
    const std::shared_ptr<logic::PresentationData> presentation = obj.presentation_data_curr();
    const logic::LightSourceAnimation& animation = data->light_source_animations[std::size_t(state)];
    const float scale = position.image_box.scale();
    const math::Point2F fire = drawer->texel_pos(presentation->light_source->fire_point);
    // The offset between the record's centre and the animation's junction point is scaled with the
    // object, then added to the flame's place. With fire.x 400, centre 120, junction 100 and scale
    // 0.5, cx is 410; an image 300 wide then starts at 410 - 150 = 260.
    const float cx = fire.x + (data->lighting_default_center_pos.x - animation.junction_point.x) * scale;
    const float cy = fire.y + (data->lighting_default_center_pos.y - animation.junction_point.y) * scale;
    light.position = {int(cx) - light.image->GetWidth() / 2, int(cy) - light.image->GetHeight() / 2};
    return light;
}

DesktopLooks::DesktopLooks(DesktopLooksHost& host)
    : m_host(host), m_precompute(std::make_unique<presentation_drawer::PrecomputeTable>())
{
}

// Defined here because the header only declares Lighting and PrecomputeTable, and unique_ptr needs
// the complete types to delete them.
DesktopLooks::~DesktopLooks() = default;

void DesktopLooks::make_lighting(engine::Control* control)
{
    Lighting::Scene scene;
    const math::Point2<int> size = m_host.looks_size();
    scene.dimensions = {size.x, size.y};
    // The cursor and the torch are passed as functions, so the lighting reads their present state
    // when it asks instead of a value frozen here. They capture this, which owns the lighting that
    // holds them.
    scene.cursor = [this] {
        const math::Point2<int> at = m_host.looks_mouse();
        return math::Point2I{at.x, at.y};
    };
    scene.torch_held = [this] { return m_host.torch_held(); };
    scene.desktop = control;
    m_lighting = std::make_unique<Lighting>(std::move(scene));
}

void DesktopLooks::set_level_lighting()
{
    if (!m_lighting)
        return;
    // The desktop has its size once its screen laid it out.
    const math::Point2<int> size = m_host.looks_size();
    m_lighting->set_dimensions({size.x, size.y});
    logic::LevelLighting record;
    // A level that could not be set up gets no darkening.
    if (const std::string file = m_host.looks_lighting_file(); !file.empty())
        record.load(file);
    m_lighting->set_level_darkening(record.file_name, record.reflection_hor);
}

GameInterface::DarkeningAdder DesktopLooks::darkening_adder() const
{
    // The returned function keeps a bare pointer to the present lighting. It must not be called
    // once make_lighting has replaced that lighting or this object is gone, so it has to be
    // fetched again after either.
    Lighting* lighting = m_lighting.get();
    if (!lighting)
        return {};
    return [lighting](std::weak_ptr<lighting::Darkening> darkening) { lighting->add_darkening(std::move(darkening)); };
}

GameInterface::LightSourceImage DesktopLooks::light_source_image() const
{
    GameInterface::LightSourceImage result;
    if (!m_lighting)
        return result;
    const std::shared_ptr<fw::MemoryImage> spot = m_lighting->light_source_image();
    if (!spot)
        return result;
    result.image = spot;
    result.size = {spot->GetWidth(), spot->GetHeight()};
    result.position = m_lighting->light_source_image_origin(m_host.looks_cursor());
    return result;
}

void DesktopLooks::add_light_source_of(const logic::MaterialObj& obj)
{
    // The lighting needs shared ownership to watch the object weakly, so the game is asked for the
    // shared pointer behind the reference. An object the game does not know, or one that is not
    // material, gets no light.
    std::shared_ptr<logic::Obj> shared = m_host.looks_game().shared_obj(obj);
    auto material = std::dynamic_pointer_cast<logic::MaterialObj>(shared);
    if (!m_lighting || !material)
        return;
    std::weak_ptr<logic::MaterialObj> weak = material;
    // Runs each time the lighting asks for the state, not now. Capturing the weak pointer rather
    // than material keeps the light from holding its object alive.
    m_lighting->add_light_source(weak, [this, weak] {
        Lighting::LightState state;
        const std::shared_ptr<logic::MaterialObj> obj = weak.lock();
        // The state is returned as it was constructed, without exists being set: that is how the
        // lighting learns that the object has gone.
        if (!obj)
            return state;
        state.exists = true;
        state.on = obj->light_on() && obj->presentation_data_curr() != nullptr;
        if (!state.on)
            return state;
        // The renderer is looked up on every call because it may be missing or replaced. Without
        // one the light still gets its image, but at (0, 0) and with intensity 0.
        auto renderer = std::dynamic_pointer_cast<ObjRenderer>(m_host.looks_renderer_of(*obj));
        const ObjDrawer* drawer = renderer ? &renderer->drawer() : nullptr;
        const LightOfObj light = light_of(*obj, m_host.looks_catalogue(), m_host.looks_images(), drawer);
        state.image = light.image;
        state.position = light.position;
        state.intensity = drawer ? drawer->light_source().intensity() : 0.0f;
        state.reflection_hor = obj->position().image_box.mirror_x;
        return state;
    });
}

void DesktopLooks::on_light_source_switched(const logic::GameAction& action)
{
    // The switch is heard (its sound) even when it names no object to light.
    auto* data = action.data<logic::GameActionLightSourceChange>();
    if (!data)
        return;
    if (const std::shared_ptr<logic::MaterialObj> obj = data->obj.lock())
        add_light_source_of(*obj);
}

void DesktopLooks::on_obj_state_set_light(const logic::GameAction& action)
{
    auto* data = action.data<logic::GameActionData_ObjStateSet>();
    if (!data)
        return;
    auto& obj = const_cast<logic::MaterialObj&>(data->value);
    // An object set to a state without a light source adds nothing here. A light registered
    // earlier is not removed; its callback reports the object's current state.
    if (has_light_source(obj))
        add_light_source_of(obj);
}

void DesktopLooks::rebuild_light_sources()
{
    if (!m_lighting)
        return;
    // The old entries go first, so lights of objects that have left the game do not linger beside
    // the new ones.
    m_lighting->clear_light_sources();
    for (const auto& obj : m_host.looks_game().objs())
        if (auto* material = dynamic_cast<logic::MaterialObj*>(obj.get()))
            if (has_light_source(*material))
                add_light_source_of(*material);
}

void DesktopLooks::draw_lighting(fw::Graphics& graphics)
{
    if (m_lighting)
        m_lighting->draw(graphics);
}

// ---- drawers prepared while the level loads ----

namespace {

// Shared by all desktops and read when install_precomputed_drawers runs, so a change takes effect
// at the next installation and leaves tables already made as they are.
bool g_prepare_every_look = true;

} // namespace

void set_prepare_every_look(bool every) { g_prepare_every_look = every; }

void DesktopLooks::prepare_every_look()
{
    // The catalogue must exist: it is dereferenced without a test, which
    // install_precomputed_drawers makes before calling.
    const logic::ObjsDataManager& catalogue = *m_host.looks_catalogue();
    const auto prepare = [&](StrDup presentation_id, const logic::ObjBox& box) {
        if (presentation_id.empty())
            return;
        // The record is wanted only for its place in the table, so the result is dropped. Looks
        // without a name or unknown to the catalogue are passed over.
        if (const auto presentation = catalogue.presentation_data(presentation_id))
            m_precompute->record_for(*presentation, box);
    };
    // Every look of every object the marking places, in every position of its place:
    // a state change or a move to another position then shows a picture made here,
    // behind the loading screen, instead of decoding and warping it on that frame.
    const logic::LevelMarkingData& marking = m_host.looks_game().level_marking();
    for (const logic::Place& place : marking.places()) {
        const StrDup name = place.obj_name();
        const auto kind = name.empty() ? nullptr : catalogue.obj_data(name);
        if (!kind)
            continue;
        // States are crossed with positions: a kind with 4 states at a place with 3 positions asks
        // for 12 records, and repeated combinations share one.
        for (const logic::ObjState& state : kind->states)
            for (const logic::Position& position : place.m_obj_creation_data.positions)
                prepare(state.presentation_name, position.image_box);
    }
    // A dynamic object's state carries its own position, so each look is paired with that one box
    // instead of being crossed with a list.
    for (const logic::DynObjInfo& dyn : marking.dyn_objs())
        for (const logic::DynObjStateData& state : dyn.states)
            prepare(state.name, state.position.image_box);
    // The level's objects themselves: those the logic made beside the marking too.
    for (const auto& renderer : m_host.looks_renderers()) {
        const std::shared_ptr<logic::Obj> obj = renderer->obj().lock();
        // The object may be gone by now; casting a null pointer gives null, and the test below
        // skips it.
        auto* material = dynamic_cast<logic::MaterialObj*>(obj.get());
        if (!material || !dynamic_cast<ObjRenderer*>(renderer.get()))
            continue;
        // Looks are gathered from the kind and, for a dynamic object, from its own states too.
        // Names may repeat, which costs only another lookup in the table.
        std::vector<StrDup> looks;
        if (const logic::ObjData* kind = material->obj_data())
            for (const logic::ObjState& state : kind->states)
                looks.push_back(state.presentation_name);
        if (auto* dyn = dynamic_cast<logic::DynamicObj*>(material))
            for (const logic::DynObjStateData& state : dyn->states())
                looks.push_back(state.name);
        for (const logic::Position& position : material->all_possible_positions())
            for (const StrDup look : looks)
                prepare(look, position.image_box);
    }
}

void DesktopLooks::install_precomputed_drawers()
{
    // A new level's table starts empty: its records hold the old level's images.
    m_precompute->clear();
    if (!m_host.looks_catalogue())
        return;
    // With the switch off the table is filled only by the loop below, one current look for each
    // renderer that needs it.
    if (g_prepare_every_look)
        prepare_every_look();
    for (const auto& renderer : m_host.looks_renderers()) {
        auto* shown = dynamic_cast<ObjRenderer*>(renderer.get());
        const std::shared_ptr<logic::Obj> obj = shown ? renderer->obj().lock() : nullptr;
        auto* material = dynamic_cast<logic::MaterialObj*>(obj.get());
        // A null shown leaves obj and so material null, which is why shown can be dereferenced
        // after the first test. A renderer that already has a drawer keeps it.
        if (!material || shown->drawer().presentation_drawer_curr())
            continue;
        const std::shared_ptr<logic::PresentationData> presentation = material->presentation_data_curr();
        if (!presentation)
            continue;
        if (const auto record = m_precompute->record_for(*presentation, material->position().image_box))
            shown->set_presentation_from_precompute(*record);
    }
}

// ---- the renderers of the level's actors ----

void DesktopLooks::add_actor_renderer(const std::shared_ptr<logic::Obj>& obj)
{
    // The task list is asked first, and its yes ends the matter, so an actor never gets a second
    // renderer here. Of the actors it declines, only persons are given one.
    if (m_host.add_task_renderer(obj))
        return;
    if (auto person = std::dynamic_pointer_cast<logic::Person>(obj))
        m_host.add_looks_renderer(std::make_shared<PersonRenderer>(m_host.looks_scene(), m_host.looks_control(), person));
}

} // namespace korvo::game::level
