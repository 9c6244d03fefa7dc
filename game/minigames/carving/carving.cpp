/*
 * Lets the player carve marks into an upper layer with a chosen instrument and decides whether the
 * marks match the target pixels of that instrument's reference image. create() loads the layers
 * and then the targets; a click adds a mark to the current instrument's index and cuts the upper
 * layer with its mask. complete() compares counts first and then looks for a one-to-one pairing of
 * targets and marks. Marks are in upper-layer pixels and targets in reference-image pixels, so
 * comparing them needs the scale between original and layer. Drawing also hides and shows the
 * usual cursor.
 */
#include "game/minigames/carving/carving.h"

#include "data_access/config.h"
#include "data_access/xml_attributes_reader.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/lib/value_parse.h"
#include "game/logic/gen/bipartite_matching.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/profiler.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace korvo::carving {

namespace {

engine::ConfigValueReadOnly<bool> cfg_cheating("debug/@cheating", false);

// A target's pixels are those of its image more than this opaque.
constexpr std::uint32_t target_alpha_min = 100;
constexpr int button_states = 3;
constexpr const char* button_state_files[button_states] = {"/button-normal", "/button-active", "/button-selected"};

std::string instrument_folder(const CarvingSettings& settings, std::size_t instrument)
{
    return settings.graphics_dir + "/Instrument_" + std::to_string(instrument);
}

math::Vector2I int_pair(const engine::XmlReader& reader, const std::string& key)
{
    return game::lib::to_vector2i(game::lib::vector2i_from_string(reader.value(key, ""), false));
}

inline std::uint32_t alpha_of(std::uint32_t argb) { return argb >> 24; }
inline std::uint32_t channel(std::uint32_t argb, int shift) { return (argb >> shift) & 0xFFu; }

// A float truncated toward zero, held inside the int range: a distance from a data file
// cannot overflow the search.
int truncated(float value)
{
    if (!(value == value))
        return 0;
    // Half the range leaves room for the subtractions in MarkIndex::search(). It also keeps the
    // cast defined: with 32-bit ints, float(INT_MAX) rounds up to 2147483648, which no int holds,
    // while the half rounds to 1073741824.
    return int(std::clamp(value, float(INT_MIN / 2), float(INT_MAX / 2)));
}

// The image as a software image whose pixels may be read: the image itself when it is
// one, else a copy drawn from it.
std::shared_ptr<fw::MemoryImage> software_image(const std::shared_ptr<fw::Image>& image)
{
    if (!image)
        return nullptr;
    if (auto memory = std::dynamic_pointer_cast<fw::MemoryImage>(image))
        return memory;
    return game::gui::copy_image(*image);
}

bool same_size(const fw::Image& a, const fw::Image& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight();
}

} // namespace

// ---- the settings ----

void CarvingSettings::set_screen_hooks(CursorVisible visible, ShowCursor show)
{
    cursor_visible_hook = std::move(visible);
    show_cursor_hook = std::move(show);
}

void CarvingSettings::show_cursor(bool shown) const
{
    if (show_cursor_hook)
        show_cursor_hook(shown);
}

void CarvingSettings::load(const engine::XmlReader& reader, const std::string& entry)
{
    graphics_dir = reader.value(entry + "/@graphics_dir", "");
    layer_upper_relative_path = reader.value(entry + "/@layer_upper_relative_path", "");
    layer_lower_relative_path = reader.value(entry + "/@layer_lower_relative_path", "");
    layers_pos = int_pair(reader, entry + "/@layers_pos");
    original_pos = int_pair(reader, entry + "/@original_pos");
    error_dist_max = reader.get_float(entry + "/@error_dist_max", 0);
    instruments.clear();
    for (std::size_t n = 0;; ++n) {
        const std::string key = entry + "/instruments/instrument_" + std::to_string(n) + "/@cursor_shift";
        if (!reader.exists(key))
            break;
        instruments.push_back({int_pair(reader, key)});
    }
}

// ---- the marks ----

