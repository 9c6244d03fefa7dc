#include "game/minigames/combination_lock/combination_lock.h"

#include "data_access/config.h"
#include "data_access/xml_attributes_reader.h"
#include "engine/gui/animation_data.h"
#include "engine/gui/animation_spot.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_spot.h"
#include "framework/font.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/lib/value_readers.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/profiler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvo::combination_lock {

namespace {

constexpr float two_pi = 2 * std::numbers::pi_v<float>;
constexpr float front_angle = std::numbers::pi_v<float> / 2;

const engine::ConfigValueReadOnly<bool>& debug_out()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@debug_out", false);
    return value;
}

int xml_int(const engine::XmlReader& reader, const std::string& key)
{
    return static_cast<int>(game::lib::xml_float(reader, key, 0, true));
}

bool xml_bool(const engine::XmlReader& reader, const std::string& key)
{
    return engine::text_to_bool(game::lib::xml_string(reader, key, "false", true));
}

SubmitAnimation read_submit_animation(const engine::XmlReader& reader, const std::string& node)
{
    SubmitAnimation animation;
    animation.image_path = game::lib::xml_string(reader, node + "/@image_path", "", true);
    animation.play_time = reader.get_float(node + "/@play_time", 0);
    animation.position =
        game::lib::to_vector2i(game::lib::vector2i_from_string(reader.value(node + "/@position", "0;0"), false));
    return animation;
}

std::vector<std::pair<float, float>> read_keys(const engine::XmlReader& reader, const std::string& node)
{
    std::vector<std::pair<float, float>> keys;
    for (;;) {
        const std::string key = node + "/key_" + std::to_string(keys.size());
        const std::string* time = reader.find(key + "/@time");
        const std::string* value = reader.find(key + "/@value");
        if (!time || !value)
            return keys;
        keys.emplace_back(engine::text_to_float(*time), engine::text_to_float(*value));
    }
}

std::vector<math::Vector2I> read_roller_positions(const engine::XmlReader& reader, const std::string& entry)
{
    std::vector<math::Vector2I> positions;
    for (;;) {
        const std::string* text =
            reader.find(entry + "/rollers/roller" + std::to_string(positions.size()) + "/@position");
        if (!text)
            return positions;
        const auto [x, y] = game::lib::vector2f_from_string(*text, false);
        positions.push_back({static_cast<int>(x), static_cast<int>(y)});
    }
}

std::wstring language_text(const std::string& key)
{
    const engine::Skin* skin = engine::skin();
    return skin && skin->text_exist(key) ? skin->text(key) : std::wstring();
}

// Part of the way from a to b.
float share_of(float from, float to, float at) { return to != from ? (at - from) / (to - from) : 0; }

// The strip cut to the frame, its texture in the same proportions.
void cut_to(CylinderStrip& strip, const math::RectF& frame)
{
    math::RectF& p = strip.place;
    const float u0 = strip.u_left, u1 = strip.u_right, v0 = strip.v_top, v1 = strip.v_bottom;
    const math::RectF whole = p;
    p.left = std::max(p.left, frame.left);
    p.right = std::min(p.right, frame.right);
    p.top = std::max(p.top, frame.top);
    p.bottom = std::min(p.bottom, frame.bottom);
    strip.u_left = u0 + (u1 - u0) * share_of(whole.left, whole.right, p.left);
    strip.u_right = u0 + (u1 - u0) * share_of(whole.left, whole.right, p.right);
    strip.v_top = v0 + (v1 - v0) * share_of(whole.top, whole.bottom, p.top);
    strip.v_bottom = v0 + (v1 - v0) * share_of(whole.top, whole.bottom, p.bottom);
}

bool lies_inside(const math::RectF& place, const math::RectF& frame)
{
    return place.left >= frame.left && place.right < frame.right && place.top >= frame.top &&
           place.bottom < frame.bottom;
}

void draw_outline(fw::Graphics& graphics, const math::RectF& rect, const fw::Color& colour)
{
    game::gui::ColorKept kept(graphics);
    graphics.SetColor(colour);
    graphics.DrawRect(int(rect.left), int(rect.top), int(rect.width()), int(rect.bottom - rect.top));
}

fw::TriVertex vertex(const fw::Graphics& graphics, float x, float y, float u, float v)
{
    fw::TriVertex corner;
    corner.x = x + graphics.trans_x;
    corner.y = y + graphics.trans_y;
    corner.u = u;
    corner.v = v;
    return corner;
}

