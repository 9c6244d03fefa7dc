// Each sample level loaded as the headless player loads it (the level's own catalogue
// lists over the common one, the description and marking through Game::create, and the
// images behind every object's hit-test shape), against decoding that level's images
// alone in the same run. The player's start-up (profile and results factories, the
// campaign, a fresh profile in its session, the common catalogue) up to its first level
// loaded is measured against the same reference for that first level.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/core/campaign/campaign_graph.h"
#include "game/core/campaign/campaign_skin.h"
#include "game/core/campaign/results.h"
#include "game/core/campaign/session.h"
#include "game/core/objs_data_reader.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/game/game.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/objects/material_obj.h"
#include "headless_game_creator.h"
#include "headless_images.h"
#include "headless_shape.h"
#include "k/random.h"

namespace {

namespace fs = std::filesystem;
namespace core = korvo::game::core;
namespace logic = korvo::game::logic;
using korvo::game::headless::HeadlessGameCreator;
using korvo::game::headless::HeadlessShape;
using korvo::game::headless::ImageCatalogue;

const char* const campaign_file = "data/logic/levels/campaign.xml";

// The player's session up to the common catalogue read, as the headless player opens it.
struct Player {
    core::ProfilesList profiles;
    std::unique_ptr<core::SingleSession> session;
    core::CampaignGraph* campaign = nullptr;
    core::CampaignProgressBase* progress = nullptr;
    std::shared_ptr<logic::GamePacketSender> sender;

    bool start()
    {
        core::register_profile_factories();
        core::register_result_factories();
        logic::set_game_skin_reader([](const std::string& node, const std::string& value) -> std::optional<float> {
            if (core::campaign_skin().app_value_exist(node, value))
                return core::campaign_skin().float_value(node, value, 0.0f);
            return std::nullopt;
        });
        if (!core::load_campaign_xml(campaign_file))
            return false;
        const std::string save_root = core::default_save_root();
        profiles.load(save_root + "saves/profiles.dat");
        session = std::make_unique<core::SingleSession>(profiles, save_root);
        session->packet_sender().send(logic::GameAction(core::packet_skins_ready));
        campaign = dynamic_cast<core::CampaignGraph*>(session->campaign());
        if (!campaign)
            return false;
        auto profile = std::make_shared<core::Profile>("Headless");
        profiles.add(profile);
        session->set_current_profile(profile);
        const core::CampaignPlayerPtr player = session->current_player();
        if (!player || !player->campaign_progress())
            return false;
        progress = player->campaign_progress().get();
        session->objs_data_reader().reread(false);
        sender = std::shared_ptr<logic::GamePacketSender>(&session->packet_sender(), [](logic::GamePacketSender*) {});
        return true;
    }

    // The levels' file names in the campaign's order.
    std::vector<std::string> level_names() const
    {
        std::vector<std::string> out;
        for (const auto& chapter : campaign->chapters())
            for (const core::GraphLevel& level : chapter->levels)
                for (const core::LevelActionDescriptor& action : level.actions)
                    if (auto* game = dynamic_cast<const core::LevelActionData_Game*>(action.data.get()))
                        out.push_back(game->fname);
        return out;
    }

