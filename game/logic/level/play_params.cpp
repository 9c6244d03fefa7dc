/*
 * Builds a PlayParams from its node in a level's XML and carries it through the saved game's
 * stream. load_xml settles the play mode first, because the mode decides which argument is parsed
 * and which generator the hooks create; the action and the three bonus records follow. The
 * generator is reached only through one process-wide set of hooks, which must be registered before
 * loading, writing or reading. The bonus records start with their own version byte, while
 * PlayParams has none, so its field order is the format.
 */
#include "game/logic/level/play_params.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

#include "game/logic/data/description_reads.h"
#include "game/logic/level/record_io.h"
#include "k/log.h"
#include "k/exception.h"
#include "data_access/xml_attributes_reader.h"
#include "data_access/xml_document.h"

namespace korvo::game::logic {

namespace {

// Built on the first call, so hooks can be registered from another file's static initialiser
// whatever the order. Setting hooks replaces the whole set, including members left empty in the
// new one.
GeneratorHooks& hooks_storage()
{
    static GeneratorHooks hooks;
    return hooks;
}

// The index of each text is its PlayMode value, and both conversions depend on that. A new mode
// needs its text at the matching index and the bounds in both functions raised.
const char* const k_play_modes[] = {"by_title", "search_pairs", "search_differences", "by_image", "by_keys"};

[[noreturn]] void fail(const char* function, const std::string& text)
{
    korvo::SourceLocation where{"logic\\PlayParams", 0, function};
    korvo::raise(where, std::runtime_error(text));
}

// Bonus numbers are the designer's: a text that is no number of the type (a word, an
// empty text, "-1" for a count) is an error of the level, not a prize of 0 or of 2^32 - 1.
template <class T>
T to_number(const engine::XmlAttributesReader& r, const std::string& key, const char* type_name)
{
    const std::string& text = r.value(key);
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that does not fit, so "12a" gives no error code but
    // leaves ptr before end. "5000000000" is out of range for either type, and a leading space or
    // plus sign is refused as well.
    if (ec != std::errc() || ptr != end || text.empty())
        fail("korvo::game::logic::PlayParams::load_xml",
             std::string("Cannot convert value to ") + type_name + " (" + key + " = \"" + text + "\")");
    return value;
}
std::uint32_t to_u32(const engine::XmlAttributesReader& r, const std::string& key)
{
    return to_number<std::uint32_t>(r, key, "UInt");
}
std::int32_t to_i32(const engine::XmlAttributesReader& r, const std::string& key)
{
    return to_number<std::int32_t>(r, key, "Int");
}

} // namespace

void set_generator_hooks(GeneratorHooks hooks) { hooks_storage() = std::move(hooks); }
const GeneratorHooks& generator_hooks() { return hooks_storage(); }

PlayMode play_mode_from_str(const std::string& text)
{
    for (int i = 4; i >= 0; --i)
        if (text == k_play_modes[i])
            return static_cast<PlayMode>(i);
    const SourceLocation where{"logic\\PlayMode", 30, "korvo::game::logic::play_mode_from_str"};
    throw_runtime_error(where, ("Wrong play_mode: " + text).c_str());
}

const char* play_mode_to_str(PlayMode mode)
{
    // The range test matters because read() casts the stored number to PlayMode unchecked; a value
    // outside the table gives an empty text here instead of an access past its end.
    return mode >= 0 && mode < 5 ? k_play_modes[mode] : "";
}

ImageType image_type_from_str(const std::string& text)
{
    if (text == "contour")
        return image_type_contour;
    if (text == "icon")
        return image_type_icon;
    if (text == "part")
        return image_type_part;
    fail("korvo::game::logic::image_type_from_str", "Wrong image_type: " + text);
}

SearchPairsTaskMode search_pairs_task_mode_from_str(const std::string& text)
{
    if (text == "titles")
        return search_pairs_titles;
    if (text == "num")
        return search_pairs_num;
    fail("korvo::game::logic::search_pairs_task_mode_from_str", "Wrong task_mode: " + text);
}

// ---- Bonus records --------------------------------------------------------------------

bool BonusGroupParams::load_xml(const engine::XmlAttributesReader& r, const std::string& path)
{
    const std::string a = path + "/@group_size", b = path + "/@groups_num", c = path + "/@score_prize";
    // All three attributes are needed. With one missing the bonus is inactive and the numbers keep
    // their former values, so callers must look at active before using them.
    active = r.exists(a) && r.exists(b) && r.exists(c);
    if (active) {
        group_size = to_u32(r, a);
        groups_num = to_u32(r, b);
        score_prize = to_i32(r, c);
    }
    return active;
}

void BonusGroupParams::write(io::OStream& out) const
{
    rec::put_u8(out, 0);
    rec::put_bool(out, active);
    // The unsigned counts pass through a signed field and come back by the reverse cast without
    // loss: 4000000000 is stored as -294967296 and read as 4000000000 again.
    rec::put_i32(out, static_cast<std::int32_t>(group_size));
    rec::put_i32(out, static_cast<std::int32_t>(groups_num));
    rec::put_i32(out, score_prize);
}

void BonusGroupParams::read(io::IStream& in)
{
    std::uint8_t version = 0;
    std::int32_t a = 0, b = 0;
    rec::get_u8(in, version);
    rec::get_bool(in, active);
    rec::get_i32(in, a);
    rec::get_i32(in, b);
    rec::get_i32(in, score_prize);
    group_size = static_cast<std::uint32_t>(a);
    groups_num = static_cast<std::uint32_t>(b);
}

bool BonusGoodClicksParams::load_xml(const engine::XmlAttributesReader& r, const std::string& path)
{
    prizes.clear();
    // The nodes must be numbered from 0 without gaps: with prize0 and prize2 but no prize1, only
    // prize0 is read. A node lacking either attribute ends the list too.
    for (int n = 0;; ++n) {
        const std::string node = path + "/prize" + std::to_string(n);
        const std::string a = node + "/@bad_clicks_max", b = node + "/@score_prize";
        if (!r.exists(a) || !r.exists(b))
            break;
        // Two nodes with the same bad_clicks_max leave one entry, holding the later prize.
        prizes[to_u32(r, a)] = to_i32(r, b);
    }
    active = !prizes.empty();
    return active;
}

void BonusGoodClicksParams::write(io::OStream& out) const
{
    rec::put_u8(out, 0);
    rec::put_bool(out, active);
    rec::put_list(out, prizes, [&](const auto& prize) {
        rec::put_i32(out, static_cast<std::int32_t>(prize.first));
        rec::put_i32(out, prize.second);
    });
}

void BonusGoodClicksParams::read(io::IStream& in)
{
    std::uint8_t version = 0;
    rec::get_u8(in, version);
    rec::get_bool(in, active);
    prizes.clear();
    std::int32_t count = 0;
    // An entry takes 8 bytes, 4 for the key and 4 for the prize. When the count can't be read the
    // map stays empty.
    if (!rec::get_count(in, count, 8))
        return;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t key = 0, prize = 0;
        rec::get_i32(in, key);
        // Leaving here keeps a half-read entry out of the map; the entries stored before it
        // remain.
        if (!rec::get_i32(in, prize))
            return;
        prizes[static_cast<std::uint32_t>(key)] = prize;
    }
}

