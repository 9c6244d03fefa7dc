// The mini-games' settings from a registry text: every entry of the file, read as each
// built game's settings, stays within its bounds, a puzzle-rotation game made from it can
// be played and asked whether it is won, and so can every other game the factory makes,
// with its prepared data where it has some.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "data_access/xml_attributes_reader.h"
#include "fuzz/support/fuzz_support.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/frame/mini_game_factory.h"
#include "game/minigames/painter/mini_game_painter.h"
#include "game/minigames/puzzle_rotation/puzzle_rotation.h"

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    seeds.add("rotation", "<mini_games><puzzle_rotation_0 screen_skin_name='PuzzleRotation' graphics_dir='g' "
                          "board_pos='10;20' board_rows_cols='3;4' cell_size='50;50' time_up='0.2' time_down='0'>"
                          "<rotation accel_abs='10' speed_max_abs='5' back_accel_abs='10'/></puzzle_rotation_0>"
                          "</mini_games>");
    seeds.add("painter", "<mini_games><painter_0 graphics_dir='data/Gui/MiniGames/painter'/></mini_games>");
    seeds.add("board", "<mini_games><board_recovery_0 graphics_dir='g' end_graphics_source='g/end' brush_size='1e9'>"
                       "<lines><line0 end0_position='10;20' end1_position='1e30;-7.5' indicator_pos='3'/>"
                       "<line1 end0_position='nan;nan' end1_position='0;0'/></lines></board_recovery_0></mini_games>");
    seeds.add("huge", "<mini_games><x board_rows_cols='2147483647;-5' cell_size='0;0' time_up='-1'/></mini_games>");
    seeds.add_file(korvo::fuzz::source_dir() / "data-src" / "levels" / "mini_games.xml");
}

namespace {

using namespace korvo;

// The entries of the text, each once.
std::vector<std::string> entries_of(const engine::XmlReader& reader)
{
    std::vector<std::string> entries;
    for (const auto& [key, value] : reader.values()) {
        const std::size_t slash = key.find('/');
        if (slash == std::string::npos)
            continue;
        std::string entry = key.substr(0, slash);
        if (std::find(entries.begin(), entries.end(), entry) == entries.end())
            entries.push_back(std::move(entry));
    }
    return entries;
}

void play_entry(const engine::XmlReader& reader, const std::string& entry)
{
    mini_game_painter::MiniGamePainterSettings painter;
    painter.load(reader, entry);

    auto settings = std::make_shared<puzzle_rotation::PuzzleRotationSettings>();
    settings->load(reader, entry);
    const int side_max = puzzle_rotation::PuzzleRotationSettings::grid_side_max;
    fuzz::check(settings->rows >= 0 && settings->rows <= side_max, "rows beyond their bounds");
    fuzz::check(settings->columns >= 0 && settings->columns <= side_max, "columns beyond their bounds");
    int x = 0;
    settings->set_host_hooks([&x] { return math::Vector2I{x, x / 2}; }, [] {}, [] {});
    puzzle_rotation::PuzzleRotation game;
    game.create(settings, nullptr);
    fuzz::check(game.elements().size() == std::size_t(settings->rows) * std::size_t(settings->columns),
                "a board of another size than its settings");
    for (int frame = 0; frame < 40; ++frame) {
        x = frame * 37 % 700;
        if (frame % 3 == 0)
            game.select_press();
        if (frame % 5 == 0)
            game.context_press();
        game.update(frame % 7 == 0 ? 0.0f : 0.05f);
        for (const auto& element : game.elements())
            fuzz::check(element->rotation() >= 0 && element->rotation() < 4, "a rotation outside 0 to 3");
    }
    (void)game.complete();

    // Every other game the factory makes, with its own settings from the same entry: the
    // pointer wanders, the buttons go down and up, and time passes, paused now and then.
    for (int type = 0; type < game::minigames::mini_game_type_count; ++type) {
        if (type == game::minigames::mini_game_puzzle_rotation)
            continue;
        const auto any_settings = game::minigames::create_mini_game_settings(type);
        std::unique_ptr<game::minigames::MiniGameBase> any_game = game::minigames::create_mini_game(type);
        if (!any_settings || !any_game)
            continue;
        any_settings->set_host_hooks([&x] { return math::Vector2I{x, 768 - x}; }, [] {}, [] {});
        any_settings->load(reader, entry);
        // The associations build text controls, which need a running application; their
        // settings are read all the same.
        if (type == game::minigames::mini_game_associations)
            continue;
        const auto precompute = game::minigames::create_mini_game_precompute_data(type);
        if (precompute)
            precompute->compute(any_settings);
        any_game->create(any_settings, precompute);
        for (int frame = 0; frame < 30; ++frame) {
            x = frame * 53 % 1024;
            if (frame % 4 == 0)
                any_game->select_press();
            if (frame % 4 == 2)
                any_game->select_release();
            if (frame % 9 == 0)
                any_game->context_press();
            if (frame % 9 == 1)
                any_game->context_release();
            if (frame == 12)
                any_game->pause();
            if (frame == 15)
                any_game->resume();
            any_game->update(frame % 7 == 0 ? 0.0f : 0.05f);
        }
        (void)any_game->complete();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    engine::XmlReader reader;
    reader.load_from_text(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<std::string> entries = entries_of(reader);
    for (const std::string& entry : entries)
        play_entry(reader, entry);
    if (entries.empty())
        play_entry(reader, "");
    return 0;
}
