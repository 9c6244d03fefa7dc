// Laying out wrapped text in a text spot, for texts of 500 to 8,000 characters of a
// system font, in a 300-pixel column (paragraphs of about 130 characters) and in one
// column as wide as the text (a single line), against references in the same run:
//   - the glyph advances alone: one pass summing the kerned advance of every
//     character, the least any layout must do;
//   - the layout that measures every prefix of a line with string_width, the naive
//     form whose cost grows with the square of the line length.
// Linear growth shows as a flat rate of characters per second across the sizes; the
// text spot's rate should stay within a small factor of the advances', in both columns.
#include "framework/sys_font.h"
#include "engine/gui/text_spot.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int narrow = 300;
constexpr int single_line = 1 << 30;

const std::shared_ptr<fw::SysFont>& font()
{
    static const auto f = std::make_shared<fw::SysFont>("Arial", 16);
    return f;
}

// Paragraphs in the narrow column; one paragraph in the single line.
std::wstring sample_text(std::size_t length, int column)
{
    static const std::wstring words[] = {L"the ",      L"lantern ", L"hides ",  L"behind ",   L"an ",
                                         L"old ",      L"clock, ",  L"where ",  L"Victoria ", L"left ",
                                         L"her ",      L"keys.\n",  L"Look ",   L"closer: ",  L"AVATAR ",
                                         L"wallpaper ", L"of ",     L"faded ",  L"roses "};
    std::wstring text;
    for (std::size_t i = 0; text.size() < length; ++i)
        text += words[i % std::size(words)];
    text.resize(length);
    if (column == single_line)
        for (wchar_t& c : text)
            if (c == L'\n')
                c = L' ';
    return text;
}

void BM_text_spot_layout(benchmark::State& state)
{
    const int column = int(state.range(1));
    const std::wstring text = sample_text(std::size_t(state.range(0)), column);
    korvo::engine::TextSpot spot;
    spot.set_font(font());
    spot.set_text(text);
    int width = column;
    for (auto _ : state) {
        spot.set_dimensions({width, 0}); // drops the lines
        benchmark::DoNotOptimize(spot.text_extent());
        width ^= 1;
    }
    state.counters["lines"] = spot.line_count();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_glyph_advances(benchmark::State& state)
{
    const int column = int(state.range(1));
    const std::wstring text = sample_text(std::size_t(state.range(0)), column);
    const fw::Font& f = *font();
    for (auto _ : state) {
        int64_t units = 0;
        wchar_t previous = 0;
        for (wchar_t c : text) {
            units += f.advance_units(c, previous);
            previous = c;
        }
        benchmark::DoNotOptimize(f.units_to_width(units));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Wraps at the last space before the overflowing character, measuring
// text[line start, i] afresh at every character.
void BM_prefix_measuring_layout(benchmark::State& state)
{
    const int column = int(state.range(1));
    const std::wstring text = sample_text(std::size_t(state.range(0)), column);
    const fw::Font& f = *font();
    for (auto _ : state) {
        int lines = 0;
        std::size_t start = 0, space = std::wstring::npos;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L' ')
                space = i;
            if (text[i] == L'\n') {
                ++lines, start = i + 1, space = std::wstring::npos;
                continue;
            }
            if (f.string_width(std::wstring_view(text).substr(start, i + 1 - start)) > column) {
                if (space != std::wstring::npos)
                    start = space + 1, space = std::wstring::npos;
                else
                    start = i;
                ++lines;
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

void sizes(benchmark::internal::Benchmark* b)
{
    for (int column : {narrow, single_line})
        for (int length : {500, 1000, 2000, 4000, 8000})
            b->Args({length, column});
}

BENCHMARK(BM_glyph_advances)->Apply(sizes);
BENCHMARK(BM_text_spot_layout)->Apply(sizes);
BENCHMARK(BM_prefix_measuring_layout)->Apply(sizes);

BENCHMARK_MAIN();
