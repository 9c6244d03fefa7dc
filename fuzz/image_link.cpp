// Image link files (".ilnk"): the parse never fails, and the atlas path a link names
// never leaves the data root.
#include <string>
#include <string_view>

#include "imaging/images/image_link.h"
#include "fuzz/support/fuzz_support.h"
#include "k/io/file.h"

using namespace korvo;

void fuzz_seeds(fuzz::Seeds& seeds)
{
    seeds.add("crlf.ilnk", "texture=..\\gui_atlas.png\r\nrect=10,20,64,32\r\n");
    seeds.add("lf.ilnk", "rect=0,0,64,32\ntexture=atlas.png");
    seeds.add("three.ilnk", "rect=1,2,3\ntexture=..\\..\\..\\a.png\n");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const fw::ImageLink link = fw::parse_image_link(bytes);
    fuzz::check(link.texture.size() <= 1024, "a texture name longer than the bytes read");
    const std::string texture = fw::image_link_texture_path("data/gui/button.png", link.texture);
    fuzz::check(texture.empty() || korvo::path_stays_in_root(texture), "an atlas path outside the data");
    return 0;
}