bool BonusWithoutTipsParams::load_xml(const engine::XmlAttributesReader& r, const std::string& path)
{
    const std::string a = path + "/@score_prize";
    // The attribute's presence alone switches the bonus on, even with a prize of 0.
    active = r.exists(a);
    if (active)
        score_prize = to_i32(r, a);
    return active;
}

void BonusWithoutTipsParams::write(io::OStream& out) const
{
    rec::put_u8(out, 0);
    rec::put_bool(out, active);
    rec::put_i32(out, score_prize);
}

void BonusWithoutTipsParams::read(io::IStream& in)
{
    std::uint8_t version = 0;
    rec::get_u8(in, version);
    rec::get_bool(in, active);
    rec::get_i32(in, score_prize);
}

// ---- PlayParams -----------------------------------------------------------------------

PlayParams::PlayParams()
    : bonus_group_params(std::make_shared<BonusGroupParams>()),
      bonus_good_clicks_params(std::make_shared<BonusGoodClicksParams>()),
      bonus_without_tips_params(std::make_shared<BonusWithoutTipsParams>())
{
}

bool PlayParams::load_xml(const ObjsDataManager& catalogue, const std::string& level_path,
                          const engine::XmlAttributesReader& r, const std::string& path)
{
    // This test comes before any assignment, which is what keeps the record unchanged on false.
    // Later errors raise instead, and the fields assigned up to then keep their new values.
    if (!r.exists(path + "/@play_mode"))
        return false;

    play_mode = play_mode_from_str(r.value(path + "/@play_mode"));
    random_filling_percentage = r.get_float(path + "/@random_filling_percentage", 0);
    if (!r.exists(path + "/@not_everpresent_objects_percentage"))
        soft_check_failed("xml_reader.exists(path + \"/@not_everpresent_objects_percentage\")");
    // The fallback handed over is 0, whereas a freshly constructed PlayParams holds 100.
    not_everpresent_objects_percentage = r.get_float(path + "/@not_everpresent_objects_percentage", 0);
    tasks_list_title_key = r.value(path + "/@tasks_list_title_key");
    // Only the two search modes have a standard title; in the others an empty key stays empty.
    if (tasks_list_title_key.empty()) {
        if (play_mode == play_mode_search_pairs)
            tasks_list_title_key = "menu/tasks_lists/pairs";
        else if (play_mode == play_mode_search_differences)
            tasks_list_title_key = "menu/tasks_lists/differences";
    }

    // Stays 0 for modes that take no argument. 0 is also "titles" and "contour", so it has a
    // meaning only together with the mode; by_image with "part" passes 2.
    std::int32_t argument = 0;
    if (play_mode == play_mode_search_pairs)
        argument = search_pairs_task_mode_from_str(r.value(path + "/@task_mode"));
    else if (play_mode == play_mode_by_image)
        argument = image_type_from_str(r.value(path + "/@image_type"));
    const GeneratorHooks& hooks = generator_hooks();
    // Replaces any earlier generator, with null when no create hook is set.
    m_necessary_objects = hooks.create ? hooks.create(play_mode, argument) : nullptr;
    if (m_necessary_objects) {
        // The generator reads from the document, whose paths begin at the root element, unlike the
        // reader's: "level/play_params" becomes "root/level/play_params/necessary_objects". The
        // check below must come after this, as it judges the data just loaded.
        if (hooks.load_xml)
            hooks.load_xml(*m_necessary_objects, read_description_document(level_path)->document,
                           "root/" + path + "/necessary_objects");
        if (hooks.is_data_correct && !hooks.is_data_correct(*m_necessary_objects, catalogue))
            fail("korvo::game::logic::PlayParams::load_xml", "Объекты задания - не корректны");
    }

    necessary_action.title_key = r.value(path + "/necessary_action/@title_key");
    necessary_action.dyn_obj_id = r.value(path + "/necessary_action/@dyn_obj_id");
    // The bonus records are filled in place, so a copy of this PlayParams, which shares them by
    // pointer, sees the new values. Their results are ignored because a bonus that is not
    // described is simply inactive.
    bonus_group_params->load_xml(r, path + "/BonusGroupParams");
    bonus_good_clicks_params->load_xml(r, path + "/BonusGoodClicksParams");
    bonus_without_tips_params->load_xml(r, path + "/BonusWithoutTipsParams");
    m_node_path = path;
    return true;
}

