// Language texts: a file that loads answers every key path, existing or not, and a
// text set in it reads back as set (a malformed file is refused by throwing).
#include <fstream>
#include <stdexcept>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/xml_seeds.h"
#include "data_access/lang_texts.h"

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    seeds.add("menu.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><menu title=\"T\"><play hint=\"h\">Play"
                          "</play></menu><objs><cup>Cup &amp; saucer</cup></objs></root>");
    seeds.add_tree(korvo::fuzz::sample_data_dir(), {".xml"});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korvo;
    fuzz::init_once();
    fuzz::clear_scratch_dir();
    const std::string path = (fuzz::scratch_dir() / "lang.xml").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    engine::LanguageText texts;
    try {
        texts.load(path);
    } catch (const std::exception&) {
        return 0;
    }
    for (const char* key : {"menu/title", "menu/play/@hint", "objs/cup", "root", "a/@b", "/@", "", "x//y"})
        (void)texts.text(key), (void)texts.text_exist(key);
    texts.set_text("fuzz/probe/@text", L"value \x416");
    fuzz::check(texts.text("fuzz/probe/@text") == L"value \x416", "a text set does not read back");
    return 0;
}
