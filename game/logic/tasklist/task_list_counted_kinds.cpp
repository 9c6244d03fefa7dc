// The kinds of task list that finish their elements themselves: pairs, differences,
// object images and groups of keys.
#include "game/logic/data/presentation_data.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/level/level_context.h"
#include "game/logic/level/key_set.h"
#include "k/log.h"
#include "game/logic/objects/object_queries.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "k/factory.h"
#include "k/io/stream.h"
#include "k/profiler.h"

namespace korvo::game::logic {

KORVO_REGISTER_FACTORY(korvo::game::logic::TasksListPairs);
KORVO_REGISTER_FACTORY(korvo::game::logic::TasksListDifferences);
KORVO_REGISTER_FACTORY(korvo::game::logic::TasksListImages);
KORVO_REGISTER_FACTORY(korvo::game::logic::TasksListGroups);

namespace {
// Walks groups 2, 1, 0, each in ascending order.
template <class Serves>
std::vector<std::uint32_t> shown_elements_serving(const TaskList& list, Serves serves)
{
    std::vector<std::uint32_t> out;
    // The counter is signed because g >= 0 would hold forever for an unsigned one.
    for (int g = static_cast<int>(output_groups_num) - 1; g >= 0; --g)
        for (std::uint32_t e : list.output_group(static_cast<std::uint32_t>(g)))
            if (serves(e))
                out.push_back(e);
    return out;
}

StrDup current_presentation(const MaterialObj& obj)
{
    // Only read here, though the object keeps its current presentation non-const.
    return const_cast<MaterialObj&>(obj).presentation_curr_name();
}
} // namespace

// ---- pairs ----

void TasksListPairs::save(io::OStream& out) const
{
    // The fields follow the base list's data in the order load reads them, so both methods must
    // change together, with a new version number when the layout changes.
    io::write_version(out, 1);
    TaskList::save(out);
    out.write_pod(m_task_mode);
    io::write_string_range(out, m_titles);
    out.write_pod(m_pairs_left);
}

// If the version byte cannot be read, the list stays as it was.
void TasksListPairs::load(io::IStream& in)
{
    std::uint8_t version = 0;
    if (!in.read_byte(version))
        return;
    TaskList::load(in);
    in.read_pod(m_task_mode);
    m_titles.clear();
    io::read_string_vector(in, m_titles);
    in.read_pod(m_pairs_left);
    // Version 0 records carry one more 32-bit value at the end. It is read and dropped so that the
    // stream stands at the start of whatever follows.
    if (version == 0) {
        std::int32_t ignored = 0;
        in.read_pod(ignored);
    }
}

// In title mode each title is an element; in any other mode there is one element, whatever the
// number of pairs.
std::uint32_t TasksListPairs::elements_num() const
{
    return m_task_mode != pairs_task_mode_titles ? 1 : static_cast<std::uint32_t>(m_titles.size());
}

int TasksListPairs::element_objs_num(std::uint32_t element_index) const
{
    if (element_expired(element_index))
        return 0;
    if (m_task_mode == pairs_task_mode_titles)
        return 2;
    // Both objects of each pair are counted: 3 pairs left give 6 objects.
    if (m_task_mode == pairs_task_mode_num)
        return m_pairs_left * 2;
    soft_check_failed("false");
    return 0;
}

// A single object cannot tell which pair is meant, so this lookup is not supported for pairs.
// Progress comes through take_pair and take_pair_of, and on_obj_taken reports no finished element.
std::vector<std::uint32_t> TasksListPairs::elements_for_obj(const MaterialObj&) const
{
    soft_check_failed("false");
    return {};
}

// Titles and the count grow together, so in title mode every title added this way stands for one
// pair to take. Equal titles are kept as separate entries.
void TasksListPairs::add_pair(const std::string& title_key)
{
    m_titles.push_back(title_key);
    ++m_pairs_left;
}

// The objects must first match each other under the list's mode. Count mode then accepts any such
// pair while some are left; title mode also needs the pair's title to stand in an output group, so
// a title not yet shown is refused.
bool TasksListPairs::want_take_pair(const MaterialObj& obj0, const MaterialObj& obj1) const
{
    ProfileScope scope("TasksListPairs::want_take_pair(const MaterialObj&, const MaterialObj&)");
    if (!are_pair_objs(&obj0, &obj1, m_task_mode))
        return false;
    if (m_task_mode == pairs_task_mode_num)
        return m_pairs_left != 0;
    if (m_task_mode != pairs_task_mode_titles) {
        soft_check_failed("false");
        return false;
    }
    // Looking up obj0 is enough, as are_pair_objs has already matched the two. An object outside a
    // level has no catalogue to ask and ends in the failed check below.
    const LevelContext* game = obj0.game();
    std::shared_ptr<PresentationData> data =
        game ? game->objs_data_manager().presentation_data(current_presentation(obj0)) : nullptr;
    if (!soft_check(data != nullptr, "presentation_data"))
        return false;
    for (std::size_t i = 0; i < m_titles.size(); ++i)
        if (m_titles[i] == data->title_key.view())
            return in_output_group(static_cast<std::uint32_t>(i));
    return false;
}

void TasksListPairs::take_pair(const MaterialObj& obj0, const MaterialObj& obj1)
{
    // This must run before the take, which lowers the count and may erase the element, so that
    // asking afterwards could give another answer. A failed check does not stop the take.
    soft_check(want_take_pair(obj0, obj1), "want_take_pair(obj0, obj1)");
    take_pair_of(obj0);
}

// One object is enough, because the pair is identified by the title its members share. In count
// mode the single element lasts until the final pair: with 2 left, the first call lowers the count
// to 1 and the second reaches 0 and erases element 0. In title mode each call finishes one entry.
void TasksListPairs::take_pair_of(const MaterialObj& remaining)
{
    soft_check(m_pairs_left > 0, "m_pairs_left > 0");
    --m_pairs_left;
    if (m_task_mode == pairs_task_mode_num) {
        if (m_pairs_left == 0)
            erase_element(0);
        return;
    }
    if (m_task_mode != pairs_task_mode_titles)
        return;
    const std::string title = task_list_obj_title_key(remaining);
    // The output group test passes over entries with the same title that are not shown, and
    // returning after the first hit keeps one pair from finishing two entries.
    for (std::size_t i = 0; i < m_titles.size(); ++i)
        if (m_titles[i] == title && in_output_group(static_cast<std::uint32_t>(i))) {
            erase_element(static_cast<std::uint32_t>(i));
            return;
        }
}

// ---- differences ----

void TasksListDifferences::save(io::OStream& out) const
{
    io::write_version(out, 0);
    TaskList::save(out);
    out.write_pod(m_num_left);
}

void TasksListDifferences::load(io::IStream& in)
{
    std::uint8_t version = 0;
    if (!in.read_byte(version))
        return;
    TaskList::load(in);
    in.read_pod(m_num_left);
}

int TasksListDifferences::element_objs_num(std::uint32_t element_index) const
{
    return element_expired(element_index) ? 0 : m_num_left;
}

// Differences share one element that is tied to no particular object, so there is nothing to look
// up; take_difference does the counting.
std::vector<std::uint32_t> TasksListDifferences::elements_for_obj(const MaterialObj&) const
{
    soft_check_failed("false");
    return {};
}

void TasksListDifferences::take_difference()
{
    soft_check(m_num_left > 0, "m_num_left > 0");
    // The old value is tested so that the element is erased exactly on the step from 1 to 0.
    // Starting from 3, the third call does it.
    const std::int32_t before = m_num_left--;
    if (before == 1)
        erase_element(0);
}

// ---- images ----

void TasksListImages::save(io::OStream& out) const
{
    io::write_version(out, 0);
    TaskList::save(out);
    io::write_count(out, m_images.size());
    for (const ObjDrawingImageParams& image : m_images) {
        out.write_byte(0);
        out.write_string(image.presentation_data_id.view());
        out.write_pod(image.angle);
        out.write_byte(image.reflected_hor ? 1 : 0);
        out.write_byte(image.reflected_ver ? 1 : 0);
    }
}

void TasksListImages::load(io::IStream& in)
{
    std::uint8_t version = 0;
    if (!in.read_byte(version))
        return;
    TaskList::load(in);
    // Images are appended below, so old ones must go first or a reused list would hold both sets.
    m_images.clear();
    std::int32_t count = 0;
    // A byte, a string length, a float and two flags at the least.
    if (!io::read_count(in, count, 11))
        return;
    m_images.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
        std::uint8_t ignored = 0;
        std::string id;
        float angle = 0.0f;
        std::uint8_t hor = 0;
        std::uint8_t ver = 0;
        in.read_byte(ignored);
        io::read_string(in, id);
        in.read_pod(angle);
        in.read_byte(hor);
        // An image is added only once its last field has been read, so a record that ends early
        // leaves no half-filled image behind.
        if (!in.read_byte(ver))
            break;
        m_images.emplace_back(id, angle, hor != 0, ver != 0);
    }
}

