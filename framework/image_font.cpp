// Image fonts: the descriptor reader, the layers' paged character tables and drawing.
#include "framework/image_font.h"

#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "data_access/pak_interface.h"
#include "k/log.h"

#include <algorithm>
#include <cmath>
#include <codecvt>
#include <cwctype>
#include <fstream>
#include <locale>
#include <mutex>
#include <string_view>

namespace fw {

namespace {

// Receives two reports: the descriptor line that stopped a load, and a scaled layer that had to be
// shrunk to fit its sheet.
korvo::LogChannel log_font("fw.font", korvo::log_kind_warning);

// The line's characters into `out` (its old contents go).
void widen(std::string_view utf8, std::wstring& out)
{
    out.clear();
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = utf8[i];
        char32_t cp = c;
        int n = 0;
        // The lead byte gives its own payload bits and the number of bytes to follow. For C3 A9, c
        // & 31 is 3 and n is 1, and the loop below makes 3 << 6 | 0x29 = 0xE9.
        if (c >= 0xF0) cp = c & 7, n = 3;
        else if (c >= 0xE0) cp = c & 15, n = 2;
        else if (c >= 0xC0) cp = c & 31, n = 1;
        ++i;
        // The test on i ends a sequence cut short by the end of the line instead of reading past
        // it.
        for (int k = 0; k < n && i < utf8.size(); ++k, ++i)
            cp = cp << 6 | (utf8[i] & 63);
        out.push_back(wchar_t(cp));
    }
}

// The integer a whole word spells, read as the standard conversion reads one (leading
// white space, an optional sign, decimal digits); false for any other word and for one
// beyond the range of a 64-bit integer, which are texts.
bool read_integer(const wchar_t* p, const wchar_t* end, long long& out)
{
    while (p < end && std::iswspace(wint_t(*p)))
        ++p;
    bool negative = false;
    if (p < end && (*p == L'+' || *p == L'-')) {
        negative = *p == L'-';
        ++p;
    }
    if (p == end)
        return false;
    // A negative number may be one larger in magnitude than a positive one, so the limit depends
    // on the sign.
    const unsigned long long limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    unsigned long long v = 0;
    for (; p < end; ++p) {
        if (*p < L'0' || *p > L'9')
            return false;
        const unsigned long long digit = unsigned(*p - L'0');
        // Tested before multiplying, because v * 10 + digit could itself wrap. With the positive
        // limit and a last digit of 8, (limit - 8) / 10 is 922337203685477579, so a v of
        // 922337203685477580 is turned away.
        if (v > (limit - digit) / 10)
            return false;
        v = v * 10 + digit;
    }
    // The negation is done in unsigned arithmetic since the smallest 64-bit value has no positive
    // counterpart to negate.
    out = negative ? static_cast<long long>(0ull - v) : static_cast<long long>(v);
    return true;
}

// Values of one line: integers, "texts" and [lists]; false on a syntax error.
bool parse_values(const std::wstring& line, size_t& i, std::vector<DescValue>& out, bool in_list)
{
    // The index i is shared with the nested calls, so when a list returns, the scan goes on just
    // past its closing bracket.
    while (i < line.size()) {
        const wchar_t c = line[i];
        if (c == L' ' || c == L'\t' || c == L'\r') {
            ++i;
        } else if (c == L'#' && !in_list) {
            // Starts a comment only outside lists and only where a new value could begin: in a
            // list, # is an ordinary character, so a character list can name it, and a#b is one
            // word.
            return true;
        } else if (c == L']') {
            if (!in_list)
                return false;
            ++i;
            return true;
        } else if (c == L'[') {
            ++i;
            // A line's lists run over a font's characters; the lists inside them are
            // rectangles and offsets.
            std::vector<DescValue> list;
            list.reserve(in_list ? 4 : 256);
            if (!parse_values(line, i, list, true))
                return false;
            out.push_back(DescValue{DescValue::list, 0, {}, std::move(list)});
        } else if (c == L'"') {
            std::wstring text;
            for (++i; i < line.size() && line[i] != L'"'; ++i) {
                // A backslash takes the next character literally, whatever it is: \" gives a quote
                // and \n gives the letter n, not a line break.
                if (line[i] == L'\\' && i + 1 < line.size())
                    ++i;
                text.push_back(line[i]);
            }
            // A text must close on its own line; running out of characters first is a syntax
            // error.
            if (i >= line.size())
                return false;
            ++i;
            out.push_back(DescValue{DescValue::text, 0, std::move(text), {}});
        } else {
            size_t end = i;
            // A quote does not end a bare word, but a bracket does, so 12] gives the integer 12
            // and leaves the bracket for the next round. The first character is none of the stop
            // characters, so each word is at least one character long and the scan moves on.
            while (end < line.size() && line[end] != L' ' && line[end] != L'\t' && line[end] != L']' &&
                   line[end] != L'[' && line[end] != L'\r')
                ++end;
            long long v = 0;
            if (read_integer(line.data() + i, line.data() + end, v))
                out.push_back(DescValue{DescValue::integer, int64_t(v), {}, {}});
            else
                out.push_back(DescValue{DescValue::text, 0, line.substr(i, end - i), {}}); // a bare word is a text
            i = end;
        }
    }
    // Reaching the end of the line is normal at the top level but means a missing closing bracket
    // inside a list.
    return !in_list;
}

// These three accessors return a pointer into the value, or null when it is of another kind, so
// one call both tests and reads. The pointer lasts only as long as the value stays where it is.
const std::wstring* text_of(const DescValue& v) { return v.kind == DescValue::text ? &v.string : nullptr; }
const int64_t* int_of(const DescValue& v) { return v.kind == DescValue::integer ? &v.number : nullptr; }
const std::vector<DescValue>* list_of(const DescValue& v) { return v.kind == DescValue::list ? &v.items : nullptr; }

// Reads a list of exactly n integers into out. On false, out may already be partly written, so
// callers must not use it then.
bool ints(const DescValue& v, size_t n, int32_t* out)
{
    const auto* l = list_of(v);
    if (!l || l->size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const int64_t* x = int_of((*l)[i]);
        if (!x)
            return false;
        out[i] = int32_t(*x);
    }
    return true;
}

// One mutex shared by every font, held by DrawString for the whole of a draw. It is not recursive,
// so nothing called while drawing may draw a string on the same thread.
std::mutex& draw_mutex()
{
    static std::mutex m;
    return m;
}

} // namespace

