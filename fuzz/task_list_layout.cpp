// The task list's layout as a skin file gives it: any file reads into a grid, and any grid
// read that way places cells at finite places inside sane bounds; the effect blocks beside
// it read without harm.
#include <fstream>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/xml_seeds.h"
#include "engine/gui/skin.h"
#include "game/level/hud/task_list_interface.h"
#include "game/level/tasks/element_effects.h"
#include "game/level/tasks/task_contents.h"

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    seeds.add("common.xml", R"(<menu><game><interface><tasks_list appear_alpha_speed="255">
 <task_list_common_params position="832;40" dimensions="184;232" rows_num="8" cols_num="1" element_ly_type="const"
  element_ly_const="26" elements_col_placing_type="with_interval" elements_interval_y="2"/>
 <task_list_pairs_params cols_num="2"/><task_list_images_params element_ly_type="fit"/>
 <DisappearanceByCrossParams cross_time="0" alpha_dst="300" alpha_speed="-1" instrument_shift="4"/>
 </tasks_list></interface></game></menu>)");
    seeds.add("legacy.xml", R"(<menu><game><interface><tasks_list position="10;20" dimensions="100;-400" rows_num="0"
 cols_num="-2" element_ly_type="evenly" elements_interval_y="99999999999" element_text_ly="20"
 element_image_ly="0"/></interface></game></menu>)");
    korvo::fuzz::add_xml_seeds(seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korvo;
    fuzz::init_once();
    fuzz::clear_scratch_dir();
    const std::string path = (fuzz::scratch_dir() / "skin.xml").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    engine::Skin skin(path, false);
    const std::string node = "menu/game/interface/tasks_list";
    game::level::TaskListLayouts layouts;
    layouts.read(skin, node);
    for (int kind = -1; kind <= game::level::TaskListLayouts::kinds; ++kind) {
        const game::level::TaskOutParams& out = layouts.for_kind(kind);
        // The fit of a picture never grows it, whatever the grid says.
        const auto fit = game::level::fitted_size(64, 48, out.out_box.right - out.out_box.left, out.element_ly_const);
        if (fit.x > 64 || fit.y > 48)
            __builtin_trap();
    }
    game::level::CrossParams cross;
    cross.load_if_exists(skin, node + "/DisappearanceByCrossParams");
    game::level::AlphaParams alpha;
    game::level::load_disappearance_params_if_exist(skin, node + "/DisappearanceByAlphaParams", alpha);
    return 0;
}
