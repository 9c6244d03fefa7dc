#include "framework/sys_font.h"

#include "framework/memory_image.h"
#include "k/log.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace fw {

namespace {

korvo::LogChannel log_font("fw.font", korvo::log_kind_warning);

constexpr int dots_per_inch = 96;

// One FreeType library, shared by every font alive: each font holds it, so that it
// outlives the last font however static objects that hold fonts are torn down.
// FreeType asks that face creation and destruction on one library be serialised;
// glyph work is done under the same lock, which costs nothing measurable for the
// few system fonts the game makes.
struct FreeType {
    FT_Library library = nullptr;
    std::mutex mutex;

    FreeType()
    {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            log_font.entry() << "FreeType could not be initialised" << std::endl;
        }
    }
    ~FreeType()
    {
        if (library)
            FT_Done_FreeType(library);
    }
};

std::shared_ptr<FreeType> freetype()
{
    static std::mutex guard;
    static std::weak_ptr<FreeType> current;
    std::lock_guard<std::mutex> lock(guard);
    std::shared_ptr<FreeType> ft = current.lock();
    if (!ft) {
        static const bool fontconfig_ready = [] {
            const bool ok = FcInit() == FcTrue;
            std::atexit([] { FcFini(); }); // fontconfig keeps caches until told to let go
            return ok;
        }();
        if (!fontconfig_ready)
            log_font.entry() << "fontconfig could not be initialised" << std::endl;
        ft = std::make_shared<FreeType>();
        current = ft;
    }
    return ft;
}

struct Match {
    std::string file;
    std::string family;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};

bool match_face(const std::string& name, bool bold, bool italic, Match& out)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        out.file = reinterpret_cast<const char*>(file);
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
            out.family = reinterpret_cast<const char*>(family);
        FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &out.weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &out.slant);
    }
    FcPatternDestroy(match);
    return ok;
}

int round_26_6(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }
int ceil_26_6(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }

struct Glyph {
    int advance = 0; // 26.6
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;
};

std::uint32_t blend(std::uint32_t dst, std::uint32_t color, unsigned coverage)
{
    const unsigned a = ((color >> 24) * coverage + 127) / 255;
    if (a == 0)
        return dst;
    const unsigned inv = 255 - a;
    const unsigned da = dst >> 24;
    const unsigned out_a = a + (da * inv + 127) / 255;
    auto channel = [&](int shift) {
        const unsigned s = (color >> shift) & 0xFF;
        const unsigned d = (dst >> shift) & 0xFF;
        return (s * a + d * inv + 127) / 255;
    };
    return (out_a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

} // namespace

struct SysFont::Impl {
    std::shared_ptr<FreeType> ft = freetype();
    FT_Face face = nullptr;
    bool embolden = false;
    bool oblique = false;
    std::unordered_map<char32_t, Glyph> glyphs;

    ~Impl()
    {
        if (face) {
            std::lock_guard<std::mutex> lock(ft->mutex);
            FT_Done_Face(face);
        }
    }

    // Caller holds the FreeType lock.
    const Glyph& glyph(char32_t c)
    {
        auto it = glyphs.find(c);
        if (it != glyphs.end())
            return it->second;
        Glyph g;
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
            FT_GlyphSlot slot = face->glyph;
            if (embolden)
                FT_GlyphSlot_Embolden(slot);
            if (oblique)
                FT_GlyphSlot_Oblique(slot);
            g.advance = static_cast<int>(slot->advance.x);
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
                const FT_Bitmap& bm = slot->bitmap;
                g.left = slot->bitmap_left;
                g.top = slot->bitmap_top;
                g.width = static_cast<int>(bm.width);
                g.rows = static_cast<int>(bm.rows);
                g.coverage.resize(static_cast<std::size_t>(g.width) * g.rows);
                for (int y = 0; y < g.rows; ++y) {
                    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
                    std::copy(row, row + g.width, g.coverage.begin() + static_cast<std::ptrdiff_t>(y) * g.width);
                }
            }
        }
        return glyphs.emplace(c, std::move(g)).first->second;
    }

    int kerning(char32_t previous, char32_t c) const
    {
        if (!FT_HAS_KERNING(face))
            return 0;
        FT_Vector delta{0, 0};
        if (FT_Get_Kerning(face, FT_Get_Char_Index(face, previous), FT_Get_Char_Index(face, c), FT_KERNING_DEFAULT,
                           &delta) != 0)
            return 0;
        return static_cast<int>(delta.x);
    }
};

SysFont::SysFont(App* /*app*/, const std::string& face_name, int point_size, int charset, bool bold, bool italic,
                 bool underline)
    : SysFont(face_name, point_size, charset, bold, italic, underline)
{
}

SysFont::SysFont(const std::string& face_name, int point_size, int charset, bool bold, bool italic, bool underline)
    : m_face_name(face_name),
      m_point_size(point_size),
      m_charset(charset),
      m_bold(bold),
      m_italic(italic),
      m_underline(underline),
      m_impl(std::make_unique<Impl>())
{
    open();
}

SysFont::~SysFont() = default;