// The high byte of the character picks one of the pages and the low byte the entry in it: 0x4E2D
// is entry 45 of page 78. A missing page is created here with default entries, so use this for
// writing and find for reading. Pages are separate allocations, so the reference survives the
// creation of other pages.
CharData& FontLayer::char_data(char16_t c)
{
    auto& page = pages[c >> 8];
    if (!page)
        page = std::make_unique<std::array<CharData, 256>>();
    return (*page)[c & 255];
}

// Null means only that the whole page is missing. A character that was never described but shares
// a page with one that was yields an entry with default values, so callers still have to check its
// width or rectangle.
const CharData* FontLayer::find(char16_t c) const
{
    const auto& page = pages[c >> 8];
    return page ? &(*page)[c & 255] : nullptr;
}

// Paged like the layer's characters, but the rectangles refer to scaled_image, not to the layer's
// own image. Pages added to the layer after the active layers were generated are not seen here.
const Rect* ActiveFontLayer::rect(char16_t c) const
{
    const auto& page = rects[c >> 8];
    return page ? &(*page)[c & 255] : nullptr;
}

namespace {

// A copy of a layer under a new name: every existing page, kerning maps
// included; the layer image is shared.
std::unique_ptr<FontLayer> copy_layer(const FontLayer& from, const std::wstring& name)
{
    // Pages are duplicated rather than shared, so later commands on either layer leave the other
    // alone. Fields are copied one by one: a new field of FontLayer must be added here, or copies
    // silently keep its default.
    auto l = std::make_unique<FontLayer>();
    l->name = std::string(name.begin(), name.end());
    l->required_tags = from.required_tags;
    l->excluded_tags = from.excluded_tags;
    for (size_t i = 0; i < from.pages.size(); ++i)
        if (from.pages[i])
            l->pages[i] = std::make_unique<std::array<CharData, 256>>(*from.pages[i]);
    l->color_mult = from.color_mult;
    l->color_add = from.color_add;
    l->image = from.image;
    l->draw_mode = from.draw_mode;
    l->offset_x = from.offset_x;
    l->offset_y = from.offset_y;
    l->spacing = from.spacing;
    l->min_point_size = from.min_point_size;
    l->max_point_size = from.max_point_size;
    l->point_size = from.point_size;
    l->ascent = from.ascent;
    l->ascent_padding = from.ascent_padding;
    l->height = from.height;
    l->default_height = from.default_height;
    l->line_spacing_offset = from.line_spacing_offset;
    l->base_order = from.base_order;
    return l;
}

// Bilinear copy of src_rect of source into dest_rect of dest (no blending).
void stretch_copy(const MemoryImage& source, const Rect& src, MemoryImage& dest, const Rect& to)
{
    // Also protects the clamps below, whose upper bound of width - 1 or height - 1 would fall
    // under zero. There is no other bounds check: both rectangles must lie inside their images.
    if (src.empty() || to.empty())
        return;
    const uint32_t* in = source.GetBits();
    uint32_t* out = dest.GetBits();
    const int sw = source.GetWidth();
    for (int y = 0; y < to.height; ++y)
        for (int x = 0; x < to.width; ++x) {
            // Maps the centre of a destination pixel to the source. Shrinking 4 pixels to 2
            // samples at 0.5 and 2.5, the averages of pixels 0 and 1 and of 2 and 3; enlarging 2
            // to 4 starts at -0.25, which is clamped to 0.
            const float fx = std::clamp((float(x) + 0.5f) * float(src.width) / float(to.width) - 0.5f, 0.0f,
                                        float(src.width - 1));
            const float fy = std::clamp((float(y) + 0.5f) * float(src.height) / float(to.height) - 0.5f, 0.0f,
                                        float(src.height - 1));
            const int x0 = int(fx), y0 = int(fy);
            // The right and lower neighbours stop at the edge of src, not of the image, so the
            // glyph next door in the sheet does not bleed in.
            const int x1 = std::min(x0 + 1, src.width - 1), y1 = std::min(y0 + 1, src.height - 1);
            const float ax = fx - float(x0), ay = fy - float(y0);
            auto at = [&](int px, int py) { return in[size_t(src.y + py) * size_t(sw) + size_t(src.x + px)]; };
            uint32_t p = 0;
            // Each of the four 8-bit channels, alpha included, is interpolated on its own and put
            // back at its shift.
            for (int shift = 0; shift < 32; shift += 8) {
                auto c = [&](uint32_t v) { return float(v >> shift & 255); };
                const float top = c(at(x0, y0)) * (1 - ax) + c(at(x1, y0)) * ax;
                const float bottom = c(at(x0, y1)) * (1 - ax) + c(at(x1, y1)) * ax;
                p |= uint32_t(std::lround(top * (1 - ay) + bottom * ay)) << shift;
            }
            out[size_t(to.y + y) * size_t(dest.GetWidth()) + size_t(to.x + x)] = p;
        }
}

} // namespace

