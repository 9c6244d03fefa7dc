/*
 * Prepares drawing data ahead of play and keeps the parameter history that drawers compare
 * against. The table groups records by presentation id and searches each group by box equality;
 * record_for() builds what is absent, while the two find methods just look. A drawer may be seeded
 * with a record through set_precompute_data(), after which update() shifts the current parameters
 * to previous, stores the new ones and calls on_update().
 */
#include "game/scene/presentation_drawer.h"

#include "data_access/config.h"
#include "game/logic/data/presentation_data.h"
#include "game/scene/perspective_drawer.h"
#include "k/log.h"

namespace korvo::game::scene {

namespace presentation_drawer {

void PrecomputeData::precompute(const logic::PresentationData& presentation, const logic::ObjBox& params)
{
    presentation_id = presentation.id;
    drawing_params = params;
}

// The base part runs first to store the id and box. The resulting cache may be empty when the
// picture could not be made, so users must test it.
void ImagePrecomputeData::precompute(const logic::PresentationData& presentation, const logic::ObjBox& params)
{
    PrecomputeData::precompute(presentation, params);
    image_cache = PerspectiveDrawer::create_image_cache(presentation, params, nullptr);
}

void A3dPrecomputeData::precompute(const logic::PresentationData& presentation, const logic::ObjBox& params)
{
    PrecomputeData::precompute(presentation, params);
    // The setting object is made on the first call and reused. With the default folder and file
    // name "door" the path is data\Gui\Objects/door.a3d. The animation is loaded into the record's
    // own cache.
    static engine::ConfigValueReadOnly<std::string> folder("data/@objects_images_folder", "data\\Gui\\Objects");
    images_cache.load_a3d(folder.get() + "/" + presentation.file_name + ".a3d", lib::check_existance);
}

std::shared_ptr<PrecomputeData> make_presentation_precompute_data(const logic::PresentationData& presentation,
                                                                  const logic::ObjBox& params)
{
    std::shared_ptr<PrecomputeData> made;
    if (presentation.out_type == logic::presentation_data::out_usual)
        made = std::make_shared<ImagePrecomputeData>();
    else if (presentation.out_type == logic::presentation_data::out_animation_3d)
        made = std::make_shared<A3dPrecomputeData>();
    // Kinds other than still images and a3d animations leave the pointer empty and are returned
    // so.
    if (made)
        made->precompute(presentation, params);
    return made;
}

std::shared_ptr<PrecomputeData> PrecomputeTable::record_for(const logic::PresentationData& presentation,
                                                             const logic::ObjBox& drawing_params)
{
    // The reference stays valid while records are made, since a std::map does not move its values.
    std::vector<Entry>& entries = m_records[presentation.id];
    for (const Entry& e : entries)
        if (e.params == drawing_params)
            return e.record;
    // Kinds that prepare nothing are remembered too, so they are not asked again.
    entries.push_back({drawing_params, make_presentation_precompute_data(presentation, drawing_params)});
    return entries.back().record;
}

// An empty result has two meanings: the pair was not requested before, or its kind prepares
// nothing. Unlike record_for(), this leaves the table unchanged.
std::shared_ptr<PrecomputeData> PrecomputeTable::find(StrDup presentation_id, const logic::ObjBox& drawing_params) const
{
    const auto it = m_records.find(presentation_id);
    if (it == m_records.end())
        return {};
    for (const Entry& e : it->second)
        if (e.params == drawing_params)
            return e.record;
    return {};
}

std::shared_ptr<PrecomputeData> PrecomputeTable::find_any(StrDup presentation_id) const
{
    const auto it = m_records.find(presentation_id);
    if (it == m_records.end())
        return {};
    // Remembered empty records are skipped, so a later usable one can still be found.
    for (const Entry& e : it->second)
        if (e.record)
            return e.record;
    return {};
}

// Counts pairs, not presentations: one presentation in two boxes counts as 2, even if its records
// are empty.
std::size_t PrecomputeTable::size() const
{
    std::size_t n = 0;
    for (const auto& [id, entries] : m_records)
        n += entries.size();
    return n;
}

} // namespace presentation_drawer

void PresentationDrawer::set_precompute_data(const presentation_drawer::PrecomputeData& data_basic)
{
    // The first update() moves this value to the previous parameters, so an unchanged box does not
    // look like a change and the prepared image survives.
    m_params_curr = data_basic.drawing_params;
}

void PresentationDrawer::update(GameInterface& game, float dt, const logic::ObjBox& params,
                                const logic::PresentationStats& stats, gui::ImagesCache* cache)
{
    // The shift must come before the assignment, or on_update() would see equal parameters and
    // miss a changed box.
    m_params_prev = m_params_curr;
    m_params_curr = params;
    m_presentation_stats = stats;
    on_update(game, dt, cache);
}

void PresentationDrawer::add_darkening(std::shared_ptr<lighting::Darkening> darkening)
{
    // Without a handler the darkening is dropped.
    if (soft_check(bool(m_add_darkening_handler), "m_add_darkening_handler"))
        m_add_darkening_handler(std::move(darkening));
}

} // namespace korvo::game::scene