// One line of the character in white, as wide as its text size (text width + 20) and as
// high as the font.
std::shared_ptr<fw::Image> render_symbol(const std::shared_ptr<fw::Font>& font, wchar_t character)
{
    engine::StringSpot spot;
    spot.set_font(font);
    spot.set_text(std::wstring(1, character));
    spot.set_color(fw::Color(255, 255, 255, 255));
    spot.set_position({0, 0});
    const auto size = spot.text_size();
    spot.set_dimensions({size.x, size.y});
    auto image = std::make_shared<fw::MemoryImage>(std::max(size.x, 1), std::max(size.y, 1));
    image->Clear();
    fw::Graphics graphics(image.get());
    spot.draw(graphics);
    return image;
}

} // namespace

void CombinationLockSettings::load(const engine::XmlReader& reader, const std::string& entry)
{
    using game::lib::xml_float;
    using game::lib::xml_string;
    graphics_dir = xml_string(reader, entry + "/@graphics_dir", "", true);
    background = xml_string(reader, entry + "/@background", "", true);
    lang_xml_path = xml_string(reader, entry + "/@lang_xml_path", "", true);
    const std::string rollers = entry + "/rollers";
    roller_image = xml_string(reader, rollers + "/@image_fname", "", true);
    roller_image_rows = xml_int(reader, rollers + "/@image_num_rows");
    font_id = xml_string(reader, rollers + "/@font_id", "", true);
    rotation_time = xml_float(reader, rollers + "/@rotation_time", 0, true);
    radius = xml_float(reader, rollers + "/@radius", 0, true);
    symbol_chord = xml_float(reader, rollers + "/@symbol_ly_for_init_pos", 0, true);
    symbol_strips = xml_int(reader, rollers + "/@symbol_drawing_num_rows");
    submit_success_animation = read_submit_animation(reader, entry + "/submit_success_animation");
    submit_unsuccess_animation = read_submit_animation(reader, entry + "/submit_unsuccess_animation");
    hide_test_button_when_submit_animation = xml_bool(reader, entry + "/@hide_test_button_when_submit_animation");
    complete_animation.keys = read_keys(reader, entry + "/complete_animation");
    soft_check(!complete_animation.keys.empty(), "!complete_animation.keys.empty()");
    complete_animation.color =
        game::lib::opaque_color(xml_string(reader, entry + "/complete_animation/@color", "", true));
    roller_positions = read_roller_positions(reader, entry);
}

std::vector<CylinderStrip> cylinder_strips(float symbol_width, float symbol_height, float angle, float radius,
                                           const math::RectF& frame, int strips)
{
    const int count = std::clamp(strips, 0, cylinder_strips_max);
    std::vector<CylinderStrip> cut;
    if (count == 0 || !(radius > 0))
        return cut;
    cut.reserve(std::size_t(count));
    const float strip_angle = symbol_height / radius / float(count);
    const float strip_v = 1.0f / float(count);
    const float cx = (frame.left + frame.right) * 0.5f, cy = (frame.top + frame.bottom) * 0.5f;
    for (int k = 0; k < count; ++k) {
        const float from = angle + float(k) * strip_angle, to = from + strip_angle;
        CylinderStrip strip;
        strip.place = {cx - symbol_width * 0.5f, cy - radius * std::cos(from), cx + symbol_width * 0.5f,
                       cy - radius * std::cos(to)};
        strip.v_top = float(k) * strip_v;
        strip.v_bottom = float(k + 1) * strip_v;
        if (strip.visible() && !lies_inside(strip.place, frame))
            cut_to(strip, frame);
        cut.push_back(strip);
    }
    return cut;
}

void draw_on_cylinder(fw::Graphics& graphics, fw::Image& symbol, const fw::Color& colour, float angle, float radius,
                      const math::RectF& frame, int strips)
{
    const std::vector<CylinderStrip> cut =
        cylinder_strips(float(symbol.GetWidth()), float(symbol.GetHeight()), angle, radius, frame, strips);
    const bool debug = debug_out().get();
    std::vector<fw::TriVertex> corners;
    corners.reserve(cut.size() * 6);
    for (const CylinderStrip& strip : cut) {
        if (debug)
            draw_outline(graphics, strip.place,
                         strip.visible() ? fw::Color(255, 0, 0, 100) : fw::Color(255, 100, 0, 100));
        // The far side of the cylinder, or a strip the frame cut away, shows nothing.
        if (!strip.visible())
            continue;
        const math::RectF& p = strip.place;
        const fw::TriVertex top_left = vertex(graphics, p.left, p.top, strip.u_left, strip.v_top);
        const fw::TriVertex top_right = vertex(graphics, p.right, p.top, strip.u_right, strip.v_top);
        const fw::TriVertex bottom_left = vertex(graphics, p.left, p.bottom, strip.u_left, strip.v_bottom);
        const fw::TriVertex bottom_right = vertex(graphics, p.right, p.bottom, strip.u_right, strip.v_bottom);
        corners.insert(corners.end(), {top_left, top_right, bottom_left, top_right, bottom_left, bottom_right});
    }
    if (!corners.empty()) {
        graphics.PushState();
        const fw::Rect outer = graphics.clip;
        graphics.SetClipRect(int(frame.left), int(frame.top), int(frame.width()), int(frame.bottom - frame.top));
        graphics.clip = graphics.clip.intersection(outer);
        graphics.SetColor(colour);
        graphics.SetColorizeImages(true);
        graphics.DrawTrianglesTex(&symbol, reinterpret_cast<const fw::TriVertex(*)[3]>(corners.data()),
                                  int(corners.size() / 3));
        graphics.PopState();
    }
    if (debug)
        draw_outline(graphics, frame, fw::Color(255, 255, 255, 255));
}