// A linear search by exact name: unlike command names, layer names are case-sensitive. The pointer
// stays good while m_layers grows, since the vector holds owning pointers.
FontLayer* FontData::layer(const std::wstring& name)
{
    const std::string narrow(name.begin(), name.end());
    for (auto& l : m_layers)
        if (l->name == narrow)
            return l.get();
    return nullptr;
}

// Returns false so that a command can record its message and leave in a single statement;
// load_text logs the message with the line number.
bool FontData::fail(const char* text)
{
    m_error = text;
    return false;
}

bool FontData::load(const std::string& path)
{
    std::string text;
    if (!paklib::p_read_file(path, text))
        return fail("Cannot open the font descriptor");
    // Kept before parsing so that the log can name the file, and because reload reads the font
    // again from this path.
    m_path = path;
    const size_t slash = path.find_last_of("/\\");
    // The folder keeps its trailing separator, as image names are appended to it directly:
    // fonts/a.txt gives fonts/, and a bare file name gives an empty folder.
    return load_text(text, slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
}

// Runs the descriptor one line at a time and stops at the first line that fails. Commands from
// earlier lines stay applied, so after a false result the object holds part of a font.
bool FontData::load_text(const std::string& text, const std::string& folder)
{
    m_folder = folder;
    std::wstring wide;
    std::vector<DescValue> values;
    int number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t stop = text.find('\n', start);
        // Lets the last line count even without a newline at its end.
        if (stop == std::string::npos)
            stop = text.size();
        const std::string_view line(text.data() + start, stop - start);
        start = stop + 1;
        ++number;
        widen(line, wide);
        values.clear();
        size_t i = 0;
        if (!parse_values(wide, i, values, false)) {
            m_error = "Syntax error";
        } else if (values.empty()) {
            // A blank line or one holding only a comment gives no values and is skipped, though it
            // still counts in the line number.
            continue;
        } else if (!text_of(values[0])) {
            m_error = "Unknown Command";
        } else {
            // Must be a copy: the next statement erases the value it comes from, leaving just the
            // parameters for HandleCommand.
            const std::wstring name = *text_of(values[0]);
            values.erase(values.begin());
            if (HandleCommand(name, values))
                continue;
        }
        log_font.entry() << "font descriptor " << m_path << " line " << number << ": " << m_error << std::endl;
        return false;
    }
    return true;
}

