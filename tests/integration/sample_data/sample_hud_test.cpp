// The hidden objects of every sample level against the level's HUD as the shipped skin lays
// it out: no spot's drawn box may meet what the HUD draws over the scene (the panel along
// the bottom with its tab, the buttons on it, the task list and its board, the frame of a
// differences level), and every box shows whole inside its picture.
#include "sample_campaign.h"
#include "sample_gui_fixture.h"

#include "game/core/campaign/campaign_base.h"
#include "game/core/objs_data_reader.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/level/level_marking_data.h"
#include "imaging/images/memory_image.h"
#include "png_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace korvo::game;
using logic::LevelMarkingData;

// The HUD's node in the skin, as the level screen's HUD reads it.
const std::string hud_node = "menu/game/interface";
// The pictures the HUD draws over the whole screen from its corner: the board behind the
// task list in every level, the frame between the two pictures of a differences level.
const char* const upper_board_image = "data/Gui/Backgrounds/interface1";
const char* const differences_frame_image = "data/Gui/Backgrounds/frame";
const char* const objects_images = "data/Gui/Objects";

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom excluded

    bool meets(const Box& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    bool inside(const Box& outer) const
    {
        return left >= outer.left && top >= outer.top && right <= outer.right && bottom <= outer.bottom;
    }
    std::string text() const
    {
        return std::to_string(left) + "," + std::to_string(top) + " to " + std::to_string(right) + "," +
               std::to_string(bottom);
    }
};

// One thing the HUD draws over the scene: a rectangle of the skin, or a picture whose every
// pixel that draws at all hides what lies under it.
// In which levels the HUD draws a piece: every level, only a differences level's two
// pictures, or every level but those.
enum class Shown { always, differences_only, except_differences };

struct HudPiece {
    std::string name;
    Box box;
    fw::MemoryImagePtr picture; // null: the whole box covers
    Shown shown = Shown::always;

    bool drawn_in(bool differences) const
    {
        return shown == Shown::always || (shown == Shown::differences_only) == differences;
    }

    bool covers_part_of(const Box& object) const
    {
        if (!object.meets(box))
            return false;
        if (!picture)
            return true;
        for (int y = std::max(object.top, box.top); y < std::min(object.bottom, box.bottom); ++y)
            for (int x = std::max(object.left, box.left); x < std::min(object.right, box.right); ++x)
                if (fw::alpha_of(picture->GetPixel(x - box.left, y - box.top)) != 0)
                    return true;
        return false;
    }
};

Box box_at(const korvo::math::Point2<int>& position, const korvo::math::Dimensions2<int>& size)
{
    return {position.x, position.y, position.x + size.x, position.y + size.y};
}

HudPiece picture_piece(const std::string& name, const std::string& file, const korvo::math::Point2<int>& at,
                       Shown shown)
{
    HudPiece piece{name, {}, korvo::game::logic::objs_from_images::load_png_file(file + ".png"), shown};
    if (piece.picture)
        piece.box = box_at(at, {piece.picture->GetWidth(), piece.picture->GetHeight()});
    return piece;
}

// What the HUD draws over the scene, read from the skin and the pictures it names.
std::vector<HudPiece> hud_pieces(const korvo::engine::Skin& skin)
{
    std::vector<HudPiece> pieces;
    pieces.push_back(
        picture_piece("the panel", skin.string(hud_node, "background", ""), skin.position(hud_node), Shown::always));
    for (const char* button : {"/menu", "/campaign", "/task_element_dialog", "/restart"}) {
        const std::string node = hud_node + button;
        const std::string type = "menu/buttons/" + skin.string(node, "type", "");
        pieces.push_back(
            {std::string("the button ") + (button + 1), box_at(skin.position(node), skin.dimensions(type))});
    }
    pieces.push_back({"the tip button", box_at(skin.position(hud_node + "/tip"), skin.dimensions(hud_node + "/tip"))});
    pieces.push_back({"the fouls", box_at(skin.position(hud_node + "/fouls"), skin.dimensions(hud_node + "/fouls"))});
    // The task list stands where its kind's layout puts it; the list of differences left
    // has its own on the differences frame.
    const std::string tasks = hud_node + "/tasks_list/task_list_common_params";
    pieces.push_back(
        {"the task list", box_at(skin.position(tasks), skin.dimensions(tasks)), nullptr, Shown::except_differences});
    const std::string differences = hud_node + "/tasks_list/task_list_differences_params";
    pieces.push_back({"the list of differences left",
                      box_at(skin.value_exist(differences, "position") ? skin.position(differences) : skin.position(tasks),
                             skin.value_exist(differences, "dimensions") ? skin.dimensions(differences)
                                                                         : skin.dimensions(tasks)),
                      nullptr, Shown::differences_only});
    pieces.push_back(picture_piece("the task list's board", upper_board_image, {0, 0}, Shown::except_differences));
    pieces.push_back(picture_piece("the differences frame", differences_frame_image, {0, 0}, Shown::differences_only));
    return pieces;
}

// The size of an object's picture and the point of it that stands on the place's point.
struct Look {
    float width = 0, height = 0;
    korvo::math::Vector2F junction;
};

