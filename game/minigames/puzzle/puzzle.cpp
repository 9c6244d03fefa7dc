#include "game/minigames/puzzle/puzzle.h"

#include "data_access/config.h"
#include "data_access/xml_attributes_reader.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/lib/value_readers.h"
#include "game/minigames/frame/creation_zones.h"
#include "game/minigames/puzzle/piece.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/profiler.h"

#include <algorithm>
#include <exception>
#include <string>

namespace korvo::puzzle {

using game::minigames::ZoneBox;
using game::minigames::ZoneCompound;

namespace {

const engine::ConfigValueReadOnly<bool>& cheating()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@cheating", false);
    return value;
}

// A developer's aid: the pieces start in their places.
const engine::ConfigValueReadOnly<bool>& pieces_set_orig_positions()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@puzzle__pieces_set_orig_positions", false);
    return value;
}

// Each number of "x;y" truncated toward zero; a pair without its separator is logged
// and its second number is 0.
math::Vector2I int_pair(const engine::XmlReader& reader, const std::string& key)
{
    const std::string* text = reader.find(key);
    if (!text)
        return {0, 0};
    const auto v = game::lib::vector2f_from_string(*text, true);
    auto truncated = [](float f) {
        if (!(f > -2147483648.0f))
            return f < 0 ? INT32_MIN : 0;
        return f < 2147483520.0f ? static_cast<std::int32_t>(f) : INT32_MAX;
    };
    return {truncated(v.first), truncated(v.second)};
}

// The configuration's strict conversions; the host loads the settings outside any
// handler, so a malformed number is logged here and the default stands.
template <class T>
T strict_value(const engine::XmlReader& reader, const std::string& key, T default_value)
{
    const std::string* text = reader.find(key);
    if (!text)
        return default_value;
    try {
        if constexpr (std::is_same_v<T, float>)
            return static_cast<float>(engine::ConfigAttribute(*text));
        else
            return static_cast<T>(static_cast<unsigned int>(engine::ConfigAttribute(*text)));
    } catch (const std::exception& e) {
        soft_check_failed(e.what(), " (", key, " = \"", *text, "\")");
        return default_value;
    }
}

// The image itself when it is held in memory, else a copy drawn from it.
std::shared_ptr<fw::MemoryImage> memory_image_of(const std::shared_ptr<fw::Image>& image)
{
    if (!image)
        return nullptr;
    if (auto memory = std::dynamic_pointer_cast<fw::MemoryImage>(image))
        return memory;
    return game::gui::copy_image(*image);
}

bool is_fixed_colour(const game::minigames::ImageCutterByMask::Piece& piece)
{
    return piece.red == 0 && piece.green == 0 && piece.blue == 0 && piece.alpha == 255;
}

std::int32_t truncated(float f) { return static_cast<std::int32_t>(f); }

} // namespace

void PuzzleSettings::load(const engine::XmlReader& reader, const std::string& entry)
{
    image_fname = reader.value(entry + "/@image_fname");
    mask_fname = reader.value(entry + "/@mask_fname");
    back_fname = reader.value(entry + "/@back_fname");
    screen_size = int_pair(reader, entry + "/@screen_size");
    image_pos = int_pair(reader, entry + "/@image_pos");
    piece_shadow_shift = int_pair(reader, entry + "/piece/shadow/@shift");
    piece_shadow_alpha = strict_value<std::int32_t>(reader, entry + "/piece/shadow/@alpha", 0);
    piece_attach_distance = strict_value<std::int32_t>(reader, entry + "/piece/attach/@distance", 0);
    piece_attach_initial_speed = strict_value<float>(reader, entry + "/piece/attach/@initial_speed", 0);
    piece_attach_acceleration = strict_value<float>(reader, entry + "/piece/attach/@acceleration", 0);
}

PuzzlePrecomputeData::PuzzlePrecomputeData() = default;

PuzzlePrecomputeData::~PuzzlePrecomputeData() = default;

void PuzzlePrecomputeData::compute(const std::shared_ptr<game::minigames::MiniGameSettingsBase>& settings)
{
    MiniGamePrecomputeDataBase::compute(settings);
    back_image.reset();
    pieces.clear();
    const auto* s = dynamic_cast<const PuzzleSettings*>(settings.get());
    if (!soft_check(s != nullptr, "settings"))
        return;
    back_image = m_images_cache.load_image(s->back_fname, game::lib::no_check);
    if (!back_image)
        soft_check_failed("Could not load: ", s->back_fname);
    const auto picture = memory_image_of(m_images_cache.load_image(s->image_fname, game::lib::no_check));
    const auto mask = memory_image_of(m_images_cache.load_image(s->mask_fname, game::lib::no_check));
    if (!soft_check(picture && mask, "image && cutting_mask") || !back_image)
        return;
    pieces = game::minigames::ImageCutterByMask(picture, mask, s->piece_shadow_alpha).pieces();
}

Puzzle::Puzzle() : m_settings(std::make_shared<PuzzleSettings>()) {}

Puzzle::~Puzzle() = default;