CombinationLockRoller::CombinationLockRoller(CombinationLock& game, int number)
    : m_game(game), m_frame(std::make_unique<engine::AnimationSpot>()),
      m_shadow(std::make_unique<engine::AnimationSpot>()), m_reflex(std::make_unique<engine::AnimationSpot>())
{
    const CombinationLockSettings& settings = game.settings();
    load_frame(number);
    load_overlay(*m_shadow, settings.graphics_dir + "/roller_shadow", false, number);
    load_overlay(*m_reflex, settings.graphics_dir + "/roller_reflex", true, number);
    const std::wstring text = game.roller_text(number);
    soft_check(!text.empty(), "!str.empty()");
    render_symbols(text);
    m_radius = settings.radius;
    if (!m_symbols.empty()) {
        m_symbol_index = 0;
        m_angle = rest_angle(0);
    }
}

CombinationLockRoller::~CombinationLockRoller() = default;

void CombinationLockRoller::load_frame(int number)
{
    const CombinationLockSettings& settings = m_game.settings();
    std::shared_ptr<fw::Image> image = m_game.images_cache().load_image(settings.roller_image, game::lib::no_check);
    if (!soft_check(image != nullptr, "image"))
        return;
    // Each frame at least a pixel high: a count beyond that would only ask for frames by
    // the billion.
    int rows = settings.roller_image_rows;
    if (rows > image->GetHeight()) {
        soft_check_failed("image_num_rows <= image height: ", rows, " > ", image->GetHeight());
        rows = std::max(image->GetHeight(), 1);
    }
    game::gui::set_image_rows(image, rows);
    m_frame->set_animation(image);
    m_frame->set_play_time(settings.rotation_time);
    m_frame->set_loop(false);
    const math::Vector2I at = settings.roller_positions[std::size_t(number)];
    m_frame->set_position({at.x, at.y});
    m_frame->set_hide_when_stopped(false);
    // Shows its first frame and waits for the first roll.
    m_frame->play();
    m_frame->pause();
}

void CombinationLockRoller::load_overlay(engine::AnimationSpot& spot, const std::string& path, bool additive,
                                         int number)
{
    const CombinationLockSettings& settings = m_game.settings();
    std::shared_ptr<fw::Image> image = m_game.images_cache().load_image(path, game::lib::no_check);
    if (!image) {
        soft_check_failed("Не загрузилась: ", path);
        return;
    }
    spot.set_animation(image);
    spot.set_play_time(settings.rotation_time);
    spot.set_loop(false);
    const math::Vector2I at = settings.roller_positions[std::size_t(number)];
    spot.set_position({at.x, at.y});
    spot.set_hide_when_stopped(false);
    spot.set_additive(additive);
    spot.play();
    spot.pause();
}

void CombinationLockRoller::render_symbols(const std::wstring& text)
{
    const engine::Skin* skin = engine::skin();
    std::shared_ptr<fw::Font> font = skin ? skin->font_no_throw(m_game.settings().font_id) : nullptr;
    if (!font)
        soft_check_failed("no font '", m_game.settings().font_id, "' in the skin");
    for (wchar_t character : text)
        m_symbols.push_back(render_symbol(font, character));
}

float CombinationLockRoller::symbol_height(int symbol) const
{
    const std::shared_ptr<fw::Image>& image = m_symbols[std::size_t(symbol)];
    return image ? float(image->GetHeight()) : 0;
}

float CombinationLockRoller::rest_angle(int symbol) const
{
    return m_radius > 0 ? front_angle - symbol_height(symbol) / m_radius * 0.5f : front_angle;
}