void MarkIndex::add(const Rect& rect, std::int32_t number)
{
    // The key is row first, then column, which lets search() walk row by row. The largest sizes
    // only grow; they tell search() how far up and left of a rectangle a mark's corner may lie and
    // still overlap.
    m_marks.emplace(std::make_pair(rect.y0, rect.x0), Mark{rect, number});
    m_width_max = std::max(m_width_max, rect.x1 - rect.x0);
    m_height_max = std::max(m_height_max, rect.y1 - rect.y0);
}

// Gives the numbers of the marks that overlap the rectangle, whose right and bottom edges are
// excluded. With 1 by 1 marks at (4, 3) and (5, 3) and the rectangle from (5, 3) to (6, 4), the
// walk starts at key (2, 4) and meets both; the first ends at x 5 and only touches, so the second
// alone is found.
std::vector<std::int32_t> MarkIndex::search(const Rect& r) const
{
    std::vector<std::int32_t> found;
    // A mark can overlap only when its corner lies no more than the largest size above
    // and left of the rectangle; each row is walked from that column to r.x1 only.
    const int x_from = r.x0 - m_width_max;
    auto it = m_marks.lower_bound({r.y0 - m_height_max, x_from});
    while (it != m_marks.end() && it->first.first < r.y1) {
        const int row = it->first.first;
        // Both jumps go to a key beyond the current one, so the loop moves forward and ends. This
        // one skips the part of a row left of the window, the next one the part right of it.
        if (it->first.second < x_from) {
            it = m_marks.lower_bound({row, x_from});
            continue;
        }
        if (it->first.second >= r.x1) {
            it = m_marks.lower_bound({row + 1, x_from});
            continue;
        }
        const Rect& m = it->second.rect;
        if (m.x0 < r.x1 && m.x1 > r.x0 && m.y0 < r.y1 && m.y1 > r.y0)
            found.push_back(it->second.number);
        ++it;
    }
    return found;
}

bool MarkIndex::hit(const math::Vector2I& point) const
{
    return !search({point.x, point.y, point.x + 1, point.y + 1}).empty();
}

// ---- the game ----

struct Carving::Impl {
    explicit Impl(Carving& owner) : owner(owner) {}

    void load_layers();
    void load_targets(std::size_t instrument);
    bool on_upper_layer(const math::Vector2I& cursor) const;
    bool instrument_exists() const { return current >= 0 && std::size_t(current) < marks.size(); }
    void stamp(const math::Vector2I& cursor);
    bool instrument_passes(std::size_t instrument, float sx, float sy) const;
    void draw_targets(fw::Graphics& graphics) const;
    void draw_instrument(fw::Graphics& graphics);
    void show_cursor_if_hidden() const;

    Carving& owner;
    game::gui::ImagesCache images_cache;
    std::shared_ptr<CarvingSettings> settings;
    std::vector<std::shared_ptr<engine::ImageTextPushButton>> buttons;
    int current = 0;
    std::shared_ptr<fw::Image> background;
    std::shared_ptr<fw::Image> original;
    std::shared_ptr<fw::MemoryImage> layer_upper;
    std::shared_ptr<fw::MemoryImage> layer_lower;
    // Sized like the upper layer and multiplied over both layers in draw(), where white leaves a
    // pixel as it is.
    std::shared_ptr<fw::MemoryImage> layer_shadow;
    // One entry per instrument, as in targets and settings->instruments; create() gives marks and
    // targets the length of that list, so one checked index serves for all three. Positions are
    // relative to the upper layer's corner.
    std::vector<MarkIndex> marks;
    std::vector<std::vector<math::Vector2I>> targets;
};

void Carving::Impl::load_layers()
{
    background = images_cache.load_image(settings->graphics_dir + "/background", game::lib::no_check);
    original = images_cache.load_image(settings->graphics_dir + "/original", game::lib::no_check);
    soft_check(original != nullptr, "m->original");
    // Copies: the game cuts into them, and the next run of the same carving starts from
    // the uncarved images the skin still holds.
    auto layer_copy = [this](const std::string& relative) -> std::shared_ptr<fw::MemoryImage> {
        auto image = images_cache.load_image(settings->graphics_dir + "/" + relative, game::lib::no_check);
        return image ? game::gui::copy_image(*image) : nullptr;
    };
    layer_upper = layer_copy(settings->layer_upper_relative_path);
    layer_lower = layer_copy(settings->layer_lower_relative_path);
    soft_check(layer_upper && layer_lower, "m->layer_upper && m->layer_lower");
    if (layer_upper) {
        layer_shadow = std::make_shared<fw::MemoryImage>(layer_upper->GetWidth(), layer_upper->GetHeight());
        layer_shadow->Fill(0xFFFFFFFFu);
    }
}

