/*
 * Runs a memory game: items play at some places, the player then marks where they were, and the
 * marks are judged together. create loads everything and shows the first items; on_update moves on
 * to user_input once they have played out. on_select_press adds marks until they equal the items
 * in number, and judge_iteration then picks iteration_complete, which leads to new items, or
 * game_complete. Places are random or taken from points of the completion animation; in the second
 * case a success removes its points, and the game is won when none remain. m_objects keeps the
 * visible objects alive, while m_items and m_user_marks are weak handles.
 */
#include "game/minigames/restore_places/restore_places.h"

#include "engine/a3d/scene.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_spot.h"
#include "game/gui/drawing_utils.h"
#include "game/logic/gen/bipartite_matching.h"
#include "game/lib/random_sample.h"
#include "game/minigames/frame/mask_image.h"
#include "game/lib/cursor_type.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/profiler.h"
#include "k/random.h"
#include "k/substitute.h"

#include <algorithm>
#include <functional>

namespace korvo::restore_places {

namespace {

constexpr const char* add_user_mark_sound = "data/sound/game/MiniGames/RestorePlaces/add_user_mark";
// These names begin with a slash because they are appended directly to graphics_dir.
constexpr const char* item_file = "/item.a3d";
constexpr const char* user_mark_file = "/user_mark.a3d";
constexpr const char* user_mark_success_file = "/user_mark_success.a3d";
constexpr const char* user_mark_fail_file = "/user_mark_fail.a3d";
constexpr const char* complete_file = "/complete.a3d";
constexpr const char* complete_1_file = "/complete_1.a3d";
constexpr const char* place_point_prefix = "point_";
// Divides the raw random numbers to give the share of the way across the items box.
constexpr float rand_max = 32767.f;

// A missing key gives the default whether or not it is required; required only adds the log entry.
int xml_int(const engine::XmlReader& reader, const std::string& key, int default_value, bool required)
{
    if (!reader.exists(key)) {
        if (required)
            soft_check_failed("Not exists value for: ", key);
        return default_value;
    }
    return reader.get_int(key, default_value);
}

math::Vector2F float_pair(const engine::XmlReader& reader, const std::string& key)
{
    return game::lib::to_vector2f(game::lib::vector2f_from_string(game::lib::xml_string(reader, key, "", true), true));
}

// Logs a number out of range and carries on with the nearest bound, so the loops over items never
// see a negative count or one above the maximum.
int bounded_items_num(int items_num)
{
    if (items_num < 0) {
        soft_check_failed("restore places items_num below 0: ", items_num);
        return 0;
    }
    if (items_num > RestorePlacesSettings::items_num_max) {
        soft_check_failed("restore places items_num above ", RestorePlacesSettings::items_num_max, ": ", items_num);
        return RestorePlacesSettings::items_num_max;
    }
    return items_num;
}

// The mask as a memory image: the image itself when it is one, else a copy drawn from it.
std::shared_ptr<fw::MemoryImage> memory_image_of(const std::shared_ptr<fw::Image>& image)
{
    // The image itself is shared here, not copied. The pointer must not be null, since the copy
    // below dereferences it.
    if (auto memory = std::dynamic_pointer_cast<fw::MemoryImage>(image))
        return memory;
    return game::gui::copy_image(*image);
}

// The position of a named point of the animation in its picture at time 0.
math::Point2F point_position(engine::a3d::Animation& animation, const std::string& name)
{
    // The matrix keeps its translation in the fourth row, so x and y are its first two elements.
    const math::Matrix4 transformation = animation.object_transformation(name, 0);
    return {transformation.m[3][0], transformation.m[3][1]};
}

// Left squared to save the root; the caller squares its limit to match.
float squared_distance(const math::Point2F& a, const math::Point2F& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Keeps the order of the handles and drops those whose object is gone, so the result can be
// shorter than the input and its positions need not match the handles'.
template <class T> std::vector<std::shared_ptr<T>> locked(const std::vector<std::weak_ptr<T>>& handles)
{
    std::vector<std::shared_ptr<T>> objects;
    for (const auto& handle : handles)
        if (auto object = handle.lock())
            objects.push_back(std::move(object));
    return objects;
}

} // namespace

void RestorePlacesSettings::load(const engine::XmlReader& reader, const std::string& entry)
{
    using game::lib::xml_float;
    using game::lib::xml_string;
    graphics_dir = xml_string(reader, entry + "/@graphics_dir", "", true);
    background_file_path = xml_string(reader, entry + "/@background_file_path", "", true);
    lang_xml_path = xml_string(reader, entry + "/@lang_xml_path", "", true);
    state_show_items_cursor_id = xml_string(reader, entry + "/@state_show_items_cursor_id", "", false);
    state_user_input_cursor_id = xml_string(reader, entry + "/@state_user_input_cursor_id", "", false);
    state_iteration_complete_cursor_id = xml_string(reader, entry + "/@state_iteration_complete_cursor_id", "", false);
    state_game_complete_cursor_id = xml_string(reader, entry + "/@state_game_complete_cursor_id", "", false);
    // Decides whether iterations_success_need and items_dist_min are required, since only games
    // with random places use them.
    const bool random = random_places();
    iterations_success_need = xml_int(reader, entry + "/@iterations_success_need", 2, random);
    items_num = bounded_items_num(xml_int(reader, entry + "/@items_num", 0, true));
    // Without a position in the XML the box stays empty, and random places taken from it all fall
    // on the origin.
    items_box = {0, 0, 0, 0};
    if (reader.exists(entry + "/items_box/@position")) {
        const math::Vector2F position = float_pair(reader, entry + "/items_box/@position");
        const math::Vector2F dimensions = float_pair(reader, entry + "/items_box/@dimensions");
        // Turns a position and a size into edges: position 10, 20 with dimensions 100, 50 gives
        // 10, 20, 110, 70.
        items_box = {position.x, position.y, position.x + dimensions.x, position.y + dimensions.y};
    }
    items_positions_mask = xml_string(reader, entry + "/@items_positions_mask", "", false);
    items_dist_min = xml_float(reader, entry + "/@items_dist_min", 20, random);
    permissible_error = xml_float(reader, entry + "/@permissible_error", 0, true);
    user_marks_showing_time = xml_float(reader, entry + "/@user_marks_showing_time", 0, true);
    tries_text_params.read(reader, entry + "/tries_text_params");
}

RestorePlacesPrecomputeData::RestorePlacesPrecomputeData() = default;

RestorePlacesPrecomputeData::~RestorePlacesPrecomputeData() = default;

void RestorePlacesPrecomputeData::compute(const std::shared_ptr<game::minigames::MiniGameSettingsBase>& settings)
{
    // The base class does its part before the cast, so that also happens for settings of another
    // type, which end the method at the check.
    MiniGamePrecomputeDataBase::compute(settings);
    const auto* s = dynamic_cast<const RestorePlacesSettings*>(settings.get());
    if (!soft_check(s != nullptr, "settings"))
        return;
    // Clearing first lets the same object be computed again without keeping images, animations or
    // a mask of earlier settings.
    held_images.clear();
    held_animations.clear();
    mask_image.reset();
    // The background may be a picture or an animation, so both loads are tried with no_check. What
    // loads is kept here and stays alive as long as this data does.
    if (auto image = images_cache.load_image(s->background_file_path, game::lib::no_check))
        held_images.push_back(std::move(image));
    if (auto animation = images_cache.load_a3d(s->background_file_path, game::lib::no_check))
        held_animations.push_back(std::move(animation));
    if (!s->items_positions_mask.empty()) {
        const auto mask = images_cache.load_image(s->items_positions_mask, game::lib::no_check);
        // A mask that fails to load leaves mask_image null, and random_places then falls back to
        // the items box.
        if (!mask) {
            soft_check_failed("Could not load items_positions_mask = ", s->items_positions_mask);
        } else {
            mask_image = std::make_shared<game::minigames::MaskImage>();
            mask_image->set(*memory_image_of(mask));
            mask_image->set_dist_min_between_rand_points(s->items_dist_min);
        }
    }
    // The first completion animation is expected to exist, while the second is optional and so is
    // loaded with no_check.
    if (auto animation = images_cache.load_a3d(s->graphics_dir + complete_file, game::lib::check_existance))
        held_animations.push_back(std::move(animation));
    if (auto animation = images_cache.load_a3d(s->graphics_dir + complete_1_file, game::lib::no_check))
        held_animations.push_back(std::move(animation));
}

RestorePlacesObj::~RestorePlacesObj() = default;

void RestorePlacesObj::update(float dt) { m_drawer.update(dt); }

void RestorePlacesObj::draw(fw::Graphics& graphics)
{
    if (m_drawer.has_animation())
        m_drawer.render(graphics);
}

// Reads the folder from the game's settings, so create has to set those before it makes any
// object. Without settings the file name is used with no folder in front.
void RestorePlacesObj::load_drawer(const std::string& file_name, const math::Point2F& position, bool required)
{
    const RestorePlacesSettings* settings = m_game->settings();
    const std::string folder = settings ? settings->graphics_dir : std::string();
    m_drawer.set_animation(m_game->images_cache().load_a3d(folder + file_name, required ? game::lib::check_existance
                                                                                        : game::lib::no_check));
    m_drawer.set_position(position);
}

RestorePlacesItem::RestorePlacesItem(RestorePlaces& game, const math::Point2F& position, std::int32_t point_index)
    : RestorePlacesObj(game), m_point_index(point_index)
{
    load_drawer(item_file, position, true);
    // Logged once here rather than at every frame that asks whether it has played out.
    soft_check(m_drawer.animation() && !m_drawer.animation()->is_cyclic(),
               "m_drawer.animation() && !m_drawer.animation()->is_looped()");
}

// An item without an animation counts as played out, so a failed load does not hold up the round.
// A cyclic animation never does.
bool RestorePlacesItem::played_out() const
{
    if (!m_drawer.animation())
        return true;
    return !m_drawer.animation()->is_cyclic() && m_drawer.is_finished();
}

RestorePlacesUserMark::RestorePlacesUserMark(RestorePlaces& game, const math::Point2F& position)
    : RestorePlacesObj(game)
{
    load_drawer(user_mark_file, position, true);
}

// Swaps the neutral mark for the success or fail one at the same position. The time is read before
// the load and set again after it, so the new animation carries on from the same moment instead of
// starting over.
void RestorePlacesUserMark::set_verdict(bool matched)
{
    m_state = judged;
    m_matched = matched;
    const float time_prev = m_drawer.time();
    const float play_time_prev = m_drawer.play_time();
    load_drawer(matched ? user_mark_success_file : user_mark_fail_file, m_drawer.position(), true);
    // Carrying the time over only fits if both animations last equally long.
    soft_check(m_drawer.play_time() == play_time_prev, "m_drawer.play_time() == play_time_prev");
    m_drawer.set_time(time_prev);
}

RestorePlaces::RestorePlaces() : m_tries_text(std::make_unique<engine::TextSpot>()) {}

RestorePlaces::~RestorePlaces() = default;

// Drops everything that belongs to one game. The iteration counters and the total of places are
// not touched here; create sets them afresh.
void RestorePlaces::reset()
{
    m_settings.reset();
    m_precompute.reset();
    m_points_from_a3d.clear();
    m_iteration_complete_time = game::minigames::mini_game_no_time;
    m_state = show_items;
    m_background = game::gui::UniversalDrawer();
    m_mask_image.reset();
    m_complete_a3d.set_animation(nullptr);
    m_complete_a3d.set_time(0);
    m_complete_1_a3d.set_animation(nullptr);
    m_complete_1_a3d.set_time(0);
    m_objects.clear();
    m_items.clear();
    m_user_marks.clear();
    m_kept_marks.clear();
    m_tries_template.clear();
    // A new text object makes sure no parameters of the previous game remain on it.
    m_tries_text = std::make_unique<engine::TextSpot>();
}

void RestorePlaces::create(const SettingsPtr& settings, const PrecomputePtr& precompute)
{
    // The order below matters: the settings are needed for the precomputed data, and the mask and
    // the points have to be in place before set_state_show_items chooses the first places.
    check_settings(settings, precompute);
    reset();
    m_settings = std::dynamic_pointer_cast<RestorePlacesSettings>(settings);
    // Settings of another type are replaced by default ones, so m_settings is not null for the
    // rest of create.
    if (!soft_check(m_settings != nullptr, "dynamic_pointer_cast<RestorePlacesSettings>(settings)"))
        m_settings = std::make_shared<RestorePlacesSettings>();
    m_iterations_played = 0;
    m_iterations_successful = 0;
    game::gui::apply_text_params(*m_tries_text, m_settings->tries_text_params);
    const std::string tries_key = m_settings->lang_xml_path + "/tries";
    const engine::Skin* skin = engine::skin();
    // Without the text the template stays empty, and so does the line drawn from it.
    if (soft_check(skin && skin->text_exist(tries_key), "text exists: " + tries_key))
        m_tries_template = skin->text(tries_key);

    m_precompute = precompute_of(precompute);
    if (m_precompute)
        m_mask_image = m_precompute->mask_image;
    load_completion();
    // Taken while the list is still full: judge_iteration later removes points from it, and the
    // difference gives the number restored.
    m_places_total = std::int32_t(m_points_from_a3d.size());
    set_state_show_items();
    load_background();
    // The goal shows from the first frame, before any update.
    update_tries_text();
}

// Uses the data it is given if the type fits; otherwise, null included, it computes the data on
// the spot from m_settings, which must already be set.
std::shared_ptr<RestorePlacesPrecomputeData> RestorePlaces::precompute_of(const PrecomputePtr& precompute)
{
    auto data = std::dynamic_pointer_cast<RestorePlacesPrecomputeData>(precompute);
    if (!data) {
        data = std::make_shared<RestorePlacesPrecomputeData>();
        data->compute(m_settings);
    }
    soft_check(data != nullptr, "precompute_data");
    return data;
}

// Loads the closing animations and reads the fixed places out of the first one, so the places
// match the picture the player sees at the end.
void RestorePlaces::load_completion()
{
    m_complete_a3d.set_animation(
        images_cache().load_a3d(m_settings->graphics_dir + complete_file, game::lib::check_existance));
    if (soft_check(m_complete_a3d.animation() != nullptr, "m->complete_a3d.animation()")) {
        engine::a3d::Animation& animation = *m_complete_a3d.animation();
        // Points are numbered from 0 and the first missing number ends the search: with point_0,
        // point_1 and point_3, only two are found.
        for (int i = 0;; ++i) {
            const std::string name = place_point_prefix + std::to_string(i);
            if (!animation.point_exists(name))
                break;
            m_points_from_a3d.push_back(point_position(animation, name));
        }
    }
    m_complete_1_a3d.set_animation(
        images_cache().load_a3d(m_settings->graphics_dir + complete_1_file, game::lib::no_check));
}

void RestorePlaces::load_background()
{
    const bool loaded = m_background.load(m_settings->background_file_path, &images_cache(), false);
    soft_check(loaded, "background_success");
}

std::vector<std::shared_ptr<RestorePlacesItem>> RestorePlaces::items() const { return locked(m_items); }

std::vector<std::shared_ptr<RestorePlacesUserMark>> RestorePlaces::user_marks() const { return locked(m_user_marks); }

// Starts a round, both the first one from create and each later one from on_update. Clearing
// m_objects releases the previous items and those marks that were not kept.
void RestorePlaces::set_state_show_items()
{
    m_state = show_items;
    m_objects.clear();
    m_items.clear();
    m_user_marks.clear();
    // The kept marks go in first, so the new items are drawn over them.
    m_objects.assign(m_kept_marks.begin(), m_kept_marks.end());
    const std::vector<std::pair<math::Point2F, std::int32_t>> places = generate_places();
    soft_check(!places.empty(), "!items_positions.empty()");
    for (const auto& [position, point_index] : places) {
        auto item = std::make_shared<RestorePlacesItem>(*this, position, point_index);
        // The handle is stored before the pointer is moved into m_objects, which then owns the
        // item.
        m_items.push_back(item);
        m_objects.push_back(std::move(item));
    }
}

std::vector<std::pair<math::Point2F, std::int32_t>> RestorePlaces::generate_places()
{
    ProfileScope scope("RestorePlaces::generate marks");
    return m_settings->random_places() ? random_places() : fixed_places();
}

std::vector<std::pair<math::Point2F, std::int32_t>> RestorePlaces::random_places()
{
    std::vector<std::pair<math::Point2F, std::int32_t>> places;
    // Done once for each round, before any of its points is drawn from the mask.
    if (m_mask_image)
        m_mask_image->reset_rand_points();
    const math::RectF& box = m_settings->items_box;
    for (int i = 0; i < m_settings->items_num; ++i) {
        math::Point2F place;
        // Asked again for every item, so if the mask becomes empty part way the remaining places
        // come from the box.
        if (!m_mask_image || m_mask_image->empty()) {
            const float r1 = float(korvo::rand());
            const float r2 = float(korvo::rand());
            // The second number gives x and the first gives y. With a box from 100 to 300, a raw
            // value of 0 lands on 100 and one of 32767 on 300.
            place = {box.left + r2 / rand_max * (box.right - box.left),
                     box.top + r1 / rand_max * (box.bottom - box.top)};
        } else {
            const math::Point2I point = m_mask_image->rand_point();
            // Pixel coordinates of the mask are used directly as game coordinates, without
            // scaling.
            place = {float(point.x), float(point.y)};
        }
        places.emplace_back(place, RestorePlacesItem::random_place);
    }
    return places;
}

// Picks among the points not restored yet and passes on each one's index in m_points_from_a3d, by
// which judge_iteration removes it after a success.
std::vector<std::pair<math::Point2F, std::int32_t>> RestorePlaces::fixed_places()
{
    std::vector<std::pair<math::Point2F, std::int32_t>> places;
    if (!soft_check(!m_points_from_a3d.empty(), "!points_from_a3d.empty()"))
        return places;
    const int pool = int(m_points_from_a3d.size());
    // Late in the game fewer points may be left than items_num: with 3 wanted and 2 left, the
    // round has 2 items.
    for (int index : game::lib::random_sample(pool, std::min(m_settings->items_num, pool)))
        places.emplace_back(m_points_from_a3d[std::size_t(index)], index);
    return places;
}

void RestorePlaces::on_update(float dt)
{
    m_background.update(dt);
    for (const auto& object : m_objects)
        object->update(dt);
    switch (m_state) {
    case show_items: {
        const auto shown = items();
        // all_of is true for an empty list, so without the first test a round with no items would
        // go straight to user_input.
        if (!shown.empty() &&
            std::all_of(shown.begin(), shown.end(), [](const auto& item) { return item->played_out(); }))
            m_state = user_input;
        break;
    }
    case iteration_complete:
        // The judged marks keep playing for the showing time before the next round replaces them.
        if (marks_shown_out())
            set_state_show_items();
        break;
    case game_complete:
        if (marks_shown_out()) {
            // The marks, the kept ones included, make way for the completion animation, which does
            // not advance before this point.
            m_objects.clear();
            m_complete_a3d.update(dt);
            // The second animation starts to run only after the first has finished.
            if (m_complete_a3d.is_finished())
                m_complete_1_a3d.update(dt);
        }
        break;
    default:
        break;
    }
    update_tries_text();
    update_cursor();
}

// Has a meaning only after judge_iteration has set the time, so callers test for one of the two
// complete states first. Judged at 12.0 with a showing time of 1.5, the marks are shown out from
// 13.5 on.
bool RestorePlaces::marks_shown_out() const
{
    const float showing_time = m_settings ? m_settings->user_marks_showing_time : 0;
    return total_time() >= m_iteration_complete_time + showing_time;
}

void RestorePlaces::update_tries_text()
{
    if (!m_settings)
        return;
    TextSubstitutions substitutions;
    substitutions.set(L"%success%", m_iterations_successful);
    substitutions.set(L"%success_need%", m_settings->iterations_success_need);
    substitutions.set(L"%total%", m_iterations_played);
    // With 10 points at the start and 7 left this gives 3. With random places no point is removed,
    // so it stays 0.
    substitutions.set(L"%places_restored%", m_places_total - std::int32_t(m_points_from_a3d.size()));
    substitutions.set(L"%places_total%", m_places_total);
    // Works on a copy, because the substitution changes the text and the template's placeholders
    // are needed again at the next update.
    std::wstring text = m_tries_template;
    substitutions.apply(text);
    m_tries_text->set_text(text);
}

void RestorePlaces::update_cursor()
{
    if (!m_settings)
        return;
    const RestorePlacesSettings& s = *m_settings;
    // Indexed by the state's value, so the order here has to follow that of the states; the range
    // test below guards the lookup.
    const std::string* names[] = {&s.state_show_items_cursor_id, &s.state_user_input_cursor_id,
                                  &s.state_iteration_complete_cursor_id, &s.state_game_complete_cursor_id};
    if (m_state < show_items || m_state > game_complete)
        return;
    const std::string& name = *names[m_state];
    // A state without a cursor id leaves the cursor as it was, except that at the end of the game
    // it is set to no_cursor_type.
    if (!name.empty())
        set_cursor(name);
    else if (m_state == game_complete)
        set_cursor(game::lib::no_cursor_type);
}

void RestorePlaces::on_select_press()
{
    // Presses while items are shown or marks are judged do nothing, so a round can't receive marks
    // too early or too late.
    if (m_state != user_input || !m_settings)
        return;
    if (!soft_check(user_marks_num() < items_num(), "m->user_marks_num() < m->items_num()"))
        return;
    add_user_mark();
    // The last mark triggers the judging at once. That changes the state, so the next press is
    // already ignored.
    if (user_marks_num() == items_num())
        judge_iteration();
}

void RestorePlaces::add_user_mark()
{
    const math::Vector2I cursor = m_settings->cursor_in_game();
    auto mark = std::make_shared<RestorePlacesUserMark>(*this, math::Point2F{float(cursor.x), float(cursor.y)});
    m_user_marks.push_back(mark);
    m_objects.push_back(std::move(mark));
    play_sound(add_user_mark_sound, false);
}

// Pairs items with marks through a maximum matching, since one mark may be near several items.
// With an error of 5, items at x 0 and 6 and marks at 3 and -4, taking the nearest free item in
// turn could give 0 to the mark at 3 and leave -4 without a partner. The matching finds 3 with 6
// and -4 with 0.
void RestorePlaces::judge_iteration()
{
    namespace matching = game::logic::maximum_bipartite_matching;
    const auto current_items = items();
    const auto marks = user_marks();
    soft_check(items_num() == user_marks_num(), "items_num() == user_marks_num()");
    soft_check(current_items.size() == marks.size(), "items_pos.size() == marks_pos.size()");

    const float error = m_settings->permissible_error;
    auto graph = std::make_shared<matching::Graph>(std::uint32_t(current_items.size()), std::uint32_t(marks.size()));
    for (std::size_t i = 0; i < current_items.size(); ++i)
        for (std::size_t m = 0; m < marks.size(); ++m)
            if (squared_distance(current_items[i]->position(), marks[m]->position()) <= error * error)
                graph->add_edge(int(i), int(m));
    matching::Matching match;
    match.set_graph(graph);
    match.compute();
    // The round succeeds only if every item has a mark of its own.
    const bool success = match.matching_size() == current_items.size();

    m_iteration_complete_time = total_time();
    if (success && !m_settings->random_places()) {
        // Only the marks of successful rounds with fixed places stay on screen in later rounds.
        // After a failure the points remain in the list and can be chosen again.
        m_kept_marks.insert(m_kept_marks.end(), marks.begin(), marks.end());
        std::vector<std::int32_t> restored;
        for (const auto& item : current_items)
            restored.push_back(item->point_index());
        // Has to come before the win test below, which looks for an empty list.
        remove_restored_points(std::move(restored));
    }
    ++m_iterations_played;
    // Successes add up over the whole game; a failed round in between does not set them back.
    if (success)
        ++m_iterations_successful;
    // A negative match means the mark found no item. Marks are judged one by one, so a failed
    // round can still show some of them as right.
    for (std::size_t m = 0; m < marks.size(); ++m)
        marks[m]->set_verdict(match.y_match(int(m)) >= 0);

    const bool won = m_settings->random_places() ? m_iterations_successful >= m_settings->iterations_success_need
                                                 : m_points_from_a3d.empty();
    m_state = won ? game_complete : iteration_complete;
}

// Fills each gap with the last point, which changes the order, so the indices items hold are good
// for one removal only. With A, B, C, D and indices 1 and 3, D goes first and C then moves into
// slot 1, leaving A, C. Starting with 1 would move D there and skip 3 as out of range.
void RestorePlaces::remove_restored_points(std::vector<std::int32_t> point_indices)
{
    // The largest first, so that the last point moved into a slot is never one still to go.
    std::sort(point_indices.begin(), point_indices.end(), std::greater<>());
    for (const std::int32_t index : point_indices) {
        if (index < 0 || std::size_t(index) >= m_points_from_a3d.size())
            continue;
        m_points_from_a3d[std::size_t(index)] = m_points_from_a3d.back();
        m_points_from_a3d.pop_back();
    }
}

// Does not wait for the second completion animation.
bool RestorePlaces::complete() { return m_state == game_complete && marks_shown_out() && m_complete_a3d.is_finished(); }

void RestorePlaces::draw(fw::Graphics& graphics)
{
    m_background.draw(graphics);
    m_tries_text->draw(graphics);
    for (const auto& object : m_objects)
        object->draw(graphics);
    // Drawn after the objects and therefore on top. The first animation is still drawn while the
    // second plays over it.
    if (m_state == game_complete && marks_shown_out()) {
        if (m_complete_a3d.has_animation())
            m_complete_a3d.render(graphics);
        if (m_complete_a3d.is_finished() && m_complete_1_a3d.has_animation())
            m_complete_1_a3d.render(graphics);
    }
}

} // namespace korvo::restore_places
