// Font faces through fontconfig and FreeType.
#include "platform/d3d9/d3d9.h"
#include "k/g/d3d/face.h"

#include "k/log.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

namespace korvo::g::d3d {

namespace {

// Finds an installed font for a name and style, loads it, and serves glyph bitmaps, advances and
// kerning at the size last set. The constructor asks fontconfig for a file and opens it with
// FreeType; set_pixel_size then scales the face and drops everything measured at the old size.
// Glyphs are rendered on first use and cached under the shared lock, while common advances and
// kerning pairs are also kept in atomic tables that can be read without it. If no face could be
// loaded, the object stays usable but measures 0 and returns an empty glyph.
korvo::LogChannel log_font("fw.font", korvo::log_kind_warning);

// One FreeType library, shared by every face alive: each face holds it, so that it
// outlives the last face however static objects that hold fonts are torn down.
// FreeType asks that face creation and destruction on one library be serialised;
// glyph work is done under the same lock.
struct FreeType {
    FT_Library library = nullptr;
    std::mutex mutex;

    FreeType()
    {
        // On failure the null library is the signal that the Face constructor checks before it
        // tries to load anything.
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
    // Makes the test and the creation below one step, so two threads cannot each create a library.
    static std::mutex guard;
    // A weak pointer lets the library go with its last face; a later call then builds a new one.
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

// The defaults stand when fontconfig reports no index, weight or slant for the font it found.
struct Match {
    std::string file;
    std::string family;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};

// Fontconfig returns the nearest font, not necessarily the one named, so success does not mean
// that the family or style was met. The caller compares weight and slant afterwards.
bool match_face(const std::string& name, bool bold, bool italic, Match& out)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch: they add the configured aliases and fill in
    // values the pattern leaves open.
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
        // The strings belong to match, so they are copied before it is destroyed.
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

// Rounds 26.6 fixed point, 64 units to a pixel, up to whole pixels: 64 gives 127 >> 6 = 1 and 65
// gives 128 >> 6 = 2.
int ceil_26_6(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }

} // namespace

// Advances and kerning of the characters most text is made of, kept apart from the
// glyphs so that measuring takes no lock: each entry is filled once under the lock and
// read by any thread after. An entry that is not filled yet holds `unknown`.
constexpr char32_t table_chars = 256;   // advances of U+0000..U+00FF
constexpr char32_t kerning_chars = 128; // kerning of pairs of U+0000..U+007F
constexpr int unknown = INT32_MIN;
constexpr std::int16_t unknown_kerning = INT16_MIN;

// Its kerning and glyph functions take no lock themselves, because std::mutex is not recursive and
// the Face methods already hold it when they call.
struct Face::Impl {
    std::shared_ptr<FreeType> ft = freetype();
    FT_Face face = nullptr;
    bool embolden = false;
    bool oblique = false;
    bool has_kerning = false;
    std::unordered_map<char32_t, GlyphBitmap> glyphs;
    std::array<std::atomic<int>, table_chars> advances;
    // Only for faces with kerning; values beyond 16 bits are not kept here.
    std::unique_ptr<std::atomic<std::int16_t>[]> kernings;

    // Marks every table entry as not measured. It must run before the first lookup, since a plain
    // zero would be read as a real advance or kerning, and again whenever the size changes.
    void forget_metrics()
    {
        for (auto& a : advances)
            a.store(unknown, std::memory_order_relaxed);
        if (kernings)
            for (char32_t i = 0; i < kerning_chars * kerning_chars; ++i)
                kernings[i].store(unknown_kerning, std::memory_order_relaxed);
    }

    // Caller holds the FreeType lock.
    int kerning(char32_t previous, char32_t c) const
    {
        // Stays zero without a kerning pair. FT_KERNING_DEFAULT gives scaled, grid-fitted
        // distances in 26.6 units, the same units as the advances.
        FT_Vector delta{0, 0};
        if (FT_Get_Kerning(face, FT_Get_Char_Index(face, previous), FT_Get_Char_Index(face, c), FT_KERNING_DEFAULT,
                           &delta) != 0)
            return 0;
        return static_cast<int>(delta.x);
    }