// Handles the commands that concern the whole font first, then looks up the layer that the
// remaining ones name as their first parameter. Command names are matched in lower case, whatever
// their case in the descriptor.
bool FontData::HandleCommand(const std::wstring& raw_name, const std::vector<DescValue>& p)
{
    std::wstring name = raw_name;
    std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
    auto count = [&](size_t n) { return p.size() == n; };
    if (name == L"define") {
        // The count is tested first in this and the later checks, so p is indexed only when the
        // parameter exists; the same count then picks the message.
        if (!count(2) || !text_of(p[0]) || !text_of(p[1]))
            return fail(count(2) ? "Invalid Paramater Type" : "Invalid Number of Parameters");
        m_defines[*text_of(p[0])] = *text_of(p[1]);
        return true;
    }
    if (name == L"setdefaultpointsize") {
        if (!count(1) || !int_of(p[0]))
            return fail(count(1) ? "Invalid Paramater Type" : "Invalid Number of Parameters");
        m_default_point_size = int32_t(*int_of(p[0]));
        return true;
    }
    if (name == L"createlayer") {
        if (!count(1) || !text_of(p[0]))
            return fail(count(1) ? "Invalid Paramater Type" : "Invalid Number of Parameters");
        if (layer(*text_of(p[0])))
            return fail("Layer Already Exists");
        auto l = std::make_unique<FontLayer>();
        l->name = std::string(text_of(p[0])->begin(), text_of(p[0])->end());
        // Layers stay in order of creation, which is also the order in which they are drawn.
        m_layers.push_back(std::move(l));
        return true;
    }
    if (name == L"createlayerfrom") {
        if (!count(2) || !text_of(p[0]) || !text_of(p[1]))
            return fail(count(2) ? "Invalid Paramater Type" : "Invalid Number of Parameters");
        if (layer(*text_of(p[0])))
            return fail("Layer Already Exists");
        const FontLayer* from = layer(*text_of(p[1]));
        if (!from)
            return fail("Invalid Paramater Type");
        m_layers.push_back(copy_layer(*from, *text_of(p[0])));
        return true;
    }
    // Checked up front so that a misspelt command is reported as unknown rather than as a bad
    // parameter, and so that the code at the end may assume one of the five per-character
    // commands. A new layer command needs both an entry here and its own branch.
    static const std::wstring layer_commands[] = {
        L"layersetimage", L"layersetascent", L"layersetascentpadding", L"layersetlinespacingoffset",
        L"layersetpointsize", L"layersetdefaultheight", L"layersetspacing", L"layersetbaseorder",
        L"layersetdrawmode", L"layersetoffset", L"layersetcolormult", L"layersetcoloradd", L"layerpointrange",
        L"layerrequiretags", L"layerexcludetags", L"layersetcharwidths", L"layersetimagemap",
        L"layersetcharoffsets", L"layersetkerningpairs", L"layersetcharorders"};
    if (std::find(std::begin(layer_commands), std::end(layer_commands), name) == std::end(layer_commands))
        return fail("Unknown Command");
    // Every other command names its layer first.
    if (p.empty())
        return fail("Invalid Number of Parameters");
    if (!text_of(p[0]))
        return fail("Invalid Paramater Type");
    FontLayer* l = layer(*text_of(p[0]));
    if (!l)
        return fail("Invalid Paramater Type");

    // Ties a command name to the integer member it sets, so one loop serves all the commands that
    // take a layer and a single integer.
    struct Scalar {
        const wchar_t* name;
        int32_t FontLayer::*field;
    };
    static const Scalar scalars[] = {
        {L"layersetascent", &FontLayer::ascent},
        {L"layersetascentpadding", &FontLayer::ascent_padding},
        {L"layersetlinespacingoffset", &FontLayer::line_spacing_offset},
        {L"layersetpointsize", &FontLayer::point_size},
        {L"layersetdefaultheight", &FontLayer::default_height},
        {L"layersetspacing", &FontLayer::spacing},
        {L"layersetbaseorder", &FontLayer::base_order},
        {L"layersetdrawmode", &FontLayer::draw_mode},
    };
    for (const Scalar& s : scalars) {
        if (name != s.name)
            continue;
        if (!count(2) || !int_of(p[1]))
            return fail(count(2) ? "Invalid Paramater Type" : "Invalid Number of Parameters");
        l->*s.field = int32_t(*int_of(p[1]));
        return true;
    }
    if (name == L"layersetimage") {
        if (!count(2) || !text_of(p[1]))
            return fail(count(2) ? "Invalid Paramater Type" : "Invalid Number of Parameters");
        const std::wstring& file = *text_of(p[1]);
        const std::string path = m_folder + std::string(file.begin(), file.end());
        // Layers that name the same file share one image. A failed load is not remembered, and a
        // missing loader fails in the same way as a missing file.
        auto it = m_image_cache.find(path);
        if (it == m_image_cache.end()) {
            std::shared_ptr<Image> image = m_loader ? m_loader(path) : nullptr;
            if (!image)
                return fail("Failed to Load Image");
            it = m_image_cache.emplace(path, std::move(image)).first;
        }
        l->image = it->second;
        return true;
    }
    if (name == L"layersetoffset" || name == L"layerpointrange") {
        if (!count(3) || !int_of(p[1]) || !int_of(p[2]))
            return fail(count(3) ? "Invalid Paramater Type" : "Invalid Number of Parameters");
        // Both commands take two integers; the references choose which pair of fields receives
        // them.
        int32_t& a = name == L"layersetoffset" ? l->offset_x : l->min_point_size;
        int32_t& b = name == L"layersetoffset" ? l->offset_y : l->max_point_size;
        a = int32_t(*int_of(p[1]));
        b = int32_t(*int_of(p[2]));
        return true;
    }
    if (name == L"layersetcolormult" || name == L"layersetcoloradd") {
        int32_t c[4];
        if (!count(2) || !ints(p[1], 4, c))
            return fail(count(2) ? "Invalid Paramater Type" : "Invalid Number of Parameters");
        (name == L"layersetcolormult" ? l->color_mult : l->color_add) = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    if (name == L"layerrequiretags" || name == L"layerexcludetags") {
        if (!count(2) || !list_of(p[1]))
            return fail(count(2) ? "Invalid Paramater Type" : "Invalid Number of Parameters");
        // Tags are appended, so repeating the command adds to the earlier list instead of
        // replacing it.
        auto& tags = name == L"layerrequiretags" ? l->required_tags : l->excluded_tags;
        for (const DescValue& v : *list_of(p[1])) {
            if (!text_of(v))
                return fail("Invalid Paramater Type");
            tags.push_back(*text_of(v));
        }
        return true;
    }
    // Per-character lists: a list of one-character texts and a list of values.
    if (!count(3) || !list_of(p[1]) || !list_of(p[2]))
        return fail(count(3) ? "Invalid Paramater Type" : "Invalid Number of Parameters");
    const auto& keys = *list_of(p[1]);
    const auto& values = *list_of(p[2]);
    // The two lists are read in step: the value at position i belongs to the character at position
    // i.
    if (keys.size() != values.size())
        return fail("List Size Mismatch");
    // The rectangles are checked against the size of the image, so layersetimage has to come
    // before layersetimagemap.
    if (name == L"layersetimagemap" && !l->image)
        return fail("Layer image not set");
    const bool pairs = name == L"layersetkerningpairs", widths = name == L"layersetcharwidths",
               orders = name == L"layersetcharorders", offsets = name == L"layersetcharoffsets";
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::wstring* key = text_of(keys[i]);
        // Kerning keys hold two characters, all others one. For the pair AV the value goes into
        // the entry of A under V, which is how the width and drawing code look it up from the
        // previous character. It is stored as a signed byte, so the range is -128 to 127.
        if (!key || key->size() != (pairs ? 2u : 1u))
            return fail("Invalid Paramater Type");
        const char16_t c = char16_t((*key)[0]);
        if (widths || orders || pairs) {
            const int64_t* v = int_of(values[i]);
            if (!v)
                return fail("Invalid Paramater Type");
            if (pairs)
                l->char_data(c).kerning[char16_t((*key)[1])] = int8_t(*v);
            else if (widths)
                l->char_data(c).width = int32_t(*v);
            else
                l->char_data(c).order = int32_t(*v);
        } else if (offsets) {
            int32_t o[2];
            if (!ints(values[i], 2, o))
                return fail("Invalid Paramater Type");
            l->char_data(c).offset_x = o[0];
            l->char_data(c).offset_y = o[1];
        } else { // image map
            int32_t r[4];
            if (!ints(values[i], 4, r))
                return fail("Invalid Paramater Type");
            // The values are x, y, width and height, and a rectangle may end exactly at the
            // border: in an image 256 wide, x 250 with width 6 passes and width 7 fails.
            if (r[0] < 0 || r[1] < 0 || r[0] + r[2] > l->image->GetWidth() || r[1] + r[3] > l->image->GetHeight())
                return fail("Image rectangle out of bounds");
            l->char_data(c).image_rect = Rect{r[0], r[1], r[2], r[3]};
        }
    }
    // Replaces the default height with the lowest reach of any glyph: height 20 with a vertical
    // offset of 3 counts as 23. A layersetdefaultheight must therefore follow the map to have
    // effect, and offsets set after the map are not counted.
    if (name == L"layersetimagemap") {
        int32_t tallest = 0;
        for (const auto& page : l->pages)
            if (page)
                for (const CharData& d : *page)
                    tallest = std::max(tallest, d.image_rect.height + d.offset_y);
        l->default_height = tallest;
    }
    return true;
}