int TasksListImages::element_objs_num(std::uint32_t element_index) const { return element_expired(element_index) ? 0 : 1; }

std::vector<std::uint32_t> TasksListImages::elements_for_obj(const MaterialObj& obj) const
{
    const StrDup presentation = current_presentation(obj);
    return shown_elements_serving(*this, [&](std::uint32_t e) {
        // The bound is tested first because the index comes from the output groups, not from
        // m_images.
        return e < m_images.size() && m_images[e].presentation_data_id == presentation;
    });
}

// Each image wants one object, so the first match is already a finished element. Its index is
// returned, and any negative result becomes task_element_id_none.
int TasksListImages::on_obj_taken(const MaterialObj& obj)
{
    const int r = group1_element_for_obj(obj);
    return r < 0 ? task_element_id_none : r;
}

// ---- groups ----

void TasksListGroups::save(io::OStream& out) const
{
    io::write_version(out, 0);
    TaskList::save(out);
    io::write_count(out, m_groups.size());
    // The map is walked in key order. Element indices are positions in that order, so a reloaded
    // list gives each group the same index again.
    for (const auto& [key, group] : m_groups) {
        out.write_string(key);
        out.write_byte(0);
        out.write_string(group.group_title_key);
        write_keys(out, group.keys);
        out.write_pod(group.num);
    }
}

