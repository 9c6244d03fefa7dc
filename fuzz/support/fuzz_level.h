#pragma once
// A small title-mode level in the scratch folder, for the targets that build a Game: its
// description "levels/fuzz.xml", its marking file, and a catalogue in memory of a few
// kinds, each an object of 20 x 20 around its point. The current folder becomes the
// scratch folder (the level paths are relative, as in the game's data folder).
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "fuzz/support/fuzz_support.h"
#include "game/logic/game/campaign_progress_data.h"
#include "game/logic/game/game.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/objects/kinds.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/objects/shape.h"
#include "headless_game_creator.h"

namespace korvo::fuzz {

class FuzzLevelCreator : public game::headless::HeadlessGameCreator {
public:
    FuzzLevelCreator()
    {
        catalogue = game::logic::ObjsDataManager(data);
        campaign = &progress;
        path = "levels/fuzz";
        keep_actions = false;
        shapes = [](game::logic::MaterialObj& obj) { return std::make_shared<BoxShape>(obj); };
    }

    struct Progress : game::logic::CampaignProgressData {
        game::logic::Inventory& inventory() override { return items; }
        game::logic::Inventory items;
    };

    game::logic::ObjsDataManager::DataPtr data = std::make_shared<game::logic::ObjsDataManager::Data>();
    Progress progress;

private:
    class BoxShape : public game::logic::Shape {
    public:
        explicit BoxShape(const game::logic::MaterialObj& obj) : m_obj(obj) {}
        math::RectF bounding_rect() const override
        {
            const math::Point2F p = m_obj.position().point;
            return {p.x - 10.0f, p.y - 10.0f, p.x + 10.0f, p.y + 10.0f};
        }

    private:
        const game::logic::MaterialObj& m_obj;
    };
};

constexpr int fuzz_level_kinds = 6;
constexpr int fuzz_level_places = 24;

inline std::string fuzz_level_description()
{
    std::string d = "<root><level prize=\"1\"><results-default result_default=\"0\" result_default_delta=\"0\"/>"
                    "<play_params play_mode=\"by_title\" not_everpresent_objects_percentage=\"100\">"
                    "<necessary_objects num=\"3\" output_group=\"3\">";
    for (int k = 0; k < 3; ++k)
        d += "<obj title_key=\"objs/kind_" + std::to_string(k) + "\"/>";
    d += "</necessary_objects></play_params>"
         "<window0 position=\"0;0\" dimensions=\"1024;768\"/><plane0 dimensions=\"1024;768\"/>"
         "</level></root>";
    return d;
}

// Fills the creator's catalogue and writes the level files (once per process); answers
// the description's path.
inline std::string make_fuzz_level(FuzzLevelCreator& creator)
{
    namespace fs = std::filesystem;
    using namespace game::logic;
    static const bool moved = chdir(scratch_dir().c_str()) == 0;
    check(moved, "cannot enter the scratch folder");
    for (int k = 0; k < fuzz_level_kinds; ++k) {
        const std::string name = "kind_" + std::to_string(k);
        auto look = std::make_shared<PresentationData>();
        look->id = StrDup(name + "_p");
        look->title_key = StrDup("objs/" + name);
        creator.data->presentations[look->id] = look;
        auto kind = std::make_shared<StaticObjData>();
        kind->name = StrDup(name);
        kind->states.emplace_back(look->id);
        creator.data->objs[kind->name] = kind;
    }
    static const bool written = [] {
        fs::create_directories("levels");
        std::ofstream("levels/fuzz.xml") << fuzz_level_description();
        Places list;
        for (int i = 0; i < fuzz_level_places; ++i) {
            const math::Point2F at(10.0f + float(i % 6) * 60.0f, 10.0f + float(i / 6) * 60.0f);
            Place p(i + 1, Position(0, 0, at, i, true));
            p.m_obj_creation_data.obj_name = StrDup("kind_" + std::to_string(i % fuzz_level_kinds));
            list.push_back(p);
        }
        LevelMarkingData marking;
        marking.set_level_file_path_without_ext("levels/fuzz");
        marking.set_places(list);
        marking.set_next_place_id(fuzz_level_places + 1);
        marking.save();
        return true;
    }();
    (void)written;
    return "levels/fuzz.xml";
}

// A few frames with a click on the first object and a tip, as a player would.
inline void play_a_little(game::logic::Game& game, FuzzLevelCreator& creator)
{
    for (int frame = 0; frame < 5; ++frame) {
        game.update(0.05f);
        if (frame == 1 && !game.objs().empty())
            if (auto* obj = dynamic_cast<game::logic::MaterialObj*>(game.objs().front().get())) {
                creator.cursor = obj->position().point;
                game.on_click();
            }
    }
}

} // namespace korvo::fuzz
