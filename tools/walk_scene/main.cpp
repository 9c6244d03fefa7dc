// walk_scene: writes the walk mini-game's "obstacles.dat" and "enemies.dat" from a text
// list of the scene's walls and the enemies' patrol paths.
//
//   walk_scene SCENE.txt OUTPUT_FOLDER
//
// One item per line; "#" starts a comment:
//   wall X0 Y0 X1 Y1 [see-through]     a wall; see-through walls hide nothing
//   path [circular]                    a new patrol path, walked back and forth unless circular
//   point X Y                          the path's next point
//   turn ANGLE SECONDS                 a turn on the spot at the path's last point (radians)
// Both files are written beside their place and renamed into it (docs/formats/walk-scene.md).
#include "game/minigames/walk/walk_collisions.h"
#include "game/minigames/walk/walk_enemy_path.h"
#include "k/io/file.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

bool fail(int line, const std::string& what)
{
    std::fprintf(stderr, "walk_scene: line %d: %s\n", line, what.c_str());
    return false;
}

bool read_scene(const std::string& source, korvo::walk::WalkCollisions& walls, korvo::walk::WalkEnemyPaths& paths)
{
    std::ifstream in(source);
    if (!in)
        return fail(0, "cannot read " + source);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        text = text.substr(0, text.find('#'));
        std::istringstream words(text);
        std::string kind;
        if (!(words >> kind))
            continue;
        if (kind == "wall") {
            korvo::walk::WalkSegment wall;
            std::string flag;
            if (!(words >> wall.segment.start.x >> wall.segment.start.y >> wall.segment.end.x >> wall.segment.end.y))
                return fail(line, "a wall needs four numbers");
            wall.blocks_sight = (words >> flag) && flag == "see-through" ? 0 : 1;
            walls.add_segment(wall);
        } else if (kind == "path") {
            std::string flag;
            paths.push_back(std::make_shared<korvo::walk::WalkEnemyPath>());
            paths.back()->circular = (words >> flag) && flag == "circular";
        } else if (kind == "point") {
            korvo::math::Point2F p;
            if (paths.empty() || !(words >> p.x >> p.y))
                return fail(line, "a point needs a path before it and two numbers");
            paths.back()->add_point(p);
        } else if (kind == "turn") {
            korvo::walk::WalkEnemyPath::Rotation turn;
            if (paths.empty() || paths.back()->points.empty() || !(words >> turn.dangle >> turn.dtime))
                return fail(line, "a turn needs a point before it and two numbers");
            paths.back()->points.back().rotations.push_back(turn);
        } else {
            return fail(line, "unknown item " + kind);
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: walk_scene SCENE.txt OUTPUT_FOLDER\n");
        return 2;
    }
    korvo::walk::WalkCollisions walls;
    korvo::walk::WalkEnemyPaths paths;
    if (!read_scene(argv[1], walls, paths))
        return 1;
    const std::string folder = argv[2];
    const std::string obstacles = folder + "/obstacles.dat";
    walls.write(obstacles + ".new");
    if (!korvo::file_exists(obstacles + ".new") || !korvo::replace_file(obstacles + ".new", obstacles)) {
        std::fprintf(stderr, "walk_scene: cannot write %s\n", obstacles.c_str());
        return 1;
    }
    if (!korvo::walk::save_enemy_paths_file(folder + "/enemies.dat", paths)) {
        std::fprintf(stderr, "walk_scene: cannot write %s/enemies.dat\n", folder.c_str());
        return 1;
    }
    return 0;
}