bool CombinationLockRoller::has_frame() const { return m_frame->frames() != nullptr; }

math::RectI CombinationLockRoller::frame_rect() const
{
    const auto at = m_frame->position();
    if (!soft_check(m_frame->frames() != nullptr, "m_roller_drawer.animation_data()"))
        return {at.x, at.y, at.x, at.y};
    const engine::FrameSize& size = m_frame->frames()->frame_size();
    return {at.x, at.y, at.x + size.width, at.y + size.height};
}

float CombinationLockRoller::step_angle() const
{
    const float chord = m_game.settings().symbol_chord;
    soft_check(chord <= 2 * m_radius, "ly <= 2*m_roller_radius");
    if (!(m_radius > 0))
        return 0;
    // A chord longer than the diameter spans half the cylinder.
    return 2 * std::asin(std::min(chord * 0.5f / m_radius, 1.0f));
}

void CombinationLockRoller::start_rolling()
{
    if (!m_frame->is_playing()) {
        for (engine::AnimationSpot* spot : {m_frame.get(), m_shadow.get(), m_reflex.get()})
            spot->play();
        m_state = rolling;
        m_game.play_sound(CombinationLock::roll_sound, false);
    }
    m_game.settings().send_packet_20();
}

void CombinationLockRoller::update(float dt)
{
    if (idle())
        return;
    for (engine::AnimationSpot* spot : {m_frame.get(), m_shadow.get(), m_reflex.get()})
        spot->update(dt);
    const float play_time = float(m_frame->play_time_ms()) / 1000.0f;
    m_angle += play_time > 0 ? step_angle() * dt / play_time : step_angle();
    m_angle = std::fmod(m_angle, two_pi);
    if (m_angle < 0)
        m_angle += two_pi;
    if (m_frame->is_playing())
        return;
    m_state = at_rest;
    if (m_symbols.empty())
        return;
    m_symbol_index = (m_symbol_index + 1) % symbol_count();
    m_angle = rest_angle(m_symbol_index);
}

void CombinationLockRoller::draw(fw::Graphics& graphics)
{
    m_frame->draw(graphics);
    if (m_symbol_index >= 0 && has_frame()) {
        const math::RectI rect = frame_rect();
        const math::RectF frame{float(rect.left), float(rect.top), float(rect.right), float(rect.bottom)};
        const int strips = m_game.settings().symbol_strips;
        if (fw::Image* shown = m_symbols[std::size_t(m_symbol_index)].get())
            draw_on_cylinder(graphics, *shown, m_color, m_angle, m_radius, frame, strips);
        if (!idle())
            if (fw::Image* next = m_symbols[std::size_t((m_symbol_index + 1) % symbol_count())].get())
                draw_on_cylinder(graphics, *next, m_color, m_angle - step_angle(), m_radius, frame, strips);
    }
    m_shadow->draw(graphics);
    m_reflex->draw(graphics);
}

CombinationLock::CombinationLock() = default;

CombinationLock::~CombinationLock() = default;

void CombinationLock::reset()
{
    m_settings.reset();
    m_pulse_time = 0;
    m_pulse_period = 0;
    m_solved = false;
}

void CombinationLock::create(const SettingsPtr& settings, const PrecomputePtr& precompute)
{
    check_settings(settings, precompute);
    reset();
    m_rollers.clear();
    m_pulse_values.clear();
    m_background.reset();
    m_settings = std::dynamic_pointer_cast<CombinationLockSettings>(settings);
    if (!soft_check(m_settings != nullptr, "dynamic_pointer_cast<CombinationLockSettings>(settings)"))
        m_settings = std::make_shared<CombinationLockSettings>();
    if (!m_settings->background.empty())
        m_background = images_cache().load_image(m_settings->background, game::lib::no_check);
    for (std::size_t n = 0; n < m_settings->roller_positions.size(); ++n)
        m_rollers.push_back(std::make_shared<CombinationLockRoller>(*this, int(n)));
    load_submit_drawer(m_success, m_settings->submit_success_animation, true);
    load_submit_drawer(m_failure, m_settings->submit_unsuccess_animation, false);
    for (const auto& [time, value] : m_settings->complete_animation.keys)
        m_pulse_values[time] = value;
    if (soft_check(!m_settings->complete_animation.keys.empty(), "!m->settings->complete_animation.keys.empty()"))
        m_pulse_period = m_settings->complete_animation.keys.back().first;
}

void CombinationLock::load_submit_drawer(game::gui::UniversalDrawer& drawer, const SubmitAnimation& animation,
                                         bool required)
{
    drawer = game::gui::UniversalDrawer();
    if (!drawer.load(animation.image_path, &images_cache(), required))
        return;
    drawer.set_animation_params({animation.play_time, 0, false});
    drawer.set_pos(math::Point2F{float(animation.position.x), float(animation.position.y)});
    drawer.stop();
}

