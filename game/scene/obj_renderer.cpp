/*
 * Draws one logic object that it holds only by weak reference, so an object that has gone is no
 * longer drawn. update copies the object's state into m_drawer, advances a running fade, sends the
 * animation-played packet and releases a tip star when one is due. draw and draw_shadow paint from
 * what update stored, so an update has to come before the first draw. m_mode chooses between the
 * fade picture and the live drawer. start_tip merely sets counters or returns a loupe target; the
 * stars themselves are made by step_tip during later updates.
 */
#include "game/scene/obj_renderer.h"

#include <algorithm>

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/gui/level_points.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/game/game.h"
#include "game/logic/level/plane.h"
#include "game/logic/modes/mode_search_pairs.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/material_obj.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_contours.h"
#include "game/scene/obj_shape.h"
#include "game/scene/presentation_drawer.h"
#include "game/scene/stars/tip_loupe.h"
#include "game/shell/game_app.h"
#include "game/core/campaign/results.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::scene {

namespace {

korvo::LogChannel log_obj_renderer("Game::ObjRenderer", korvo::log_kind_info);

// The function-local static is built on the first call, so the setting is not touched while the
// program's globals are being initialised.
bool debug_draw_contours()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@draw_contours", false);
    return value.get();
}

bool debug_draw_titles_keys()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@draw_titles_keys", false);
    return value.get();
}

// The presentation's title key over the object, for checking the catalogue's titles.
void draw_title_key(fw::Graphics& g, const logic::PresentationData& presentation, const math::Point2F& at)
{
    const engine::Skin* skin = engine::skin();
    std::shared_ptr<fw::Font> font = skin ? skin->font_no_throw("DebugFont") : nullptr;
    if (!font)
        return;
    g.PushState();
    g.SetColor(fw::Color(255, 255, 255, 255));
    g.SetFont(font);
    // Each byte of the key becomes one wide character without any decoding, which fits plain ASCII
    // keys.
    const std::string key = presentation.title_key.str();
    g.DrawString(std::wstring(key.begin(), key.end()), int(at.x), int(at.y));
    g.PopState();
}

// One factory serves all object renderers. It starts as an empty std::function, which tests false;
// step_tip relies on that test, since calling an empty one throws.
ObjRenderer::TipStarsFactory& tip_stars_factory()
{
    static ObjRenderer::TipStarsFactory factory;
    return factory;
}

} // namespace

// A missing renderer and a renderer of another type both leave the cast null, so one check covers
// the two cases.
std::shared_ptr<logic::Shape> obj_shape_for(const GameInterface& desktop, const logic::MaterialObj& obj)
{
    const auto renderer = std::dynamic_pointer_cast<ObjRenderer>(desktop.find_renderer(obj));
    if (!soft_check(bool(renderer), "obj_renderer"))
        return std::make_shared<EmptyShape>();
    return renderer->create_shape();
}

StrDup obj_shadow_name(const logic::MaterialObj& obj)
{
    // The position's name is the catalogue shadow drawn under the object there.
    const std::string& name = obj.position().name();
    return name.empty() ? StrDup() : StrDup(name);
}

// ---- BasicObjRenderer ----

BasicObjRenderer::BasicObjRenderer(GameInterface& desktop, const std::shared_ptr<logic::MaterialObj>& obj)
    : BasicGameRenderer(desktop, 0, 0), m_obj(obj)
{
    take_plane_and_level();
}

// Once the object is gone, the last plane and level stay as they were. The constructor calls this
// as well, so both are set before the first update.
void BasicObjRenderer::take_plane_and_level()
{
    if (const auto obj = m_obj.lock()) {
        plane = obj->position().plane;
        level = obj->position().level();
    }
}

void BasicObjRenderer::update(float) { take_plane_and_level(); }

std::weak_ptr<logic::Obj> BasicObjRenderer::obj() const
{
    // Locking a vanished object gives a null pointer, and a weak pointer made from that is empty,
    // so callers see an expired handle.
    return std::static_pointer_cast<logic::Obj>(m_obj.lock());
}

// ---- AppearanceByAlpha ----

AppearanceByAlpha::AppearanceByAlpha(std::shared_ptr<fw::Image> image, const AppearanceParams& params)
    : m_image(std::move(image)), m_params(params)
{
}

