// Skin files: any file reads, and typed readings of any value it gives (numbers, flags,
// points, sizes, colours, paths) are safe. (Values read once stay in the property tree,
// which answers later skins first, so the file's text is not checked against them.)
#include <exception>
#include <fstream>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/xml_seeds.h"
#include "engine/gui/skin.h"

namespace {

using namespace korvo;

void typed_readings(const engine::Skin& skin, const std::string& node, const std::string& attr)
{
    try {
        skin.int_value(node, attr, 1);
    } catch (const std::exception&) {
    }
    try {
        skin.float_value(node, attr, 0.5f);
    } catch (const std::exception&) {
    }
    try {
        skin.boolean(node, attr, false);
        skin.position(node);
        skin.dimensions(node);
        skin.offset(node);
        skin.color(node);
        skin.path(node);
    } catch (const std::exception&) {
    }
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    seeds.add("skin.xml", R"(<skin><menu visible_pixel_alpha="128"><game x="10" y="-4" width="640" height="480"
 color="255 128 0 255" path="images/back.png" enabled="true" scale="1.5">text</game></menu></skin>)");
    fuzz::add_xml_seeds(seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    fuzz::clear_scratch_dir();
    const std::string path = (fuzz::scratch_dir() / "skin.xml").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    engine::Skin skin(path, false);
    std::size_t looked = 0;
    for (const auto& [key, value] : skin.file_values()) {
        if (++looked > 256)
            break;
        const std::size_t at = key.rfind("/@");
        if (at == std::string::npos)
            continue; // element text
        const std::string node = key.substr(0, at), attr = key.substr(at + 2);
        skin.string(node, attr, "");
        typed_readings(skin, node, attr);
    }
    return 0;
}