bool CombinationLock::submit_playing() const
{
    auto playing = [](const game::gui::UniversalDrawer& drawer) { return !drawer.empty() && drawer.is_playing(); };
    return playing(m_success) || playing(m_failure);
}

bool CombinationLock::complete() { return m_solved && (m_success.empty() || !m_success.is_playing()); }

std::wstring CombinationLock::roller_text(int number) const
{
    return m_settings ? language_text(m_settings->lang_xml_path + "/rollers/roller" + std::to_string(number))
                      : std::wstring();
}

CombinationLockRoller* CombinationLock::roller_at_cursor() const
{
    if (!m_settings)
        return nullptr;
    const math::Vector2I cursor = m_settings->cursor_in_game();
    for (const RollerPtr& roller : m_rollers)
        if (roller->has_frame() && roller->frame_rect().contains(cursor))
            return roller.get();
    return nullptr;
}

void CombinationLock::on_select_press()
{
    if (!m_settings || m_solved || submit_playing())
        return;
    if (CombinationLockRoller* roller = roller_at_cursor())
        roller->start_rolling();
}

bool CombinationLock::check_combination() const
{
    if (!m_settings)
        return false;
    const std::wstring answer = language_text(m_settings->lang_xml_path);
    soft_check(!answer.empty(), "!str_dst.empty()");
    for (std::size_t i = 0; i < m_rollers.size(); ++i) {
        const CombinationLockRoller& roller = *m_rollers[i];
        if (!roller.idle())
            return false;
        const std::wstring symbols = roller_text(int(i));
        const auto shown = static_cast<std::size_t>(static_cast<unsigned>(roller.symbol_index()));
        if (!soft_check(shown < symbols.size(), "(UInt)char_index < roller_chars_.size()"))
            return false;
        if (i >= answer.size() || symbols[shown] != answer[i])
            return false;
    }
    return true;
}

void CombinationLock::show_test_button(bool shown) const
{
    if (soft_check(m_settings->has_test_button_hook(), "settings().test_button_set_visibility"))
        m_settings->show_test_button(shown);
}

void CombinationLock::on_test_button()
{
    if (!m_settings || m_solved || submit_playing())
        return;
    if (check_combination()) {
        m_solved = true;
        m_success.play();
    } else {
        m_failure.set_time(0);
        m_failure.play();
    }
    if (m_settings->hide_test_button_when_submit_animation && submit_playing())
        show_test_button(false);
}

float CombinationLock::pulse_value(float time) const
{
    if (m_pulse_values.empty())
        return 0;
    auto next = m_pulse_values.upper_bound(time);
    if (next == m_pulse_values.begin())
        return next->second;
    if (next == m_pulse_values.end())
        return m_pulse_values.rbegin()->second;
    auto previous = std::prev(next);
    return previous->second + (next->second - previous->second) * share_of(previous->first, next->first, time);
}

void CombinationLock::update_pulse(float dt)
{
    m_pulse_time += dt;
    while (m_pulse_period <= m_pulse_time)
        m_pulse_time -= m_pulse_period;
    const float k = pulse_value(m_pulse_time);
    soft_check(0 <= k && k <= 1, "0 <= k && k <= 1");
    const fw::Color& to = m_settings->complete_animation.color;
    auto part = [k](int target) { return int(255.0f + k * float(target - 255)); };
    const fw::Color colour(part(to.m_red), part(to.m_green), part(to.m_blue), part(to.m_alpha));
    for (const RollerPtr& roller : m_rollers)
        roller->set_color(colour);
}

void CombinationLock::on_update(float dt)
{
    ProfileScope scope("CombinationLock::on_update()");
    for (const RollerPtr& roller : m_rollers)
        roller->update(dt);
    m_success.update(dt);
    if (m_failure.is_playing())
        m_failure.update(dt);
    if (!m_settings)
        return;
    if (m_settings->hide_test_button_when_submit_animation && !submit_playing() && !m_solved)
        show_test_button(true);
    if (m_solved && m_pulse_period > 0)
        update_pulse(dt);
}

void CombinationLock::draw(fw::Graphics& graphics)
{
    if (m_background)
        graphics.DrawImage(m_background.get(), 0, 0);
    for (const RollerPtr& roller : m_rollers)
        roller->draw(graphics);
    m_success.draw(graphics);
    if (m_failure.is_playing())
        m_failure.draw(graphics);
}

} // namespace korvo::combination_lock
