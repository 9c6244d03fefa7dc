/*
 * Reads and writes patrol paths, singly as versioned blocks and together as the body of a file.
 * The save and load sides mirror each other field by field, so a change of layout has to be made
 * in both and in the least sizes given to get_list. The element readers don't report failures
 * themselves; load_enemy_paths_file therefore asks the stream as well and drops the whole list
 * when anything went wrong.
 */
#include "game/minigames/walk/walk_enemy_path.h"

#include "data_access/config.h"
#include "data_access/pak_interface.h"
#include "data_access/pak_stream.h"
#include "game/logic/level/record_io.h"
#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "game/minigames/walk/walk_log.h"
#include "k/log.h"

KORVO_REGISTER_FACTORY(korvo::walk::WalkEnemyPath);

namespace korvo::walk {

namespace {

using namespace game::logic::rec;

engine::ConfigValueReadOnly<int> cfg_screen_lx("screen/@lx", 1024);
engine::ConfigValueReadOnly<int> cfg_screen_ly("screen/@ly", 768);

constexpr std::uint8_t enemies_file_version = 0;
// The least bytes of a rotation (version, angle, time), of a point (version, x, y and a
// rotation count) and of a shared record (tag, id and reserved word).
constexpr std::size_t rotation_bytes = 9;
// A point without rotations takes 1 + 4 + 4 bytes and 4 more for the count, which makes 13.
constexpr std::size_t point_bytes = 13;
constexpr std::size_t shared_record_bytes = 12;

// The version byte that save writes as 0 is read only to step over it; the two floats must follow
// in the order angle, time.
void read_rotation(io::IStream& in, WalkEnemyPath::Rotation& rotation)
{
    std::uint8_t ignored = 0;
    get_u8(in, ignored);
    get_f32(in, rotation.dangle);
    get_f32(in, rotation.dtime);
}

void read_point(io::IStream& in, WalkEnemyPath::Point& point)
{
    std::uint8_t ignored = 0;
    get_u8(in, ignored);
    get_f32(in, point.pos.x);
    get_f32(in, point.pos.y);
    get_list(in, point.rotations, rotation_bytes, [&](WalkEnemyPath::Rotation& r) { read_rotation(in, r); });
    // Logged only: a point off the screen is still walked to.
    soft_check(point.pos.x < float(int(cfg_screen_lx)) && point.pos.y < float(int(cfg_screen_ly)),
               "p.pos.x() < cfg_screen_lx() && p.pos.y() < cfg_screen_ly()");
}

} // namespace

// The flag for a circular path comes after the points, so load can reach it only once the whole
// list has been read.
void WalkEnemyPath::save(io::OStream& out) const
{
    put_u8(out, version);
    put_list(out, points, [&](const Point& point) {
        put_u8(out, 0);
        put_f32(out, point.pos.x);
        put_f32(out, point.pos.y);
        put_list(out, point.rotations, [&](const Rotation& rotation) {
            put_u8(out, 0);
            put_f32(out, rotation.dangle);
            put_f32(out, rotation.dtime);
        });
    });
    put_u8(out, circular ? 1 : 0);
}

void WalkEnemyPath::load(io::IStream& in)
{
    std::uint8_t block_version = 0;
    get_u8(in, block_version);
    // Cleared before the version is looked at, so that no early return leaves the points or the
    // flag of an earlier path behind.
    points.clear();
    circular = false;
    // Only older blocks are turned away; a block with a higher version number is read with the
    // present layout.
    if (block_version < version) {
        soft_check_failed("\xcd\xe5 \xe7\xe0\xe3\xf0\xf3\xe7\xe8\xeb\xf1\xff WalkEnemyPath \xe8\xe7-\xe7\xe0 "
                          "\xf1\xf2\xe0\xf0\xee\xe9 \xe2\xe5\xf0\xf1\xe8\xe8");
        return;
    }
    if (!get_list(in, points, point_bytes, [&](Point& point) { read_point(in, point); }))
        return;
    std::uint8_t circular_flag = 0;
    get_u8(in, circular_flag);
    // Anything but 0 counts as circular, though save writes only 0 or 1.
    circular = circular_flag != 0;
}

void WalkEnemyPath::erase_point(std::size_t index)
{
    if (index < points.size())
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(index));
}

void write_enemy_paths(io::OStream& out, const WalkEnemyPaths& paths)
{
    put_u8(out, enemies_file_version);
    put_list(out, paths, [&](const std::shared_ptr<WalkEnemyPath>& path) { io::write_ptr(out, path); });
}

// The file's version is read but not compared with enemies_file_version. Null entries are removed
// only after a complete read; on false the list is unfinished, and load_enemy_paths_file clears
// it.
bool read_enemy_paths(io::IStream& in, WalkEnemyPaths& paths)
{
    std::uint8_t ignored_version = 0;
    if (!get_u8(in, ignored_version))
        return false;
    if (!get_list(in, paths, shared_record_bytes, [&](std::shared_ptr<WalkEnemyPath>& p) { io::read_ptr(in, p); }))
        return false;
    // A null record reads as no path; the editor and the enemies take only real ones.
    std::erase(paths, nullptr);
    return true;
}

WalkEnemyPaths load_enemy_paths_file(const std::string& path)
{
    WalkEnemyPaths paths;
    // A missing file returns before anything is logged, unlike one that exists but cannot be
    // opened.
    if (!paklib::p_FileExists(path))
        return paths;
    engine::PakIFStream in;
    if (!in.open(path)) {
        log_walk_error("cannot open the enemy paths ", path);
        return paths;
    }
    try {
        // A read that fails within a point or rotation is not passed up by the readers, so the
        // stream's own state is tested too.
        if (!read_enemy_paths(in, paths) || in.fail()) {
            log_walk_error("the enemy paths ", path, " are damaged; the scene has no enemies");
            paths.clear();
        }
    } catch (const std::exception& error) {
        // Paths read before the exception are dropped too, so a scene never starts with part of
        // its enemies.
        log_walk_error("the enemy paths ", path, " cannot be read (", error.what(), "); the scene has no enemies");
        paths.clear();
    }
    return paths;
}

bool save_enemy_paths_file(const std::string& path, const WalkEnemyPaths& paths)
{
    io::OFStream out;
    if (!out.open_replacing(path)) {
        log_walk_error("cannot write the enemy paths ", path);
        return false;
    }
    write_enemy_paths(out, paths);
    // The order matters: commit is not called once a write has failed, so a broken file can't
    // replace the old one.
    if (out.fail() || !out.commit()) {
        log_walk_error("writing the enemy paths ", path, " failed; the old file stays");
        return false;
    }
    return true;
}

} // namespace korvo::walk