// Every pixel that is opaque enough is a target of its own: a spot of 2 by 2 pixels asks for four
// marks. An alpha of 101 counts, 100 does not. An image that fails to load leaves the list empty,
// and the instrument then passes the count test only with no marks.
void Carving::Impl::load_targets(std::size_t instrument)
{
    const std::string path = settings->graphics_dir + "/instrument_" + std::to_string(instrument) + "_marks_orig";
    const auto image = software_image(images_cache.load_image(path, game::lib::no_check));
    if (!image) {
        soft_check_failed("Could not load: ", path);
        return;
    }
    if (original && !same_size(*image, *original))
        soft_check_failed("image_size(*image) == image_size(*m->original)");
    const int width = image->GetWidth(), height = image->GetHeight();
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (alpha_of(image->GetPixel(x, y)) > target_alpha_min)
                targets[instrument].push_back({x, y});
}

bool Carving::Impl::on_upper_layer(const math::Vector2I& cursor) const
{
    if (!layer_upper)
        return false;
    const math::Vector2I& at = settings->layers_pos;
    return at.x <= cursor.x && cursor.x < at.x + layer_upper->GetWidth() && at.y <= cursor.y &&
           cursor.y < at.y + layer_upper->GetHeight();
}

// The mark's mask, centred on the cursor, lowers the upper layer's alpha to what the mask
// leaves of it, and its shadow darkens the shadow layer; neither is ever undone, so a
// weaker mask over a stronger cut changes nothing.
void Carving::Impl::stamp(const math::Vector2I& cursor)
{
    const std::string folder = instrument_folder(*settings, std::size_t(current));
    const auto mask = software_image(images_cache.load_image(folder + "/mark_mask", game::lib::no_check));
    const auto shadow = software_image(images_cache.load_image(folder + "/mark_shadow", game::lib::no_check));
    if (!soft_check(mask && shadow, "mark_mask && mark_shadow"))
        return;
    if (!soft_check(layer_upper && layer_shadow, "m->layer_upper && m->layer_shadow"))
        return;
    soft_check(same_size(*layer_upper, *layer_shadow), "image_size(*m->layer_upper)== image_size(*m->layer_shadow)");
    soft_check(same_size(*mask, *shadow), "image_size(*mark_mask) == image_size(*mark_shadow)");

    const math::Vector2I& at = settings->layers_pos;
    // The halving rounds down: a mask 9 wide with the cursor at x 100 covers 96 to 104. If the
    // layer starts at x 98, left becomes 98, where mask column 2 meets layer column 0. This
    // clipping keeps the indices inside the mask and the upper layer.
    const int mask_x = cursor.x - mask->GetWidth() / 2, mask_y = cursor.y - mask->GetHeight() / 2;
    const int left = std::max(mask_x, at.x), top = std::max(mask_y, at.y);
    const int right = std::min(mask_x + mask->GetWidth(), at.x + layer_upper->GetWidth());
    const int bottom = std::min(mask_y + mask->GetHeight(), at.y + layer_upper->GetHeight());
    bool upper_changed = false, shadow_changed = false;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const int mx = x - mask_x, my = y - mask_y, lx = x - at.x, ly = y - at.y;
            const std::uint32_t v = alpha_of(mask->GetPixel(mx, my));
            const std::uint32_t upper = layer_upper->GetPixel(lx, ly);
            // The mask's alpha v caps the layer's alpha at 255 - v. With v 200 an opaque pixel
            // drops to 55; a later stamp with v 100 has a cap of 155, already met, so 55 stays.
            // The colour bits are kept.
            if (v > 0 && alpha_of(upper) > 255 - v) {
                layer_upper->SetPixel(lx, ly, (upper & 0x00FFFFFFu) | ((255 - v) << 24));
                upper_changed = true;
            }
            // Sizes that differ were logged above; only the pixels both images have count.
            if (mx >= shadow->GetWidth() || my >= shadow->GetHeight() || lx >= layer_shadow->GetWidth() ||
                ly >= layer_shadow->GetHeight())
                continue;
            const std::uint32_t s = shadow->GetPixel(mx, my), w = layer_shadow->GetPixel(lx, ly);
            bool darker = false;
            // Each colour channel becomes the lower of shadow and layer, so 255 under a shadow of
            // 128 turns to 128, and a later 200 leaves it there. The layer's own alpha is carried
            // over and the shadow image's alpha is not used.
            std::uint32_t darkened = w & 0xFF000000u;
            for (int shift : {16, 8, 0}) {
                darker = darker || channel(s, shift) < channel(w, shift);
                darkened |= std::min(channel(s, shift), channel(w, shift)) << shift;
            }
            if (darker) {
                layer_shadow->SetPixel(lx, ly, darkened);
                shadow_changed = true;
            }
        }
    if (upper_changed)
        layer_upper->BitsChanged();
    if (shadow_changed)
        layer_shadow->BitsChanged();
}

