#include "game/logic/data/light_source_data.h"

#include "game/logic/data/objs_data_manager.h"
#include "k/log.h"

namespace korvo::game::logic {

void LevelLighting::load(const std::string& level_description_path)
{
    XmlAttributesReader reader;
    if (!soft_check(reader.load(level_description_path), "level_reader.load(xml_file_path.c_str())"))
        return;
    read(reader);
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

bool LightSourcePresentationData::read_xml(const XmlAttributesReader& reader, const std::string& k)
{
    auto id_it = reader.find(k + "/@id");
    if (id_it == nullptr)
        return false;
    id = Name(*id_it);

    light_source_animations.clear();
    for (int n = 0;; ++n) {
        const std::string a = numbered(k + "/light_source_animation_", n);
        auto file_it = reader.find(a + "/@file_name");
        if (file_it == nullptr)
            break;
        LightSourceAnimation animation;
        animation.file_name = *file_it;
        animation.num_rows = reader.get_int(a + "/@num_rows", 1);
        animation.junction_point = xml_read_vector2f(reader, a + "/@junction_point", "0;0");
        animation.additive = reader.get_bool(a + "/@additive", true);
        animation.play_time = reader.get_float(a + "/@play_time", 1.0f);
        read_value_time_keys(reader, a + "/lighting_animation", animation.lighting_animation);
        light_source_animations.push_back(std::move(animation));
    }

    animations_changing.clear();
    for (int n = 0;; ++n) {
        const std::string c = numbered(k + "/animations_changing/animation_", n);
        const std::string min_key = c + "/@times_min";
        const std::string max_key = c + "/@times_max";
        if (!reader.exists(min_key) || !reader.exists(max_key))
            break;
        animations_changing.emplace_back(reader.get_int(min_key, 0), reader.get_int(max_key, 0));
    }
    soft_check((light_source_animations.size() == 1 && animations_changing.empty())
                   || light_source_animations.size() == animations_changing.size(),
               "(light_source_animations.size() == 1 && animations_changing.size() == 0) || "
               "light_source_animations.size() == animations_changing.size()");

    lighting_image_default = reader.value(k + "/@lighting_image_default");
    const std::string center_key = k + "/@lighting_default_center_pos";
    default_center_missing = !reader.exists(center_key);
    lighting_default_center_pos = xml_read_vector2f(reader, center_key, "0;0");
    return true;
}

const ObjsDataCache& objs_data_cache(const ObjsDataManager& manager)
{
    static ObjsDataCache cache;
    if (!cache.item_name.empty() && !cache.compound_name.empty() && !cache.lighter_name.empty()
        && !cache.first_presentation.empty() && !cache.lit_presentation.empty())
        return cache;

    cache = ObjsDataCache();
    std::string turn_on_key;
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
    if (!lighters.empty())
        cache.lighter_name = lighters.front()->name.str();
    return cache;
}

} // namespace korvo::game::logic
