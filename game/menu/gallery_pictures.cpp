#include "game/menu/gallery_pictures.h"

#include "data_access/pak_interface.h"
#include "data_access/pak_stream.h"
#include "framework/graphics.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/level_actions.h"
#include "game/core/campaign/session.h"
#include "game/core/objs_data_reader.h"
#include "game/gui/images_cache.h"
#include "game/logic/level/dyn_obj_info.h"
#include "game/logic/level/level_info.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/level/plane.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_drawer.h"
#include "game/scene/perspective_drawer.h"
#include "game/scene/presentation_drawer_image.h"
#include "game/shell/game_app.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "imaging/images/image.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace korvo::game::menu {

using scene::GameInterfaceDummy;
using scene::ObjDrawer;
using scene::PresentationDrawer;
using scene::PresentationDrawerImage;
using scene::PresentationImageCache;
using shell::SessionControllerBase;
using shell::session_controller;

namespace {

// The level's description, when the action is a "game" action of the chapter (or of any
// chapter for a negative one); empty otherwise.
std::string game_level_name(const core::CampaignBase& campaign, const core::LevelActionID& id, int chapter)
{
    if (chapter >= 0 && campaign.chapter_index(id.level_id()) != chapter)
        return {};
    const core::LevelActions& actions = campaign.level_actions(id.level_id());
    const std::int32_t index = id.level_action_index();
    if (!soft_check(index >= 0 && static_cast<std::size_t>(index) < actions.size(),
                    "level_action_index < campaign().level(level_id).actions.size()"))
        return {};
    const core::LevelActionDescriptor& action = actions[static_cast<std::size_t>(index)];
    if (action.type != core::LevelActionDescriptor::game)
        return {};
    const auto* game = dynamic_cast<const core::LevelActionData_Game*>(action.data.get());
    return game ? game->fname : std::string();
}

// Only a level that fits the screen is a picture: a scrolling one would not show whole.
bool level_is_one_screen(const std::string& level_name)
{
    const std::string description = core::level_file_path(level_name) + ".xml";
    if (!paklib::p_FileExists(description)) {
        soft_check_failed("Отсутствует файл пройденного уровня level_path = ", description);
        return false;
    }
    const auto [width, height] = logic::LevelMarkingData::read_window(description);
    return width == static_cast<int>(logic::logical_screen_width()) &&
           height == static_cast<int>(logic::logical_screen_height());
}

// The level's own objects over the session's catalogue, as the level's screen reads them.
void read_level_objs(core::ObjsDataReader& reader, const logic::LevelDataFiles& files)
{
    shell::GameApp* app = shell::game_app();
    if (core::Session* session = app ? app->session() : nullptr)
        reader.assign(session->objs_data_reader());
    reader.try_load_level_objs(files);
}

// The places of the level's marking file; false (logged) when it is missing or damaged.
bool read_marking(logic::LevelMarkingData& marking, const std::string& path)
{
    if (!soft_check(paklib::p_FileExists(path),
                    "paklib::p_FileExists(level_data_files.level_marking_file_path.c_str())"))
        return false;
    engine::PakIFStream in(path);
    if (!in.is_open())
        return false;
    marking.load_user_marking(in);
    if (in.fail()) {
        soft_check_failed("the marking file cannot be read whole: ", path);
        return false;
    }
    return true;
}

// The presentation's image as its file has it: the scene's own box would only restate it.
std::shared_ptr<fw::Image> presentation_image(const std::shared_ptr<logic::PresentationData>& data,
                                              gui::ImagesCache& cache)
{
    // The presentation drawers ask a level for its services; a picture needs none.
    scene::GameInterfaceDummy no_level;
    scene::ObjDrawer drawer(no_level);
    const std::shared_ptr<scene::PresentationDrawer> presentation =
        drawer.create_presentation_drawer(data, logic::ObjBox(), logic::PresentationStats{}, &cache, true);
    auto* image_drawer = dynamic_cast<scene::PresentationDrawerImage*>(presentation.get());
    if (!soft_check(image_drawer != nullptr, "presentation_image"))
        return nullptr;
    const std::shared_ptr<scene::PresentationImageCache>& prepared = image_drawer->image_cache();
    return prepared ? prepared->image : nullptr;
}

// The first presentation of the object standing on the place; null when the place has no
// object or the level's lists lack it.
std::shared_ptr<logic::PresentationData> place_look(const logic::ObjsDataManager::Data& catalogue, const logic::Place& place)
{
    if (place.obj_name().empty())
        return nullptr;
    const auto obj = catalogue.objs.find(place.obj_name());
    if (obj == catalogue.objs.end() || !obj->second)
        return nullptr;
    const auto look = catalogue.presentations.find(logic::first_presentation_name(*obj->second));
    return look == catalogue.presentations.end() ? nullptr : look->second;
}

// Where the scene draws an image on the position: the look's junction point on the
// position's point, the image at its own size times the box's scale.
fw::Rect drawn_rect(const logic::Position& at, const logic::PresentationData& look, const fw::Image& image)
{
    const float w = static_cast<float>(image.GetWidth()), h = static_cast<float>(image.GetHeight());
    logic::ObjBox box = at.image_box;
    box.set_size_pivot({w, h}, {look.junction_point.x / w, look.junction_point.y / h});
    float left = box.corner(0).x, top = box.corner(0).y, right = left, bottom = top;
    for (const auto& c : box.corners()) {
        left = std::min(left, c.x), right = std::max(right, c.x);
        top = std::min(top, c.y), bottom = std::max(bottom, c.y);
    }
    const int x = static_cast<int>(std::lround(left + at.point.x)), y = static_cast<int>(std::lround(top + at.point.y));
    return {x, y, static_cast<int>(std::lround(right - left)), static_cast<int>(std::lround(bottom - top))};
}

// One piece of a level picture: a look and where the scene draws it.
struct Piece {
    logic::Position at;
    std::shared_ptr<logic::PresentationData> look;
};

// The level's dynamic objects (a cupboard that opens, a box that changes) as its
// description gives them, each in its first state, the state a level starts in. The
// description is read into a marking of its own: the picture's places stay as the
// marking file has them.
std::vector<Piece> dynamic_pieces(core::ObjsDataReader& reader, const logic::LevelMarkingData& marking,
                                  const std::string& level_name)
{
    logic::LevelInfo info;
    info.level_path = core::level_file_path(level_name);
    info.catalogue = logic::ObjsDataManager(reader.data());
    auto callbacks = reader.description_callbacks();
    info.read_dyn_obj_data = callbacks.first;
    info.read_dyn_obj_presentation = callbacks.second;
    info.image_params = [](const std::string&) { return logic::ImageParams{}; };
    logic::LevelMarkingData described;
    described.set_places(marking.places());
    const std::string description = info.level_path + ".xml";
    try {
        described.load_level_xml(info, description);
        described.load_dyn_objs_xml(info, description);
    } catch (const std::exception& e) {
        // The picture goes on without them.
        soft_check_failed("the dynamic objects of the level ", level_name, " cannot be read: ", e.what());
        return {};
    }
    std::vector<Piece> pieces;
    const auto& catalogue = *reader.data();
    for (const logic::DynObjInfo& dyn : described.description_dyn_objs()) {
        if (dyn.states.empty())
            continue;
        const logic::DynObjStateData& first = dyn.states.front();
        // A state that shows a place's object is that place's; the place draws it.
        if (first.place_id != -1)
            continue;
        const auto look = catalogue.presentations.find(first.name);
        if (look != catalogue.presentations.end() && look->second)
            pieces.push_back({first.position, look->second});
    }
    return pieces;
}

// The background with the level's scenery over it (every place of its window whose
// object cannot be taken: furniture, plants, what stands in front, and the level's own
// dynamic objects), drawn as the level draws them: planes from the back, levels upwards
// inside a plane. The objects to find are left out: each play chooses them afresh.
std::shared_ptr<fw::Image> scene_with_scenery(const logic::ObjsDataManager::Data& catalogue, const logic::LevelMarkingData& marking,
                                              std::size_t background, const std::shared_ptr<fw::Image>& back,
                                              std::vector<Piece> pieces, gui::ImagesCache& cache)
{
    const logic::Places& places = marking.places();
    const logic::Position& back_at = places[background].position_for_state(0);
    std::erase_if(pieces, [&](const Piece& piece) { return piece.at.window != back_at.window; });
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (i == background || places[i].position_for_state(0).window != back_at.window)
            continue;
        const std::shared_ptr<logic::PresentationData> look = place_look(catalogue, places[i]);
        if (look && !look->takeable)
            pieces.push_back({places[i].position_for_state(0), look});
    }
    if (pieces.empty())
        return back;
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        return a.at.plane != b.at.plane ? a.at.plane > b.at.plane : a.at.level() < b.at.level();
    });
    auto picture = std::make_shared<fw::MemoryImage>();
    if (!picture->Create(back->GetWidth(), back->GetHeight()))
        return back;
    picture->Clear();
    {
        fw::Graphics graphics(picture.get());
        graphics.SetFastStretch(false);
        graphics.DrawImage(back.get(), 0.f, 0.f);
        for (const Piece& piece : pieces) {
            // A piece of scenery that does not draw is left out; the rest of the scene still shows.
            const std::shared_ptr<fw::Image> image = presentation_image(piece.look, cache);
            if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
                continue;
            // Placed against the background's own corner, as the scene's window shows it.
            fw::Rect to = drawn_rect(piece.at, *piece.look, *image);
            to.x -= static_cast<int>(std::lround(back_at.point.x));
            to.y -= static_cast<int>(std::lround(back_at.point.y));
            graphics.DrawImage(image.get(), to, fw::Rect{0, 0, image->GetWidth(), image->GetHeight()});
        }
    }
    picture->BitsChanged();
    return picture;
}

} // namespace