// Passes when every target can have a mark of its own. Nearness alone would not do, since two
// targets could share one mark. Suppose mark 0 is near targets A and B and mark 1 only near A: the
// matching pairs A with 1 and B with 0, where a first-come choice could give 0 to A and strand B.
bool Carving::Impl::instrument_passes(std::size_t instrument, float sx, float sy) const
{
    namespace matching = game::logic::maximum_bipartite_matching;
    const std::vector<math::Vector2I>& points = targets[instrument];
    // This n serves for both sides of the graph, so the counts of marks and targets must already
    // be equal, as complete() checks. Mark numbers then run from 0 to n - 1 and are valid
    // vertices.
    const std::uint32_t n = std::uint32_t(points.size());
    auto graph = std::make_shared<matching::Graph>(n, n);
    const float e = settings->error_dist_max;
    for (std::uint32_t t = 0; t < n; ++t) {
        // The target is moved into layer pixels before searching. With a scale of 2 and an allowed
        // error of 5, a target at x 30 is sought from 55 up to but not including 65. The error
        // applies to each axis separately, so the search area is a square, not a circle.
        const float fx = float(points[t].x) * sx, fy = float(points[t].y) * sy;
        const auto candidates =
            marks[instrument].search({truncated(fx - e), truncated(fy - e), truncated(fx + e), truncated(fy + e)});
        if (candidates.empty())
            return false;
        for (std::int32_t mark : candidates)
            graph->add_edge(int(t), mark);
    }
    matching::Matching match;
    match.set_graph(graph);
    match.compute();
    return match.matching_size() == n;
}

void Carving::Impl::draw_targets(fw::Graphics& graphics) const
{
    if (!original || !layer_upper || original->GetWidth() <= 0 || original->GetHeight() <= 0)
        return;
    const float sx = float(layer_upper->GetWidth()) / float(original->GetWidth());
    const float sy = float(layer_upper->GetHeight()) / float(original->GetHeight());
    game::gui::ColorKept kept(graphics);
    const int mode = graphics.GetDrawMode();
    graphics.SetDrawMode(fw::DRAWMODE_ADDITIVE);
    for (std::size_t n = 0; n < targets.size(); ++n) {
        graphics.SetColor(fw::Color(n % 3 == 0 ? 255 : 0, n % 3 == 1 ? 255 : 0, n % 3 == 2 ? 255 : 0, 255));
        for (const math::Vector2I& p : targets[n]) {
            const float ox = float(settings->original_pos.x + p.x), oy = float(settings->original_pos.y + p.y);
            graphics.DrawLine(ox, oy, ox, oy);
            const float lx = float(settings->layers_pos.x + truncated(float(p.x) * sx));
            const float ly = float(settings->layers_pos.y + truncated(float(p.y) * sy));
            graphics.DrawLine(lx, ly, lx, ly);
        }
    }
    graphics.SetDrawMode(mode);
}

