// Image-font descriptors: any text parses or fails with its error, never crashes; a font
// that parses measures and draws any characters.
#include <memory>
#include <string>

#include "framework/graphics.h"
#include "framework/image_font.h"
#include "imaging/images/memory_image.h"
#include "fuzz/support/fuzz_support.h"

using namespace korvo;

// Loads the input as a font descriptor whose images come from memory, then measures and draws a
// fixed string with the resulting font. A descriptor that fails to load must leave an error
// message, and the run ends there. One that loads is shared with an ImageFont, which is drawn
// through a Graphics onto a small canvas.
void fuzz_seeds(fuzz::Seeds& seeds)
{
    seeds.add("font.txt", "# a small font\n"
                          "SetDefaultPointSize 12\n"
                          "CreateLayer Main\n"
                          "LayerSetImage Main \"sheet.png\"\n"
                          "LayerSetAscent Main 10\n"
                          "LayerSetPointSize Main 12\n"
                          "LayerSetCharWidths Main [\"A\" \"V\" \"\xe4\xb8\x80\"] [8 9 10]\n"
                          "LayerSetImageMap Main [\"A\" \"V\" \"\xe4\xb8\x80\"] [[0 0 8 12] [8 0 8 12] [16 0 10 14]]\n"
                          "LayerSetCharOffsets Main [\"A\" \"V\" \"\xe4\xb8\x80\"] [[0 -10] [0 -10] [0 -12]]\n"
                          "LayerSetKerningPairs Main [\"AV\"] [-2]\n"
                          "CreateLayerFrom Copy Main\n"
                          "LayerSetCharWidths Copy [\"A\"] [3]\n");
    seeds.add("empty.txt", "");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    auto sheet = std::make_shared<fw::MemoryImage>(32, 16);
    sheet->Fill(0xFFFFFFFF);
    auto font_data = std::make_shared<fw::FontData>();
    // Answers only the "fonts/" folder given to load_text joined with the seed's "sheet.png"; any
    // other name gets a null image, so descriptors naming other pictures are tried too.
    font_data->set_image_loader([&](const std::string& path) {
        return path == "fonts/sheet.png" ? std::static_pointer_cast<fw::Image>(sheet) : nullptr;
    });
    if (!font_data->load_text(std::string(reinterpret_cast<const char*>(data), size), "fonts/")) {
        fuzz::check(!font_data->error().empty(), "a descriptor that fails says why");
        return 0;
    }
    // Mixes the seed's kerned pair "AV" and its third character, U+4E00 (the bytes E4 B8 80 in
    // UTF-8), with a space, x and U+FFFF, which the seed does not define.
    const std::wstring text = L"AV\x4E00 x\xFFFF";
    auto font = std::make_shared<fw::ImageFont>(font_data);
    (void)font->string_width(text);
    fw::MemoryImage target(48, 24);
    {
        fw::Graphics g(&target);
        g.SetFont(font);
        g.DrawString(text, 2, 14);
    }
    return 0;
}
