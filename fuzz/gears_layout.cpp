// The gears' layout file as the layout editor writes it (the "points" and "ends" of an
// entry): whatever it holds, put into an entry it gives a board that is made, played and
// drawn without a crash, and the layout written from that board reads back to the very
// same numbers, so that a second write gives the same bytes.
#include <filesystem>
#include <fstream>
#include <string>

#include "data_access/xml_attributes_reader.h"
#include "framework/graphics.h"
#include "fuzz/support/fuzz_support.h"
#include "game/minigames/gears/gears.h"
#include "imaging/images/memory_image.h"

namespace {

using namespace korvo;

// The rest of an entry: two kinds of gears, loose ones of each, and the landing's speeds.
std::string entry_with(std::string_view layout)
{
    return "<mini_games><gears_0 gears_images_dir='g' catch_gears_by_out_box='true' game_field_border='g/b'>"
           "<gear_attach distance='30' initial_speed='1' speed_max='4' acceleration='8' back_acceleration='8'/>"
           "<gear_shadow_shift free='6;8' attached='2;3'/><gears alpha_min='100'>"
           "<tooth h='4' l0='3.1415927' l1='2' d='3.1415927'/><gear0 image='big' n='16' num='2'/>"
           "<gear1 image='small' n='8' num='2'/></gears><game_field min='800;100' max='900;500'/>" +
           std::string(layout) + "</gears_0></mini_games>";
}

std::shared_ptr<gears::GearsSettings> settings_of(std::string_view layout)
{
    engine::XmlReader reader;
    reader.load_from_text(entry_with(layout));
    auto s = std::make_shared<gears::GearsSettings>();
    s->load(reader, "gears_0");
    return s;
}

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    seeds.add("layout", "<points\n  point0 = \"100; 300\"\n  point1 = \"138.25; 300\"\n  point2 = \"176; 300\"\n/>\n\n"
                        "<ends>\n  <start point=\"0\" gear=\"0\" speed = \"1.5\"/>\n"
                        "  <finish point=\"2\" gear=\"0\"/>\n</ends>\n");
    seeds.add("digits", "<points point0='0.1;0.2' point1='1e-40;-0' point2='12345.678;3.4028235e38'/>"
                        "<ends><start point='2' gear='1' speed='-0.3'/><finish point='0' gear='0'/></ends>");
    seeds.add("no numbers", "<points point0='nan;inf' point1='-inf;x'/><ends><start point='0' gear='0' "
                            "speed='nan'/><finish point='1' gear='1'/></ends>");
    seeds.add("broken ends", "<points point0='1;1'/><ends><start point='5' gear='-1'/></ends>");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    const std::string_view layout(reinterpret_cast<const char*>(data), size);
    const std::shared_ptr<gears::GearsSettings> s = settings_of(layout);
    int x = 0;
    s->set_host_hooks([&x] { return math::Vector2I{x, 300}; }, [] {}, [] {});
    gears::Gears game;
    game.create(s, nullptr);
    fw::MemoryImage canvas(64, 64);
    fw::Graphics graphics(&canvas);
    for (int frame = 0; frame < 20; ++frame) {
        x = frame * 41 % 1024;
        if (frame % 4 == 0)
            game.select_press();
        if (frame % 4 == 2)
            game.select_release();
        game.update(0.05f);
        game.draw(graphics);
    }
    (void)game.complete();

    // The written layout reads back to the same numbers: written again, the same bytes.
    const std::string first = game.points_text();
    gears::Gears again;
    again.create(settings_of(first), nullptr);
    fuzz::check(again.points_text() == first, "the written layout reads back different");
    const std::string file = (fuzz::scratch_dir() / "gears_points.xml").string();
    fuzz::check(game.save_points(file), "the layout could not be saved");
    fuzz::check(read_all(file) == first, "the saved layout holds other bytes than were written");
    return 0;
}
