#pragma once
// An enemy's patrol: the points it walks to and, at each, the turns it makes on the spot.
// The editor keeps the scene's paths and stores them in "enemies.dat"; every enemy walks a
// copy of its own.
#include "k/io/object.h"
#include "k/math/vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvo::io {
class IStream;
class OStream;
} // namespace korvo::io

namespace korvo::walk {

class WalkEnemyPath : public io::Object {
public:
    struct Rotation {
        float dangle = 0; // signed change of the facing, radians
        float dtime = 0;  // seconds the turn takes
        friend bool operator==(const Rotation&, const Rotation&) = default;
    };
    struct Point {
        math::Point2F pos{0, 0};
        std::vector<Rotation> rotations;
        friend bool operator==(const Point&, const Point&) = default;
    };

    // The block version written; older blocks load as an empty path (logged).
    static constexpr std::uint8_t version = 2;

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    void add_point(const math::Point2F& position) { points.push_back({position, {}}); }
    // Later points move down by one; an index out of range changes nothing.
    void erase_point(std::size_t index);

    std::vector<Point> points;
    // A circular path runs from its last point back to the first; one that is not is
    // walked back and forth.
    bool circular = false;
};

using WalkEnemyPaths = std::vector<std::shared_ptr<WalkEnemyPath>>;

// The "enemies.dat" body after the stream header: a version byte and the paths as shared
// records. Reading fails the stream (logged) on a short or damaged body and leaves the
// paths read whole so far.
void write_enemy_paths(io::OStream& out, const WalkEnemyPaths& paths);
bool read_enemy_paths(io::IStream& in, WalkEnemyPaths& paths);

// The whole file. A missing file is no scene error: no paths. A damaged one is logged and
// gives no paths. Saving writes beside the file and renames it into place, so a failed
// save leaves the old file whole; it answers whether the new file is in place.
WalkEnemyPaths load_enemy_paths_file(const std::string& path);
bool save_enemy_paths_file(const std::string& path, const WalkEnemyPaths& paths);

} // namespace korvo::walk