void PlayParams::apply_to_marking(const ObjsDataManager& catalogue, const engine::XmlDocument& document,
                                  const std::string& path, std::vector<Place>& places) const
{
    const GeneratorHooks& hooks = generator_hooks();
    // Without a generator or a hook the places are left as they are.
    if (m_necessary_objects && hooks.apply_to_marking)
        hooks.apply_to_marking(*m_necessary_objects, catalogue, document, path, places);
}

void PlayParams::write(io::OStream& out) const
{
    rec::put_i32(out, play_mode);
    rec::put_f32(out, random_filling_percentage);
    rec::put_f32(out, not_everpresent_objects_percentage);
    const GeneratorHooks& hooks = generator_hooks();
    // Called even when the generator is null, leaving the hook to record that. With no write hook
    // nothing is put here, so saving and loading need matching hooks; otherwise the strings below
    // would be read from the wrong bytes.
    if (hooks.write)
        hooks.write(out, m_necessary_objects);
    rec::put_string(out, necessary_action.title_key);
    rec::put_string(out, necessary_action.dyn_obj_id);
    rec::put_string(out, tasks_list_title_key);
    bonus_group_params->write(out);
    bonus_good_clicks_params->write(out);
    bonus_without_tips_params->write(out);
}

// The node path is not part of the record, so it keeps the value it had before the call.
void PlayParams::read(io::IStream& in)
{
    std::int32_t mode = 0;
    rec::get_i32(in, mode);
    play_mode = static_cast<PlayMode>(mode);
    rec::get_f32(in, random_filling_percentage);
    rec::get_f32(in, not_everpresent_objects_percentage);
    const GeneratorHooks& hooks = generator_hooks();
    // Cleared first so that an old generator does not survive when there is no read hook.
    m_necessary_objects = nullptr;
    if (hooks.read)
        hooks.read(in, m_necessary_objects);
    rec::get_string(in, necessary_action.title_key);
    rec::get_string(in, necessary_action.dyn_obj_id);
    rec::get_string(in, tasks_list_title_key);
    // New records are made rather than refilled, so copies that share the old ones keep their
    // values, unlike in load_xml.
    bonus_group_params = std::make_shared<BonusGroupParams>();
    bonus_good_clicks_params = std::make_shared<BonusGoodClicksParams>();
    bonus_without_tips_params = std::make_shared<BonusWithoutTipsParams>();
    bonus_group_params->read(in);
    bonus_good_clicks_params->read(in);
    bonus_without_tips_params->read(in);
}

} // namespace korvo::game::logic
