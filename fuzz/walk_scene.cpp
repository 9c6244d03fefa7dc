// The walk's two scene files, the walls of "obstacles.dat" and the enemy paths of
// "enemies.dat": whatever they hold, they load or are refused without a crash, and what
// loaded is saved and loads back the same.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "fuzz/support/fuzz_support.h"
#include "game/minigames/walk/walk_collisions.h"
#include "game/minigames/walk/walk_enemy_path.h"
#include "k/io/stream.h"

namespace {

using namespace korvo;

void write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string obstacles_file(const std::vector<walk::WalkSegment>& walls, std::uint8_t version)
{
    io::MemStream out;
    out.write_header();
    out.write_byte(version);
    out.write_pod(static_cast<std::int32_t>(walls.size()));
    for (const auto& wall : walls) {
        if (version != 0)
            out.write_byte(0);
        out.write_pod(wall.segment.start.x);
        out.write_pod(wall.segment.start.y);
        out.write_pod(wall.segment.end.x);
        out.write_pod(wall.segment.end.y);
        if (version != 0)
            out.write_byte(wall.blocks_sight);
    }
    return out.str();
}

std::string enemies_file(const walk::WalkEnemyPaths& paths)
{
    io::MemStream out;
    out.write_header();
    walk::write_enemy_paths(out, paths);
    return out.str();
}

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    const std::vector<walk::WalkSegment> walls = {{{{10, 20}, {300, 20}}, 1}, {{{300, 20}, {300, 400}}, 0}};
    seeds.add("obstacles.dat", obstacles_file(walls, 1));
    seeds.add("obstacles_v0.dat", obstacles_file(walls, 0));
    auto patrol = std::make_shared<walk::WalkEnemyPath>();
    patrol->add_point({100, 100});
    patrol->add_point({400, 100});
    patrol->points[1].rotations = {{1.5f, 2}, {-1.5f, 1}};
    patrol->circular = true;
    auto post = std::make_shared<walk::WalkEnemyPath>();
    post->add_point({600, 300});
    seeds.add("enemies.dat", enemies_file({patrol, post, patrol}));
    seeds.add("enemies_empty.dat", enemies_file({}));
    seeds.add_tree(fuzz::sample_data_dir() / "Gui" / "Walk", {".dat"});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    fuzz::clear_scratch_dir();
    static const bool moved = chdir(fuzz::scratch_dir().c_str()) == 0;
    fuzz::check(moved, "cannot enter the scratch folder");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    write("obstacles.dat", bytes);
    write("enemies.dat", bytes);
    // What loaded is saved, and the saved file loads and saves again to the same bytes (a
    // byte comparison, since a damaged file may hold numbers that are no numbers).
    {
        walk::WalkCollisions walls;
        walls.read("obstacles.dat");
        walls.write("obstacles_1.dat");
        walk::WalkCollisions again;
        again.read("obstacles_1.dat");
        again.write("obstacles_2.dat");
        fuzz::check(read_all("obstacles_1.dat") == read_all("obstacles_2.dat"), "the saved walls load back different");
    }
    const walk::WalkEnemyPaths paths = walk::load_enemy_paths_file("enemies.dat");
    fuzz::check(walk::save_enemy_paths_file("enemies_1.dat", paths), "the enemy paths could not be saved");
    fuzz::check(walk::save_enemy_paths_file("enemies_2.dat", walk::load_enemy_paths_file("enemies_1.dat")),
                "the saved enemy paths could not be saved again");
    fuzz::check(read_all("enemies_1.dat") == read_all("enemies_2.dat"), "the saved enemy paths load back different");
    return 0;
}
