// The movement, movement-parameter and soft-edge records of the saved games, and the
// number texts of skins and level files: any bytes read without a crash, a record that
// read whole writes back to the same bytes, and a movement read from anything advances
// a bounded number of steps without harm.
#include "fuzz/support/fuzz_support.h"
#include "game/lib/movement.h"
#include "game/lib/value_parse.h"
#include "k/exception.h"

#include <string>

namespace {
std::string bytes_of(const korvo::game::lib::Movement& m)
{
    korvo::io::MemStream out;
    out << m;
    return out.str();
}
} // namespace

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    korvo::game::lib::Movement m;
    korvo::game::lib::MovementParams p;
    p.accel_abs = 100;
    p.speed_max_abs = 50;
    p.back_accel_abs = 100;
    m.start(0, 100, p);
    m.update(0.25f);
    seeds.add("movement_v1", bytes_of(m));
    seeds.add("movement_v0", std::string(1, '\0') + bytes_of(m).substr(2));
    korvo::io::MemStream edge;
    edge << korvo::game::lib::SoftEdgeParams{40, 200, 7};
    seeds.add("soft_edge_v2", edge.str());
    seeds.add("texts", "12;7\n99999999999;-1\n1.5;2e3;x\n");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korvo;
    fuzz::init_once();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        io::MemStream in(bytes);
        game::lib::Movement m;
        in >> m;
        if (!in.fail() && bytes.size() >= 27 && bytes[0] == 1) {
            const std::string again = bytes_of(m);
            // Bools are stored as 0 or 1: only such records write back byte for byte.
            if ((bytes[1] == 0 || bytes[1] == 1) && (bytes[26] == 0 || bytes[26] == 1))
                fuzz::check(again == bytes.substr(0, 27), "a movement record writes back as it was read");
        }
        for (int i = 0; i < 64; ++i)
            m.update(1.0f / 60);
        io::MemStream params_in(bytes);
        game::lib::MovementParams params;
        params_in >> params;
        io::MemStream edge_in(bytes);
        game::lib::SoftEdgeParams edge;
        edge_in >> edge;
    } catch (const io::IOVersionException&) {
        // A record of a newer version than this reader knows.
    }
    const std::string_view text(bytes);
    game::lib::vector2i_from_string(text, false);
    game::lib::vector2f_from_string(text, false);
    game::lib::parse_int_triple(text);
    game::lib::parse_float_triple(text);
    return 0;
}