// The screen box the look is drawn in at the place within the window: the picture at its
// own size times the place's scale, its junction point on the place's point.
Box drawn_box(const logic::Position& at, const Look& look, const logic::LevelWindow& window)
{
    logic::ObjBox box = at.image_box;
    box.set_size_pivot({look.width, look.height}, {look.junction.x / look.width, look.junction.y / look.height});
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const auto& c : box.corners()) {
        left = std::min(left, c.x), right = std::max(right, c.x);
        top = std::min(top, c.y), bottom = std::max(bottom, c.y);
    }
    return {window.x + static_cast<int>(std::floor(at.point.x + left)),
            window.y + static_cast<int>(std::floor(at.point.y + top)),
            window.x + static_cast<int>(std::ceil(at.point.x + right)),
            window.y + static_cast<int>(std::ceil(at.point.y + bottom))};
}

// The box every look that may stand at the place would cover together.
Box drawn_box(const logic::Position& at, const std::vector<Look>& looks, const logic::LevelWindow& window)
{
    Box all = drawn_box(at, looks.front(), window);
    for (const Look& look : looks) {
        const Box one = drawn_box(at, look, window);
        all = {std::min(all.left, one.left), std::min(all.top, one.top), std::max(all.right, one.right),
               std::max(all.bottom, one.bottom)};
    }
    return all;
}

// The look of a presentation, its picture read from the objects' images folder.
std::optional<Look> look_of(const logic::PresentationData& presentation)
{
    const auto picture = korvo::game::logic::objs_from_images::load_png_file(std::string(objects_images) + "/" +
                                                                           presentation.file_name + ".png");
    if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
        return std::nullopt;
    return Look{float(picture->GetWidth()), float(picture->GetHeight()), presentation.junction_point};
}

// Whether the place holds the scene's own artwork, which may run under the HUD as the
// painted room does.
bool is_scenery(const logic::Place& place, const logic::ObjsDataManager& catalogue)
{
    if (place.obj_name().empty())
        return false;
    auto obj = catalogue.obj_data(place.obj_name());
    auto look = obj && !obj->states.empty() ? catalogue.presentation_data(obj->states[0].presentation_name) : nullptr;
    return !look || !look->takeable;
}

// The looks of every state of the object.
std::vector<Look> looks_of(const logic::Name& obj_name, const logic::ObjsDataManager& catalogue)
{
    std::vector<Look> looks;
    if (auto obj = catalogue.obj_data(obj_name))
        for (const auto& state : obj->states)
            if (auto presentation = catalogue.presentation_data(state.presentation_name))
                if (auto look = look_of(*presentation))
                    looks.push_back(*look);
    return looks;
}

class SampleHud : public korvo::test::SampleGui {};

TEST_F(SampleHud, NoHiddenObjectOfALevelShowsUnderTheHudOrOutsideItsPicture)
{
    const std::vector<HudPiece> pieces = hud_pieces(*korvo::engine::skin());
    for (const HudPiece& piece : pieces)
        ASSERT_TRUE(piece.box.right > piece.box.left && piece.box.bottom > piece.box.top)
            << piece.name << " has no size in the skin";

    core::ObjsDataReader common;
    common.reread(false);
    std::vector<std::string> faults;
    int checked = 0;
    for (const std::string& name : sample::campaign_levels()) {
        const std::string base = core::level_file_path(name);
        core::ObjsDataReader reader;
        reader.assign(common);
        reader.try_load_level_objs(LevelMarkingData::level_data_files(base));
        logic::LevelInfo info;
        info.level_path = base;
        info.catalogue = logic::ObjsDataManager(reader.data());
        auto callbacks = reader.description_callbacks();
        info.read_dyn_obj_data = callbacks.first;
        info.read_dyn_obj_presentation = callbacks.second;
        info.image_params = [](const std::string&) { return logic::ImageParams{}; };
        LevelMarkingData marking;
        marking.load_level(info);
        bool differences = false;
        for (const logic::PlayParams& params : marking.play_params())
            differences = differences || params.play_mode == logic::play_mode_search_differences;
        // A free place may get any object the player may take; a fixed one shows its own.
        std::vector<Look> takeable;
        for (const auto& [id, presentation] : reader.data()->presentations)
            if (presentation && presentation->takeable)
                if (auto look = look_of(*presentation))
                    takeable.push_back(*look);
        ASSERT_FALSE(takeable.empty()) << name;

        for (const logic::Place& place : marking.places()) {
            if (place.m_obj_creation_data.positions.empty() || is_scenery(place, info.catalogue))
                continue;
            std::vector<Look> looks = place.obj_name().empty() ? takeable : looks_of(place.obj_name(), info.catalogue);
            if (looks.empty()) {
                faults.push_back(name + " place " + std::to_string(place.id) + ": no picture of " +
                                 place.obj_name().str());
                continue;
            }
            ++checked;
            const logic::Position& at = place.m_obj_creation_data.positions.front();
            // Each picture of the level shows the plane: the object may stand in any of them.
            for (const logic::LevelWindow& window : marking.windows()) {
                const Box object = drawn_box(at, looks, window);
                const std::string where = name + " place " + std::to_string(place.id) + " at " + object.text();
                if (!object.inside(box_at({window.x, window.y}, {window.width, window.height})))
                    faults.push_back(where + ": runs out of its picture");
                for (const HudPiece& piece : pieces)
                    if (piece.drawn_in(differences) && piece.covers_part_of(object))
                        faults.push_back(where + ": under " + piece.name + " (" + piece.box.text() + ")");
            }
        }
    }
    EXPECT_LT(200, checked) << "hidden objects' places of the levels";
    std::string text;
    for (const std::string& line : faults)
        text += line + "\n";
    EXPECT_EQ("", text);
}

} // namespace