// The cap makes m_alpha land exactly on alpha_dst, the value finished() tests. With the default
// parameters and a dt of 0.4 the alpha goes 102, 204, then 306 cut to 255, so the fade ends on the
// third update. The speed has to be positive, or a positive target is not reached.
void AppearanceByAlpha::update(float dt)
{
    m_alpha = std::min(m_params.alpha_dst, m_alpha + m_params.alpha_speed * dt);
}

void AppearanceByAlpha::draw(fw::Graphics& g, const math::Point2F& at) const
{
    if (!m_image)
        return;
    g.PushState();
    g.SetColorizeImages(true);
    // The alpha is truncated, so 127.5 draws as 127, and the clamp keeps an alpha_dst outside 0 to
    // 255 within the range of a colour channel.
    g.SetColor(fw::Color(255, 255, 255, std::clamp(int(m_alpha), 0, 255)));
    g.DrawImage(m_image.get(), at.x, at.y);
    g.PopState();
}

// ---- ObjRenderer ----

ObjRenderer::ObjRenderer(GameInterface& desktop, const std::shared_ptr<logic::MaterialObj>& obj)
    : BasicObjRenderer(desktop, obj), m_obj_interface(obj, this), m_drawer(desktop)
{
    // Without a packet sender there is no subscription, so a click does not cut this renderer's
    // tip stars short.
    if (logic::GamePacketSender* sender = desktop.packet_sender()) {
        m_packet_client.set_sender(sender);
        m_packet_client.subscribe(logic::game_action_obj_click,
                                  [this](const logic::GameAction& action) { on_obj_click(action); });
    }
}

ObjRenderer::~ObjRenderer() = default;

void ObjRenderer::set_tip_stars_factory(TipStarsFactory factory) { tip_stars_factory() = std::move(factory); }

// The result of the check is not used: update carries on with the level as it stands.
void ObjRenderer::check_level() const
{
    soft_check(level <= levels_drawing::obj_max || level == levels_drawing::caustic_lighting,
               "level() <= levels_drawing::obj_max || level() == levels_drawing::caustic_lighting");
}

void ObjRenderer::update(float dt)
{
    BasicObjRenderer::update(dt);
    // The locked pointer keeps the object alive for the whole step, even if the packet sent below
    // makes the logic let go of it.
    const auto obj = m_obj.lock();
    if (!obj)
        return;
    const logic::Position& position = obj->position();
    const math::Point2F scene = gui::to_level_point_of(desktop().game(), position);
    check_level();
    take_plane_and_level();
    check_level();
    if (m_mode == appearing) {
        if (soft_check(bool(m_appearance), "m.appearance")) {
            m_appearance->update(dt);
            if (m_appearance->finished()) {
                m_appearance.reset();
                m_mode = normal;
            }
        } else {
            // In appearing mode draw shows only the fade picture, so without one the object would
            // stay unseen; going back to normal brings it back.
            m_mode = normal;
        }
    }
    // The drawer is fed during a fade too: draw asks it where the snapshot goes, and the live look
    // must be current on the frame the fade ends.
    m_drawer.set_presentation(obj->presentation_curr_name(), scene, position.image_box, obj->presentation_curr_stats(),
                              dt, nullptr);
    m_drawer.update_shadow(obj_shadow_name(*obj), position.shadow_box, dt);
    m_drawer.update_parts(m_obj_interface, dt);
    // No flag is kept here, so a packet goes out on each update in which the drawer reports its
    // animation as played.
    if (const auto drawer = m_drawer.presentation_drawer_curr())
        if (presentation_animation_has_played(*drawer))
            if (logic::GamePacketSender* sender = desktop().packet_sender())
                sender->send_packet(logic::GameAction(logic::game_action_obj_animation_played,
                                                      std::make_shared<logic::GameActionData_ObjWeak>(m_obj)));
    step_tip();
}

void ObjRenderer::draw(fw::Graphics& g)
{
    const auto obj = m_obj.lock();
    if (!obj || !obj->position().active || obj->presentation_curr_name().empty())
        return;
    // The snapshot replaces the object's whole look, outline included. Its place is asked for at
    // each draw, so it follows an object that moves while fading.
    if (m_mode == appearing) {
        if (soft_check(bool(m_appearance), "m.appearance"))
            m_appearance->draw(g, scene_pos(m_drawer));
        return;
    }
    m_drawer.draw(g, m_obj_interface, outlined(*obj));
    if (debug_draw_titles_keys())
        if (const auto presentation = obj->presentation_data_curr())
            draw_title_key(g, *presentation, gui::to_level_point_of(desktop().game(), obj->position()));
}