void TasksListGroups::load(io::IStream& in)
{
    std::uint8_t version = 0;
    if (!in.read_byte(version))
        return;
    TaskList::load(in);
    m_groups.clear();
    std::int32_t count = 0;
    if (!io::read_count(in, count, 18))
        return;
    for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
        std::string key;
        Group group;
        std::uint8_t ignored = 0;
        io::read_string(in, key);
        in.read_byte(ignored);
        io::read_string(in, group.group_title_key);
        read_keys(in, group.keys);
        if (!in.read_pod(group.num))
            break;
        // If a key occurs twice in the record, the later group replaces the earlier one.
        m_groups[key] = std::move(group);
    }
}

// The index is a rank in the sorted map, found by stepping from the start. Adding a group can
// therefore shift others: with "a" and "c", index 1 is "c", but after "b" is added it is "b", and
// indices held in output groups would then mean another group.
const TasksListGroups::Group* TasksListGroups::group_at(std::uint32_t element_index) const
{
    if (element_index >= m_groups.size())
        return nullptr;
    return &std::next(m_groups.begin(), element_index)->second;
}

TasksListGroups::Group* TasksListGroups::mutable_group_at(std::uint32_t element_index)
{
    if (element_index >= m_groups.size())
        return nullptr;
    return &std::next(m_groups.begin(), element_index)->second;
}

int TasksListGroups::element_objs_num(std::uint32_t element_index) const
{
    if (element_expired(element_index))
        return 0;
    const Group* group = group_at(element_index);
    return group ? group->num : 0;
}

// An object serves a shown group when its presentation's keys include all of the group's keys, so
// one object may serve several groups.
std::vector<std::uint32_t> TasksListGroups::elements_for_obj(const MaterialObj& obj) const
{
    const LevelContext* game = obj.game();
    if (!soft_check(game != nullptr, "obj.game()"))
        return {};
    const StrDup presentation_id = current_presentation(obj);
    std::shared_ptr<PresentationData> data = game->objs_data_manager().presentation_data(presentation_id);
    return shown_elements_serving(*this, [&](std::uint32_t e) {
        const Group* group = group_at(e);
        if (!group)
            return false;
        // Tested inside the callback, so a missing catalogue entry is reported only when a shown
        // group actually needs it.
        if (!soft_check(data != nullptr, "game.objs_data_manager().presentation_exists(presentation_id)"))
            return false;
        return data->keys.contains_all(group->keys);
    });
}

// Takes one object off the matching group and returns the element index only when the group's
// count reaches 0. A group with num 2 gives task_element_id_none for the first object and its
// index for the second.
int TasksListGroups::on_obj_taken(const MaterialObj& obj)
{
    const int a = group1_element_for_obj(obj);
    if (a >= 0 && static_cast<std::uint32_t>(a) < m_groups.size()) {
        Group* group = mutable_group_at(static_cast<std::uint32_t>(a));
        --group->num;
        return group->num == 0 ? a : task_element_id_none;
    }
    // An index beyond the groups is reported here and then falls through to the general message
    // about an object without a group.
    if (a >= 0)
        soft_check_failed("(UInt)index < m_groups.size()");
    soft_check_failed("Взят объект name = " + std::string(obj.name().view()) + " , для которого нет группы");
    return task_element_id_none;
}

void TasksListGroups::add_group_keys(const std::string& group_title_key, const Keys& keys)
{
    set_group_keys(group_title_key, keys, 1);
}

// For a known title num is added, not assigned: 2 followed by 3 gives 5. The group keeps the keys
// it was created with; differing keys trip the check, but the count still grows.
void TasksListGroups::set_group_keys(const std::string& group_title_key, const Keys& keys, std::int32_t num)
{
    auto it = m_groups.find(group_title_key);
    if (it == m_groups.end()) {
        m_groups[group_title_key] = Group{group_title_key, keys, num};
        return;
    }
    soft_check(it->second.keys == keys, "m_groups[group_title_key].keys == keys");
    it->second.num += num;
}

} // namespace korvo::game::logic
