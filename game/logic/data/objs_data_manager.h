#pragma once
// The object catalogue as every subsystem sees it: a shared record of maps from
// pooled names to shared records, and the handle through which it is looked up and
// searched. Records are updated in place, so every holder sees a re-read record.
#include "game/lib/node_block.h"
#include "game/lib/str_dup_less.h"
#include "game/logic/data/keys.h"
#include "game/logic/data/light_source_data.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/data/presentation_data.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace korvo::game::logic {

class ObjsDataManager {
public:
    struct Data {
        // A map the catalogue reader fills at once has its nodes made side by side
        // (see lib::NodeBlock): every later walk in key order steps through memory.
        template <class T>
        using Map = std::map<Name, std::shared_ptr<T>, lib::StrDupLess,
                             lib::NodeBlockAllocator<std::pair<const Name, std::shared_ptr<T>>>>;

        Map<ObjData> objs;
        Map<PresentationData> presentations;
        Map<ShadowData> shadows;                    // keyed by the pooled image file name
        Map<LightSourcePresentationData> light_sources;
        // Installed by the catalogue reader that owns the record.
        std::function<bool(const char* image, int representation_type)> representation_exists;
    };
    using DataPtr = std::shared_ptr<Data>;
    using ObjDataPtr = std::shared_ptr<ObjData>;
    using ObjDataList = std::vector<ObjDataPtr>;

    ObjsDataManager() = default;
    explicit ObjsDataManager(DataPtr data) : m_data(std::move(data)) {}

    const DataPtr& data() const { return m_data; }
    void set_data(DataPtr data) { m_data = std::move(data); }
    explicit operator bool() const { return static_cast<bool>(m_data); }

    bool exist(Name name) const;
    ObjDataPtr obj_data(Name name) const;
    bool presentation_exists(Name id) const;
    std::shared_ptr<PresentationData> presentation_data(Name id) const;
    bool shadow_data_exists(Name name) const;
    std::shared_ptr<ShadowData> shadow_data(Name name) const;
    std::shared_ptr<LightSourcePresentationData> light_source_data(Name id) const;
    std::vector<Name> shadow_names() const;

    // Whether a search with these flags looks at the kind at all: only_randomable keeps
    // randomable kinds, without_items leaves item kinds out. Every walk that stands for
    // one of the searches below filters through this.
    static bool searched(const ObjData& kind, bool only_randomable, bool without_items)
    {
        return (!only_randomable || kind.randomable) && (!without_items || !kind.item);
    }
    // Searches in map (handle) order, over the kinds searched() admits.
    ObjDataList all_objs_data(bool only_randomable, bool without_items) const;
    ObjDataList objs_data_by_presentation(Name id, bool only_randomable, bool without_items) const;
    ObjDataList objs_data_by_keys(const Keys& keys, bool only_randomable, bool without_items) const;
    ObjDataList objs_data_by_title_key(std::string_view title_key, bool only_randomable, bool without_items) const;
    ObjDataList objs_data_of_kind(int kind) const;

private:
    template <class Test>
    ObjDataList search(bool only_randomable, bool without_items, Test test) const;

    DataPtr m_data;
};

std::string presentation_title_key(const ObjsDataManager& m, Name id);
const Keys& presentation_keys(const ObjsDataManager& m, Name id);
bool obj_data_has_presentation(const ObjData& kind, Name id);
bool obj_has_presentation(const ObjsDataManager& m, Name obj_name, Name id);
Name first_presentation_name(const ObjData& kind);
Name obj_first_presentation_name(const ObjsDataManager& m, Name obj_name);
std::shared_ptr<PresentationData> first_presentation_data(const ObjsDataManager& m, const ObjData& kind);
std::shared_ptr<PresentationData> obj_first_presentation_data(const ObjsDataManager& m, Name obj_name);
std::string first_presentation_title_key(const ObjsDataManager& m, const ObjData& kind);
std::string obj_first_presentation_title_key(const ObjsDataManager& m, Name obj_name);
std::shared_ptr<PresentationData> first_takeable_presentation(const ObjsDataManager& m, const ObjData& kind);
bool obj_data_has_takeable_presentation(const ObjsDataManager& m, const ObjData& kind);
const Name& presentation_id_by_title_key(const ObjsDataManager& m, const ObjData& kind, std::string_view title_key);
const Name& presentation_id_by_keys(const ObjsDataManager& m, const ObjData& kind, const Keys& keys);
bool obj_data_has_title_key(const ObjsDataManager& m, const ObjData& kind, std::string_view title_key);
bool is_any_state_contain_title_key(const ObjsDataManager& m, Name obj_name, std::string_view title_key);
bool obj_data_has_keys(const ObjsDataManager& m, const ObjData& kind, const Keys& keys);
bool is_any_state_contain_keys(const ObjsDataManager& m, Name obj_name, const Keys& keys);

} // namespace korvo::game::logic