bool ObjRenderer::outlined(const logic::MaterialObj& obj) const
{
    if (debug_draw_contours())
        return true;
    // The pair search outlines the object the player chose first of a pair.
    const logic::Game* game = desktop().game();
    if (!game || game->play_mode() != logic::Game::search_pairs)
        return false;
    const auto* pairs = dynamic_cast<const logic::ModeSearchPairs*>(game->mode_search_pairs().get());
    // Objects are compared by address. With nothing selected the pointer is null and cannot equal
    // the address of obj, so no outline is drawn.
    return pairs && pairs->selected().get() == &obj;
}

void ObjRenderer::draw_shadow(fw::Graphics& g)
{
    const auto obj = m_obj.lock();
    if (!obj || !obj->position().active || obj->presentation_curr_name().empty() || m_mode == appearing)
        return;
    const StrDup shadow = obj_shadow_name(*obj);
    const std::shared_ptr<logic::ObjsDataManager>& manager = desktop().objs_data_manager();
    // No shadow name, no catalogue and a name unknown to the catalogue are ordinary cases and end
    // quietly; a known shadow whose image is not loaded is reported by the next check.
    if (shadow.empty() || !manager || !manager->shadow_data_exists(shadow))
        return;
    if (!soft_check(bool(m_drawer.shadow_image()), "m.drawer.shadow_image()"))
        return;
    m_drawer.draw_shadow(g, shadow_draw_point(desktop().game(), obj->position(), *manager, shadow,
                                              *m_drawer.shadow_image(), obj->creation_data()));
}

math::Point2F shadow_draw_point(const logic::Game* game, const logic::Position& position,
                                const logic::ObjsDataManager& catalogue, StrDup shadow, const fw::MemoryImage& image,
                                const logic::ObjPlaceData& place)
{
    // A mirrored shadow mirrors its junction point with it.
    const auto data = catalogue.shadow_data(shadow);
    // Without a catalogue record there is no junction point to shift by, so the image's corner
    // goes straight to the scene point.
    if (!data)
        return gui::to_level_point_of(game, position);
    return gui::object_image_pos(game, position, position.shadow_box, image.GetWidth(), image.GetHeight(),
                                 place.shadow_junction(data->junction_point));
}

void ObjRenderer::set_presentation_from_precompute(const presentation_drawer::PrecomputeData& record)
{
    const auto obj = m_obj.lock();
    if (!soft_check(!expired() && obj, "!expired() && !m_obj.expired()"))
        return;
    // A record that does not match the object is reported but still installed, and the drawer is
    // built from the record's own id and box.
    soft_check(record.presentation_id == obj->presentation_curr_name() &&
                   record.drawing_params == obj->position().image_box,
               "precomputed_data.presentation_id == obj.presentation_curr_name() && "
               "precomputed_data.drawing_params == obj.position().drawing_params()");
    const std::shared_ptr<logic::ObjsDataManager>& manager = desktop().objs_data_manager();
    auto drawer = manager ? m_drawer.create_presentation_drawer(manager->presentation_data(record.presentation_id),
                                                                record.drawing_params, obj->presentation_curr_stats(),
                                                                nullptr, false)
                          : nullptr;
    // Null stands both for a missing catalogue and for a drawer that could not be created; the
    // current presentation is left alone either way.
    if (!soft_check(bool(drawer), "presentation"))
        return;
    drawer->set_precompute_data(record);
    m_drawer.cache_presentation(std::move(drawer));
}

// The snapshot comes before the mode change, so a failure leaves the object drawn normally. The
// picture is taken from the drawer, not from a running fade, so a second call starts again from
// alpha 0 with a full-strength image.
void ObjRenderer::start_appearance(const AppearanceParams& params)
{
    soft_check(!m_appearance, "!m.appearance");
    std::shared_ptr<fw::MemoryImage> image = snapshot_image(m_drawer);
    if (!soft_check(bool(image), "image_curr"))
        return;
    m_mode = appearing;
    m_appearance = std::make_shared<AppearanceByAlpha>(std::move(image), params);
}

std::shared_ptr<ObjRenderer> ObjRenderer::tip_target() const
{
    const auto obj = m_obj.lock();
    if (!obj)
        return nullptr;
    const logic::MaterialObj* target = obj.get();
    if (!obj->position().active) {
        // The search goes up one step only: the parent is taken as the target whether or not it is
        // active itself.
        target = obj->parent().get();
        if (!target) {
            soft_check_failed("Для объекта (name = \"", obj->name().str(),
                              "\") вызвалась подсказка,\nа он невидим и не имеет parent - т.е. логика подсказок не "
                              "может сработать.\nНаверно неправ-но размечены объекты или задания");
            return nullptr;
        }
    }
    return std::dynamic_pointer_cast<ObjRenderer>(desktop().find_renderer(*target));
}