GalleryProgress current_gallery_progress()
{
    SessionControllerBase* controller = session_controller();
    if (!controller)
        return {};
    core::Session& session = controller->session();
    GalleryProgress source;
    source.campaign = session.campaign();
    source.progress = core::current_progress_of(&session);
    return source;
}

std::optional<core::LevelActionID> gallery_picture_action(const GalleryProgress& source, int chapter, int index)
{
    if (!source.campaign || !source.progress || index < 0)
        return std::nullopt;
    int number = 0;
    for (const core::LevelActionID& id : source.progress->completed_level_actions()) {
        const std::string level_name = game_level_name(*source.campaign, id, chapter);
        if (level_name.empty() || !level_is_one_screen(level_name))
            continue;
        if (number++ == index)
            return id;
    }
    return std::nullopt;
}

std::string gallery_picture_level_name(const GalleryProgress& source, int chapter, int index)
{
    const std::optional<core::LevelActionID> id = gallery_picture_action(source, chapter, index);
    return id ? game_level_name(*source.campaign, *id, -1) : std::string();
}

bool gallery_chapter_empty(const GalleryProgress& source, int chapter)
{
    return !gallery_picture_action(source, chapter, 0);
}

bool galleries_have_pictures(const GalleryProgress& source) { return !gallery_chapter_empty(source, -1); }

