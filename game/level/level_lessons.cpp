/*
 * Decides when the level's lessons are due and builds the tooltips that teach them, with the
 * masks, screen rectangles and light holds those tooltips need. Lessons that wait for events
 * subscribe to game actions in activate(); the handlers store a target, a flag or a due time, and
 * content() reads that state later, returning empty content until its conditions hold. Scene
 * positions pass through on_screen() to become pixels for the pointer and the bright region. The
 * dynamic-object and lighting lessons share m_target and m_due through TutorLessonDueObj: handlers
 * set the time, content() shows the tooltip, closing it postpones the next one, and the player's
 * own action finishes the lesson.
 */
#include "game/level/level_lessons.h"

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/core/campaign/session.h"
#include "game/level/desktop/lessons_desktop.h"
#include "game/level/hud/interface.h"
#include "game/level/hud_lessons.h"
#include "game/level/lesson_looks.h"
#include "game/level/level_tutor.h"
#include "game/logic/data/light_source_data.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/shape.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasklist/task_list_analysis.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/fairy/fairy_renderer.h"
#include "game/scene/ghosts/ghost.h"
#include "game/scene/lighting/lighting.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/obj_shape.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <algorithm>
#include <cmath>

namespace korvo::game::level {

// With a 1024-wide screen, a control at x -100 and 1224 wide gives 0 to 1024. The outer max keeps
// right and bottom from falling below left and top, so a control wholly off the screen yields a
// zero-width or zero-height rectangle, not an inverted one.
math::RectI rect_on_screen(const engine::Control& control)
{
    static engine::ConfigValueReadOnly<int> screen_width("screen/@lx", 1024);
    static engine::ConfigValueReadOnly<int> screen_height("screen/@ly", 768);
    const math::Point2<int> p = control.absolute_position();
    const math::Dimensions2<int> size = control.dimensions();
    const int left = std::max(p.x, 0), top = std::max(p.y, 0);
    return {left, top, std::max(left, std::min(p.x + size.x, screen_width.get())),
            std::max(top, std::min(p.y + size.y, screen_height.get()))};
}

std::shared_ptr<fw::MemoryImage> memory_copy_of(fw::Image& image)
{
    auto copy = std::make_shared<fw::MemoryImage>(image.GetWidth(), image.GetHeight());
    // Pixels already in memory are copied directly as one block of width times height; other
    // images have to be drawn into the copy.
    if (const fw::MemoryImage* memory = image.as_memory_image()) {
        std::copy_n(memory->GetBits(), std::size_t(image.GetWidth()) * std::size_t(image.GetHeight()),
                    copy->GetBits());
    } else {
        // Cleared to zero alpha first, so pixels the drawing does not cover count as not spared in
        // bright_rect().
        copy->Fill(0);
        fw::Graphics g(copy.get());
        g.DrawImage(&image, 0.0f, 0.0f);
    }
    // Both branches have written the copy's pixels by now, so the change is announced once, after
    // the last write.
    copy->BitsChanged();
    return copy;
}

std::shared_ptr<fw::MemoryImage> solid_mask(int width, int height)
{
    // Sizes below 1 are raised to 1, so callers may pass a difference of coordinates that came out
    // zero or negative and still get a 1 by 1 mask.
    auto mask = std::make_shared<fw::MemoryImage>(std::max(width, 1), std::max(height, 1));
    // All bits set makes the alpha 255, which bright_rect() counts as spared.
    mask->Fill(0xFFFFFFFFu);
    return mask;
}

std::shared_ptr<fw::MemoryImage> skin_mask(const char* path)
{
    const engine::Skin* skin = engine::skin();
    // No skin and no image both end in a null mask; hud_element_tooltip() relies on that to choose
    // its fallback.
    const std::shared_ptr<fw::Image> image = skin ? skin->get_image(path, true) : nullptr;
    return image ? memory_copy_of(*image) : nullptr;
}

math::Point2F on_screen(const LessonsDesktop& desktop, const math::Point2F& scene)
{
    const ViewRect view = desktop.view();
    const math::Point2<int> origin = desktop.view_origin();
    // The view's size scales the scene point and its corner shifts it. With origin 10, view.x 5
    // and view.w 800, scene x 0.5 lands at 10 + 5 + 400 = 415.
    return {float(origin.x) + view.x + scene.x * view.w, float(origin.y) + view.y + scene.y * view.h};
}

math::RectI bright_rect(const gui::RegionWithoutDark& region)
{
    if (!region.mask)
        return {0, 0, 0, 0};
    const fw::MemoryImage& mask = *region.mask;
    // The box starts inside out, so the first spared pixel sets all four sides. Right and bottom
    // are exclusive: a single spared pixel at (3, 4) gives 3, 4, 5 reduced to the box 3, 4, 4, 5.
    int left = mask.GetWidth(), top = mask.GetHeight(), right = 0, bottom = 0;
    for (int y = 0; y < mask.GetHeight(); ++y)
        for (int x = 0; x < mask.GetWidth(); ++x)
            if ((mask.GetPixel(x, y) >> 24) != 0) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    // Without a spared pixel the box is still inside out, since right and bottom stayed 0.
    if (right <= left || bottom <= top)
        return {0, 0, 0, 0};
    // The mask's own coordinates become screen ones by adding the region's position.
    return {region.position.x + left, region.position.y + top, region.position.x + right,
            region.position.y + bottom};
}

namespace {

bool overlaps(const math::RectI& a, const math::RectI& b)
{
    // The comparisons are strict, so rectangles that merely share an edge do not overlap. A
    // tooltip set flush against its spot therefore counts as clear of it.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// When high is below low, as for a tooltip wider than the screen, low wins: the value 50 with the
// range 0 to -30 gives 0.
int clamp_into(int value, int low, int high) { return std::max(low, std::min(value, high)); }

void set_flips(gui::TutorTooltip& tooltip, bool horizontal, bool vertical)
{
    // The flip calls toggle, so they run only when the current state differs from the wanted one;
    // asking for the same state twice changes nothing.
    if (tooltip.is_flipped_horizontal() != horizontal)
        tooltip.flip_horizontal();
    if (tooltip.is_flipped_vertical() != vertical)
        tooltip.flip_vertical();
}

} // namespace

void stand_beside_region(gui::TutorTooltip& tooltip, const math::RectI& screen)
{
    math::RectI spot = bright_rect(tooltip.region());
    // Only the visible part of the bright region matters, both for the overlap test and for the
    // middle the pointer should face.
    spot = {std::max(spot.left, screen.left), std::max(spot.top, screen.top), std::min(spot.right, screen.right),
            std::min(spot.bottom, screen.bottom)};
    const math::Point2<int> at = tooltip.position();
    const math::Dimensions2<int> size = tooltip.dimensions();
    // Nothing to hide, or nothing hidden: the position and the flips chosen when the tooltip was
    // made are kept.
    if (spot.empty() || !overlaps({at.x, at.y, at.x + size.x, at.y + size.y}, spot))
        return;
    constexpr int offset = 20;
    // The tooltip's right edge is meant to reach 20 pixels past the middle. With a spot from 500
    // to 600 and a tooltip 300 wide, cx is 550 and along_x is 550 + 20 - 300 = 270, so the right
    // edge is at 570.
    const int cx = (spot.left + spot.right) / 2, cy = (spot.top + spot.bottom) / 2;
    // Along the side, the pointer's corner next to the spot's middle, as far as the screen allows.
    const int along_x = clamp_into(cx + offset - size.x, screen.left, screen.right - size.x);
    // For a place to the left or right, the tooltip's bottom edge aims at the spot's middle
    // height, then is held within the screen.
    const int along_y = clamp_into(cy - size.y, screen.top, screen.bottom - size.y);
    // Clamping at a screen edge can push the body to the other side of the middle, and the pointer
    // must then be mirrored. For a spot from 0 to 100 and a width of 300, along_x is clamped from
    // -230 to 0; the body's middle 150 lies right of 50, so the tooltip is flipped horizontally.
    const bool body_right_of_middle = along_x + size.x / 2 > cx;
    const bool body_below_middle = along_y + size.y / 2 > cy;
    // The first side that fits wins, so the order of these branches is the order of preference.
    // Above needs no vertical flip, because the unflipped tooltip has its pointer at the bottom.
    if (spot.top - size.y >= screen.top && along_x >= screen.left) {
        set_flips(tooltip, body_right_of_middle, false);
        tooltip.set_position({along_x, spot.top - size.y});
    } else if (spot.bottom + size.y <= screen.bottom && along_x >= screen.left) {
        set_flips(tooltip, body_right_of_middle, true);
        // The spot's bottom is exclusive, so the tooltip can start exactly there without covering
        // a bright pixel.
        tooltip.set_position({along_x, spot.bottom});
    } else if (spot.left - size.x >= screen.left && along_y >= screen.top) {
        // To the left of the spot the pointer is on the body's right, its unflipped side; only the
        // vertical flip depends on where clamping left the body.
        set_flips(tooltip, false, body_below_middle);
        tooltip.set_position({spot.left - size.x, along_y});
    } else if (spot.right + size.x <= screen.right && along_y >= screen.top) {
        set_flips(tooltip, true, body_below_middle);
        tooltip.set_position({spot.right, along_y});
    }
}

void light_while_open(gui::TutorTooltip& tooltip, LessonsDesktop& desktop, const math::Point2<int>& point)
{
    // A desktop without lighting needs no hold. Both callbacks keep the plain lighting pointer and
    // the same point, so the lighting has to outlive the open tooltip and the removal matches the
    // addition.
    if (scene::Lighting* lighting = desktop.lighting())
        tooltip.hold_until_closed([lighting, point] { lighting->add_light_point(point); },
                                  [lighting, point] { lighting->remove_light_point(point); });
}

namespace {

using gui::TutorTooltip;

// The lesson of a HUD element: the element left bright by the skin's region picture (its
// whole rectangle without one) from the given corner, the tooltip pointing at its middle.
std::shared_ptr<TutorTooltip> hud_element_tooltip(const std::wstring& text, const HudRect& rect,
                                                  const math::Point2<int>& bright_from, const char* mask_path)
{
    gui::RegionWithoutDark region;
    region.position = bright_from;
    region.mask = skin_mask(mask_path);
    // The fallback mask takes the element's size but keeps the position bright_from. A rectangle
    // from (100, 40) to (180, 60) gives an 80 by 20 mask and a pointer at (140, 50).
    if (!region.mask)
        region.mask = solid_mask(rect.right - rect.left, rect.bottom - rect.top);
    return gui::make_tooltip_with_pointer(text, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2},
                                          std::move(region), TutorTooltip::close_tooltip);
}

float cfg_error_for_foul()
{
    static engine::ConfigValueReadOnly<float> value("bad_clicks/@error_for_foul", 5.0f);
    return value.get();
}

float cfg_click_error()
{
    static engine::ConfigValueReadOnly<float> value("bad_clicks/@click_error", 2.0f);
    return value.get();
}

} // namespace

// Elements are summed group by group without looking for repeats, the same way
// count_elements_with_obj_in_dyn_obj() walks them, so the two counts can be compared and
// subtracted.
int count_task_elements(const logic::TaskList& task_list)
{
    int count = 0;
    for (std::uint32_t group = 0; group < task_list.output_groups_size(); ++group)
        count += int(task_list.output_group(group).size());
    return count;
}

// Counts elements, not objects: one matching object is enough, and further ones in the same
// element add nothing. A null parent accepts an object inside whichever dynamic object still
// lives.
int count_elements_with_obj_in_dyn_obj(logic::Game& game, const logic::DynamicObj* parent, bool visible)
{
    const logic::TaskListPtr& task_list = game.task_list();
    if (!task_list) {
        // A missing task list is reported and counted as no elements; the due-time methods check
        // for it before they call.
        soft_check_failed("game.task_list()");
        return 0;
    }
    int count = 0;
    for (std::uint32_t group = 0; group < task_list->output_groups_size(); ++group)
        for (std::uint32_t element : task_list->output_group(group)) {
            const logic::ActionsVariants variants = logic::objs_for_task_element(game, *task_list, element, false);
            if (variants.empty())
                continue;
            // Only the first variant is examined, so an element that could also be completed in
            // another way is judged by its first one alone.
            const bool inside = std::any_of(variants.front().begin(), variants.front().end(), [&](const auto& action) {
                const std::shared_ptr<logic::MaterialObj>& obj = action.first;
                // The flag must equal the argument: false finds objects that are not active yet,
                // true finds those that are.
                if (!obj || obj->position().active != visible)
                    return false;
                const std::shared_ptr<logic::DynamicObj> owner = obj->parent();
                return owner && (!parent || owner.get() == parent);
            });
            if (inside)
                ++count;
        }
    return count;
}

std::vector<std::shared_ptr<TutorLesson>> build_game_lessons()
{
    // Lessons that differ only in what they teach share a class and are told apart by the id
    // passed in, so one class can appear here several times.
    return {
        std::make_shared<TutorLesson_BadClicks>(),
        std::make_shared<TutorLesson_TasksList>(lesson_tasks_list_by_title),
        std::make_shared<TutorLesson_TasksList>(lesson_tasks_list_pairs),
        std::make_shared<TutorLesson_TasksList>(lesson_tasks_list_differences),
        std::make_shared<TutorLesson_TasksList>(lesson_tasks_list_by_image),
        std::make_shared<TutorLesson_Ghost>(),
        std::make_shared<TutorLesson_Ghosts>(),
        std::make_shared<TutorLesson_Tip>(),
        std::make_shared<TutorLesson_DynObj>(),
        std::make_shared<TutorLesson_DynObjInSeparateWindowClose>(),
        std::make_shared<TutorLesson_CompoundObj>(),
        std::make_shared<TutorLesson_Obj>(lesson_candlestick),
        std::make_shared<TutorLesson_Obj>(lesson_candle),
        std::make_shared<TutorLesson_Obj>(lesson_match),
        std::make_shared<TutorLesson_LightingObj>(),
        std::make_shared<TutorLesson_Time>(),
        std::make_shared<TutorLesson_Fairy>(),
        std::make_shared<TutorLesson_Score>(),
        std::make_shared<TutorLesson_BonusTask>(),
        std::make_shared<TutorLesson_TaskElementHintImage>(),
        std::make_shared<TutorLesson_TaskElementCompoundComplete>(),
        std::make_shared<TutorLesson_TaskElementPlaceObjects>(),
    };
}

// ---- wrong clicks ----------------------------------------------------------------------

TutorLesson_BadClicks::TutorLesson_BadClicks() : TutorLessonGameBasic(lesson_bad_clicks) { set_interval_min(0.0f); }

bool TutorLesson_BadClicks::error_high() const
{
    // The desktop is checked first because game() is used right after it. With the defaults the
    // threshold is 5 - 2 = 3: an error of 3 is high, 2.9 is not.
    return has_desktop() && cfg_error_for_foul() - cfg_click_error() <= game().bad_clicks.error;
}

// Uses the same threshold as content(), so the click that would tip over into a foul is held back
// exactly while the lesson is ready to explain it. Once taught, the error no longer matters here.
bool TutorLesson_BadClicks::foul_allowed() const { return !to_teach() || !error_high(); }

TutorContent TutorLesson_BadClicks::content()
{
    if (!error_high())
        return {};
    const std::optional<std::wstring> text = lesson_text("menu/tutor/bad_clicks");
    if (!text)
        return {};
    // Finished only after the text is found, so a missing text leaves the lesson still to teach.
    finish();
    auto tooltip = gui::make_tooltip_in_rect(*text, rect_on_screen(*tutor()->owner_control()), TutorTooltip::close_tooltip);
    Tutor* owner = tutor();
    // The owner is paused while the tooltip is open and resumed when it closes. The callbacks
    // capture the tutor and not the lesson.
    tooltip->hold_until_closed([owner] { owner->pause_owner(); }, [owner] { owner->resume_owner(); });
    return {tooltip};
}

// ---- a ghost ----------------------------------------------------------------------------

TutorLesson_Ghost::TutorLesson_Ghost() : TutorLessonGameBasic(lesson_ghost) { set_interval_min(0.0f); }

void TutorLesson_Ghost::activate()
{
    TutorLessonGameBasic::activate();
    // Without a session there is no sender to listen to, so m_ghost_shown stays as it was and
    // content() stays empty.
    core::Session* session = tutor()->session();
    if (!session)
        return;
    m_packets.set_sender(&session->packet_sender());
    m_packets.subscribe(logic::game_action_ghost_appeared, [this](const logic::GameAction& action) {
        // The flag is set even when the action carries no ghost; content() can then still teach
        // with a tooltip that points at nothing in particular.
        m_ghost_shown = true;
        if (const auto* data = action.data<scene::GameActionData_Ghost>())
            m_ghost = data->ghost;
    });
}

// Runs in two steps: the flag from the subscription makes the lesson due, then the ghost itself,
// if it still lives and has a box, decides between a pointing tooltip and a plain one in the
// desktop's rectangle.
TutorContent TutorLesson_Ghost::content()
{
    if (!m_ghost_shown)
        return {};
    const std::optional<std::wstring> text = lesson_text("menu/tutor/ghost");
    if (!text)
        return {};
    finish();
    // The ghost is held weakly and may be gone by now; an empty box then selects the plain
    // tooltip.
    const std::shared_ptr<const scene::Ghost> ghost = m_ghost.lock();
    const math::RectF box = ghost ? ghost->box() : math::RectF{};
    if (box.empty())
        return {gui::make_tooltip_in_rect(*text, rect_on_screen(*tutor()->owner_control()), TutorTooltip::close_tooltip)};
    // The lesson is about the ghost: it stays bright, the tooltip points at it from beside.
    LessonsDesktop& desktop = game_desktop();
    const math::Point2F top_left = on_screen(desktop, {box.left, box.top});
    const math::Point2F bottom_right = on_screen(desktop, {box.right, box.bottom});
    gui::RegionWithoutDark region;
    // Truncated like the mask's two ends below. From 10.6 to 20.4 the mask is 20 - 10 = 10 wide,
    // while truncating the width 9.8 would give 9.
    region.position = {int(top_left.x), int(top_left.y)};
    // Whole pixels from the box's first to its last: rounding the size alone could lose one.
    region.mask = solid_mask(std::max(1, int(bottom_right.x) - int(top_left.x)),
                             std::max(1, int(bottom_right.y) - int(top_left.y)));
    const math::Point2<int> point{int((top_left.x + bottom_right.x) * 0.5f), int((top_left.y + bottom_right.y) * 0.5f)};
    return {gui::make_tooltip_with_pointer(*text, point, std::move(region), TutorTooltip::close_tooltip)};
}

// ---- the ghosts counter -----------------------------------------------------------------

TutorLesson_Ghosts::TutorLesson_Ghosts() : TutorLessonGameBasic(lesson_ghosts) {}

TutorContent TutorLesson_Ghosts::content()
{
    // The wait is measured on the level's play time; 90 is the fallback for the skin's value.
    if (game().play_time() < lesson_skin_float(node, "time_to_teach", 90.0f))
        return {};
    Interface* hud = game_desktop().interface();
    // Without a HUD the rectangle stays empty and the check below ends the attempt.
    const HudRect rect = hud ? hud->ghosts_rect() : HudRect{};
    // Only while the counter is on the HUD.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return {};
    const std::optional<std::wstring> text = lesson_text("menu/tutor/ghosts");
    if (!text)
        return {};
    // The element's corner is the default; the common skin may move the bright picture, which can
    // be larger than the counter itself.
    math::Point2<int> bright_from{rect.left, rect.top};
    if (const engine::Skin* common = engine::common_skin();
        common && common->value_exist("menu/game/interface/ghosts/region_without_dark", "position"))
        bright_from = common->position("menu/game/interface/ghosts/region_without_dark");
    auto tooltip = hud_element_tooltip(*text, rect, bright_from, "data\\Gui\\Images\\ghosts_region_without_dark");
    // Taught on closing, not on showing, unlike the ghost and wrong-click lessons.
    tooltip->set_on_close([this] { finish(); });
    return {tooltip};
}

// ---- objects with a due time ------------------------------------------------------------

TutorLessonDueObj::TutorLessonDueObj(int id, std::string node, std::string text_key)
    : TutorLessonGameBasic(id), m_node(std::move(node)), m_text_key(std::move(text_key))
{
}

// The key is looked up under this lesson's own node, so lessons sharing this class can have
// different times; 30 is the fallback for whichever key is asked.
float TutorLessonDueObj::skin_time(const char* key) const { return lesson_skin_float(m_node, key, 30.0f); }

// Accepts every target by default; the dynamic-object lessons override it to demand an enabled
// object.
bool TutorLessonDueObj::target_usable(const logic::MaterialObj&) const { return true; }

// The due time is absolute on the play clock: closed at 100 with an interval of 30, the lesson is
// due again at 130.
void TutorLessonDueObj::remind_later() { m_due = game().play_time() + skin_time("remind_interval"); }

TutorContent TutorLessonDueObj::content()
{
    const std::shared_ptr<logic::MaterialObj> obj = m_target.lock();
    // An infinite m_due keeps the last test true, which is how the lessons switch themselves off.
    // The target is rechecked here because it may have died or become unusable since it was
    // chosen.
    if (!obj || !target_usable(*obj) || !obj->shape() || !obj->shape()->ready() || game().play_time() < m_due)
        return {};
    return tooltip_at_target(*obj, m_text_key);
}

TutorContent TutorLessonDueObj::tooltip_at_target(const logic::MaterialObj& target, const std::string& text_key)
{
    const std::optional<std::wstring> text = lesson_text(text_key);
    if (!text || !target.shape())
        return {};
    LessonsDesktop& desktop = game_desktop();
    const math::RectF box = target.shape()->bounding_rect();
    const math::Point2F top_left = on_screen(desktop, {box.left, box.top});
    const math::Point2F bottom_right = on_screen(desktop, {box.right, box.bottom});
    // The pointer aims at the middle of the bounding box even when the bright mask below comes
    // from the drawn picture and has another size.
    const math::Point2<int> point{int((top_left.x + bottom_right.x) * 0.5f), int((top_left.y + bottom_right.y) * 0.5f)};
    // The object's picture stays bright where it stands, its box only when it is not drawn.
    gui::RegionWithoutDark region;
    // The cast gives null both for a missing renderer and for one of another kind; either way the
    // mask stays empty and the box is used.
    const auto renderer = std::dynamic_pointer_cast<scene::ObjRenderer>(desktop.find_renderer(target));
    if (renderer)
        region.mask = scene::snapshot_image(renderer->drawer());
    if (region.mask) {
        // A mask exists only if the renderer did, so it can be used here without another check.
        // The picture is placed by its drawer's position, not by the bounding box.
        const math::Point2F at = on_screen(desktop, scene::scene_pos(renderer->drawer()));
        region.position = {int(at.x), int(at.y)};
    } else {
        soft_check_failed("renderer && snapshot");
        region.position = {int(top_left.x), int(top_left.y)};
        region.mask = solid_mask(int(bottom_right.x) - int(top_left.x), int(bottom_right.y) - int(top_left.y));
    }
    auto tooltip = gui::make_tooltip_with_pointer(*text, point, std::move(region), TutorTooltip::close_tooltip);
    light_while_open(*tooltip, desktop, point);
    // Closing the tooltip does not finish the lesson; it moves the due time, and the tooltip
    // returns until the player acts.
    tooltip->set_on_close([this] { remind_later(); });
    return {tooltip};
}

namespace {

// The object lessons point at a dynamic object that can be used now.
bool is_enabled_dyn_obj(const logic::MaterialObj& target)
{
    // An object that is not a dynamic one gives null here and is refused.
    const auto* dyn = dynamic_cast<const logic::DynamicObj*>(&target);
    return dyn && dyn->is_enable();
}

} // namespace

TutorLesson_DynObj::TutorLesson_DynObj() : TutorLessonDueObj(lesson_dyn_obj, node, "menu/tutor/dyn_obj") {}

bool TutorLesson_DynObj::target_usable(const logic::MaterialObj& target) const
{
    return is_enabled_dyn_obj(target);
}

void TutorLesson_DynObj::activate()
{
    TutorLessonGameBasic::activate();
    // When the lesson has nothing to listen for, no handler is registered and m_due keeps its
    // value.
    if (!listen_while_to_teach(m_packets))
        return;
    m_packets.subscribe(logic::game_action_level_objs_created, [this](const logic::GameAction& action) { on_objs_created(action); });
    m_packets.subscribe(logic::game_action_task_element_appeared, [this](const logic::GameAction& action) { update_due_time(action); });
    m_packets.subscribe(logic::game_action_dyn_obj_enabled, [this](const logic::GameAction& action) { on_dyn_obj_enabled(action); });
    m_packets.subscribe(logic::game_action_dyn_obj_change_state, [this](const logic::GameAction& action) { on_state_changed(action); });
}

void TutorLesson_DynObj::on_objs_created(const logic::GameAction& action)
{
    // The loop has no count: a null object marks the end of the list. The first enabled object
    // becomes the target.
    for (std::uint32_t i = 0;; ++i) {
        const std::shared_ptr<logic::DynamicObj> dyn = game().dyn_obj(i);
        if (!dyn)
            break;
        if (dyn->is_enable()) {
            m_target = dyn;
            break;
        }
    }
    // Runs even if no object was enabled: the clock can start now, and on_dyn_obj_enabled() may
    // supply the target later.
    update_due_time(action);
}

void TutorLesson_DynObj::on_dyn_obj_enabled(const logic::GameAction& action)
{
    const auto* data = action.data<logic::GameActionData_DynObj>();
    // A live target is kept, so a newly enabled object is taken only when there is none or the old
    // one has died.
    if (!data || !m_target.expired())
        return;
    if (const std::shared_ptr<logic::DynamicObj> dyn = data->obj.lock(); dyn && dyn->is_enable())
        m_target = dyn;
}

// The player has opened something: the lesson is taught.
void TutorLesson_DynObj::on_state_changed(const logic::GameAction&) { close_and_finish(); }

// Times the lesson by how many shown elements need something inside a dynamic object. Called again
// whenever an element appears, it has to avoid pushing the due time back without reason.
void TutorLesson_DynObj::update_due_time(const logic::GameAction&)
{
    if (game().mode() == logic::Game::editor) {
        m_due = std::numeric_limits<float>::infinity();
        m_elements_total = m_elements_needing = 0;
        return;
    }
    // In modes other than game and editor the due time and the counts stay as they are.
    if (game().mode() != logic::Game::game)
        return;
    if (!game().task_list()) {
        soft_check_failed("game().task_list()");
        return;
    }
    const int total = count_task_elements(*game().task_list());
    const int needing = count_elements_with_obj_in_dyn_obj(game(), nullptr, false);
    // Zero is tested first, so an empty task list switches the lesson off instead of matching
    // needing == total. With 5 elements, going from 0 to 2 needing starts the wait, 2 to 3 leaves
    // it running, and 5 of 5 restarts it.
    if (needing == 0)
        m_due = std::numeric_limits<float>::infinity();
    else if (needing == total || m_elements_needing == 0)
        m_due = game().play_time() + skin_time("time_to_teach");
    m_elements_total = total;
    // Stored last, because the test above compares against the count from the previous call.
    m_elements_needing = needing;
}

TutorLesson_DynObjInSeparateWindowClose::TutorLesson_DynObjInSeparateWindowClose()
    : TutorLessonDueObj(lesson_dyn_obj_in_separate_window_close, node, node)
{
}

bool TutorLesson_DynObjInSeparateWindowClose::target_usable(const logic::MaterialObj& target) const
{
    return is_enabled_dyn_obj(target);
}

void TutorLesson_DynObjInSeparateWindowClose::activate()
{
    TutorLessonGameBasic::activate();
    if (!listen_while_to_teach(m_packets))
        return;
    m_packets.subscribe(logic::game_action_level_objs_created, [this](const logic::GameAction& action) { update_due_time(action); });
    m_packets.subscribe(logic::game_action_task_element_appeared, [this](const logic::GameAction& action) { update_due_time(action); });
    m_packets.subscribe(logic::game_action_dyn_obj_change_state, [this](const logic::GameAction& action) { on_dyn_obj_state_changed(action); });
}

void TutorLesson_DynObjInSeparateWindowClose::on_dyn_obj_state_changed(const logic::GameAction& action)
{
    // An action without its payload is the desktop's to report.
    const auto* data = action.data<logic::GameActionData_DynObjChangeState>();
    if (!data)
        return;
    // Target and opening time are set before update_due_time(), which reads both. A change from
    // one separate window to another passes through here and then finishes the lesson below.
    if (data->state_to.separate_window) {
        m_target = data->obj;
        m_opened_time = game().play_time();
        update_due_time(action);
    }
    // The window was closed: the lesson is taught, shown or not.
    if (data->state_from.separate_window)
        close_and_finish();
}

// Times the lesson by how many shown elements lie outside the opened object: the fewer remain
// inside, the more reason to close its window.
void TutorLesson_DynObjInSeparateWindowClose::update_due_time(const logic::GameAction&)
{
    if (game().mode() == logic::Game::editor) {
        m_due = std::numeric_limits<float>::infinity();
        m_elements_total = m_elements_remaining = 0;
        return;
    }
    if (game().mode() != logic::Game::game)
        return;
    const std::shared_ptr<logic::MaterialObj> obj = m_target.lock();
    const auto* target = dynamic_cast<const logic::DynamicObj*>(obj.get());
    // Without a living dynamic object there is no window to close, so the lesson is switched off.
    if (!target) {
        m_due = std::numeric_limits<float>::infinity();
        return;
    }
    if (!game().task_list()) {
        soft_check_failed("game().task_list()");
        return;
    }
    const int total = count_task_elements(*game().task_list());
    // Elements whose object is active inside the target are subtracted. With 4 shown and 1 of them
    // inside, 3 remain elsewhere.
    const int remaining = total - count_elements_with_obj_in_dyn_obj(game(), target, true);
    // With nothing left outside, closing is not needed. With nothing left inside, the wait runs
    // from the opening but is not set in the past: opened at 100 with a wait of 30, it is 130 at
    // time 110 and 150 at time 150. In between, a wait starts only if the previous count was 0;
    // otherwise the old due time stands.
    if (remaining == 0)
        m_due = std::numeric_limits<float>::infinity();
    else if (remaining == total)
        m_due = std::max(m_opened_time + skin_time("time_to_teach"), game().play_time());
    else if (m_elements_remaining == 0)
        m_due = game().play_time() + skin_time("time_to_teach");
    m_elements_total = total;
    m_elements_remaining = remaining;
}

TutorLesson_LightingObj::TutorLesson_LightingObj()
    : TutorLessonDueObj(lesson_lighting_obj, node, "menu/tutor/lighting_obj")
{
}

void TutorLesson_LightingObj::activate()
{
    TutorLessonGameBasic::activate();
    if (!listen_while_to_teach(m_packets))
        return;
    m_packets.subscribe(logic::game_action_level_objs_created, [this](const logic::GameAction& action) { on_objs_created(action); });
    m_packets.subscribe(logic::game_action_light_source_changed, [this](const logic::GameAction& action) { on_light_source_changed(action); });
}

void TutorLesson_LightingObj::on_objs_created(const logic::GameAction&)
{
    scene::Lighting* lighting = game_desktop().lighting();
    // In a level without active lighting no target is set, which also makes
    // on_light_source_changed() return early.
    if (!lighting || !lighting->is_active())
        return;
    // The candle holder is lit with an item: the candle lessons teach it.
    const std::string& item_lit_kind = logic::objs_data_cache(game().objs_data_manager()).compound_name;
    for (const auto& obj : game().objs()) {
        const auto material = std::dynamic_pointer_cast<logic::MaterialObj>(obj);
        if (!material || (!item_lit_kind.empty() && material->obj_data_id().view() == item_lit_kind))
            continue;
        const std::shared_ptr<logic::PresentationData> presentation = material->presentation_data_curr();
        // A light the player can switch on without an item.
        if (presentation && presentation->light_source && presentation->light_source->turn_on_obj_key.empty()) {
            // The first fitting object is taken and the search ends, so the wait is started once
            // per pass.
            m_target = material;
            m_due = game().play_time() + skin_time("time_to_teach");
            return;
        }
    }
}

void TutorLesson_LightingObj::on_light_source_changed(const logic::GameAction& action)
{
    // Only a dark level's lesson has a light to wait for; elsewhere the action is not its concern.
    if (m_target.expired())
        return;
    const auto* data = action.data<logic::GameActionLightSourceChange>();
    const std::shared_ptr<logic::MaterialObj> obj = data ? data->obj.lock() : nullptr;
    if (!obj) {
        soft_check_failed("data && !data->obj.expired()");
        return;
    }
    // Turning on a light at any object finishes the lesson, not only at the target; switching one
    // off does not.
    if (obj->light_on())
        close_and_finish();
}

// ---- the fairy --------------------------------------------------------------------------

TutorLesson_Fairy::TutorLesson_Fairy() : TutorLessonGameBasic(lesson_fairy) { set_interval_min(0.0f); }

void TutorLesson_Fairy::activate()
{
    TutorLessonGameBasic::activate();
    if (!listen_while_to_teach(m_packets))
        return;
    m_packets.subscribe(logic::game_action_fairy_appear, [this](const logic::GameAction& action) {
        // The payload's fairy is kept weakly; an action without it leaves the earlier one in
        // place.
        if (const auto* data = action.data<scene::GameActionData_Fairy>())
            m_fairy = data->fairy;
    });
}

TutorContent TutorLesson_Fairy::content()
{
    const auto fairy = std::dynamic_pointer_cast<scene::FairyRenderer>(m_fairy.lock());
    // A fairy that is gone, or is of another renderer kind, shows nothing and leaves the lesson
    // still to teach.
    if (!fairy || fairy->expired())
        return {};
    static engine::ConfigValueReadOnly<int> screen_width("screen/@lx", 1024);
    static engine::ConfigValueReadOnly<int> screen_height("screen/@ly", 768);
    const math::Dimensions2<int> size = fairy->size();
    const math::Point2F at = on_screen(game_desktop(), fairy->position());
    const int x = int(at.x), y = int(at.y);
    // The position is the fairy's middle. At size 40 on a 1024-wide screen, x 1003 gives 983 to
    // 1023 and passes, while x 1004 reaches 1024 and waits, because the far edge must stay below
    // the screen's size.
    const int left = x - size.x / 2, top = y - size.y / 2;
    // Only a fairy wholly on the screen.
    if (left < 0 || left + size.x >= screen_width.get() || top < 0 || top + size.y >= screen_height.get())
        return {};
    const std::optional<std::wstring> text = lesson_text("menu/tutor/fairy");
    if (!text)
        return {};
    // All conditions are met by now; returning earlier leaves the lesson unfinished, so it can
    // still show when the fairy is fully in view.
    finish();
    gui::RegionWithoutDark region;
    if (const std::shared_ptr<fw::Image>& light = fairy->light_image())
        region.mask = memory_copy_of(*light);
    else
        soft_check_failed("fairy->fairy_light_image()");
    // The light picture is centred on the fairy by its own size, which may differ from the
    // fairy's. Without a picture the region has no mask, yet the tooltip still points at the
    // fairy.
    if (region.mask)
        region.position = {x - region.mask->GetWidth() / 2, y - region.mask->GetHeight() / 2};
    return {gui::make_tooltip_with_pointer(*text, {x, y}, std::move(region), TutorTooltip::close_tooltip)};
}

// ---- the bonus task ---------------------------------------------------------------------

TutorLesson_BonusTask::TutorLesson_BonusTask() : TutorLessonGameBasic(lesson_bonus_task) {}

TutorContent TutorLesson_BonusTask::content()
{
    Interface* hud = game_desktop().interface();
    // While the bonus task is not on the HUD there is no element to point at, so the lesson keeps
    // waiting.
    if (!hud || !hud->bonus_task_visible())
        return {};
    const std::optional<std::wstring> text = lesson_text("menu/tutor/TutorLesson_BonusTask");
    if (!text)
        return {};
    // Read only after the visibility check; the bright region starts at the rectangle's own
    // corner, with no skin position to move it as the ghosts counter has.
    const HudRect rect = hud->bonus_task_rect();
    auto tooltip =
        hud_element_tooltip(*text, rect, {rect.left, rect.top}, "data\\Gui\\Images\\bonus_task_region_without_dark");
    // Closing the tooltip is what marks the lesson taught, so building it alone does not.
    tooltip->set_on_close([this] { finish(); });
    return {tooltip};
}

} // namespace korvo::game::level
