/*
 * Composes an object from a base picture and a set of parts, each drawn only when its bit in the
 * presentation stats is set. on_update rebuilds the base and the parts when the box changes and
 * then advances the parts; draw, rect and pixel_alpha work from what it built. Part drawers, stats
 * bits and part data are matched by index, so their counts must agree: when they differ, draw
 * leaves the parts out and the queries answer empty. Base and parts are placed from the same
 * object position under the same mirrors and scale.
 */
#include "game/scene/presentations/presentation_drawer_compound.h"

#include <algorithm>
#include <cmath>

#include "engine/gui/animation_data.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/lib/image_pixels.h"
#include "game/logic/data/presentation_data.h"
#include "game/scene/obj_drawer.h"
#include "game/scene/obj_shape.h"
#include "game/scene/perspective_drawer.h"
#include "imaging/images/image.h"
#include "k/log.h"

namespace korvo::game::scene {

namespace {

korvo::LogChannel log_presentation_drawer_compound("Game.PresentationDrawerCompound", korvo::log_kind_info);

constexpr const char* tables_check =
    "presentation_data && base_image && parts.size() == presentation_stats().compound_parts_stats.size() && "
    "presentation_data->compound_out_data.parts.size() == presentation_stats().compound_parts_stats.size()";

// With a skin loaded, the skin decides how the image is divided into frames; without one the
// division comes from the image alone.
std::shared_ptr<engine::AnimationData> frames_of(const std::shared_ptr<fw::Image>& image)
{
    if (const engine::Skin* skin = engine::skin())
        return skin->frame_animation(image);
    return std::make_shared<engine::AnimationRegularData>(*image);
}

// An all-zero rectangle is not neutral here: uniting with it stretches the result to the origin.
math::RectF unite(const math::RectF& a, const math::RectF& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Of the parts' positive values the last (logged when more than one part has one).
template <class Value> float single_part_value(const std::vector<CompoundOutPartDrawer>& parts, Value value)
{
    // Values 0, 3 and 5 give 5 and a log entry; with no positive value the answer is 0.
    float found = 0.f;
    int positive = 0;
    for (const CompoundOutPartDrawer& part : parts) {
        const float v = value(part);
        if (v > 0.f) {
            found = v;
            ++positive;
        }
    }
    if (positive > 1)
        soft_check_failed("Более одного куска compound санимированы - не понятно какое время цикла");
    return found;
}

// A compound is drawn at its box's scale but never turned; a turned box is logged at
// every draw and hit test.
void check_unturned(const logic::ObjBox& box)
{
    if (box.angle() != 0.f)
        soft_check_failed("params_curr().angle() == 0");
}

} // namespace

PresentationDrawerCompound::PresentationDrawerCompound() = default;
PresentationDrawerCompound::~PresentationDrawerCompound() = default;

// An index past the end of the bits counts as not installed.
bool PresentationDrawerCompound::part_installed(std::size_t i) const
{
    const std::vector<bool>& bits = presentation_stats().compound_parts_stats;
    return i < bits.size() && bits[i];
}

// Compares quietly, so draw can use it and still show the base; measurable logs the same mismatch.
// Before the first update there are no part drawers, so the tables disagree unless the stats have
// no bits either.
bool PresentationDrawerCompound::part_tables_agree() const
{
    const std::size_t bits = presentation_stats().compound_parts_stats.size();
    return presentation_data && m_parts.size() == bits && presentation_data->compound_out_data.parts.size() == bits;
}

bool PresentationDrawerCompound::measurable() const
{
    return soft_check(presentation_data && m_base_image && part_tables_agree(), tables_check);
}

// The result is an offset from the object's position. With the junction at (20, 10) and scale 2,
// texel (50, 30) gives (60, 40), or (-60, 40) when mirrored horizontally. The junction is taken
// off before scaling, so it maps to (0, 0) under any scale or mirror.
math::Point2F PresentationDrawerCompound::texel_pos_out(const math::Point2F& texel)
{
    check_unturned(params_curr());
    if (!soft_check(bool(presentation_data), "presentation_data"))
        return {0.f, 0.f};
    math::Point2F d = (texel - presentation_data->junction_point) * params_curr().scale();
    if (params_curr().mirror_x)
        d.x = -d.x;
    if (params_curr().mirror_y)
        d.y = -d.y;
    return d;
}

math::Point2F PresentationDrawerCompound::base_image_pos(const math::Point2F& position) const
{
    // The junction point lands on the position; a mirrored picture has it mirrored in
    // its frame. The base picture and its frame are scaled already: the junction scales
    // with them.
    const math::Point2F junction =
        presentation_data ? presentation_data->junction_point * params_curr().scale() : math::Point2F{0.f, 0.f};
    math::Point2F at{position.x - junction.x, position.y - junction.y};
    // With position 100, junction 20 and frame width 50 the plain left edge is 80. Mirrored, the
    // junction lies 50 - 20 = 30 from the left, so the edge is 100 + 20 - 50 = 70 and the junction
    // is at 100 again.
    if (params_curr().mirror_x)
        at.x = position.x + junction.x - m_frame.x;
    if (params_curr().mirror_y)
        at.y = position.y + junction.y - m_frame.y;
    return at;
}

void PresentationDrawerCompound::load_base_image(gui::ImagesCache* cache)
{
    // Cleared before anything can fail: a failed load leaves no base picture, which makes
    // on_update try again at its next call.
    m_base_image.reset();
    m_frame = {0.f, 0.f};
    if (!presentation_data)
        return;
    const std::string path = obj_image_path(*presentation_data);
    gui::ImagesCache own;
    std::shared_ptr<fw::Image> loaded = (cache ? cache : &own)->load_image(path, lib::no_check);
    if (!loaded) {
        soft_check_failed("Could not load image: ", path);
    } else {
        const std::shared_ptr<engine::AnimationData> frames = frames_of(loaded);
        soft_check(frames && frames->frame_count() == 1, "animation_data && animation_data->frames_num() == 1");
        // The frame is measured on the loaded picture, before any scaling, and falls back to the
        // full image size when there is no frame data.
        m_frame = frames ? math::Point2F{float(frames->frame_size().width), float(frames->frame_size().height)}
                         : math::Point2F{float(loaded->GetWidth()), float(loaded->GetHeight())};
        // The loaded picture is the cache's: adjustments, mirrors and the scale go into
        // a copy.
        m_base_image = scaled_picture(adjusted_image(loaded, params_curr(), true), params_curr().scale());
        // Brought to the size of the scaled picture, as base_image_pos subtracts it from scaled
        // coordinates: a frame 40 wide at scale 1.5 becomes 60.
        m_frame = m_frame * params_curr().scale();
    }
    soft_check(bool(m_base_image), "base_image");
}

void PresentationDrawerCompound::on_update(GameInterface&, float dt, gui::ImagesCache* cache)
{
    // Mirrors and scale are baked into the pictures, so any change of the box means building them
    // again.
    if (!m_base_image || params_curr() != params_prev()) {
        load_base_image(cache);
        // New part drawers start in the shown state, so a rebuild also ends a wait or a fade under
        // way.
        m_parts.clear();
        if (presentation_data) {
            const auto& parts = presentation_data->compound_out_data.parts;
            m_parts.reserve(parts.size());
            for (const auto& part : parts)
                m_parts.emplace_back(part, params_curr(), cache);
        }
    }
    // Parts not installed are updated too, so their animations keep running unseen.
    for (CompoundOutPartDrawer& part : m_parts)
        part.update(dt);
}

void PresentationDrawerCompound::draw(fw::Graphics& g, const math::Point2F& position)
{
    if (!soft_check(presentation_data && m_base_image, "presentation_data && base_image"))
        return;
    check_unturned(params_curr());
    // The base goes first and the parts over it in the order of the data, later ones covering
    // earlier ones.
    gui::draw_image_snapped(g, m_base_image.get(), base_image_pos(position), false);
    if (!part_tables_agree())
        return;
    // The state is not asked here: a waiting part draws nothing by itself and an appearing one
    // draws its fade. rect and pixel_alpha, in contrast, count only parts fully shown.
    for (std::size_t i = 0; i < m_parts.size(); ++i)
        if (part_installed(i))
            m_parts[i].draw(g, position, false);
}

void PresentationDrawerCompound::draw_contour(fw::Graphics&, const math::Point2F&)
{
    static bool logged = false;
    if (!logged) {
        logged = true;
        soft_check_failed("PresentationDrawerCompound::draw_contour() not implemented");
    }
}

math::RectF PresentationDrawerCompound::rect(const math::Point2F& position)
{
    // Missing presentation data is tested first, so that case gives the empty rectangle without
    // measurable logging it.
    if (!presentation_data || !measurable())
        return {0.f, 0.f, 0.f, 0.f};
    const math::Point2F q = base_image_pos(position);
    math::RectF r{q.x, q.y, q.x + float(m_base_image->GetWidth()), q.y + float(m_base_image->GetHeight())};
    for (std::size_t i = 0; i < m_parts.size(); ++i)
        if (part_installed(i) && m_parts[i].is_shown())
            r = unite(r, m_parts[i].rect(position));
    return r;
}

int PresentationDrawerCompound::pixel_alpha(const math::Point2F& relative)
{
    if (!measurable())
        return 0;
    check_unturned(params_curr());
    if (presentation_data->additive)
        soft_check_failed("presentation_data && !presentation_data->additive");
    // The tested point is relative to the object's position, so base and parts are placed for an
    // object at the origin.
    const math::Point2F t = relative - base_image_pos({0.f, 0.f});
    int a = 0;
    // Floor, as the parts do: the row and column just outside answer nothing.
    const float x = std::floor(t.x), y = std::floor(t.y);
    if (x >= 0.f && y >= 0.f)
        a = lib::pixel_value(*m_base_image, unsigned(x), unsigned(y), lib::pixel_alpha);
    // The strongest alpha wins and nothing is blended: a base of 40 under a part of 200 gives 200,
    // and a transparent spot in a part leaves the base's answer.
    for (std::size_t i = 0; i < m_parts.size(); ++i)
        if (part_installed(i) && m_parts[i].is_shown())
            a = std::max(a, m_parts[i].pixel_alpha({0.f, 0.f}, relative));
    return a;
}

float PresentationDrawerCompound::play_time() const
{
    return single_part_value(m_parts, [](const CompoundOutPartDrawer& p) { return p.animation_play_time(); });
}

// A part at the very start of its animation reads 0, the same answer as when no part is animated.
float PresentationDrawerCompound::current_time() const
{
    return single_part_value(m_parts, [](const CompoundOutPartDrawer& p) { return p.animation_time(); });
}

// Each call of the factory makes a new drawer, so the states of the parts are not shared between
// objects.
void register_compound_presentation_drawer()
{
    register_presentation_drawer(logic::presentation_data::out_compound, -1, [](const logic::PresentationData&) {
        return std::make_shared<PresentationDrawerCompound>();
    });
}

} // namespace korvo::game::scene
