#include "game/minigames/puzzle_rotation/puzzle_rotation.h"

#include "framework/graphics.h"
#include "game/gui/images_cache.h"
#include "game/lib/value_readers.h"
#include "game/lib/cursor_type.h"
#include "k/log.h"
#include "k/profiler.h"
#include "k/random.h"

#include <cmath>
#include <numbers>

namespace korvo::puzzle_rotation {

namespace {

constexpr const char* rotation_sound = "data//sound//game//game//rotation";

int random_quarter_turns() { return korvo::rand() % 4; }

// (r mod 4) in 0..3 for negative r too.
int wrap_quarter_turns(int r) { return ((r % 4) + 4) % 4; }

std::pair<int, int> pair_value(const engine::XmlReader& reader, const std::string& key)
{
    const std::string* text = reader.find(key);
    return text ? game::lib::vector2i_from_string(*text, false) : std::pair<int, int>{0, 0};
}

int bounded_side(int side, const char* what)
{
    if (side < 0)
        return 0;
    if (side > PuzzleRotationSettings::grid_side_max) {
        soft_check_failed("puzzle rotation ", what, " above ", PuzzleRotationSettings::grid_side_max, ": ", side);
        return PuzzleRotationSettings::grid_side_max;
    }
    return side;
}

float frame_area(const fw::Image& image)
{
    return float(image.GetWidth() / std::max(1, image.m_num_cols)) *
           float(image.GetHeight() / std::max(1, image.m_num_rows));
}

} // namespace

void PuzzleRotationSettings::load(const engine::XmlReader& reader, const std::string& entry)
{
    graphics_dir = reader.value(entry + "/@graphics_dir", "");
    const auto pos = pair_value(reader, entry + "/@board_pos");
    board_pos = {pos.first, pos.second};
    const auto grid = pair_value(reader, entry + "/@board_rows_cols");
    rows = bounded_side(grid.first, "rows");
    columns = bounded_side(grid.second, "columns");
    const auto cell = pair_value(reader, entry + "/@cell_size");
    cell_size = {cell.first, cell.second};
    time_up = reader.get_float(entry + "/@time_up", 0);
    time_down = reader.get_float(entry + "/@time_down", 0);
    const std::string movement = entry + "/rotation/@";
    rotation.accel_abs = game::lib::xml_float(reader, movement + "accel_abs", 0, true);
    rotation.speed_max_abs = game::lib::xml_float(reader, movement + "speed_max_abs", 0, true);
    rotation.back_accel_abs = game::lib::xml_float(reader, movement + "back_accel_abs", 0, true);
}

PuzzleRotationElement::PuzzleRotationElement(PuzzleRotation& game, int column, int row, int rotation, bool rotatable)
    : m_game(game), m_column(column), m_row(row), m_rotatable(rotatable), m_rotation(rotation)
{
    const std::string base = game.settings()->graphics_dir + "/Elements/" + std::to_string(column) + "_" +
                             std::to_string(row);
    game::gui::ImagesCache& cache = game.images_cache();
    m_image_down = cache.load_image(base + "_down", game::lib::no_check);
    EXPECT(m_image_down);
    if (m_rotatable) {
        m_image_down_active = cache.load_image(base + "_down_active", game::lib::no_check);
        EXPECT(m_image_down_active);
        m_image_up = cache.load_image(base + "_up", game::lib::no_check);
        EXPECT(m_image_up);
    }
}

float PuzzleRotationElement::base_scale() const
{
    if (!m_image_up || !m_image_down)
        return 1;
    const float up = frame_area(*m_image_up), down = frame_area(*m_image_down);
    if (up <= 0 || down <= 0)
        return 1;
    return 1 / std::sqrt(up / down);
}

math::Point2F PuzzleRotationElement::centre() const
{
    const PuzzleRotationSettings& s = *m_game.settings();
    return {float(s.board_pos.x) + (float(m_column) + 0.5f) * float(s.cell_size.x),
            float(s.board_pos.y) + (float(m_row) + 0.5f) * float(s.cell_size.y)};
}

float PuzzleRotationElement::quarter_turns_angle(int quarter_turns) const
{
    return -(float(quarter_turns) * std::numbers::pi_v<float> / 2);
}

void PuzzleRotationElement::press(int direction)
{
    if (!m_rotatable || m_state != at_rest)
        return;
    m_direction = direction;
    m_state = lifting;
    m_scale = base_scale();
    m_lifted_rotation = quarter_turns_angle(m_rotation);
    m_turn.start(quarter_turns_angle(m_rotation), quarter_turns_angle(m_rotation + turn_step()),
                 m_game.settings()->rotation);
    m_game.play_sound(rotation_sound, false);
    m_game.settings()->send_packet_20();
}

void PuzzleRotationElement::update(float dt)
{
    const PuzzleRotationSettings& s = *m_game.settings();
    const float base = base_scale();
    switch (m_state) {
    case lifting: {
        // A phase without time, or an up image no larger than the down one, ends at
        // once: its step would not be finite or would run away from its end.
        if (s.time_up > 0 && base < 1)
            m_scale += (1 - base) / s.time_up * dt;
        if (!(s.time_up > 0 && base < 1) || !(m_scale < 1))
            m_state = turning;
        break;
    }
    case turning:
        m_turn.update(dt);
        if (m_turn.complete()) {
            m_scale = 1;
            m_state = setting_down;
            m_lifted_rotation = quarter_turns_angle(m_rotation + turn_step());
        }
        break;
    case setting_down:
        if (s.time_down > 0 && base < 1)
            m_scale += (base - 1) / s.time_down * dt;
        if (!(s.time_down > 0 && base < 1) || !(base < m_scale)) {
            m_state = at_rest;
            m_rotation = wrap_quarter_turns(m_rotation + turn_step());
        }
        break;
    default:
        break;
    }
    if (m_rotatable && m_state == at_rest && m_game.element_under_cursor() == this)
        m_game.set_cursor(game::lib::cursor_type_hand);
}

void PuzzleRotationElement::draw(fw::Graphics& graphics) const
{
    const math::Point2F c = centre();
    auto draw_about_centre = [&](fw::Image* image, float scale, float angle, bool snap) {
        const fw::Rect whole{0, 0, image->GetWidth(), image->GetHeight()};
        float x = c.x, y = c.y;
        if (snap) {
            // The top-left corner on whole pixels, as a tile at rest lies.
            x = std::trunc(c.x - float(image->GetWidth()) / 2) + float(image->GetWidth()) / 2;
            y = std::trunc(c.y - float(image->GetHeight()) / 2) + float(image->GetHeight()) / 2;
        }
        graphics.DrawImageTransformed(image, whole, scale, scale, angle, x, y);
    };
    switch (m_state) {
    case at_rest: {
        fw::Image* image = (m_image_down_active && m_game.element_under_cursor() == this) ? m_image_down_active.get()
                                                                                           : m_image_down.get();
        if (image)
            draw_about_centre(image, 1, quarter_turns_angle(m_rotation), true);
        break;
    }
    case lifting:
    case setting_down:
        if (m_image_up) {
            const bool fast = graphics.GetFastStretch();
            graphics.SetFastStretch(false);
            draw_about_centre(m_image_up.get(), m_scale, m_lifted_rotation, false);
            graphics.SetFastStretch(fast);
        }
        break;
    case turning:
        if (m_image_up)
            draw_about_centre(m_image_up.get(), 1, m_turn.value(), false);
        break;
    default:
        break;
    }
}

PuzzleRotation::~PuzzleRotation() = default;

void PuzzleRotation::reset()
{
    m_settings.reset();
    m_elements.clear();
    m_background.reset();
}

void PuzzleRotation::create(const SettingsPtr& settings, const PrecomputePtr& precompute)
{
    check_settings(settings, precompute);
    reset();
    m_settings = std::dynamic_pointer_cast<PuzzleRotationSettings>(settings);
    if (!soft_check(m_settings != nullptr, "dynamic_pointer_cast<PuzzleRotationSettings>(settings)"))
        m_settings = std::make_shared<PuzzleRotationSettings>();
    // Logged here rather than at every frame's drawing.
    m_background = images_cache().load_image(m_settings->graphics_dir + "/background", game::lib::no_check);
    soft_check(m_background != nullptr, "background");
    build_board();
    for (int attempt = 0; attempt < 10 && complete(); ++attempt)
        for (auto& element : m_elements)
            if (element->rotatable())
                element->set_rotation(random_quarter_turns());
}

void PuzzleRotation::build_board()
{
    m_elements.reserve(std::size_t(m_settings->rows) * std::size_t(m_settings->columns));
    for (int row = 0; row < m_settings->rows; ++row)
        for (int column = 0; column < m_settings->columns; ++column)
            m_elements.push_back(
                std::make_shared<PuzzleRotationElement>(*this, column, row, random_quarter_turns(), true));
}

PuzzleRotationElement* PuzzleRotation::element_at(const math::Point2I& point) const
{
    if (!m_settings)
        return nullptr;
    const PuzzleRotationSettings& s = *m_settings;
    const int dx = point.x - s.board_pos.x, dy = point.y - s.board_pos.y;
    if (dx < 0 || dy < 0 || s.cell_size.x <= 0 || s.cell_size.y <= 0)
        return nullptr;
    const int row = dy / s.cell_size.y, column = dx / s.cell_size.x;
    if (row >= s.rows || column >= s.columns)
        return nullptr;
    return m_elements[std::size_t(column) + std::size_t(row) * std::size_t(s.columns)].get();
}

PuzzleRotationElement* PuzzleRotation::element_under_cursor() const
{
    return m_settings ? element_at(m_settings->cursor_in_game()) : nullptr;
}

void PuzzleRotation::press(int direction)
{
    PuzzleRotationElement* element = element_under_cursor();
    if (!element)
        return;
    element->press(direction);
    m_settings->send_packet_20();
}

void PuzzleRotation::on_update(float dt)
{
    ProfileScope scope("PuzzleRotation::on_update()");
    for (auto& element : m_elements)
        element->update(dt);
}

bool PuzzleRotation::complete()
{
    for (const auto& element : m_elements)
        if (element->state() != PuzzleRotationElement::at_rest || element->rotation() != 0)
            return false;
    return true;
}

void PuzzleRotation::draw(fw::Graphics& graphics)
{
    if (m_background)
        graphics.DrawImage(m_background.get(), 0, 0);
    for (const auto& element : m_elements)
        if (element->state() == PuzzleRotationElement::at_rest)
            element->draw(graphics);
    for (const auto& element : m_elements)
        if (element->state() != PuzzleRotationElement::at_rest)
            element->draw(graphics);
}

} // namespace korvo::puzzle_rotation
