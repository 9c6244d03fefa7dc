// The layer images the object-data tool reads (PNG): an image that loads is written,
// and the written file loads back with the same pixels.
#include <fstream>
#include <string>

#include "imaging/images/memory_image.h"
#include "fuzz/support/fuzz_support.h"
#include "png_file.h"

namespace {

using namespace korvo;
namespace images = game::logic::objs_from_images;

} // namespace

// Loads the input as a PNG, saves it and loads the copy, then compares size and pixels of the two
// images. An input that does not load ends the run quietly, but once it has loaded, a failed save
// or second load is an error. The seeds are one generated image and the sample PNG parts, and the
// files pass through the scratch folder.
void fuzz_seeds(fuzz::Seeds& seeds)
{
    fuzz::clear_scratch_dir();
    fw::MemoryImage image;
    image.Create(5, 3);
    // Values run from 0x10203040 to 0x52A0F140 in the last pixel, so alpha is never zero and the
    // comparison below is exact for this seed.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.GetBits()[y * 5 + x] = 0x10203040u * std::uint32_t(x + 1) + std::uint32_t(y) * 0x01000000u;
    const std::string path = (fuzz::scratch_dir() / "seed.png").string();
    if (images::save_png_file(path, image))
        seeds.add_file(path);
    // Cleared only after add_file has been given the path.
    fuzz::clear_scratch_dir();
    seeds.add_tree(fuzz::sample_data_dir() / "Gui" / "Objects" / "Representations" / "Parts", {".png"});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    fuzz::clear_scratch_dir();
    const std::string input = (fuzz::scratch_dir() / "input.png").string();
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    fw::MemoryImagePtr image = images::load_png_file(input);
    if (!image)
        return 0;
    const std::string saved = (fuzz::scratch_dir() / "saved.png").string();
    fuzz::check(images::save_png_file(saved, *image), "a loaded image cannot be saved");
    fw::MemoryImagePtr again = images::load_png_file(saved);
    // Sizes must agree before the loop, which uses one index for both buffers.
    fuzz::check(again && again->GetWidth() == image->GetWidth() && again->GetHeight() == image->GetHeight(),
                "a saved image loads back another size");
    const std::size_t pixels = std::size_t(image->GetWidth()) * std::size_t(image->GetHeight());
    for (std::size_t i = 0; i < pixels; ++i) {
        // For example, 0x00FF0000 matches 0x00000000, but 0x01FF0000 does not match 0x01000000.
        const std::uint32_t a = image->GetBits()[i], b = again->GetBits()[i];
        // Fully transparent pixels may keep any colour.
        fuzz::check(a == b || ((a >> 24) == 0 && (b >> 24) == 0), "a saved image loads back other pixels");
    }
    return 0;
}