// An active object needs no lookup through the desktop. The returned pointer owns nothing and is
// null when the object is gone or its target has no ObjRenderer.
ObjRenderer* ObjRenderer::stars_target()
{
    const auto obj = m_obj.lock();
    if (obj && obj->position().active)
        return this;
    return tip_target().get();
}

std::shared_ptr<ObjRenderer> ObjRenderer::start_tip()
{
    // The first tip reads the first tip data and later ones the second; if the second is absent,
    // the lookup below returns to the first.
    std::optional<int> type = m_tip_shown ? shell::tip_data_1() : shell::tip_data_0();
    if (!type)
        type = shell::tip_data_0();
    if (!soft_check(type.has_value(), "tip_data"))
        return nullptr;
    // Set only after the data check, so a call that finds no tip data does not use up the first
    // tip.
    m_tip_shown = true;
    switch (*type) {
    case shell::tip_stars_by_contour:
        start_tip_stars();
        return nullptr;
    case shell::tip_loupe: {
        const std::shared_ptr<ObjRenderer> target = tip_target();
        if (!soft_check(bool(target), "tip_target_"))
            return nullptr;
        if (target.get() == this) {
            const auto obj = m_obj.lock();
            soft_check(obj && obj->position().active,
                       "!tip_target_->obj().expired() && tip_target_->obj().lock()->position().visible()");
            // A target too large for the loupe's fragment gets the stars instead.
            if (tip_target_box_usable(*target))
                return target;
        } else {
            // When the target is the parent this branch only checks the relation, then falls
            // through to the stars; a loupe target is returned only for an object that is itself
            // shown.
            const auto obj = m_obj.lock();
            soft_check(obj && target->m_obj.lock() == std::static_pointer_cast<logic::MaterialObj>(obj->parent()),
                       "!m_obj_renderer.obj().expired() && tip_target_ && "
                       "tip_target_->obj().lock() == m_obj_renderer.obj().lock()->parent().lock()");
        }
        start_tip_stars();
        return nullptr;
    }
    default:
        soft_check_failed("tip_types_num");
        return nullptr;
    }
}

// A new tip replaces the count of stars still due instead of adding to it. The start time is now,
// so the first star appears on the next update.
void ObjRenderer::start_tip_stars()
{
    m_tip_stars_remaining = tip_stars_times();
    m_tip_next_star_time = desktop().game_time();
}

void ObjRenderer::step_tip()
{
    // At most one star is made per update, however long the frame was.
    if (m_tip_stars_remaining <= 0 || desktop().game_time() < m_tip_next_star_time)
        return;
    if (!soft_check(!m_obj.expired(), "obj"))
        return;
    // The stars run round the tip's target: the object, or the parent of one not shown.
    std::shared_ptr<BasicGameRenderer> effect;
    ObjRenderer* target = stars_target();
    if (tip_stars_factory() && target)
        effect = tip_stars_factory()(desktop(), *target, levels_drawing::tip_stars);
    if (!soft_check(bool(effect), "effect")) {
        // Clearing the count gives up the whole tip, so a missing factory or target is reported
        // once and not on every update.
        m_tip_stars_remaining = 0;
        return;
    }
    desktop().add_renderer(std::move(effect));
    --m_tip_stars_remaining;
    // The pause is counted from now, not from the time the star was due, so a delay does not cause
    // a burst of late stars. With three stars and a pause of 0.5 they come at about 0, 0.5 and 1.0
    // seconds.
    m_tip_next_star_time = desktop().game_time() + tip_stars_dtime();
}

void ObjRenderer::on_obj_click(const logic::GameAction& action)
{
    const auto* data = action.data<logic::GameActionData_ObjClick>();
    if (!soft_check(data != nullptr, "data"))
        return;
    // The click may concern another object, so its address is compared with this renderer's own
    // before the stars are stopped.
    const auto obj = m_obj.lock();
    // A click on an object whose stars round its parent are still to come leaves them.
    if (obj && &data->obj == obj.get() && m_tip_stars_remaining > 0 && obj->position().active)
        m_tip_stars_remaining = 0;
}

} // namespace korvo::game::scene