void SysFont::open()
{
    FreeType& ft = *m_impl->ft;
    if (!ft.library)
        return;
    std::lock_guard<std::mutex> lock(ft.mutex);
    Match match;
    const std::string wanted = m_face_name.empty() ? std::string("sans-serif") : m_face_name;
    for (const std::string& name : {wanted, std::string("sans-serif")}) {
        if (!match_face(name, m_bold, m_italic, match))
            continue;
        FT_Face face = nullptr;
        if (FT_New_Face(ft.library, match.file.c_str(), match.index, &face) != 0)
            continue;
        m_impl->face = face;
        break;
    }
    if (!m_impl->face) {
        log_font.entry() << "no installed face could be loaded for '" << m_face_name << "'" << std::endl;
        return;
    }
    m_file = match.file;
    m_family = match.family;
    m_impl->embolden = m_bold && match.weight < FC_WEIGHT_DEMIBOLD;
    m_impl->oblique = m_italic && match.slant == FC_SLANT_ROMAN;
    const int points = std::clamp(m_point_size, 1, 1000);
    FT_Set_Char_Size(m_impl->face, 0, static_cast<FT_F26Dot6>(points) * 64, dots_per_inch, dots_per_inch);
    const FT_Size_Metrics& metrics = m_impl->face->size->metrics;
    m_ascent = ceil_26_6(metrics.ascender);
    m_descent = ceil_26_6(-metrics.descender);
    m_line_gap = std::max(0, round_26_6(metrics.height) - (m_ascent + m_descent));
}

bool SysFont::is_valid() const { return m_impl->face != nullptr; }

int SysFont::char_width(wchar_t c) const
{
    if (!is_valid())
        return 0;
    std::lock_guard<std::mutex> lock(m_impl->ft->mutex);
    return round_26_6(m_impl->glyph(static_cast<char32_t>(c)).advance);
}

int SysFont::char_width_kern(wchar_t c, wchar_t previous) const
{
    if (!is_valid())
        return 0;
    std::lock_guard<std::mutex> lock(m_impl->ft->mutex);
    FT_Pos advance = m_impl->glyph(static_cast<char32_t>(c)).advance;
    if (previous)
        advance += m_impl->kerning(static_cast<char32_t>(previous), static_cast<char32_t>(c));
    return round_26_6(advance);
}

int SysFont::string_width(std::wstring_view text) const
{
    if (!is_valid())
        return 0;
    std::lock_guard<std::mutex> lock(m_impl->ft->mutex);
    FT_Pos width = 0;
    char32_t previous = 0;
    for (wchar_t w : text) {
        const auto c = static_cast<char32_t>(w);
        if (previous)
            width += m_impl->kerning(previous, c);
        width += m_impl->glyph(c).advance;
        previous = c;
    }
    return round_26_6(width);
}

void SysFont::draw_string(const FontSurface& surface, int x, int y, std::wstring_view text, std::uint32_t color) const
{
    if (!is_valid() || !surface.pixels || surface.width <= 0 || surface.height <= 0)
        return;
    const int cx0 = std::max(0, surface.clip_x);
    const int cy0 = std::max(0, surface.clip_y);
    const int cx1 = std::min(surface.width, surface.clip_width < 0 ? surface.width : surface.clip_x + surface.clip_width);
    const int cy1 =
        std::min(surface.height, surface.clip_height < 0 ? surface.height : surface.clip_y + surface.clip_height);
    if (cx0 >= cx1 || cy0 >= cy1)
        return;
    const int stride = surface.stride > 0 ? surface.stride : surface.width;
    auto plot = [&](int px, int py, unsigned coverage) {
        if (coverage == 0 || px < cx0 || px >= cx1 || py < cy0 || py >= cy1)
            return;
        std::uint32_t& dst = surface.pixels[static_cast<std::ptrdiff_t>(py) * stride + px];
        dst = blend(dst, color, coverage);
    };

    std::lock_guard<std::mutex> lock(m_impl->ft->mutex);
    FT_Pos pen = static_cast<FT_Pos>(x) * 64;
    char32_t previous = 0;
    for (wchar_t w : text) {
        const auto c = static_cast<char32_t>(w);
        if (previous)
            pen += m_impl->kerning(previous, c);
        const Glyph& g = m_impl->glyph(c);
        const int gx = round_26_6(pen) + g.left;
        const int gy = y - g.top;
        for (int row = 0; row < g.rows; ++row)
            for (int col = 0; col < g.width; ++col)
                plot(gx + col, gy + row, g.coverage[static_cast<std::size_t>(row) * g.width + col]);
        pen += g.advance;
        previous = c;
    }
    if (m_underline) {
        const int thickness = std::max(1, m_point_size / 12);
        const int line_y = y + std::max(1, m_descent / 2);
        for (int t = 0; t < thickness; ++t)
            for (int px = x; px < round_26_6(pen); ++px)
                plot(px, line_y + t, 255);
    }
}

void SysFont::draw_string(MemoryImage& image, int x, int y, std::wstring_view text, std::uint32_t color) const
{
    if (!image.GetBits())
        return;
    draw_string(FontSurface{image.GetBits(), image.GetWidth(), image.GetHeight(), image.GetWidth()}, x, y, text,
                color);
    image.BitsChanged();
}

} // namespace fw