// Null data is allowed: the font then has no active layers and its metrics are zero.
ImageFont::ImageFont(std::shared_ptr<FontData> data) : m_data(std::move(data))
{
    if (m_data)
        m_point_size = m_data->m_default_point_size;
    GenerateActiveFontLayers();
}

// Rebuilds the layers that drawing and measuring use, from the point size, scale and tags. A
// change to one of these shows only after this has run again. Each active layer points into m_data
// without owning anything there, so it must also run whenever m_data is replaced.
void ImageFont::GenerateActiveFontLayers()
{
    m_active.clear();
    m_ascent = m_ascent_padding = m_height = m_line_spacing_offset = 0;
    if (!m_data)
        return;
    bool first = true;
    for (const auto& l : m_data->m_layers) {
        // Both ends of the range are inclusive, and a maximum of -1 means no upper limit.
        if (m_point_size < l->min_point_size || (l->max_point_size != -1 && m_point_size > l->max_point_size))
            continue;
        // A layer needs all of its required tags and none of its excluded ones. With no required
        // tags all_of is true, so an untagged layer is always let through.
        const bool required = std::all_of(l->required_tags.begin(), l->required_tags.end(), [&](const auto& t) {
            return std::find(m_tags.begin(), m_tags.end(), t) != m_tags.end();
        });
        const bool excluded = std::any_of(m_tags.begin(), m_tags.end(), [&](const auto& t) {
            return std::find(l->excluded_tags.begin(), l->excluded_tags.end(), t) != l->excluded_tags.end();
        });
        if (!required || excluded)
            continue;
        ActiveFontLayer& a = m_active.emplace_back();
        a.base = l.get();
        a.numerator = m_scale;
        a.denominator = 1;
        // A layer point size of 0 means it has no size of its own, so only m_scale applies to it.
        if (m_scale == 1.0 && (l->point_size == 0 || l->point_size == m_point_size)) {
            // The layer as it stands: its image and its rectangles.
            a.scaled_image = l->image;
            // Copied even when nothing is scaled, so that drawing can take its rectangles from the
            // active layer in both cases.
            for (size_t i = 0; i < l->pages.size(); ++i)
                if (l->pages[i]) {
                    a.rects[i] = std::make_unique<std::array<Rect, 256>>();
                    for (size_t j = 0; j < 256; ++j)
                        (*a.rects[i])[j] = (*l->pages[i])[j].image_rect;
                }
        } else {
            if (l->point_size != 0) {
                // At point size 24 and scale 1, a layer made for 12 gets 24 / 12, twice its size.
                a.numerator = double(m_point_size) * m_scale;
                a.denominator = double(l->point_size);
            }
            // The scaled glyphs are laid in one row; a point size far beyond the layer's
            // would ask for a sheet whose making alone stalls the game (or whose size the
            // image cannot hold), so such a layer is drawn at the largest scale that fits.
            double row = 0, row_height = 0;
            const double ratio = a.numerator / a.denominator;
            for (size_t i = 0; i < l->pages.size(); ++i)
                if (l->pages[i])
                    for (const CharData& d : *l->pages[i]) {
                        // Measures the sheet before anything is allocated: the widths add up
                        // because the glyphs stand side by side, while only the tallest sets the
                        // height.
                        row += std::max(0.0, double(d.image_rect.width) * ratio);
                        row_height = std::max(row_height, double(d.image_rect.height) * ratio);
                    }
            const double sheet = std::max(row, 1.0) * std::max(row_height, 1.0);
            if (sheet > max_scaled_sheet_pixels) {
                // The square root is taken because the factor applies to both width and height: a
                // sheet of four times the limit is shrunk by 0.5 each way.
                const double shrink = std::sqrt(max_scaled_sheet_pixels / sheet);
                log_font.entry() << "font layer " << l->name << " at point size " << m_point_size
                                 << " needs a sheet of " << sheet << " pixels; drawn at " << shrink
                                 << " of that size" << std::endl;
                a.numerator *= shrink;
            }
            int32_t x = 0, tallest = 0;
            for (size_t i = 0; i < l->pages.size(); ++i)
                if (l->pages[i]) {
                    a.rects[i] = std::make_unique<std::array<Rect, 256>>();
                    for (size_t j = 0; j < 256; ++j) {
                        const Rect& r = (*l->pages[i])[j].image_rect;
                        Rect& out = (*a.rects[i])[j];
                        // Glyphs are packed from left to right with no gap: widths 10, 0 and 12
                        // start at 0, 10 and 10, and the row ends at 22.
                        out = Rect{x, 0, std::max(0, a.scaled(r.width)), std::max(0, a.scaled(r.height))};
                        x += out.width;
                        tallest = std::max(tallest, out.height);
                    }
                }
            // At least one pixel each way, so a layer without glyphs still gets an image. It is
            // cleared because stretch_copy fills only the glyph rectangles, leaving the space
            // under shorter ones untouched.
            auto image = std::make_shared<MemoryImage>(std::max(x, 1), std::max(tallest, 1));
            image->Clear();
            Rect place;
            // The layer's image may be a view in an atlas, so the pixels are read from the image
            // at the end of the chain. If that is no memory image, or has no bits, the sheet stays
            // cleared.
            auto* source = l->image ? dynamic_cast<MemoryImage*>(const_cast<Image*>(l->image->root(&place))) : nullptr;
            if (source && source->GetBits())
                for (size_t i = 0; i < l->pages.size(); ++i)
                    if (l->pages[i])
                        for (size_t j = 0; j < 256; ++j) {
                            Rect from = (*l->pages[i])[j].image_rect;
                            // Glyph rectangles are relative to the layer's image: with the view at
                            // 100, 50 in its root, a glyph at 3, 4 is read from 103, 54.
                            from.x += place.x;
                            from.y += place.y;
                            stretch_copy(*source, from, *image, (*a.rects[i])[j]);
                        }
            if (m_force_scaled_images_white)
                for (size_t i = 0; i < image->PixelCount(); ++i)
                    image->GetBits()[i] |= 0x00FFFFFFu;
            image->BitsChanged();
            image->CommitBits();
            a.scaled_image = std::move(image);
            a.owns_image = true;
        }
        m_ascent = std::max(m_ascent, a.scaled(l->ascent));
        // A height of 0 counts as not set, and the default height takes its place.
        m_height = std::max(m_height, a.scaled(l->height ? l->height : l->default_height));
        const int32_t padding = a.scaled(l->ascent_padding), spacing = a.scaled(l->line_spacing_offset);
        // The first layer assigns instead of comparing, since both fields start at 0: paddings of
        // 3 and 5 would otherwise give 0 instead of 3, and line spacings of -2 and -1 would give 0
        // instead of -1.
        if (first) {
            m_ascent_padding = padding;
            m_line_spacing_offset = spacing;
            first = false;
        } else {
            m_ascent_padding = std::min(m_ascent_padding, padding);
            m_line_spacing_offset = std::max(m_line_spacing_offset, spacing);
        }
    }
}

