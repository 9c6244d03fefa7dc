// The walk played over its scene files: the walls of "obstacles.dat" and the enemy paths
// of "enemies.dat" in the game's folder, whatever they hold, give a game that starts, is
// walked through with the button held and let go, switched into its editor and back, and
// asked whether it is won, without a crash. An input is a 4-byte little-endian length, the
// walls file of that length, then the enemies file.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "data_access/xml_attributes_reader.h"
#include "fuzz/support/fuzz_support.h"
#include "game/minigames/walk/walk.h"
#include "game/minigames/walk/walk_collisions.h"
#include "game/minigames/walk/walk_enemy_path.h"
#include "k/io/stream.h"

namespace {

using namespace korvo;

const std::string& folder()
{
    static const std::string path = (fuzz::scratch_dir() / "walk").string();
    return path;
}

std::string walls_file()
{
    io::MemStream out;
    out.write_header();
    out.write_byte(1);
    out.write_pod(std::int32_t(3));
    const float walls[3][4] = {{10, 20, 300, 20}, {300, 20, 300, 400}, {500, 500, 500, 500}};
    for (const auto& wall : walls) {
        out.write_byte(0);
        for (float v : wall)
            out.write_pod(v);
        out.write_byte(1);
    }
    return out.str();
}

std::string enemies_file()
{
    auto patrol = std::make_shared<walk::WalkEnemyPath>();
    patrol->add_point({100, 100});
    patrol->add_point({400, 100});
    patrol->points[1].rotations = {{1.5f, 2}, {-1.5f, 1}};
    patrol->circular = true;
    auto post = std::make_shared<walk::WalkEnemyPath>();
    post->add_point({80, 600});
    io::MemStream out;
    out.write_header();
    walk::write_enemy_paths(out, {patrol, post});
    return out.str();
}

std::shared_ptr<walk::WalkSettings> settings()
{
    engine::XmlReader reader;
    reader.load_from_text("<mini_games><walk_0 screen_skin_name='WalkScreen' graphics_dir='" + folder() +
                          "'><hero_speed_params speed_max_abs='220' acceleration_abs='600' "
                          "back_acceleration_abs='600' rotation_speed_abs='9'/><enemy_speed_params "
                          "speed_max_abs='70' acceleration_abs='200' back_acceleration_abs='200' "
                          "rotation_speed_abs='3'/><hero_start position='70;620' angle='0'/><hero_finish "
                          "position='925;85' radius='45'/><enemy turn_to_hero_radius='110' "
                          "turn_to_hero_speed='3'/></walk_0></mini_games>");
    auto s = std::make_shared<walk::WalkSettings>();
    s->load(reader, "walk_0");
    return s;
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    seeds.add("scene", fuzz::two_files_input(walls_file(), enemies_file()));
    seeds.add("no enemies", fuzz::two_files_input(walls_file(), ""));
    seeds.add("no walls", fuzz::two_files_input("", enemies_file()));
    seeds.add("walls as enemies", fuzz::two_files_input(enemies_file(), walls_file()));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    std::filesystem::create_directories(folder());
    const fuzz::TwoFiles files = fuzz::split_two_files(data, size);
    fuzz::write_file(folder() + walk::walk_obstacles_file, files.first);
    fuzz::write_file(folder() + walk::walk_enemies_file, files.second);

    const std::shared_ptr<walk::WalkSettings> s = settings();
    int x = 0;
    s->set_host_hooks([&x] { return math::Vector2I{x, 700 - x / 2}; }, [] {}, [] {});
    walk::Walk game;
    game.create(s, nullptr);
    for (int frame = 0; frame < 60; ++frame) {
        x = frame * 47 % 1024;
        if (frame % 10 == 0)
            game.select_press();
        if (frame % 10 == 7)
            game.select_release();
        if (frame == 30)
            game.set_mode(walk::Walk::edit);
        if (frame == 40)
            game.set_mode(walk::Walk::play);
        game.update(frame % 9 == 0 ? 0.0f : 0.05f);
    }
    (void)game.complete();
    return 0;
}
