// The paint board's stored picture, which a player's folder may hold in any state: any
// bytes decode to a whole picture of the board's size or to none, never to a part of
// one; a picture that decodes writes back and reads back to the same pixels. The first
// two bytes are the board's width and height, so that sizes other than the file's are
// tried too.
#include "fuzz/support/fuzz_support.h"
#include "game/menu/painter.h"
#include "imaging/images/memory_image.h"
#include "imaging/images/png_writer.h"
#include "k/io/file.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string picture_png(int width, int height, std::uint32_t argb)
{
    fw::MemoryImage picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y, argb ^ std::uint32_t(x * 40 + y * 7));
    const std::string path = (korvo::fuzz::scratch_dir() / "seed.png").string();
    std::string error, bytes;
    if (!fw::write_png_file(path, picture, error) || !korvo::read_file(path, bytes))
        return {};
    return bytes;
}

std::string with_size(int width, int height, const std::string& png)
{
    return std::string(1, char(width)) + std::string(1, char(height)) + png;
}

} // namespace

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    korvo::fuzz::init_once();
    const std::string png = picture_png(8, 4, 0x80FF2010u);
    seeds.add("board_size", with_size(8, 4, png));
    seeds.add("other_size", with_size(6, 4, png));
    seeds.add("cut_short", with_size(8, 4, png.substr(0, png.size() / 2)));
    seeds.add("opaque", with_size(3, 3, picture_png(3, 3, 0xFF000000u)));
    seeds.add("not_png", with_size(8, 4, "GIF89a"));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korvo;
    fuzz::init_once();
    if (size < 2)
        return 0;
    const int width = data[0], height = data[1];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::vector<std::uint32_t> pixels;
    const game::menu::PictureRead read = game::menu::decode_painter_picture(bytes, width, height, pixels);
    if (read != game::menu::PictureRead::ok) {
        fuzz::check(pixels.empty(), "a picture that is not taken leaves no pixels");
        return 0;
    }
    fuzz::check(pixels.size() == std::size_t(width) * std::size_t(height), "a taken picture has the board's size");
    fw::MemoryImage board(width, height);
    std::memcpy(board.GetBits(), pixels.data(), pixels.size() * sizeof(std::uint32_t));
    const std::string path = (fuzz::scratch_dir() / "again.png").string();
    std::string error, again;
    fuzz::check(fw::write_png_file(path, board, error) && read_file(path, again), "a taken picture can be saved");
    std::vector<std::uint32_t> reread;
    fuzz::check(game::menu::decode_painter_picture(again, width, height, reread) == game::menu::PictureRead::ok &&
                    reread == pixels,
                "a saved picture reads back to the same pixels");
    return 0;
}