bool ImageFont::reload()
{
    // A font made from text alone has no path to read again.
    if (!m_data || m_data->m_path.empty())
        return false;
    // Everything is loaded into a new object, so a failed reload leaves the font as it was. Other
    // fonts sharing the old data keep it, and the new data starts with an empty image cache, so
    // the images go through the loader again.
    auto fresh = std::make_shared<FontData>();
    fresh->set_image_loader(m_data->image_loader());
    if (!fresh->load(m_data->m_path))
        return false;
    m_data = std::move(fresh);
    // The point size returns to the descriptor's default; a size chosen since is dropped, while
    // scale and tags are kept.
    m_point_size = m_data->m_default_point_size;
    GenerateActiveFontLayers();
    m_force_scaled_images_white = false;
    return true;
}

// A shallow figure built from structure sizes and the path length; the pixels of scaled sheets are
// not added in.
int32_t ImageFont::memory_size() const
{
    int64_t size = sizeof(*this);
    if (m_data)
        size += int64_t(sizeof(FontData)) + int64_t(m_data->m_path.size()) + 1;
    size += int64_t(m_active.size()) * int64_t(sizeof(FontLayer));
    return int32_t(size);
}

// The advance of c after previous, where a previous of 0 means there is none. Layers lie on top of
// each other, so the widest one counts: advances of 9 and 11 give 11. The result starts at 0 and
// cannot go negative, even with strong kerning.
int ImageFont::char_width_kern(wchar_t c, wchar_t previous) const
{
    int width = 0;
    for (const ActiveFontLayer& a : m_active) {
        const FontLayer* l = a.base;
        const CharData* d = l->find(char16_t(c));
        if (!d)
            continue; // a character of a page the layer lacks has no width
        int w = a.scaled(d->width) + a.scaled(l->spacing);
        if (previous) {
            if (const CharData* p = l->find(char16_t(previous))) {
                auto it = p->kerning.find(char16_t(c));
                if (it != p->kerning.end())
                    w += a.scaled(it->second);
            }
        }
        width = std::max(width, w);
    }
    return width;
}