void Carving::Impl::draw_instrument(fw::Graphics& graphics)
{
    const math::Vector2I cursor = settings->cursor_in_game();
    soft_check(settings->owner_screen != nullptr, "settings().owner_screen");
    if (!settings->owner_screen || !settings->owner_screen->is_active() || !on_upper_layer(cursor)) {
        show_cursor_if_hidden();
        return;
    }
    if (settings->cursor_visible())
        settings->show_cursor(false);
    if (!instrument_exists())
        return;
    const std::string folder = instrument_folder(*settings, std::size_t(current));
    // The index is valid here because instrument_exists() checks it against marks, which is as
    // long as the instruments list. The shift is subtracted: with the cursor at x 300 and a shift
    // of 12 the image starts at 288, so its column 12 lies under the cursor.
    const math::Vector2I& shift = settings->instruments[std::size_t(current)].cursor_shift;
    if (auto image = images_cache.load_image(folder + "/cursor", game::lib::no_check))
        graphics.DrawImage(image.get(), float(cursor.x - shift.x), float(cursor.y - shift.y));
    // Uses the same rounding as stamp(), so the preview lies exactly where a click would cut.
    if (auto mask = images_cache.load_image(folder + "/mark_mask", game::lib::no_check))
        graphics.DrawImage(mask.get(), float(cursor.x - mask->GetWidth() / 2), float(cursor.y - mask->GetHeight() / 2));
}

void Carving::Impl::show_cursor_if_hidden() const
{
    if (settings && !settings->cursor_visible())
        settings->show_cursor(true);
}

Carving::Carving() : m(std::make_unique<Impl>(*this)) {}

// No further draw() will come to show the cursor again, so a hidden one is given back here.
Carving::~Carving() { m->show_cursor_if_hidden(); }

// Drops only the settings, which is enough to stop play: clicks, drawing and complete() return at
// once without them. Images and marks stay until the next create().
void Carving::reset() { m->settings.reset(); }

void Carving::create(const SettingsPtr& settings, const PrecomputePtr& precompute)
{
    check_settings(settings, precompute);
    reset();
    // Cleared before the new settings are looked at, so the early return below cannot leave parts
    // of the previous carving behind.
    m->background.reset();
    m->original.reset();
    m->layer_upper.reset();
    m->layer_lower.reset();
    m->layer_shadow.reset();
    m->marks.clear();
    m->targets.clear();
    m->current = 0;
    m->settings = std::dynamic_pointer_cast<CarvingSettings>(settings);
    // Settings of another game (or none) leave a carving that draws nothing and is never
    // won, which the host's skip ends.
    if (!soft_check(m->settings != nullptr, "settings"))
        return;
    // The original has to be loaded before the targets, whose image size is compared with it, and
    // targets needs its full length before load_targets() appends to an entry.
    m->load_layers();
    const std::size_t count = m->settings->instruments.size();
    m->marks.assign(count, MarkIndex{});
    m->targets.assign(count, {});
    for (std::size_t n = 0; n < count; ++n)
        m->load_targets(n);
    m->current = 0;
}

// Call after create(): the number of buttons comes from the marks, and the folders from the
// settings. Without a skin the buttons are still made, but get no state images here.
void Carving::create_instrument_buttons(engine::Control& control, const std::string& skin_path)
{
    m->buttons.clear();
    const engine::Skin* skin = engine::skin();
    for (std::size_t n = 0; n < instrument_count(); ++n) {
        auto button =
            std::make_shared<engine::ImageTextPushButton>(&control, skin_path + "/instrument_" + std::to_string(n));
        button->set_on_click([this, n] { select_instrument(int(n)); });
        const std::string folder = instrument_folder(*m->settings, n);
        for (int state = 0; state < button_states; ++state)
            if (auto image = skin ? skin->get_image(folder + button_state_files[state]) : nullptr)
                button->set_state_image(image, state);
        m->buttons.push_back(std::move(button));
    }
}

void Carving::select_instrument(int instrument) { m->current = instrument; }

void Carving::on_update(float) { ProfileScope scope("Carving::on_update()"); }

