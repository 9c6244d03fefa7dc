// Every save path under failing disks and under kills at random moments: a save that
// reports failure leaves the old file whole and loadable, a save that reports success
// left the new one, and a killed save leaves one whole generation and, after the next
// start, no temporary file.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "data_access/xml_attributes_reader.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/restart_copy.h"
#include "game/core/campaign/results.h"
#include "game/gui/images_cache.h"
#include "game/minigames/gears/gears.h"
#include "game/scene/fouls/fouls.h"
#include "game/scene/scene_desktop_stub.h"
#include "game/scene/scene_test_support.h"
#include "game/scene/skin_files.h"
#include "imaging/images/memory_image.h"
#include "k/factory.h"
#include "k/io/file.h"
#include "k/io/stream.h"
#include "data_access/config.h"
#include "engine/properties/engine_property_manager.h"
#include "engine/usage_statistics.h"
#include "data_access/xml_document.h"
#include "platform/os/file_system.h"
#include "platform/os/registry.h"
#include "resources/group_resource_manager.h"
#include "support/temp_dir.h"

namespace {

namespace core = korvo::game::core;
namespace io = korvo::io;
namespace pfs = platform::fs;
using korvo::StrDup;

// A record larger than the file buffer, so that going back to patch its length has to
// write out what the buffer held first.
struct Generation : io::Object {
    std::vector<std::int32_t> values;
    void save(io::OStream& out) const override
    {
        io::write_version(out, 0);
        out << values;
    }
    void load(io::IStream& in) override
    {
        io::read_version(in, 0, "Generation");
        in >> values;
    }
};
korvo::Factory<Generation> generation_factory;

std::string bytes_of(const std::string& path);

// ---- The game's own save paths ----

// A gears board whose two axes stand for the generation.
std::shared_ptr<korvo::gears::GearsSettings> gears_board(int gen)
{
    // Generation 7 gives the points (7, 0.25) and (7.5, -7). The fractions are exact in binary, so
    // points read back from text can be compared with ==.
    auto settings = std::make_shared<korvo::gears::GearsSettings>();
    settings->points = {{float(gen), 0.25f}, {float(gen) + 0.5f, -float(gen)}};
    return settings;
}

// Takes the generation from the first x, rebuilds the whole board for it and compares, so a file
// with points of two generations gives -1 rather than either number.
int gears_layout_generation(const std::string& path)
{
    std::string text;
    if (!korvo::read_file(path, text))
        return -1;
    korvo::engine::XmlReader reader;
    // The saved text is put under root and gears_0 because settings.load looks for its section by
    // that name.
    if (!reader.load_from_text("<root><gears_0>" + text + "</gears_0></root>"))
        return -1;
    korvo::gears::GearsSettings settings;
    settings.load(reader, "gears_0");
    if (settings.points.size() != 2)
        return -1;
    const int gen = int(settings.points[0].x);
    return settings.points == gears_board(gen)->points ? gen : -1;
}

// The player's folder beside the restart copy, and the results a folder above it; the
// player's state of a generation is written past the file layer, so that only the copy
// itself meets the faults.
struct RestartWorld {
    // For saves/player/restart_for_7 these are that path, saves/player and saves/results.bin. Each
    // is derived from the one before, and members are initialised in declaration order, so the
    // order here must stay.
    std::filesystem::path restart, player, results;
    explicit RestartWorld(const std::string& path)
        : restart(path), player(restart.parent_path()), results(player.parent_path() / "results.bin")
    {
    }
};

// Writes in place, with no temporary file and no rename. A kill may leave such a file torn, but
// restart_copy_generation reads only inside the copy, and the next save writes these files again
// before it copies them.
void write_past_the_file_layer(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Answers the bytes of a results file that holds one score equal to gen. They are built through a
// manager on a scratch path, so the real file is left to the caller.
std::string results_of_generation(const std::filesystem::path& path, int gen)
{
    core::ResultsManager results(path.string() + ".scratch", 10);
    // Cleared first, so that the store holds exactly one result whatever the manager started with.
    results.mutable_level_results().clear();
    results.mutable_level_results()[StrDup("l")].push_back(
        std::make_shared<core::ScoreLevelResult>(StrDup("p"), StrDup("l"), gen));
    io::MemStream out;
    out.write_header();
    results.write_store(out);
    std::filesystem::remove(path.string() + ".scratch");
    return out.str();
}

// Three files carry the generation: the lives in the player data, the score in results.bin and the
// text of progress.dat. All must agree, or a copy mixed from two saves would pass for a whole one.
int restart_copy_generation(const std::string& path)
{
    const std::string folder = core::finished_restart_copy(path);
    if (folder.empty())
        return -1;
    core::CampaignPlayer player;
    if (!core::read_player_data(folder + "/" + core::restart_player_data_file, player))
        return -1;
    const int gen = player.carried_counters().lives;
    // Asked before a ResultsManager is opened on the file, so the answer concerns the file as the
    // copy left it.
    if (!core::ResultsManager::file_is_whole(folder + "/results.bin"))
        return -1;
    {
        core::ResultsManager results(folder + "/results.bin", 10);
        const auto scores = results.results_of(StrDup("l"), 1);
        if (scores.size() != 1 || std::dynamic_pointer_cast<core::ScoreLevelResult>(scores[0])->score() != gen)
            return -1;
    }
    return bytes_of(folder + "/progress.dat") == "generation " + std::to_string(gen) ? gen : -1;
}

// The blot foul's world: a scene whose size stands for the generation, so that the
// picture a saved game names tells which generation it was drawn for.
struct BlotWorld {
    // Members are destroyed in reverse order, so the blot goes before the desktop, cache, images
    // and skin it was set up with.
    korvo::test::SkinFileScope skin{korvo::test::SkinFileScope::common,
                                    R"(<menu><game><fouls><FoulBlot visible_pixel_alpha="100">)"
                                    R"(<BrushParams size="20" alpha_max="255" smooth_len="1"/>)"
                                    R"(</FoulBlot></fouls></game></menu>)"};
    korvo::test::ServedImages images;
    korvo::game::gui::ImagesCache cache;
    struct Desktop : korvo::test::SceneDesktopStub {
        korvo::math::RectI free_rect() const override { return area; }
        korvo::math::RectI area{0, 0, 8, 8};
    } desktop;
    korvo::game::scene::FoulBlot blot;
    BlotWorld()
    {
        images.add(std::string(korvo::game::scene::FoulBlot::blot_images) + "0", 4, 4, 0xFF202020u);
        blot.init(desktop, cache);
    }
    // Remainder and quotient by 512 give each generation its own size while the pictures stay
    // small: 7 is 15 x 8, 512 is 8 x 9 and 513 is 9 x 9.
    static korvo::math::RectI area_of(int gen) { return {0, 0, 8 + gen % 512, 8 + gen / 512}; }
};

BlotWorld& blot_world()
{
    // Built on first use and kept, so the set-up is done once per process and later saves only
    // change the area and start the blot again.
    static BlotWorld world;
    return world;
}

int blot_generation(const std::string& path)
{
    io::IFStream in;
    if (!in.open(path))
        return -1;
    // Read in the order the save writes: the number, then the blot. The path goes along because
    // the picture is not in this stream but in a file the saved game names.
    std::int32_t gen = -1;
    in.read_pod(gen);
    korvo::game::scene::FoulBlot blot;
    blot.load(in, path);
    if (in.fail() || gen < 0 || !blot.blot_image())
        return -1;
    const korvo::math::RectI area = BlotWorld::area_of(gen);
    return blot.blot_image()->GetWidth() == area.width() && blot.blot_image()->GetHeight() == area.height() ? gen : -1;
}

// What a save path's writer keeps alive until the checks are done (the profiles list
// saves once more when it goes).
using Keeper = std::shared_ptr<void>;

// One row per way of saving, and both tests run on every row. save and load are plain function
// pointers, so their lambdas cannot capture and have to work from the path and the generation.
struct SavePath {
    const char* name;
    // Relative to a fresh temporary folder. The tests do not create the folders in between, so the
    // row's save has to.
    const char* file;
    // One save of generation gen; ok is what the save reported.
    Keeper (*save)(const std::string& path, int gen, bool& ok);
    // The generation the file holds, -1 when it cannot be loaded.
    int (*load)(const std::string& path);
    bool one_save; // the writer saves once, so a fault always reaches what it reports
};

// A new row gets both tests without further changes. Its name, cut down to letters and digits,
// must stay unique because it becomes the test name, and its index goes into the seed of the kill
// delays.
const SavePath save_paths[] = {
    {"profiles", "saves/profiles.dat",
     [](const std::string& path, int gen, bool& ok) -> Keeper {
         auto list = std::make_shared<core::ProfilesList>();
         list->load(path);
         // The profiles of the generation before are taken out first, so that exactly three of
         // this one are saved.
         while (list->size())
             list->remove(list->at(0)->name());
         for (int i = 0; i < 3; ++i)
             list->add(std::make_shared<core::Profile>("player " + std::to_string(gen) + "." + std::to_string(i)));
         ok = list->save();
         return list;
     },
     [](const std::string& path) {
         core::ProfilesList list;
         if (!list.load(path) || list.size() != 3)
             return -1;
         const std::string& name = list.at(0)->name();
         // For "player 7.0" the text after the space is "7.0", and atoi stops at the dot with 7. A
         // name without a space wraps npos + 1 to 0 and gives a number that the comparison below
         // then rejects.
         const int gen = std::atoi(name.c_str() + name.find(' ') + 1);
         for (unsigned i = 0; i < 3; ++i)
             if (list.at(i)->name() != "player " + std::to_string(gen) + "." + std::to_string(i))
                 return -1;
         return gen;
     },
     true},
    // The results grow by one per generation: adding saves, then the explicit save.
    {"results", "saves/results.bin",
     [](const std::string& path, int, bool& ok) -> Keeper {
         // The generation passed in is ignored: the file's own count is the generation. Two saves
         // in a row therefore load as 1 and then 2, but only if callers ask for the generation
         // after the one the file holds.
         auto results = std::make_shared<core::ResultsManager>(path, 10);
         results->add(std::make_shared<core::ScoreLevelResult>(StrDup("p"), StrDup("l"), 1));
         ok = results->save();
         return results;
     },
     [](const std::string& path) {
         if (!korvo::file_exists(path))
             return -1;
         core::ResultsManager results(path, 10);
         // Looked for after the manager is built, since opening the file is what may leave a .bad
         // file beside it. Its presence counts as a failed load, whatever results the manager then
         // answers.
         if (korvo::file_exists(path + ".bad"))
             return -1;
         // -1 as unsigned is the largest count, so the answer is not cut short and its size is the
         // generation.
         return static_cast<int>(results.results_of(StrDup("l"), static_cast<unsigned>(-1)).size());
     },
     false},
    {"saved game (object stream)", "saves/player/level_1",
     [](const std::string& path, int gen, bool& ok) -> Keeper {
         Generation record;
         // 3000 values of four bytes make 12000 bytes, all equal, so that a stretch left from
         // another generation shows when the values are compared.
         record.values.assign(3000, gen);
         io::OFStream out;
         // The record reaches its target through commit, and ok ends as the commit's answer: a
         // failure while write_object runs has to show there. When the open fails, nothing is
         // written and ok stays false.
         ok = out.open_replacing(path);
         if (ok) {
             out.write_object(&record);
             ok = out.commit();
         }
         return nullptr;
     },
     [](const std::string& path) {
         io::IFStream in;
         if (!in.open(path))
             return -1;
         std::unique_ptr<io::Object> read(in.read_object());
         // A null object and one of another type both end as a null record, so the single test
         // below covers them.
         auto* record = dynamic_cast<Generation*>(read.get());
         if (in.fail() || !record || record->values.size() != 3000)
             return -1;
         for (std::int32_t v : record->values)
             if (v != record->values[0])
                 return -1;
         return static_cast<int>(record->values[0]);
     },
     true},
    {"configuration", "config.xml",
     [](const std::string& path, int gen, bool& ok) -> Keeper {
         korvo::engine::Config config;
         config.set_int("state/@generation", gen);
         // The number is stored a second time as text. The reader rebuilds that text from the
         // number, so a file with only one of the two entries up to date gives -1.
         config.set_string("state/@check", "generation " + std::to_string(gen));
         ok = config.save(path);
         return nullptr;
     },
     [](const std::string& path) {
         korvo::engine::Config config;
         if (!config.load(path))
             return -1;
         const int gen = config.get_int("state/@generation", -1);
         return config.get_string("state/@check") == "generation " + std::to_string(gen) ? gen : -1;
     },
     true},
    {"registry file", "registry.xml",
     [](const std::string& path, int gen, bool& ok) -> Keeper {
         platform::os::Registry registry(path);
         // There is no separate save step: the answer of write_dword is what the row reports.
         ok = registry.write_dword("Software/Korvo", "generation", static_cast<std::uint32_t>(gen));
         return nullptr;
     },
     [](const std::string& path) {
         if (!korvo::file_exists(path))
             return -1;
         platform::os::Registry registry(path);
         auto gen = registry.read_dword("Software/Korvo", "generation");
         return gen ? static_cast<int>(*gen) : -1;
     },
     true},
    {"XML document", "data/objs.xml",
     [](const std::string& path, int gen, bool& ok) -> Keeper {
         korvo::engine::XmlDocument document;
         // The same number goes into two elements, and the reader accepts the document only when
         // both are there and equal.
         document.set_attribute("level/objs", "generation", std::to_wstring(gen));
         document.set_attribute("level/check", "generation", std::to_wstring(gen));
         ok = document.save(path);
         return nullptr;
     },
     [](const std::string& path) {
         korvo::engine::XmlDocument document;
         std::wstring a, b;
         if (!document.load(path) || !document.get_attribute("level/objs", "generation", a) ||
             !document.get_attribute("level/check", "generation", b) || a != b)
             return -1;
         return std::stoi(a);
     },
     true},
    {"properties file", "properties/common.xml",
     [](const std::string& path, int gen, bool& ok) -> Keeper {
         korvo::engine::EnginePropertyManager manager;
         // On the first save there is no file to load. An exception from that is swallowed and the
         // state is then created from nothing, while later saves change what was loaded.
         try {
             manager.load(path);
         } catch (const std::exception&) {
         }
         korvo::properties::Properties* state = manager.properties("state");
         if (!state)
             state = manager.create_properties("state");
         for (const char* name : {"generation", "check"}) {
             // For generation 7 the property "generation" gets "7" and "check" gets "generation
             // 7", told apart by the first letter of the name.
             const std::string value = (*name == 'c' ? "generation " : "") + std::to_string(gen);
             if (auto* p = state->property(name))
                 p->set_value(value);
             else
                 state->add_property(std::make_shared<korvo::properties::Property>(name, value));
         }
         manager.set_modified();
         ok = manager.save();
         return nullptr;
     },
     [](const std::string& path) {
         korvo::engine::EnginePropertyManager manager;
         // Made read-only before it loads, since a reader that wrote would change the very file it
         // is judging.
         manager.make_read_only();
         try {
             manager.load(path);
         } catch (const std::exception&) {
             return -1;
         }
         const korvo::properties::Properties* state = manager.properties("state");
         const auto* gen = state ? state->property("generation") : nullptr;
         const auto* check = state ? state->property("check") : nullptr;
         if (!gen || !check || check->value() != "generation " + gen->value())
             return -1;
         return std::atoi(gen->value().c_str());
     },
     true},
    {"group cache (grm.dat)", "grm.dat",
     [](const std::string& path, int gen, bool& ok) -> Keeper {
         korvo::resources::GroupResourceManager grm;
         // Set before start. Without worker threads the file operations stay on this thread, so
         // operation k is the same one in each run, and a forked child, which has only the forking
         // thread, can still save.
         grm.set_thread_count(0);
         grm.start(path, "", 0);
         auto group = grm.find_group("state");
         group->set_delay("generation", gen);
         group->set_delay("check", gen);
         ok = grm.save_cache();
         grm.stop();
         return nullptr;
     },
     [](const std::string& path) {
         korvo::resources::GroupResourceManager grm;
         if (!grm.read_cache(path))
             return -1;
         // existing_group can answer null, and a cache without the group then counts as not
         // loaded.
         auto group = grm.existing_group("state");
         if (!group)
             return -1;
         const auto delays = group->delays();
         auto gen = delays.find("generation"), check = delays.find("check");
         if (gen == delays.end() || check == delays.end() || gen->second != check->second)
             return -1;
         return static_cast<int>(gen->second);
     },
     true},
    // Markings, level files and images of the tools go through the whole-file writer.
    {"tool output (whole-file writer)", "levels/forest.dat",
     [](const std::string& path, int gen, bool& ok) -> Keeper {
         io::MemStream out;
         out.write_header();
         out << std::vector<std::int32_t>(5000, gen);
         // The whole content, 20000 bytes of values after the header, is built in memory first, so
         // this one call makes all the file operations that faults can hit.
         ok = korvo::write_file_atomic(path, out.str());
         return nullptr;
     },
     [](const std::string& path) {
         std::string bytes;
         if (!korvo::read_file(path, bytes))
             return -1;
         io::MemStream in(bytes);
         in.read_header();
         std::vector<std::int32_t> values;
         in >> values;
         // Bytes left after the values are refused too: a shorter text written over a longer one
         // would otherwise load.
         if (in.fail() || values.size() != 5000 || in.remaining() != 0)
             return -1;
         for (std::int32_t v : values)
             if (v != values[0])
                 return -1;
         return static_cast<int>(values[0]);
     },
     true},
    {"usage statistics (ws.dat)", "user/ws.dat",
     [](const std::string& path, int gen, bool& ok) -> Keeper {
         korvo::engine::UsageStatisticsFile file;
         file.user_id = std::string(32, 'a');
         file.session = gen;
         // 2000 records of 22 characters or more make at least 44000 bytes, so a save cut short
         // has much to lose. Each record names its session, which the reader compares with the one
         // in the file.
         file.queue.assign(2000, "session=" + std::to_string(gen) + "&value=#start");
         ok = korvo::engine::save_usage_statistics(path, file);
         return nullptr;
     },
     [](const std::string& path) {
         io::IFStream in;
         korvo::engine::UsageStatisticsFile file;
         std::string error;
         if (!in.open(path) || !korvo::engine::read_usage_statistics(in, file, error) || file.queue.size() != 2000)
             return -1;
         for (const std::string& record : file.queue)
             if (record != "session=" + std::to_string(file.session) + "&value=#start")
                 return -1;
         return static_cast<int>(file.session);
     },
     true},
    {"gears layout", "gears_points.xml",
     [](const std::string& path, int gen, bool& ok) -> Keeper {
         korvo::gears::Gears game;
         game.create(gears_board(gen), nullptr);
         ok = game.save_points(path);
         return nullptr;
     },
     gears_layout_generation, true},
    {"restart copy", "saves/player/restart_for_7",
     [](const std::string& path, int gen, bool& ok) -> Keeper {
         const RestartWorld world(path);
         // Each save first brings the sources to generation gen, then copies them. The manager
         // below must be built after both writes, because it opens the results file written here.
         write_past_the_file_layer(world.player / "progress.dat", "generation " + std::to_string(gen));
         write_past_the_file_layer(world.results, results_of_generation(world.results, gen));
         core::ResultsManager results(world.results.string(), 10);
         core::CampaignPlayer player;
         player.set_carried_counters(gen, gen);
         ok = core::make_restart_copy({world.player.string(), path}, player, results);
         return nullptr;
     },
     restart_copy_generation, true},
    {"saved game with its blot picture", "saves/player/level_7",
     [](const std::string& path, int gen, bool& ok) -> Keeper {
         BlotWorld& world = blot_world();
         world.desktop.area = BlotWorld::area_of(gen);
         // Must follow the change of area: the new picture takes its size from it, and
         // blot_generation checks that size against the number in the stream.
         world.blot.start();
         io::OFStream out;
         ok = out.open_replacing(path);
         if (ok) {
             out.write_pod(std::int32_t(gen));
             world.blot.save(out, path);
             // A stream that failed while the blot was saved is not committed, so the earlier
             // saved game stays in place.
             ok = out.good() && out.commit();
         }
         // Called after the commit and with its outcome, also when the open failed. Until the
         // commit the old saved game still stands and names the old picture, so which picture is
         // to stay is known only now.
         world.blot.finish_save(path, ok);
         return nullptr;
     },
     blot_generation, true},
};

// Disarms the fault hook however a test leaves.
struct FaultGuard {
    ~FaultGuard() { pfs::disarm_fault(); }
};

// The files a save writes beside its target, and, with moved_copies, the folders a copy is
// made in or moved aside to (a disk that stays full may keep them until the next save).
std::vector<std::string> temporaries_in(const std::filesystem::path& folder, bool moved_copies = true)
{
    std::vector<std::string> found;
    // The walk goes into subfolders, as the restart copy is a folder itself. A .tmp counts
    // anywhere in the name, .new and .old only at its end. Full paths are collected so that a
    // failed comparison prints what was left.
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (const std::string name = e.path().filename().string();
            name.find(".tmp") != std::string::npos ||
            (moved_copies && (name.ends_with(".new") || name.ends_with(".old"))))
            found.push_back(e.path().string());
    return found;
}

std::string bytes_of(const std::string& path)
{
    // The restart copy is a folder and has no bytes of its own. Its old and new bytes are both
    // empty and compare equal, so for that row the check rests on the loaded generation alone.
    if (std::filesystem::is_directory(path))
        return {};
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Figures {
    int faults = 0;
    int kills = 0;
    int lost = 0;
};

void report(const char* what, const SavePath& path, const Figures& f)
{
    std::printf("[ figures  ] %-32s %s: faults injected %d, kills survived %d, data lost %d\n", path.name, what,
                f.faults, f.kills, f.lost);
}

// The parameter is the row's index rather than the row, because the seed and the test name are
// derived from it.
class SavePaths : public testing::TestWithParam<std::size_t> {};

// For every operation a save makes, each kind of fault, once or from then on.
TEST_P(SavePaths, AFailedSaveKeepsTheOldFileWhole)
{
    const SavePath& sp = save_paths[GetParam()];
    FaultGuard guard;
    Figures figures;
    const pfs::Fault faults[] = {pfs::Fault::io_error, pfs::Fault::disk_full, pfs::Fault::short_write};
    for (pfs::Fault fault : faults) {
        for (bool persistent : {false, true}) {
            // The loop ends by itself once a save makes fewer than k operations. With five
            // operations, k from 1 to 5 injects a fault, and at k = 6 nothing fires and the loop
            // breaks.
            for (std::uint64_t k = 1;; ++k) {
                korvo::test::TempDir dir;
                const std::string path = (dir / sp.file).string();
                bool ok = false;
                // The returned keeper is dropped at once, so the profiles list makes its last save
                // here, before the file is loaded and its bytes are noted.
                sp.save(path, 1, ok);
                ASSERT_TRUE(ok) << sp.name;
                ASSERT_EQ(1, sp.load(path)) << sp.name;
                const std::string old_bytes = bytes_of(path);

                // Armed only after the first generation is saved and read, so that k counts the
                // operations of the second save. Disarmed before anything is loaded, so that a
                // lasting fault cannot reach the checks.
                pfs::arm_fault(k, fault, persistent);
                // The keeper is held because dropping it may save again. That save would replace
                // the file before the checks below have seen what the failed one left.
                Keeper keeper = sp.save(path, 2, ok);
                const bool fired = pfs::fault_fired();
                pfs::disarm_fault();
                const std::string where = std::string(sp.name) + ", fault " + std::to_string(int(fault)) +
                                          (persistent ? " from" : " at") + " operation " + std::to_string(k);
                if (!fired) {
                    EXPECT_TRUE(ok) << where;
                    EXPECT_EQ(2, sp.load(path)) << where;
                    // Guards against a save that goes round the fault hook: nothing would fire at
                    // k = 1 and the test would pass without one fault injected.
                    ASSERT_GT(k, 2u) << where << ": a save makes at least an open, a write, a sync, a close, a rename";
                    break;
                }
                ++figures.faults;
                // A single fault may hit only the save inside add while the explicit save after it
                // succeeds, so a writer that saves twice may still report success. A lasting fault
                // that strikes the first also strikes the second, and has to be reported.
                if (sp.one_save || persistent) {
                    EXPECT_FALSE(ok) << where << ": the failure is reported";
                }
                const int loaded = sp.load(path);
                if (!ok && !sp.one_save) {
                    // An earlier save of the writer may have succeeded: either whole file.
                    const bool whole = loaded == 1 || loaded == 2;
                    EXPECT_TRUE(whole) << where << ": one whole generation";
                    figures.lost += !whole;
                } else if (!ok) {
                    // Bytes as well as generation: a file rewritten with equal content in another
                    // form would load as 1 but is not the old file untouched.
                    const bool whole = bytes_of(path) == old_bytes && loaded == 1;
                    EXPECT_TRUE(whole) << where << ": the old file is whole";
                    figures.lost += !whole;
                } else {
                    EXPECT_EQ(2, loaded) << where;
                    figures.lost += loaded != 2;
                }
                // With the fault disarmed, the profiles list now makes its last save, and the
                // search for temporary files covers that save too.
                keeper.reset();
                // Folders ending in .new or .old may stay only after a failed save under a lasting
                // fault, where clearing up meets the same fault. A .tmp file may not stay in any
                // case.
                EXPECT_EQ(std::vector<std::string>(), temporaries_in(dir.path(), ok || !persistent)) << where;
                // Stops the loop if a fault still fires at operation 200, as it would for a save
                // that tries again without end.
                ASSERT_LT(k, 200u) << where;
            }
        }
    }
    report("under faults", sp, figures);
    EXPECT_EQ(0, figures.lost);
}

// Whether a killed save left anything a reader looks at. When the kill falls between the
// restart copy's two renames, the old copy stands moved aside and its folder is missing; its
// reader finds the copy there. (A copy still being built beside a missing folder was never
// finished: nothing was saved yet.)
bool anything_saved(const std::string& path)
{
    return korvo::file_exists(path) || korvo::file_exists(path + ".old");
}

// A child saves generation after generation until it is killed at a random moment.
TEST_P(SavePaths, AKilledSaveLeavesOneWholeGeneration)
{
    const SavePath& sp = save_paths[GetParam()];
    korvo::test::TempDir dir;
    const std::string path = (dir / sp.file).string();
    // A fixed seed plus the index gives each row its own sequence of delays, the same in each run.
    // Where in a save the kill lands still depends on the machine.
    std::mt19937 random(20261227u + static_cast<unsigned>(GetParam()));
    std::uniform_int_distribution<int> delay_us(0, 15000);
    Figures figures;
    int last_loaded = 0;
    for (int run = 0; run < 50; ++run) {
        // Carries on from what the file holds: after a loaded 12 the child starts at 13. The
        // results row needs this, since its generation is the number of saves so far. No file, or
        // an unreadable one, starts at 1.
        const int start = std::max(0, anything_saved(path) ? sp.load(path) : 0) + 1;
        int pipe_fds[2];
        ASSERT_EQ(0, ::pipe(pipe_fds));
        // Empties the stdio buffers before the fork, so that the child does not start with a copy
        // of output still waiting to be printed.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe_fds[0]);
            // The upper bound is only a stop for a child that is never killed. The child ends by
            // _exit or by the signal, so it does not return into gtest or run the destructor of
            // the parent's TempDir.
            for (int gen = start; gen < start + 100000; ++gen) {
                bool ok = false;
                // The keeper goes before the generation is reported, so the last save of the
                // profiles list is also exposed to the kill and is finished by the time the parent
                // hears of it.
                sp.save(path, gen, ok).reset();
                // A write this small to a pipe is whole or absent, and what was written outlives
                // the child. Only saves that reported success are sent.
                if (ok && ::write(pipe_fds[1], &gen, sizeof gen) != sizeof gen)
                    ::_exit(3);
            }
            ::_exit(0);
        }
        ::close(pipe_fds[1]);
        ::usleep(static_cast<useconds_t>(delay_us(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // The child must be gone before the file is looked at, or a save still running could
        // change it between the checks. How it ended does not matter here.
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        int done = start - 1, gen = 0;
        // Ends when the pipe is empty, because the parent has closed its own writing end and the
        // child is dead; with that end open the last read would wait forever. An empty pipe leaves
        // done at start - 1.
        while (::read(pipe_fds[0], &gen, sizeof gen) == sizeof gen)
            done = gen;
        ::close(pipe_fds[0]);

        // The file holds the last generation the child saw saved, or the one in flight.
        const int loaded = anything_saved(path) ? sp.load(path) : 0;
        // If the child reported up to 14, the file must hold 14, or 15 when the kill fell between
        // the rename and the report; 13 would be a lost save. 0 passes only when nothing was ever
        // saved.
        const bool whole = (loaded == done || loaded == done + 1) && (loaded > 0 || done == 0);
        EXPECT_TRUE(whole) << sp.name << " run " << run << ": loaded " << loaded << ", saved " << done;
        figures.lost += !whole;
        figures.kills += whole;
        last_loaded = loaded;

        // The next start saves once more and leaves no temporary file behind.
        bool ok = false;
        // Stands for the next start of the game: it has to succeed on whatever the kill left and
        // clear it away. It also moves the file on by one generation, from which the next run
        // starts.
        sp.save(path, loaded + 1, ok).reset();
        EXPECT_TRUE(ok) << sp.name;
        EXPECT_EQ(std::vector<std::string>(), temporaries_in(dir.path())) << sp.name << " run " << run;
    }
    // The last run has to find a real generation, since the runs before it each ended with a
    // completed save.
    EXPECT_GT(last_loaded, 0);
    report("killed", sp, figures);
    EXPECT_EQ(0, figures.lost);
}

INSTANTIATE_TEST_SUITE_P(EverySavePath, SavePaths, testing::Range<std::size_t>(0, std::size(save_paths)),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             // Test names may hold only letters, digits and underscores, so "saved
                             // game (object stream)" becomes "savedgameobjectstream".
                             std::string name;
                             for (char c : std::string(save_paths[info.param].name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

} // namespace