int ImageFont::char_width(wchar_t c) const { return char_width_kern(c, 0); }

// Adds up the advances with each character seeing the one before it, so AV is the width of A alone
// plus that of V kerned after A.
int ImageFont::string_width(std::wstring_view text) const
{
    int width = 0;
    wchar_t previous = 0;
    for (wchar_t c : text) {
        width += char_width_kern(c, previous);
        previous = c;
    }
    return width;
}

// Draws the whole text once per active layer, each pass starting again at x and advancing by that
// layer's own widths, so a later layer lands on top of the complete text of the earlier ones.
void ImageFont::DrawString(Graphics* g, int x, int y, std::wstring_view text, const Color& color, const Rect& clip)
{
    if (!g || !m_data)
        return;
    std::lock_guard guard(draw_mutex());
    std::wstring no_colour;
    // Characters listed in this define are not tinted. A value of (a, b) is cut to the part inside
    // the parentheses and then to ab; without parentheses the whole value is used. Commas and
    // spaces are separators and cannot be listed. The key must be in lower case, as define stores
    // it as written.
    if (auto it = m_data->m_defines.find(L"nocolorcharlist"); it != m_data->m_defines.end()) {
        std::wstring list = it->second;
        const size_t open = list.find(L'('), close = list.rfind(L')');
        if (open != std::wstring::npos && close != std::wstring::npos && close > open)
            list = list.substr(open + 1, close - open - 1);
        for (wchar_t c : list)
            if (c != L',' && c != L' ')
                no_colour.push_back(c);
    }
    Image* dest = g->destination;
    for (const ActiveFontLayer& a : m_active) {
        const FontLayer* l = a.base;
        // A layer without an image draws nothing, yet it still counts in the widths and metrics.
        if (!a.scaled_image)
            continue;
        int pen = x;
        wchar_t previous = 0;
        for (wchar_t c : text) {
            const CharData* d = l->find(char16_t(c));
            // The pair's kerning moves the character; the previous one's advance is in
            // the pen already.
            if (previous)
                if (const CharData* p = l->find(char16_t(previous))) {
                    auto it = p->kerning.find(char16_t(c));
                    if (it != p->kerning.end())
                        pen += a.scaled(it->second);
                }
            const Rect* r = a.rect(char16_t(c));
            // A character whose page the layer lacks draws nothing.
            if (d && r && r->width > 0 && r->height > 0) {
                // Multiplies, then adds, with a ceiling of 255: a multiplier of 255, a colour of
                // 200 and an addition of 100 give 300, cut to 255.
                auto mix = [&](int32_t m, int32_t col, int32_t add) { return std::min(255, m * col / 255 + add); };
                // Unlisted characters mix all four channels. Listed ones get white, but their
                // alpha still follows the text colour, so they fade together with the rest.
                Color tint = no_colour.find(c) != std::wstring::npos
                                 ? Color(255, 255, 255,
                                         std::min(255, l->color_mult.m_alpha * color.m_alpha / 255 + l->color_add.m_alpha))
                                 : Color(mix(l->color_mult.m_red, color.m_red, l->color_add.m_red),
                                         mix(l->color_mult.m_green, color.m_green, l->color_add.m_green),
                                         mix(l->color_mult.m_blue, color.m_blue, l->color_add.m_blue),
                                         mix(l->color_mult.m_alpha, color.m_alpha, l->color_add.m_alpha));
                // A local copy, so the tint, clip and mode set for this glyph do not carry over
                // into the graphics object's own state.
                DrawState state = g->draw_state();
                state.color = tint;
                state.colorize = true;
                state.clip = clip;
                // A negative draw mode means the layer has none, and the mode already set on the
                // graphics object stays.
                if (l->draw_mode >= 0)
                    state.mode = l->draw_mode;
                dest->Blt(a.scaled_image.get(), float(pen + a.scaled(d->offset_x + l->offset_x)),
                          float(y + a.scaled(d->offset_y + l->offset_y)), *r, state, false);
            }
            // Outside the drawing test on purpose: a space has no rectangle but must still advance
            // the pen. Without an entry there is no advance, which agrees with char_width_kern.
            if (d)
                pen += a.scaled(d->width) + a.scaled(l->spacing);
            previous = c;
        }
    }
}

} // namespace fw
