/*
 * Reads lighting settings from XML and works out which catalogue objects make up the candle set.
 * The level's darkening comes through the shared description reads, while a presentation's light
 * source is read from its own element, with its numbered animations and time ranges. The candle
 * lookup then uses light sources already in the catalogue: it goes from a compound kind to its
 * state's presentation, and from that one's key to the lighter.
 */
#include "game/logic/data/light_source_data.h"

#include "game/logic/data/description_reads.h"
#include "game/logic/data/objs_data_manager.h"
#include "k/log.h"

namespace korvo::game::logic {

using engine::XmlAttributeNames;
using engine::XmlAttributeValues;
using engine::XmlAttributesReader;
using engine::XmlElements;

void LevelLighting::load(const std::string& level_description_path)
{
    // The shared pointer keeps the description alive through read(), whether or not a scope holds
    // it. On a failed load the fields stay as they were.
    const auto description = read_description_attributes(level_description_path);
    if (!soft_check(description->loaded, "level_reader.load(xml_file_path.c_str())"))
        return;
    read(description->reader);
}

void LevelLighting::read(const XmlAttributesReader& reader)
{
    file_name = reader.value("level/darkening/@file_name");
    reflection_hor = reader.get_bool("level/darkening/@reflection_hor", false);
}

std::string LevelLighting::file_path() const
{
    return file_name.empty() ? std::string() : "data/gui/Lightings/" + file_name;
}

bool LightSourcePresentationData::read_xml(const XmlAttributesReader& reader, const std::string& key)
{
    return read_xml(XmlElements(reader, key));
}

bool LightSourcePresentationData::read_xml(const XmlElements& k)
{
    static const XmlAttributeNames names{"id", "lighting_image_default", "lighting_default_center_pos"};
    static const XmlAttributeNames animation_names{"file_name", "num_rows", "junction_point", "additive", "play_time"};
    XmlAttributeValues v;
    k.read(names, v);
    // Without an id the record is left untouched, as nothing has been assigned yet.
    if (!v[0])
        return false;
    id = Name(*v[0]);

    light_source_animations.clear();
    // The first number without a file_name ends the list, so with animations 0, 1 and 3 present
    // only 0 and 1 are read.
    for (int n = 0;; ++n) {
        const XmlElements a = k.child("light_source_animation_", n);
        XmlAttributeValues av;
        a.read(animation_names, av);
        if (!av[0])
            break;
        LightSourceAnimation animation;
        animation.file_name = *av[0];
        animation.num_rows = value_int(av[1], 1);
        animation.junction_point = value_vector2f(av[2], "0;0");
        animation.additive = value_bool(av[3], true);
        animation.play_time = value_float(av[4], 1.0f);
        read_value_time_keys(a.child("lighting_animation"), animation.lighting_animation);
        light_source_animations.push_back(std::move(animation));
    }

    animations_changing.clear();
    const XmlElements changing = k.child("animations_changing");
    for (int n = 0;; ++n) {
        const XmlElements c = changing.child("animation_", n);
        const XmlValue low = c.find("times_min");
        const XmlValue high = c.find("times_max");
        // A range needs both bounds; one with a single bound ends the list like a missing one.
        if (!low || !high)
            break;
        animations_changing.emplace_back(engine::text_to_int(*low), engine::text_to_int(*high));
    }
    // A lone animation may go without a range; otherwise the counts must match, so three
    // animations need three ranges. A mismatch is reported but the record is still read to its
    // end.
    soft_check((light_source_animations.size() == 1 && animations_changing.empty())
                   || light_source_animations.size() == animations_changing.size(),
               "(light_source_animations.size() == 1 && animations_changing.size() == 0) || "
               "light_source_animations.size() == animations_changing.size()");

    lighting_image_default = value_text(v[1]);
    // Kept apart from the position, since a missing centre and a written "0;0" give the same
    // vector.
    default_center_missing = !v[2];
    lighting_default_center_pos = value_vector2f(v[2], "0;0");
    return true;
}

// Returns a reference to one static record, so a later rebuild changes what earlier callers see
// through it.
const ObjsDataCache& objs_data_cache(const ObjsDataManager& manager)
{
    static ObjsDataCache cache;
    if (!cache.item_name.empty() && !cache.compound_name.empty() && !cache.lighter_name.empty()
        && !cache.first_presentation.empty() && !cache.lit_presentation.empty())
        return cache;

    // A partly filled record is dropped whole, so names from two searches never mix.
    cache = ObjsDataCache();
    std::string turn_on_key;
    // Only compounds with exactly one state whose presentation has a turn-on key qualify. The loop
    // runs on after a match, so the last one that qualifies wins.
    for (const auto& kind : manager.objs_data_of_kind(obj_kind_compound)) {
        auto compound = std::dynamic_pointer_cast<CompoundObjData>(kind);
        if (!compound || compound->compound_states.size() != 1)
            continue;
        const CompoundState& state = compound->compound_states.front();
        auto presentation = manager.presentation_data(state.presentation_id);
        if (!presentation || !presentation->light_source || presentation->light_source->turn_on_obj_key.empty())
            continue;
        cache.item_name = state.item_obj_name.str();
        cache.compound_name = compound->name.str();
        cache.first_presentation = compound->first_presentation_id.str();
        cache.lit_presentation = state.presentation_id.str();
        turn_on_key = presentation->light_source->turn_on_obj_key;
    }
    if (turn_on_key.empty()) {
        soft_check_failed("Не идентифицирован объект, зажигающий свечи");
        cache = ObjsDataCache();
        return cache;
    }
    Keys keys;
    keys.add(turn_on_key);
    auto lighters = manager.objs_data_by_keys(keys, false, false);
    // With no lighter found its name stays empty, which makes the next call search the catalogue
    // again.
    if (!lighters.empty())
        cache.lighter_name = lighters.front()->name.str();
    return cache;
}

} // namespace korvo::game::logic