void Puzzle::reset()
{
    m_settings = std::make_shared<PuzzleSettings>();
    m_back_image.reset();
    m_pieces.clear();
}

void Puzzle::create(const SettingsPtr& settings, const PrecomputePtr& precompute)
{
    ProfileScope scope("Puzzle::create()");
    check_settings(settings, precompute);
    reset();
    auto own = std::dynamic_pointer_cast<PuzzleSettings>(settings);
    if (soft_check(own != nullptr, "dynamic_pointer_cast<PuzzleSettings>(settings)"))
        m_settings = std::move(own);
    const std::shared_ptr<PuzzlePrecomputeData> data = precompute_of(precompute);
    if (!soft_check(data != nullptr, "precompute_data"))
        return;
    m_back_image = data->back_image;
    create_elements(*data);
}

std::shared_ptr<PuzzlePrecomputeData> Puzzle::precompute_of(const PrecomputePtr& precompute) const
{
    if (auto data = std::dynamic_pointer_cast<PuzzlePrecomputeData>(precompute))
        return data;
    auto data = std::make_shared<PuzzlePrecomputeData>();
    data->compute(m_settings);
    return data;
}

void Puzzle::create_elements(const PuzzlePrecomputeData& precompute)
{
    ProfileScope scope("Puzzle::Impl::create_elements()");
    if (!m_back_image)
        return;
    const math::Vector2I screen = m_settings->screen_size, corner = m_settings->image_pos;
    const int width = m_back_image->GetWidth(), height = m_back_image->GetHeight();
    // The four bands round the board, each drawn in proportion to its area.
    ZoneCompound bands;
    bands.add_zone(std::make_shared<ZoneBox>(0.f, 0.f, float(screen.x), float(corner.y)));
    bands.add_zone(std::make_shared<ZoneBox>(0.f, float(corner.y + height), float(screen.x), float(screen.y)));
    bands.add_zone(std::make_shared<ZoneBox>(0.f, float(corner.y), float(corner.x), float(corner.y + height)));
    bands.add_zone(std::make_shared<ZoneBox>(float(corner.x + width), float(corner.y), float(screen.x),
                                        float(corner.y + height)));
    const bool in_place = pieces_set_orig_positions().get();
    for (const game::minigames::ImageCutterByMask::Piece& cut : precompute.pieces) {
        auto piece = std::make_shared<Piece>(*this, cut.position, cut.image, cut.shadow);
        piece->set_position(in_place ? cut.position : scattered_position(bands, *cut.image));
        if (is_fixed_colour(cut))
            piece->fix();
        m_pieces.push_back(std::move(piece));
    }
}

math::Vector2I Puzzle::scattered_position(const ZoneCompound& bands, const fw::MemoryImage& image) const
{
    const auto band = std::dynamic_pointer_cast<ZoneBox>(bands.random_zone());
    if (!band)
        return {0, 0};
    // The whole piece lies in the band where the band is large enough for it.
    ZoneBox room = *band;
    room.right = std::max(room.left, room.right - float(image.GetWidth()));
    room.bottom = std::max(room.top, room.bottom - float(image.GetHeight()));
    const math::Point2F corner = room.random_point();
    return {truncated(corner.x), truncated(corner.y)};
}

bool Puzzle::complete()
{
    return std::all_of(m_pieces.begin(), m_pieces.end(), [](const auto& piece) { return piece->placed(); });
}

Piece* Puzzle::topmost_loose_piece_under_cursor() const
{
    const math::Vector2I at = cursor();
    for (auto it = m_pieces.rbegin(); it != m_pieces.rend(); ++it)
        if (!(*it)->attached() && (*it)->contains(at))
            return it->get();
    return nullptr;
}

bool Puzzle::dragging_a_piece() const
{
    return std::any_of(m_pieces.begin(), m_pieces.end(), [](const auto& piece) { return piece->dragging(); });
}

void Puzzle::on_update(float dt)
{
    ProfileScope scope("Puzzle::on_update()");
    for (const auto& piece : m_pieces)
        piece->update(dt);
}

void Puzzle::on_select_press()
{
    if (Piece* piece = topmost_loose_piece_under_cursor())
        piece->grab();
}

void Puzzle::on_select_release()
{
    for (const auto& piece : m_pieces)
        piece->release();
}

void Puzzle::draw(fw::Graphics& graphics)
{
    if (m_back_image)
        graphics.DrawImage(m_back_image.get(), float(m_settings->image_pos.x), float(m_settings->image_pos.y));
    // The board's pieces first, so that a loose piece always lies above them.
    for (const auto& piece : m_pieces)
        if (piece->attached())
            piece->draw(graphics);
    for (const auto& piece : m_pieces)
        if (!piece->attached())
            piece->draw(graphics);
    if (cheating().get())
        draw_pieces_count(graphics);
}

void Puzzle::draw_pieces_count(fw::Graphics& graphics) const
{
    game::gui::draw_debug_text(graphics, L"Pieces num: " + std::to_wstring(m_pieces.size()), 50, 50);
}

} // namespace korvo::puzzle