    // The file name of the first level the fresh player may open.
    std::string first_level() const
    {
        const std::vector<korvo::StrDup> active = progress->levels_active();
        if (active.empty())
            return {};
        const core::LevelActions& actions = campaign->level_actions(active.front());
        const std::int32_t index = core::first_game_action_index(actions);
        if (index < 0)
            return {};
        const auto* game = dynamic_cast<const core::LevelActionData_Game*>(actions[static_cast<std::size_t>(index)].data.get());
        return game ? game->fname : std::string();
    }
};

struct Loaded {
    std::size_t objs = 0;
    std::size_t images = 0;
    std::set<std::string> files;
};

// One level as the player loads it: its catalogue, Game::create from its description and
// marking, then every object's shape placed, which reads the object's image.
Loaded load_level(Player& player, const std::string& name, bool list_files = false)
{
    Loaded out;
    ImageCatalogue images(player.session->objs_data_reader().objects_images_folder());
    core::ObjsDataReader reader;
    reader.assign(player.session->objs_data_reader());
    const std::string base = core::level_file_path(name);
    reader.try_load_level_objs(logic::LevelMarkingData::level_data_files(base));
    auto callbacks = reader.description_callbacks();
    const logic::ObjsDataManager catalogue(reader.data());
    std::shared_ptr<core::CampaignProgressBase> fresh = player.campaign->create_progress();
    fresh->start_campaign(*player.campaign);

    HeadlessGameCreator creator(player.sender);
    creator.keep_actions = false;
    creator.path = base;
    creator.catalogue = catalogue;
    creator.campaign = fresh.get();
    creator.register_obj_data = callbacks.first;
    creator.register_presentation = callbacks.second;
    creator.shapes = [&images](logic::MaterialObj& obj) { return std::make_shared<HeadlessShape>(obj, images); };
    std::set<std::string>* files = list_files ? &out.files : nullptr;
    creator.image_params = [&images, catalogue, files](const std::string& presentation) {
        std::shared_ptr<logic::PresentationData> look = catalogue.presentation_data(logic::Name(presentation));
        if (look && files)
            files->insert(look->file_name);
        return look ? images.params(*look) : logic::ImageParams{};
    };
    // Seeded as the player seeds it, so that runs load the same generation as far as the
    // level logic draws from the seeded source.
    korvo::srand(1);
    logic::Game game;
    game.create(creator);
    for (const auto& obj : game.objs())
        if (auto* material = dynamic_cast<logic::MaterialObj*>(obj.get())) {
            if (material->shape())
                benchmark::DoNotOptimize(material->shape()->bounding_rect());
            if (files)
                if (auto look = catalogue.presentation_data(material->presentation_curr_name()))
                    files->insert(look->file_name);
        }
    out.objs = game.objs().size();
    out.images = images.files_read();
    return out;
}

Player* g_player = nullptr;

void BM_LoadLevel(benchmark::State& state, const std::string& name)
{
    Loaded loaded;
    for (auto _ : state)
        loaded = load_level(*g_player, name);
    if (loaded.objs == 0)
        state.SkipWithError("the level got no objects");
    state.counters["objs"] = static_cast<double>(loaded.objs);
    state.counters["images"] = static_cast<double>(loaded.images);
}

// The reference: the same level's images decoded, and nothing else.
void BM_DecodeLevelImages(benchmark::State& state, const std::string& name)
{
    const Loaded listed = load_level(*g_player, name, true);
    const std::string folder = g_player->session->objs_data_reader().objects_images_folder();
    std::size_t read = 0;
    for (auto _ : state) {
        ImageCatalogue images(folder);
        for (const std::string& file : listed.files)
            benchmark::DoNotOptimize(images.info(file).visible.data());
        read = images.files_read();
    }
    state.counters["images"] = static_cast<double>(read);
}

// The player's start-up as a fresh player each time, to its first level loaded.
void BM_StartupToFirstLevel(benchmark::State& state, const fs::path& user_folder)
{
    Loaded loaded;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(user_folder, ec);
        fs::create_directories(user_folder, ec);
        state.ResumeTiming();
        Player player;
        if (!player.start()) {
            state.SkipWithError("the player did not start");
            break;
        }
        loaded = load_level(player, player.first_level());
    }
    state.counters["objs"] = static_cast<double>(loaded.objs);
}

} // namespace

int main(int argc, char** argv)
{
    // A fresh per-user folder for the whole run, and the build's sample data as the
    // working folder, as the headless player runs.
    std::string pattern = (fs::temp_directory_path() / "level_load_bench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }
    const fs::path user_folder = pattern;
    setenv("XDG_DATA_HOME", user_folder.c_str(), 1);
    const fs::path old = fs::current_path();
    fs::current_path(SAMPLE_DATA_ROOT);

    int status = 0;
    {
        Player player;
        if (!player.start()) {
            std::cerr << "the sample campaign did not open\n";
            status = 1;
        } else {
            g_player = &player;
            const std::string first = player.first_level();
            for (const std::string& name : player.level_names()) {
                benchmark::RegisterBenchmark(("BM_LoadLevel/" + name).c_str(), BM_LoadLevel, name)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(("BM_DecodeLevelImages/" + name).c_str(), BM_DecodeLevelImages, name)
                    ->Unit(benchmark::kMillisecond);
            }
            const fs::path startup_folder = user_folder / "startup";
            benchmark::RegisterBenchmark(("BM_StartupToFirstLevel/" + first).c_str(), [startup_folder](benchmark::State& s) {
                const char* saved = std::getenv("XDG_DATA_HOME");
                const std::string kept = saved ? saved : "";
                setenv("XDG_DATA_HOME", startup_folder.c_str(), 1);
                BM_StartupToFirstLevel(s, startup_folder);
                setenv("XDG_DATA_HOME", kept.c_str(), 1);
            })->Unit(benchmark::kMillisecond);
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            g_player = nullptr;
        }
    }
    fs::current_path(old);
    std::error_code ec;
    fs::remove_all(user_folder, ec);
    return status;
}
