/*
 * Reads a board's lines from a data file and runs each one from the press to the completed reveal.
 * create() fixes the order everything depends on: settings, then the shared end images, then the
 * line objects, whose constructors read both. Presses, releases and updates go to every line, and
 * each line keeps its own state and brush effect, which paints the picture and reports straying. A
 * line reaches back through its game pointer for the cursor, its record and the marker images, so
 * it must not outlive the game.
 */
#include "game/minigames/board_recovery/board_recovery.h"

#include "data_access/config.h"
#include "framework/graphics.h"
#include "game/gui/brush_mask.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/lib/value_readers.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/profiler.h"

#include <algorithm>
#include <cmath>

namespace korvo::board_recovery {

namespace {

// The game shows no hints; the value is kept in the configuration beside the other
// games' hint times.
void register_time_for_hint()
{
    static engine::ConfigValueReadOnly<float> value("board_recovery/@time_for_hint", 30.0f);
}

// A number of a pair as a position: truncated toward zero, and held in a range where
// the hit tests cannot overflow; one that is not a number is 0.
int to_position(float v)
{
    // std::clamp hands a NaN back unchanged, and converting that to int is undefined, so the
    // self-comparison, false only for a NaN, comes first.
    if (!(v == v))
        return 0;
    return int(std::clamp(v, -1.0e6f, 1.0e6f));
}

// "x;y" read as two numbers; a missing key is (0, 0), and a value without a semicolon
// (logged) has 0 for its second number.
math::Point2I pair_value(const engine::XmlReader& reader, const std::string& key)
{
    const std::string* text = reader.find(key);
    if (!text)
        return {0, 0};
    const auto v = game::lib::vector2f_from_string(*text, !text->empty());
    return {to_position(v.first), to_position(v.second)};
}

float bounded_brush_size(float size)
{
    // Has to come before the range test: both comparisons there are false for a NaN, which would
    // then be returned as a valid size.
    if (!(size == size)) {
        soft_check_failed("board recovery brush size is not a number");
        return 0;
    }
    if (size < 0 || size > game::gui::brush_size_max) {
        soft_check_failed("board recovery brush size outside 0 to ", game::gui::brush_size_max, ": ", size);
        return std::clamp(size, 0.0f, game::gui::brush_size_max);
    }
    return size;
}

std::shared_ptr<fw::Image> load_logged(game::gui::ImagesCache& cache, const std::string& path, const char* check)
{
    auto image = cache.load_image(path, game::lib::no_check);
    soft_check(image != nullptr, check);
    return image;
}

// The picture as a memory image the brush can read: the image itself when it is one,
// else a copy drawn from it.
std::shared_ptr<fw::MemoryImage> memory_picture(const std::shared_ptr<fw::Image>& image)
{
    if (!image)
        return nullptr;
    if (auto memory = std::dynamic_pointer_cast<fw::MemoryImage>(image))
        return memory;
    return game::gui::copy_image(*image);
}

} // namespace

void BoardRecoverySettings::load(const engine::XmlReader& reader, const std::string& entry)
{
    graphics_dir = reader.value(entry + "/@graphics_dir", "");
    end_graphics_source = reader.value(entry + "/@end_graphics_source", "");
    brush_size = bounded_brush_size(reader.get_float(entry + "/@brush_size", 0));
    lines.clear();
    // Numbering has to be unbroken: with line0, line1 and line3 in the data, the missing line2
    // ends the list at two records.
    for (std::size_t i = 0;; ++i) {
        const std::string line = entry + "/lines/line" + std::to_string(i);
        if (!reader.exists(line + "/@end0_position") || !reader.exists(line + "/@end1_position"))
            break;
        // Tested only once a further line is known to exist, so exactly lines_max lines load
        // without a log entry and the next one triggers it.
        if (lines.size() == lines_max) {
            soft_check_failed("board recovery lines above ", lines_max, " in ", entry);
            break;
        }
        lines.push_back({pair_value(reader, line + "/@end0_position"), pair_value(reader, line + "/@end1_position"),
                         pair_value(reader, line + "/@indicator_pos")});
    }
}

math::Point2I BoardRecoveryLine::End::position() const
{
    return m_index == 0 ? m_line->record().end0 : m_line->record().end1;
}

bool BoardRecoveryLine::End::under_cursor() const
{
    // The normal image sets the hit area whichever image is drawn. The right and bottom edges are
    // excluded: a marker at x 100 with a width of 40 is hit from 100 to 139.
    const auto& normal = m_line->game().end_images().normal;
    if (!normal)
        return false;
    const math::Point2I p = position();
    const math::Vector2I c = m_line->cursor();
    return p.x <= c.x && c.x < p.x + normal->GetWidth() && p.y <= c.y && c.y < p.y + normal->GetHeight();
}

std::string BoardRecoveryLine::End::state_suffix() const
{
    // Hovering counts only while the line waits for a press. During a trace the pressed end is
    // active and the far one stays normal, even with the cursor on it.
    switch (m_line->state()) {
    case state_process: return m_line->pressed_end() == m_index ? "-active" : "-normal";
    case state_complete: return "-complete";
    default: return under_cursor() ? "-selected" : "-normal";
    }
}

void BoardRecoveryLine::End::draw(fw::Graphics& graphics) const
{
    const BoardRecovery::EndImages& images = m_line->game().end_images();
    const std::string suffix = state_suffix();
    const std::shared_ptr<fw::Image>& image = suffix == "-selected" ? images.selected
                                              : suffix == "-active" ? images.active
                                              : suffix == "-complete" ? images.complete
                                                                      : images.normal;
    if (image) {
        const math::Point2I p = position();
        graphics.DrawImage(image.get(), float(p.x), float(p.y));
    }
}

// The ends keep a raw pointer to this line, so a line has to stay at one address; the game holds
// each by shared_ptr, and growing its vector moves only the pointers. The game's settings and end
// images must be set by now.
BoardRecoveryLine::BoardRecoveryLine(BoardRecovery& game, int index)
    : m_game(&game), m_index(index), m_end0(std::make_shared<End>(*this, 0)), m_end1(std::make_shared<End>(*this, 1))
{
    const BoardRecoverySettings& settings = *game.settings();
    m_brush_effect.set_brush({settings.brush_size, 255, 0});
    const std::string base = settings.graphics_dir + "/";
    const std::string number = std::to_string(index);
    auto picture = game.images_cache().load_image(base + "line" + number, game::lib::no_check);
    m_brush_effect.set_picture(memory_picture(picture));
    m_indicator_off = load_logged(game.images_cache(), base + "indicator_" + number + "_off", "image");
    m_indicator_on = load_logged(game.images_cache(), base + "indicator_" + number + "_on", "image");
    // Comes after set_picture(), since traceable() asks the effect for its picture. The completed
    // state also keeps a press from reaching start(), which expects a picture.
    if (!traceable()) {
        soft_check_failed("board recovery line ", index, " cannot be traced: its picture ", base, "line", number,
                          " or its end markers are missing");
        m_state = state_complete;
    }
}

const BoardRecoverySettings::LineRecord& BoardRecoveryLine::record() const
{
    return m_game->settings()->lines[std::size_t(m_index)];
}

bool BoardRecoveryLine::traceable() const
{
    return m_brush_effect.image_orig() && m_game->end_images().normal;
}

math::Vector2I BoardRecoveryLine::cursor() const { return m_game->settings()->cursor_in_game(); }

void BoardRecoveryLine::on_lbutton_press()
{
    if (m_state == state_process) {
        soft_check_failed("BoardRecoveryLine::on_lbutton_press(), state_process");
        return;
    }
    if (m_state != state_normal)
        return;
    if (m_end0->under_cursor())
        m_pressed_end = 0;
    else if (m_end1->under_cursor())
        m_pressed_end = 1;
    else
        return;
    m_state = state_process;
    // The trace starts at the cursor, not at the marker's corner. Cursor coordinates serve
    // directly as pixels of the line's picture, which works because draw() places that picture at
    // (0, 0).
    const math::Vector2I c = cursor();
    m_brush_effect.start({float(c.x), float(c.y)});
}

void BoardRecoveryLine::on_lbutton_release()
{
    if (m_state != state_process)
        return;
    m_state = state_normal;
    m_brush_effect.stop();
}

void BoardRecoveryLine::update(float dt)
{
    if (m_state != state_process)
        return;
    const math::Vector2I c = cursor();
    const bool strayed = m_brush_effect.update(dt, {float(c.x), float(c.y)});
    m_game->settings()->send_packet_20();
    if (strayed) {
        m_state = state_normal;
        m_brush_effect.stop();
    }
    // Reaching the far end wins over straying in the same frame.
    if (end(1 - m_pressed_end).under_cursor())
        complete_line();
}

void BoardRecoveryLine::complete_line()
{
    // May overwrite the normal state set by straying a moment earlier. Stopping the effect leaves
    // the working copy as painted, and draw() goes on showing it.
    m_state = state_complete;
    m_brush_effect.stop();
    m_game->settings()->send_packet_21();
}

void BoardRecoveryLine::draw(fw::Graphics& graphics) const
{
    // A line completed by its constructor is skipped. With no picture the check below would fail
    // at every frame, and with only the markers missing the still unhidden working copy would show
    // the whole picture.
    if (m_state == state_process || (m_state == state_complete && traceable())) {
        if (soft_check(m_brush_effect.image() != nullptr, "m_brush_effect.image()"))
            graphics.DrawImage(m_brush_effect.image().get(), 0, 0);
    }
    m_end0->draw(graphics);
    m_end1->draw(graphics);
    const auto& lamp = m_state == state_complete ? m_indicator_on : m_indicator_off;
    if (lamp)
        graphics.DrawImage(lamp.get(), float(record().indicator.x), float(record().indicator.y));
}

BoardRecovery::BoardRecovery() = default;
BoardRecovery::~BoardRecovery() = default;

void BoardRecovery::reset()
{
    m_settings.reset();
    m_lines.clear();
    m_background.reset();
    m_end_images = {};
    m_complete_time = 0;
}

void BoardRecovery::create(const SettingsPtr& settings, const PrecomputePtr& precompute)
{
    check_settings(settings, precompute);
    reset();
    register_time_for_hint();
    // Settings of another type are replaced by empty ones, so the rest of the code can use
    // m_settings untested; having no lines, such a board completes by itself after a second.
    m_settings = std::dynamic_pointer_cast<BoardRecoverySettings>(settings);
    if (!soft_check(m_settings != nullptr, "dynamic_pointer_cast<BoardRecoverySettings>(settings)"))
        m_settings = std::make_shared<BoardRecoverySettings>();
    game::gui::ImagesCache& cache = images_cache();
    m_background = cache.load_image(m_settings->graphics_dir + "/background", game::lib::no_check);
    // Logged once here rather than at every frame's drawing.
    const std::string& source = m_settings->end_graphics_source;
    m_end_images.normal = load_logged(cache, source + "-normal", "image_");
    m_end_images.selected = load_logged(cache, source + "-selected", "image_");
    m_end_images.active = load_logged(cache, source + "-active", "image_");
    m_end_images.complete = load_logged(cache, source + "-complete", "image_");
    m_lines.reserve(m_settings->lines.size());
    for (std::size_t i = 0; i < m_settings->lines.size(); ++i)
        m_lines.push_back(std::make_shared<BoardRecoveryLine>(*this, int(i)));
}

bool BoardRecovery::all_lines_complete() const
{
    return std::all_of(m_lines.begin(), m_lines.end(),
                       [](const auto& line) { return line->state() == BoardRecoveryLine::state_complete; });
}

void BoardRecovery::on_update(float dt)
{
    ProfileScope scope("BoardRecovery::on_update()");
    for (auto& line : m_lines)
        line->update(dt);
    // The timer grows after the lines have been updated, so the frame that completes the last line
    // counts too. With steps of 0.25 s the sum is 1.0 after four such frames, which is not yet
    // above the limit in complete(); the fifth wins.
    if (all_lines_complete())
        m_complete_time += dt;
}

bool BoardRecovery::complete() { return all_lines_complete() && m_complete_time > 1.0f; }

void BoardRecovery::on_select_press()
{
    // The press is offered to every line, without stopping at the first taker: overlapping markers
    // of two lines would start both traces.
    for (auto& line : m_lines)
        line->on_lbutton_press();
}

void BoardRecovery::on_select_release()
{
    for (auto& line : m_lines)
        line->on_lbutton_release();
}

void BoardRecovery::draw(fw::Graphics& graphics)
{
    if (m_background)
        graphics.DrawImage(m_background.get(), 0, 0);
    for (const auto& line : m_lines)
        line->draw(graphics);
}

} // namespace korvo::board_recovery