    ~Impl()
    {
        if (face) {
            // The members are destroyed after this body, so ft and its mutex are still alive here,
            // and the face is closed before its library can be.
            std::lock_guard<std::mutex> lock(ft->mutex);
            FT_Done_Face(face);
        }
    }

    // Caller holds the FreeType lock.
    const GlyphBitmap& glyph(char32_t c)
    {
        auto it = glyphs.find(c);
        // References to elements of an unordered_map survive later insertions, so a returned glyph
        // stays valid until set_pixel_size clears the cache.
        if (it != glyphs.end())
            return it->second;
        GlyphBitmap g;
        const FT_UInt index = FT_Get_Char_Index(face, c);
        // Embedded bitmaps are refused because the bold and slanted styles below are made by
        // changing the outline.
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
            FT_GlyphSlot slot = face->glyph;
            if (embolden)
                FT_GlyphSlot_Embolden(slot);
            if (oblique)
                FT_GlyphSlot_Oblique(slot);
            // Read after the style changes, since emboldening can widen the advance. The slot is
            // reused by the next load, so everything needed is copied out.
            g.advance = static_cast<int>(slot->advance.x);
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
                const FT_Bitmap& bm = slot->bitmap;
                g.left = slot->bitmap_left;
                g.top = slot->bitmap_top;
                g.width = static_cast<int>(bm.width);
                g.rows = static_cast<int>(bm.rows);
                g.coverage.resize(static_cast<std::size_t>(g.width) * g.rows);
                for (int y = 0; y < g.rows; ++y) {
                    // FreeType's rows lie pitch bytes apart, while coverage is packed at exactly
                    // width bytes per row.
                    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
                    std::copy(row, row + g.width, g.coverage.begin() + static_cast<std::ptrdiff_t>(y) * g.width);
                }
            }
        }
        // A glyph that failed to load is cached too, with advance 0 and no coverage, so it is not
        // tried again at this size.
        return glyphs.emplace(c, std::move(g)).first->second;
    }
};

Face::Face(const std::string& name, bool bold, bool italic) : m_impl(std::make_unique<Impl>())
{
    FreeType& ft = *m_impl->ft;
    if (!ft.library)
        return;
    std::lock_guard<std::mutex> lock(ft.mutex);
    Match match;
    const std::string wanted = name.empty() ? std::string("sans-serif") : name;
    // The second candidate is a fallback for when the first finds no match or its file cannot be
    // opened.
    for (const std::string& candidate : {wanted, std::string("sans-serif")}) {
        if (!match_face(candidate, bold, italic, match))
            continue;
        FT_Face face = nullptr;
        if (FT_New_Face(ft.library, match.file.c_str(), match.index, &face) != 0)
            continue;
        m_impl->face = face;
        break;
    }
    if (!m_impl->face) {
        log_font.entry() << "no installed face could be loaded for '" << name << "'" << std::endl;
        return;
    }
    m_file = match.file;
    m_family = match.family;
    // Bold is imitated only if the font found is lighter than demibold: a regular match, weight 80
    // against 180, is thickened, and a real bold one is left alone.
    m_impl->embolden = bold && match.weight < FC_WEIGHT_DEMIBOLD;
    // Likewise, only an upright match is slanted; a font that is already italic or oblique would
    // otherwise lean twice.
    m_impl->oblique = italic && match.slant == FC_SLANT_ROMAN;
    m_impl->has_kerning = FT_HAS_KERNING(m_impl->face);
    // One entry per ordered pair, 128 * 128 = 16384 in all, allocated only if the face has kerning
    // data.
    if (m_impl->has_kerning)
        m_impl->kernings = std::make_unique<std::atomic<std::int16_t>[]>(kerning_chars * kerning_chars);
    m_impl->forget_metrics();
}

Face::~Face() = default;

bool Face::valid() const { return m_impl->face != nullptr; }

// Takes the em size in 26.6 units and limits it to 1 to 2000 pixels. References obtained from
// glyph earlier are invalid after this call.
void Face::set_pixel_size(long em_26_6)
{
    if (!valid())
        return;
    std::lock_guard<std::mutex> lock(m_impl->ft->mutex);
    em_26_6 = std::clamp<long>(em_26_6, 64, 64 * 2000);
    // 72 dots per inch make one point one pixel.
    FT_Set_Char_Size(m_impl->face, 0, static_cast<FT_F26Dot6>(em_26_6), 72, 72);
    // Cached bitmaps and table values belong to the old size, so both must be dropped together.
    m_impl->glyphs.clear();
    m_impl->forget_metrics();
    const FT_Size_Metrics& metrics = m_impl->face->size->metrics;
    m_ascent = ceil_26_6(metrics.ascender);
    // FreeType's descender is normally negative, below the baseline; it is negated to give a
    // positive depth.
    m_descent = ceil_26_6(-metrics.descender);
    // Ascent and descent are rounded up separately and may together exceed the line height, hence
    // the floor of 0. A height of 20 with ascent 13 and descent 4 leaves 3.
    m_line_gap = std::max(0, round_26_6(metrics.height) - (m_ascent + m_descent));
}

const GlyphBitmap& Face::glyph(char32_t c) const
{
    // A static empty glyph, so that the returned reference outlives the call.
    static const GlyphBitmap none;
    if (!valid())
        return none;
    std::lock_guard<std::mutex> lock(m_impl->ft->mutex);
    return m_impl->glyph(c);
}

int Face::advance(char32_t c) const
{
    if (!valid())
        return 0;
    if (c < table_chars) {
        std::atomic<int>& known = m_impl->advances[c];
        int a = known.load(std::memory_order_relaxed);
        // The first request renders and caches the whole glyph to learn its advance. Two threads
        // may both get here; the second finds the glyph cached and stores the same number.
        if (a == unknown) {
            std::lock_guard<std::mutex> lock(m_impl->ft->mutex);
            a = m_impl->glyph(c).advance;
            known.store(a, std::memory_order_relaxed);
        }
        return a;
    }
    std::lock_guard<std::mutex> lock(m_impl->ft->mutex);
    return m_impl->glyph(c).advance;
}

int Face::kerning(char32_t previous, char32_t c) const
{
    if (!valid() || !m_impl->has_kerning)
        return 0;
    if (previous < kerning_chars && c < kerning_chars) {
        // The left character picks the row: 'A' (65) before 'V' (86) is entry 65 * 128 + 86 =
        // 8406.
        std::atomic<std::int16_t>& known = m_impl->kernings[previous * kerning_chars + c];
        const std::int16_t k = known.load(std::memory_order_relaxed);
        if (k != unknown_kerning)
            return k;
        std::lock_guard<std::mutex> lock(m_impl->ft->mutex);
        const int value = m_impl->kerning(previous, c);
        // INT16_MIN itself is excluded because it marks an empty entry. Values that do not fit are
        // returned all the same and looked up again each time.
        if (value > INT16_MIN && value <= INT16_MAX)
            known.store(static_cast<std::int16_t>(value), std::memory_order_relaxed);
        return value;
    }
    std::lock_guard<std::mutex> lock(m_impl->ft->mutex);
    return m_impl->kerning(previous, c);
}

// Gives the advance of c plus its kerning after previous, in 26.6 units; a previous of 0 means
// there is no character before it. An advance of 640 with kerning -64 gives 576, or 9 pixels.
int Face::kerned_advance(char32_t previous, char32_t c) const
{
    // Both from the tables when they hold them, else each the long way.
    const Impl& m = *m_impl;
    // The face is tested first because the tables are filled with their markers only once a face
    // has loaded.
    if (m.face && c < table_chars) {
        const int a = m.advances[c].load(std::memory_order_relaxed);
        if (a != unknown) {
            if (!previous || !m.has_kerning)
                return a;
            if (previous < kerning_chars && c < kerning_chars) {
                const std::int16_t k = m.kernings[previous * kerning_chars + c].load(std::memory_order_relaxed);
                if (k != unknown_kerning)
                    return a + k;
            }
        }
    }
    // The fallback fills the table entries it can, so a later call for the same pair can take the
    // short way.
    return previous ? advance(c) + kerning(previous, c) : advance(c);
}

} // namespace korvo::g::d3d
