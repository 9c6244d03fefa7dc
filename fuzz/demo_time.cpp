// The time a player types into a playback's jump dialog: any text is either refused or
// read as a time that is not negative, and the shown form of a time reads back as the
// same whole seconds. The input is the text as UTF-16 units, low byte first.
#include <string>

#include "framework/app_base.h"
#include "fuzz/support/fuzz_support.h"

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    auto wide = [](const std::string& text) {
        std::string bytes;
        for (char c : text)
            bytes += c, bytes += '\0';
        return bytes;
    };
    seeds.add("seconds.txt", wide("95"));
    seeds.add("fraction.txt", wide(" 6.25 "));
    seeds.add("minutes.txt", wide("1:35"));
    seeds.add("refused.txt", wide("1:60"));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvo::fuzz::init_once();
    std::wstring text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text += wchar_t(data[i] | (data[i + 1] << 8));
    const auto ms = fw::AppBase::parse_demo_time(text);
    if (!ms)
        return 0;
    korvo::fuzz::check(*ms >= 0, "a typed time is negative");
    const auto shown = fw::AppBase::parse_demo_time(fw::AppBase::format_demo_time(*ms));
    korvo::fuzz::check(shown && *shown == *ms / 1000 * 1000, "the shown form of a time reads back otherwise");
    return 0;
}