std::optional<core::LevelActionID> gallery_picture_action(int chapter, int index)
{
    return gallery_picture_action(current_gallery_progress(), chapter, index);
}

std::string gallery_picture_level_name(int chapter, int index)
{
    return gallery_picture_level_name(current_gallery_progress(), chapter, index);
}

bool gallery_chapter_empty(int chapter) { return gallery_chapter_empty(current_gallery_progress(), chapter); }

bool galleries_have_pictures() { return galleries_have_pictures(current_gallery_progress()); }

std::optional<std::size_t> lowest_place_index(const logic::LevelMarkingData& marking)
{
    // Larger planes lie further back; inside a plane a lower level is drawn first.
    std::optional<std::size_t> lowest;
    const logic::Places& places = marking.places();
    for (std::size_t i = 0; i < places.size(); ++i) {
        const logic::Position& at = places[i].position_for_state(0);
        if (!lowest) {
            lowest = i;
            continue;
        }
        const logic::Position& best = places[*lowest].position_for_state(0);
        if (at.plane > best.plane || (at.plane == best.plane && at.level() < best.level()))
            lowest = i;
    }
    return lowest;
}

std::shared_ptr<fw::Image> load_level_picture(const std::string& level_name)
{
    const logic::LevelDataFiles files = logic::LevelMarkingData::level_data_files(core::level_file_path(level_name));
    try {
        core::ObjsDataReader reader;
        read_level_objs(reader, files);
        logic::LevelMarkingData marking;
        if (!read_marking(marking, files.level_marking_file_path))
            return nullptr;
        const std::optional<std::size_t> lowest = lowest_place_index(marking);
        if (!soft_check(lowest.has_value(), "lowest_place"))
            return nullptr;
        const logic::Place& place = marking.places()[*lowest];
        const auto& catalogue = *reader.data();
        const auto obj_data_it = catalogue.objs.find(place.obj_name());
        if (!soft_check(obj_data_it != catalogue.objs.end() && obj_data_it->second,
                        "obj_data_it != objs_data_reader.data()->objs.end()"))
            return nullptr;
        const auto presentation_data_it =
            catalogue.presentations.find(logic::first_presentation_name(*obj_data_it->second));
        if (!soft_check(presentation_data_it != catalogue.presentations.end(),
                        "presentation_data_it != objs_data_reader.data()->presentations.end()"))
            return nullptr;
        gui::ImagesCache cache;
        std::shared_ptr<fw::Image> picture = presentation_image(presentation_data_it->second, cache);
        if (picture && (picture->GetWidth() != static_cast<int>(logic::logical_screen_width()) ||
                        picture->GetHeight() != static_cast<int>(logic::logical_screen_height())))
            soft_check_failed("размер подложки уровня не равен размеру экрана: level = ", level_name,
                              " width = ", picture->GetWidth(), " height = ", picture->GetHeight());
        if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
            return picture;
        return scene_with_scenery(catalogue, marking, *lowest, picture, dynamic_pieces(reader, marking, level_name),
                                  cache);
    } catch (const std::exception& e) {
        // A broken level file costs the gallery its picture, never the game.
        soft_check_failed("the picture of the level ", level_name, " cannot be made: ", e.what());
        return nullptr;
    }
}

} // namespace korvo::game::menu
