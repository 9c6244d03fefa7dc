// Input of the framework's edit widget: any stream of typed UTF-16 units, keys with
// modifiers, clipboard texts pasted in and clicks and drags leaves a text without
// control characters within the limits, and a caret and selection inside the text.
//
// The input is a list of commands, each a command byte and its operands:
//   0 unit(2): a typed UTF-16 unit        1 key(1) mods(1): a key with Shift/Control
//   2 n(1) bytes(n): the clipboard's text  3 x(1) drag(1): a click and a drag
//   4 limits(1): character and pixel limits, 0 for none
#include <algorithm>
#include <memory>
#include <string>

#include "framework/edit_widget.h"
#include "framework/font.h"
#include "framework/widget_manager.h"
#include "fuzz/support/fuzz_support.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"

using namespace korvo;

namespace {

// Widths that differ per character, so the pixel limit and the caret places matter.
class VaryingFont : public fw::Font {
public:
    int ascent() const override { return 10; }
    int descent() const override { return 3; }
    int height() const override { return 13; }
    int string_width(std::wstring_view text) const override
    {
        int w = 0;
        for (wchar_t c : text)
            w += char_width(c);
        return w;
    }
    int char_width(wchar_t c) const override { return 3 + int(std::uint32_t(c) % 7); }
    int char_width_kern(wchar_t c, wchar_t) const override { return char_width(c); }
    void DrawString(fw::Graphics*, int, int, std::wstring_view, const fw::Color&, const fw::Rect&) override {}
};

std::string command(std::initializer_list<int> bytes)
{
    std::string out;
    for (int b : bytes)
        out.push_back(char(b));
    return out;
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    namespace vk = platform::os::vk;
    // "Привет", select a word back, copy, paste twice, a pair of halves, a drag.
    seeds.add("typing.bin", command({0, 0x1F, 0x04, 0, 0x40, 0x04, 0, 0x38, 0x04, 0, 0x32, 0x04, 0, 0x35, 0x04, 0,
                                     0x42, 0x04, 1, vk::left, 3, 1, 'C', 2, 1, vk::end, 0, 1, 'V', 2, 1, 'V', 2, 0,
                                     0x3D, 0xD8, 0, 0x00, 0xDE, 3, 20, 60}));
    seeds.add("paste.bin", command({4, 0x45, 2, 5, 'a', '\t', 'b', '\n', 'c', 1, 'V', 2, 1, vk::back, 2, 1, vk::home, 1,
                                    1, vk::del, 0}));
    seeds.add("empty.bin", "");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    // The clipboard outlives an input: each starts with it empty, as its replay does.
    platform::os::set_clipboard_text("");
    namespace vk = platform::os::vk;
    fw::WidgetManager manager;
    fw::EditWidget edit(1, nullptr);
    edit.Resize(0, 0, 120, 20);
    edit.SetFont(std::make_shared<VaryingFont>());
    manager.AddWidget(&edit);
    manager.SetFocus(&edit);
    int max_chars = -1, max_pixels = -1;
    std::size_t at = 0;
    auto next = [&]() -> int { return at < size ? data[at++] : 0; };
    while (at < size) {
        switch (next() % 5) {
        case 0: {
            const int low = next();
            manager.KeyChar(std::uint16_t(low | next() << 8));
            break;
        }
        case 1: {
            const int key = next(), mods = next();
            if (mods & 1)
                manager.KeyDown(vk::shift);
            if (mods & 2)
                manager.KeyDown(vk::control);
            manager.KeyDown(key);
            manager.KeyUp(key);
            manager.KeyUp(vk::shift);
            manager.KeyUp(vk::control);
            break;
        }
        case 2: {
            const std::size_t wanted = std::size_t(next());
            const std::size_t n = std::min(wanted, size - at);
            platform::os::set_clipboard_text(std::string(reinterpret_cast<const char*>(data + at), n));
            at += n;
            break;
        }
        case 3: {
            const int x = next(), drag = next();
            manager.MouseDown(x, 10, drag & 1 ? 2 : 1);
            manager.MouseMove(x + drag - 128, 10);
            manager.MouseUp(x + drag - 128, 10, 1);
            manager.SetFocus(&edit); // a click beside the box took the keyboard away
            break;
        }
        default: {
            const int limits = next();
            max_chars = limits & 15 ? limits & 15 : -1;
            max_pixels = limits >> 4 ? (limits >> 4) * 8 : -1;
            edit.set_max_chars(max_chars);
            edit.set_max_pixels(max_pixels);
            edit.SetText(edit.GetText());
            break;
        }
        }
        const std::wstring& text = edit.GetText();
        const int length = int(text.size());
        fuzz::check(edit.cursor() >= 0 && edit.cursor() <= length, "the caret stays inside the text");
        const auto [first, last] = edit.selection();
        fuzz::check(first >= 0 && first <= last && last <= length, "the selection stays inside the text");
        fuzz::check(std::none_of(text.begin(), text.end(), [](wchar_t c) { return c < 32 || c == 127; }),
                    "no control character gets into the text");
        fuzz::check(max_chars < 0 || length <= max_chars, "the length limit holds");
        fuzz::check(max_pixels < 0 || edit.font()->string_width(text) <= max_pixels, "the pixel limit holds");
        fuzz::check(std::none_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0xD800 && c < 0xE000; }),
                    "surrogate halves are joined or dropped");
    }
    manager.RemoveWidget(&edit);
    return 0;
}
