// How the level looks beyond its objects' own drawing: the lighting that darkens the
// scene and lets the level's lights shine through it, and the renderers of the level's
// persons.
#include "game/level/game_desktop.h"
#include "game/level/desktop/desktop_renderers.h"
#include "game/level/desktop/desktop_tasks.h"
#include "game/level/desktop/desktop_view.h"
#include "game/logic/game/game.h"
#include "game/core/campaign/session.h"

#include "data_access/config.h"
#include "framework/graphics.h"
#include "game/editor/editor_dll.h"
#include "game/editor/editor_interface.h"
#include "game/level/hud/interface.h"
#include "game/level/level_tutor.h"
#include "game/logic/data/light_source_data.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/level/place.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/persons/person.h"
#include "game/scene/fire/obj_fire.h"
#include "game/scene/lighting/lighting.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/persons/person_renderer.h"
#include "game/scene/presentation_drawer.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <cmath>

namespace korvo::game::gui {

namespace {

// The marking editor is a developer's tool.
engine::ConfigValueReadOnly<bool> cfg_cheating_editor("debug/@cheating", false);

// The light-source record of the object's current presentation, or null.
std::shared_ptr<logic::LightSourcePresentationData> light_source_data_of(logic::MaterialObj& obj,
                                                                         const logic::ObjsDataManager* catalogue)
{
    const std::shared_ptr<logic::PresentationData> presentation = obj.presentation_data_curr();
    if (!presentation || !presentation->light_source || !catalogue)
        return nullptr;
    return catalogue->light_source_data(presentation->light_source->presentation_id);
}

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

static LightOfObj light_of(logic::MaterialObj& obj, const logic::ObjsDataManager* catalogue, lib::ImagesCache& cache,
                           const scene::ObjDrawer* drawer)
{
    LightOfObj light;
    const std::shared_ptr<logic::LightSourcePresentationData> data = light_source_data_of(obj, catalogue);
    const logic::Position& position = obj.position();
    const std::string name = !position.name().empty() ? position.name()
                             : data                   ? data->lighting_image_default
                                                      : std::string();
    if (name.empty())
        return light;
    light.image = cache.load_image("data/gui/lightings/" + name, lib::no_check);
    if (!position.name().empty() || !data || data->default_center_missing || !light.image || !drawer)
        return light;
    const int state = drawer->light_source().state_index();
    if (state < 0 || std::size_t(state) >= data->light_source_animations.size() ||
        !drawer->presentation_drawer_curr() || !drawer->obj_position_inited())
        return light;
    const std::shared_ptr<logic::PresentationData> presentation = obj.presentation_data_curr();
    const logic::LightSourceAnimation& animation = data->light_source_animations[std::size_t(state)];
    const float scale = position.image_box.scale();
    const math::Point2F fire = drawer->texel_pos(presentation->light_source->fire_point);
    const float cx = fire.x + (data->lighting_default_center_pos.x - animation.junction_point.x) * scale;
    const float cy = fire.y + (data->lighting_default_center_pos.y - animation.junction_point.y) * scale;
    light.position = {int(cx) - light.image->GetWidth() / 2, int(cy) - light.image->GetHeight() / 2};
    return light;
}

// The members the desktop builds after its HUD: the marking editor (a developer's tool),
// the lighting on the desktop, the tutor.
const scene::presentation_drawer::PrecomputeTable& GameDesktop::precompute_table() const { return *m_precompute; }

void GameDesktop::make_looks_members()
{
    make_editor();
    m_tutor = std::make_unique<Tutor>(*this);
    scene::Lighting::Scene scene;
    scene.dimensions = {dimensions().x, dimensions().y};
    scene.cursor = [this] {
        const math::Point2<int> at = m_desktop_view->mouse_pos();
        return math::Point2I{at.x, at.y};
    };
    scene.torch_held = [this] {
        return !m_game->paused() && has_level_info() && m_game->created() && m_game->names_contain(StrDup("torch"));
    };
    scene.desktop = this;
    m_lighting = std::make_unique<scene::Lighting>(std::move(scene));
}

// The level editor exists only for a developer; the bridge to its dialog always, so that
// F5 can show the dialog before the editor is entered.
void GameDesktop::make_editor()
{
    m_editor_dll = std::make_unique<editor::EditorDll>();
    if (!cfg_cheating_editor.get())
        return;
    editor::EditorHost host{*this, *this, [this](int id) { send_simple_packet(id); },
                    [this] {
                        if (m_interface)
                            m_interface->update_panels(0.0f);
                    },
                    [this] { return m_level_info; }};
    host.objs_data_reader = [this] { return m_objs_data_reader.get(); };
    host.update_renderers = [this](float seconds) { update_renderers(seconds); };
    host.campaign = [this]() -> core::CampaignBase* { return m_session ? m_session->campaign() : nullptr; };
    host.switch_level = [this](std::shared_ptr<const shell::LevelPath> level) { editor_switch_level(level); };
    m_editor = std::make_unique<editor::EditorInterface>(std::move(host));
    m_editor->hide();
    m_editor->disable();
    m_editor_dll->set_callbacks(m_editor->bind_callbacks());
}

void GameDesktop::editor_switch_level(const std::shared_ptr<const shell::LevelPath>& level)
{
    if (!soft_check(m_game->mode() == logic::Game::editor, "m->game.mode() == Game::editor"))
        return;
    if (!soft_check(level && level->folder_path != m_level_info.folder_path,
                    "level_info && *level_info != game_stage()"))
        return;
    // The level is set up anew as a restart does, from the other level's data; the
    // game keeps its editor mode, so no saved game of the level is restored.
    reset_level();
    m_level_info = *level;
    shell::GameScreenData data(level);
    data.load();
    set_level(data);
}

void GameDesktop::set_level_lighting()
{
    if (!m_lighting)
        return;
    // The desktop has its size once its screen laid it out.
    m_lighting->set_dimensions({dimensions().x, dimensions().y});
    logic::LevelLighting record;
    // A level that could not be set up gets no darkening.
    if (m_game->created() && has_level_info())
        record.load(m_level_info.folder_path + ".xml");
    m_lighting->set_level_darkening(record.file_name, record.reflection_hor);
}

scene::GameInterface::DarkeningAdder GameDesktop::darkening_adder() const
{
    scene::Lighting* lighting = m_lighting.get();
    if (!lighting)
        return {};
    return [lighting](std::weak_ptr<scene::lighting::Darkening> darkening) {
        lighting->add_darkening(std::move(darkening));
    };
}

scene::GameInterface::LightSourceImage GameDesktop::light_source_image() const
{
    LightSourceImage result;
    if (!m_lighting)
        return result;
    const std::shared_ptr<fw::MemoryImage> spot = m_lighting->light_source_image();
    if (!spot)
        return result;
    result.image = spot;
    result.size = {spot->GetWidth(), spot->GetHeight()};
    result.position = m_lighting->light_source_image_origin(cursor_pos_f());
    return result;
}

void GameDesktop::add_light_source_of(const logic::MaterialObj& obj)
{
    std::shared_ptr<logic::Obj> shared = m_game->shared_obj(obj);
    auto material = std::dynamic_pointer_cast<logic::MaterialObj>(shared);
    if (!m_lighting || !material)
        return;
    std::weak_ptr<logic::MaterialObj> weak = material;
    m_lighting->add_light_source(weak, [this, weak] {
        scene::Lighting::LightState state;
        const std::shared_ptr<logic::MaterialObj> obj = weak.lock();
        if (!obj)
            return state;
        state.exists = true;
        state.on = obj->light_on() && obj->presentation_data_curr() != nullptr;
        if (!state.on)
            return state;
        auto renderer = std::dynamic_pointer_cast<scene::ObjRenderer>(find_renderer(*obj));
        const scene::ObjDrawer* drawer = renderer ? &renderer->drawer() : nullptr;
        const LightOfObj light = light_of(*obj, m_objs_data_manager.get(), m_images_cache, drawer);
        state.image = light.image;
        state.position = light.position;
        state.intensity = drawer ? drawer->light_source().intensity() : 0.0f;
        state.reflection_hor = obj->position().image_box.mirror_x;
        return state;
    });
}

void GameDesktop::on_light_source_switched(const logic::GameAction& action)
{
    // The switch is heard (its sound) even when it names no object to light.
    auto* data = action.data<logic::GameActionLightSourceChange>();
    if (!data)
        return;
    if (const std::shared_ptr<logic::MaterialObj> obj = data->obj.lock())
        add_light_source_of(*obj);
}

void GameDesktop::on_obj_state_set_light(const logic::GameAction& action)
{
    auto* data = action.data<logic::GameActionData_ObjStateSet>();
    if (!data)
        return;
    auto& obj = const_cast<logic::MaterialObj&>(data->value);
    if (has_light_source(obj))
        add_light_source_of(obj);
}

void GameDesktop::rebuild_light_sources()
{
    if (!m_lighting)
        return;
    m_lighting->clear_light_sources();
    for (const auto& obj : m_game->objs())
        if (auto* material = dynamic_cast<logic::MaterialObj*>(obj.get()))
            if (has_light_source(*material))
                add_light_source_of(*material);
}

void GameDesktop::draw_lighting(fw::Graphics& graphics)
{
    if (m_lighting)
        m_lighting->draw(graphics);
}

// ---- drawers prepared while the level loads ----

namespace {

bool g_prepare_every_look = true;

} // namespace

void set_prepare_every_look(bool every) { g_prepare_every_look = every; }

void GameDesktop::prepare_every_look()
{
    const logic::ObjsDataManager& catalogue = *m_objs_data_manager;
    const auto prepare = [&](StrDup presentation_id, const logic::ObjBox& box) {
        if (presentation_id.empty())
            return;
        if (const auto presentation = catalogue.presentation_data(presentation_id))
            m_precompute->record_for(*presentation, box);
    };
    // Every look of every object the marking places, in every position of its place:
    // a state change or a move to another position then shows a picture made here,
    // behind the loading screen, instead of decoding and warping it on that frame.
    const logic::LevelMarkingData& marking = m_game->level_marking();
    for (const logic::Place& place : marking.places()) {
        const StrDup name = place.obj_name();
        const auto kind = name.empty() ? nullptr : catalogue.obj_data(name);
        if (!kind)
            continue;
        for (const logic::ObjState& state : kind->states)
            for (const logic::Position& position : place.m_obj_creation_data.positions)
                prepare(state.presentation_name, position.image_box);
    }
    for (const logic::DynObjInfo& dyn : marking.dyn_objs())
        for (const logic::DynObjStateData& state : dyn.states)
            prepare(state.name, state.position.image_box);
    // The level's objects themselves: those the logic made beside the marking too.
    for (const auto& renderer : m_renderers->list()) {
        const std::shared_ptr<logic::Obj> obj = renderer->obj().lock();
        auto* material = dynamic_cast<logic::MaterialObj*>(obj.get());
        if (!material || !dynamic_cast<scene::ObjRenderer*>(renderer.get()))
            continue;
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

void GameDesktop::install_precomputed_drawers()
{
    // A new level's table starts empty: its records hold the old level's images.
    m_precompute->clear();
    if (!m_objs_data_manager)
        return;
    if (g_prepare_every_look)
        prepare_every_look();
    for (const auto& renderer : m_renderers->list()) {
        auto* shown = dynamic_cast<scene::ObjRenderer*>(renderer.get());
        const std::shared_ptr<logic::Obj> obj = shown ? renderer->obj().lock() : nullptr;
        auto* material = dynamic_cast<logic::MaterialObj*>(obj.get());
        if (!material || shown->drawer().presentation_drawer_curr())
            continue;
        const std::shared_ptr<logic::PresentationData> presentation = material->presentation_data_curr();
        if (!presentation)
            continue;
        if (const auto record = m_precompute->record_for(*presentation, material->position().image_box))
            shown->set_presentation_from_precompute(*record);
    }
}

const scene::presentation_drawer::PrecomputeTable* GameDesktop::prepared_looks() const { return m_precompute.get(); }

// ---- the renderers of the level's actors ----

void GameDesktop::add_actor_renderer(const std::shared_ptr<logic::Obj>& obj)
{
    if (m_tasks->add_task_group_renderer(obj) || add_task_place_renderer(obj))
        return;
    if (auto person = std::dynamic_pointer_cast<logic::Person>(obj))
        add_renderer(std::make_shared<scene::PersonRenderer>(*this, *this, person));
}

} // namespace korvo::game::gui