void Carving::on_select_press()
{
    if (!m->settings)
        return;
    const math::Vector2I cursor = m->settings->cursor_in_game();
    if (!m->on_upper_layer(cursor) || !m->instrument_exists())
        return;
    const math::Vector2I point{cursor.x - m->settings->layers_pos.x, cursor.y - m->settings->layers_pos.y};
    MarkIndex& marks = m->marks[std::size_t(m->current)];
    // A second click on a pixel already marked is ignored, while a neighbouring pixel is a new
    // mark. No click takes a mark back, so one too many keeps complete() false until create()
    // starts over.
    if (marks.hit(point))
        return;
    // size() is read before the mark goes in, so numbers run 0, 1, 2 without gaps, as the graph in
    // instrument_passes() needs.
    marks.add({point.x, point.y, point.x + 1, point.y + 1}, std::int32_t(marks.size()));
    m->stamp(cursor);
    m->settings->send_packet_20();
}

bool Carving::complete()
{
    if (!m->settings)
        return false;
    // The counts are compared for all instruments before any matching, which spares the costlier
    // search while marks are missing and gives instrument_passes() the equal sizes it relies on.
    for (std::size_t n = 0; n < m->marks.size(); ++n)
        if (m->marks[n].size() != m->targets[n].size())
            return false;
    // A carving without instruments asks for nothing and counts as won, even when images are
    // missing, because this stands before the scale test.
    if (m->marks.empty())
        return true;
    // Without the original or the upper layer there is no scale, and nothing to carve.
    if (!m->original || !m->layer_upper || m->original->GetWidth() <= 0 || m->original->GetHeight() <= 0)
        return false;
    const float sx = float(m->layer_upper->GetWidth()) / float(m->original->GetWidth());
    const float sy = float(m->layer_upper->GetHeight()) / float(m->original->GetHeight());
    for (std::size_t n = 0; n < m->marks.size(); ++n)
        if (!m->instrument_passes(n, sx, sy))
            return false;
    return true;
}

void Carving::draw(fw::Graphics& graphics)
{
    if (!m->settings)
        return;
    const CarvingSettings& s = *m->settings;
    if (m->background)
        graphics.DrawImage(m->background.get(), 0, 0);
    if (m->original)
        graphics.DrawImage(m->original.get(), float(s.original_pos.x), float(s.original_pos.y));
    // The lower layer goes first, so it shows where stamps have lowered the upper layer's alpha.
    // The shadow comes over both, and the instrument last, on top of everything.
    const float lx = float(s.layers_pos.x), ly = float(s.layers_pos.y);
    if (m->layer_lower)
        graphics.DrawImage(m->layer_lower.get(), lx, ly);
    if (m->layer_upper)
        graphics.DrawImage(m->layer_upper.get(), lx, ly);
    if (m->layer_shadow) {
        const int mode = graphics.GetDrawMode();
        graphics.SetDrawMode(fw::DRAWMODE_MULTIPLY);
        graphics.DrawImage(m->layer_shadow.get(), lx, ly);
        graphics.SetDrawMode(mode);
    }
    if (cfg_cheating.get())
        m->draw_targets(graphics);
    m->draw_instrument(graphics);
}

const CarvingSettings& Carving::settings() const
{
    // Gives callers a valid reference with default values when there are no settings. Otherwise
    // the reference is to the current settings object and must not be kept across create() or
    // reset().
    static const CarvingSettings none;
    return m->settings ? *m->settings : none;
}

int Carving::current_instrument() const { return m->current; }
std::size_t Carving::instrument_count() const { return m->marks.size(); }

std::size_t Carving::mark_count(int instrument) const
{
    return instrument >= 0 && std::size_t(instrument) < m->marks.size() ? m->marks[std::size_t(instrument)].size() : 0;
}

const std::vector<math::Vector2I>& Carving::target_points(int instrument) const
{
    static const std::vector<math::Vector2I> none;
    return instrument >= 0 && std::size_t(instrument) < m->targets.size() ? m->targets[std::size_t(instrument)] : none;
}

const std::vector<std::shared_ptr<engine::ImageTextPushButton>>& Carving::instrument_buttons() const
{
    return m->buttons;
}

const std::shared_ptr<fw::MemoryImage>& Carving::layer_upper() const { return m->layer_upper; }
const std::shared_ptr<fw::MemoryImage>& Carving::layer_lower() const { return m->layer_lower; }
const std::shared_ptr<fw::MemoryImage>& Carving::layer_shadow() const { return m->layer_shadow; }

} // namespace korvo::carving
