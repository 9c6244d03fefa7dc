/*
 * Turns the skin's settings into two running penalties, a blot layer to be erased and a pointer
 * moved by the program, both stepped by update while clicks on objects are blocked. A blot goes
 * from start or load through begin_erasing to end_erasing, and update tallies the visible pixels
 * left to decide when it is done. Saving takes two steps: save writes the record and a pending
 * picture, then finish_save adopts or deletes that picture, so it has to follow each save. For
 * both penalties, init comes before start.
 */
#include "game/scene/fouls/fouls.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "data_access/config.h"
#include "data_access/pak_interface.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/core/campaign/session.h"
#include "game/gui/cursor_manager.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/lib/cursor_type.h"
#include "game/scene/scene_desktop.h"
#include "imaging/images/image_loader.h"
#include "imaging/images/memory_image.h"
#include "k/io/file.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "k/random.h"

namespace korvo::game::scene {
namespace {

// Off by default; when on, draw outlines the free rectangle that the blots are spread over.
engine::ConfigValueReadOnly<bool> cfg_debug_out("debug/@debug_out", false);

// Takes the skin values and brush settings that could not be read; the code then goes on with what
// it has.
korvo::LogChannel log_fouls("Game.Fouls", korvo::log_kind_error);

// The cursor that rubs a blot away.

float skin_float(const std::string& node, const char* attribute, float default_value)
{
    // No skin and an unreadable value both end in the default, so callers need no error handling
    // of their own; only the second case is logged.
    const engine::Skin* skin = engine::common_skin();
    if (!skin)
        return default_value;
    try {
        return skin->float_value(node, attribute, default_value);
    } catch (const std::exception& e) {
        log_fouls.entry() << node << "/@" << attribute << ": " << e.what() << std::endl;
        return default_value;
    }
}
int skin_int(const std::string& node, const char* attribute, int default_value)
{
    // The value is read as a float and its fraction cut off, so 2.9 in the skin counts as 2.
    return static_cast<int>(skin_float(node, attribute, static_cast<float>(default_value)));
}

// Alpha sits in the top byte of a pixel, hence the shift by 24. The threshold itself counts as
// visible: with 100, alpha 100 is counted and 99 is not.
int visible_pixels(const fw::MemoryImage& image, int threshold)
{
    const std::uint32_t* bits = image.GetBits();
    int count = 0;
    for (std::size_t i = 0; i < image.PixelCount(); ++i)
        count += static_cast<int>(bits[i] >> 24) >= threshold ? 1 : 0;
    return count;
}

// The squared distance from p to the segment a-b.
float distance2_to_segment(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float length2 = dx * dx + dy * dy;
    // t is the place of the nearest point along a-b, clamped so that it stays between the ends.
    // For p (3,4), a (0,0), b (10,0) it is 0.3, the nearest point is (3,0) and the result 16. A
    // segment of no length, a cursor at rest, takes t = 0 and so the distance to a, without
    // dividing by zero.
    float t = length2 > 0.f ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.f;
    t = std::clamp(t, 0.f, 1.f);
    const float cx = ax + t * dx - px, cy = ay + t * dy - py;
    return cx * cx + cy * cy;
}

} // namespace

// ---- the blot ----

void FoulBlot::init(SceneDesktop& desktop, gui::ImagesCache& images)
{
    m_desktop = &desktop;
    m_images = &images;
    const std::string node = skin_path;
    if (const engine::Skin* skin = engine::common_skin()) {
        try {
            soft_check(m_brush_params.load(*skin, node + "/BrushParams"), "loaded");
        } catch (const std::exception& e) {
            log_fouls.entry() << "the blot's brush: " << e.what() << std::endl;
        }
    }
    m_visible_pixel_alpha = skin_int(node, "visible_pixel_alpha", 100);
    // The share of the blot's first visible pixels that must go before it counts as rubbed away;
    // at 1 no counted pixel may be left.
    m_erased_part_need = skin_float(node, "erased_part_need", 1.f);
}

int FoulBlot::blots_for(int count) const
{
    const std::string node = std::string(skin_path) + "/blots_num";
    const int start = skin_int(node, "start_value", 1);
    const int inc_start = skin_int(node, "inc_start_time", 1);
    const int inc_finish = skin_int(node, "inc_finish_time", 3);
    const int inc = skin_int(node, "inc_value", 1);
    // Grows by inc for each foul after inc_start and stands still from inc_finish on. With the
    // defaults the fouls 1, 2, 3 and 4 bring 1, 2, 3 and 3 blots.
    return count < inc_start ? start : start + (std::min(count, inc_finish) - inc_start) * inc;
}

float FoulBlot::scale_for(int count) const
{
    const std::string node = std::string(skin_path) + "/blot_scale";
    const float start = skin_float(node, "start_value", 0.25f);
    const int inc_start = skin_int(node, "inc_start_time", 3);
    const float inc = skin_float(node, "inc_value", 0.25f);
    // Stays at the start value up to foul inc_start, then grows to at most full size. With the
    // defaults fouls 1 to 3 give 0.25, foul 4 gives 0.5, foul 5 gives 0.75 and foul 6 onwards 1.
    return count >= inc_start ? std::min(1.f, start + inc * static_cast<float>(count - inc_start)) : start;
}

void FoulBlot::start()
{
    if (!soft_check(m_desktop && m_images, "m_game_desktop"))
        return;
    // Counted before the lookups, so the first foul asks for the values of count 1, not 0.
    ++m_count;
    const int blots = blots_for(m_count);
    const float scale = scale_for(m_count);
    // The blot pictures are numbered from 0 without gaps: probing stops at the first number that
    // does not load, and any picture after a gap would not be used.
    int kinds = 0;
    while (m_images->load_image(blot_images + std::to_string(kinds), 0))
        ++kinds;
    soft_check(blots > 0 && scale > 0.f && kinds > 0, "num > 0 && scale > 0 && images_num > 0");
    // All blots are drawn into one transparent image as large as the free rectangle, at least 1 by
    // 1, so that a single brush can erase them together.
    const math::RectI area = m_desktop->free_rect();
    m_blot = std::make_shared<fw::MemoryImage>(std::max(area.width(), 1), std::max(area.height(), 1));
    m_blot->Fill(0);
    m_blot_position = {area.left, area.top};
    const int width = m_blot->GetWidth(), height = m_blot->GetHeight();
    fw::Graphics g(m_blot.get());
    g.SetColor(fw::Color::White);
    for (int i = 0; kinds > 0 && i < blots; ++i) {
        const std::shared_ptr<fw::Image> blot = m_images->load_image(blot_images + std::to_string(korvo::rand() % kinds), 0);
        if (!blot) {
            soft_check_failed("blot");
            continue;
        }
        const int w = static_cast<int>(static_cast<float>(blot->GetWidth()) * scale);
        const int h = static_cast<int>(static_cast<float>(blot->GetHeight()) * scale);
        // Both numbers are drawn before use, the first for y and the second for x; swapping them
        // would change the layout a given random sequence produces.
        const int r1 = korvo::rand(), r2 = korvo::rand();
        // A blot as large as the scene on an axis has no room to move on it: it goes to 0.
        const int x = r2 % std::max(width - w, 1);
        // The remainder keeps the blot inside the image: in a height of 600 a blot 100 high starts
        // at 499 at the furthest.
        const int y = r1 % std::max(height - h, 1);
        g.DrawImage(blot.get(), fw::Rect{x, y, w, h}, fw::Rect{0, 0, blot->GetWidth(), blot->GetHeight()});
    }
    m_blot->BitsChanged();
    // Counted on the finished image rather than blot by blot, so pixels where blots overlap count
    // once. Both tallies start equal, which makes the share left 1.
    m_visible = m_initial = visible_pixels(*m_blot, m_visible_pixel_alpha);
    begin_erasing();
}

math::Point2I FoulBlot::cursor_on_blot() const
{
    const math::Point2I cursor = m_desktop ? m_desktop->cursor_pos() : math::Point2I{0, 0};
    // The brush and the pixel counts work in the image's own coordinates: a cursor at (300, 200)
    // over a blot placed at (100, 50) becomes (200, 150).
    return {cursor.x - m_blot_position.x, cursor.y - m_blot_position.y};
}

void FoulBlot::begin_erasing()
{
    if (!m_blot || !m_desktop)
        return;
    // The flag pairs each block with one unblock: a new foul during erasing comes through here
    // again and must not block a second time, as end_erasing unblocks once.
    if (!m_clicks_blocked) {
        m_desktop->block_clicks_on_objs();
        m_clicks_blocked = true;
    }
    m_brush.init(m_blot, image_type_simple, 0);
    // The stroke begins where the cursor is now, so the first step does not count or erase along a
    // line from an old position.
    m_last_point = cursor_on_blot();
    m_brush.start_manual(math::Point2F(m_last_point), m_brush_params, BrushEffect::erase);
    m_saved_cursor.clear();
}

// Serves a blot rubbed away, rub_out and load alike. It may be called with no blot in progress,
// since the unblocking and the cursor's return each check whether there is something to undo.
void FoulBlot::end_erasing()
{
    if (m_clicks_blocked && m_desktop) {
        m_desktop->unblock_clicks_on_objs();
        m_clicks_blocked = false;
    }
    m_brush.stop();
    // A blot kept here would be taken up again by the next update if enough of it were left, as
    // after rub_out, and picture_for_save would still write it.
    m_blot.reset();
    restore_cursor();
}

// Counts the visible pixels within the brush's radius of the stroke from one point to the other.
// The search box is the stroke's bounds widened by the radius and cut to the image: from (10,10)
// to (20,10) with size 8 it spans x 6 to 24 and y 6 to 14. The distance test then drops the box's
// corners.
int FoulBlot::visible_near(const math::Point2I& from, const math::Point2I& to) const
{
    const std::shared_ptr<fw::MemoryImage>& image = m_brush.image();
    if (!image)
        return 0;
    const float radius = m_brush_params.size / 2.f;
    const int left = std::max(0, static_cast<int>(std::floor(std::min(from.x, to.x) - radius)));
    const int right = std::min(image->GetWidth() - 1, static_cast<int>(std::ceil(std::max(from.x, to.x) + radius)));
    const int top = std::max(0, static_cast<int>(std::floor(std::min(from.y, to.y) - radius)));
    const int bottom = std::min(image->GetHeight() - 1, static_cast<int>(std::ceil(std::max(from.y, to.y) + radius)));
    const std::uint32_t* bits = image->GetBits();
    const float radius2 = radius * radius;
    int count = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (static_cast<int>(bits[static_cast<std::size_t>(y) * image->GetWidth() + x] >> 24) >= m_visible_pixel_alpha &&
                distance2_to_segment(float(x), float(y), float(from.x), float(from.y), float(to.x), float(to.y)) <= radius2)
                ++count;
    return count;
}

void FoulBlot::update(float dt)
{
    // The share that may remain: a need of 0.75 leaves 0.25, so a blot of 2000 visible pixels is
    // done at 500. A blot with no visible pixels has share 0 and ends at its first step instead of
    // blocking clicks.
    const float left_over = 1.f - m_erased_part_need;
    auto share_left = [this] { return m_initial > 0 ? static_cast<float>(m_visible) / static_cast<float>(m_initial) : 0.f; };
    if (!erasing() && m_blot && share_left() > left_over)
        begin_erasing(); // a blot restored with a saved game
    if (!erasing())
        return;
    const math::Point2I p = cursor_on_blot();
    // Only the stroke's surroundings are counted, before and after the brush works, and the
    // difference goes into the tally: 120 before and 45 after lower it by 75. Both counts need the
    // same two points, so m_last_point moves on only afterwards.
    const int before = visible_near(m_last_point, p);
    m_brush.update_manual(dt, math::Point2F(p));
    const int after = visible_near(m_last_point, p);
    m_visible += after - before;
    m_last_point = p;
    if (share_left() <= left_over) {
        end_erasing();
        return;
    }
    gui::CursorManager* cursors = m_desktop->cursor_manager();
    if (!cursors)
        return;
    const math::RectI area = m_desktop->free_rect();
    const math::Point2I cursor = m_desktop->cursor_pos();
    if (area.contains(cursor)) {
        // An empty m_saved_cursor also means that the eraser is not shown. Without this test the
        // second step inside the area would save the eraser as the cursor to return to.
        if (m_saved_cursor.empty()) {
            m_saved_cursor = cursors->current_id();
            cursors->set_cursor_by_type(lib::cursor_type_blot_eraser);
        }
    } else {
        restore_cursor();
    }
}

void FoulBlot::restore_cursor()
{
    if (m_saved_cursor.empty())
        return;
    if (gui::CursorManager* cursors = m_desktop ? m_desktop->cursor_manager() : nullptr)
        cursors->set_cursor(m_saved_cursor);
    // Cleared even when there is no cursor manager, so the next entry into the area saves the
    // cursor afresh.
    m_saved_cursor.clear();
}

void FoulBlot::draw(fw::Graphics& g)
{
    if (!erasing())
        return;
    // The brush's image is drawn, not m_blot, because it holds the erasing done so far.
    const std::shared_ptr<fw::MemoryImage>& image = m_brush.image();
    if (!soft_check(image != nullptr, "m->brush_effect.image()"))
        return;
    g.DrawImage(image.get(), static_cast<float>(m_blot_position.x), static_cast<float>(m_blot_position.y));
    if (cfg_debug_out.get() && m_desktop) {
        const math::RectI area = m_desktop->free_rect();
        g.SetColor(fw::Color::White);
        g.DrawRect(area.left, area.top, area.width(), area.height());
    }
}

std::string FoulBlot::blot_file(const std::string& game_save_path)
{
    return core::saved_game_blot_file(game_save_path);
}

std::string FoulBlot::picture_for_save(const std::string& game_save_path)
{
    // The blot as rubbed so far is the brush's; one restored with the saved game is
    // still the blot itself until the first step takes it up, and a level resumed and
    // saved again at once keeps it. A blot rubbed away leaves no picture.
    const std::shared_ptr<fw::MemoryImage> image = erasing() ? m_brush.image() : m_blot;
    if (!image)
        return {};
    // The old file is named again only if the image object and its pixel version are those it was
    // written from and the file still exists. This return leaves m_pending_image empty, which
    // finish_save allows for.
    if (image == m_picture_image && image->BitsVersion() == m_picture_version && !m_picture_path.empty() &&
        std::filesystem::exists(m_picture_path))
        return m_picture_path;
    std::string file;
    // Takes the first free number and so does not overwrite a picture that the saved game in place
    // may still name.
    for (unsigned number = 1; number != 0; ++number) {
        file = core::saved_game_blot_file(game_save_path, number);
        if (!std::filesystem::exists(file))
            break;
    }
    if (!gui::save_image(file, *image))
        throw std::runtime_error("the blot's picture " + file + " could not be written");
    // Held as pending only: until finish_save commits, m_picture_path has to go on naming the
    // picture of the saved game in place.
    m_pending_image = image;
    m_pending_version = image->BitsVersion();
    return file;
}

void FoulBlot::save(io::OStream& out, const std::string& game_save_path)
{
    // load reads these fields in the same order and widths; a change to them needs a new
    // record_version and a branch there.
    out << record_version << static_cast<std::int32_t>(m_count) << static_cast<std::int32_t>(m_blot_position.x)
        << static_cast<std::int32_t>(m_blot_position.y) << static_cast<std::int32_t>(m_visible)
        << static_cast<std::int32_t>(m_initial);
    // Dropped first, so that a save that stops early leaves finish_save no path from an earlier
    // one.
    m_pending_path.clear();
    m_pending_image.reset();
    if (!soft_check(!game_save_path.empty(), "!game_save_path.empty()")) {
        // The empty name keeps the record complete, as load expects a string after the numbers; it
        // reads there as no picture.
        out << std::string();
        return;
    }
    try {
        m_pending_path = picture_for_save(game_save_path);
    } catch (const std::exception& e) {
        // Without its picture the record would count a blot it cannot show: the save fails.
        default_error_channel.entry() << e.what() << std::endl;
        out.setstate(io::Stream::failbit);
        return;
    }
    // Only the file name is stored, and load joins it to the saved game's folder, so the two files
    // can be moved together.
    out << std::filesystem::path(m_pending_path).filename().string();
}

void FoulBlot::finish_save(const std::string& game_save_path, bool committed)
{
    if (!committed) {
        // A save given up deletes just the picture it wrote. A reused picture has the same path as
        // m_picture_path and must stay, since the saved game in place names it.
        if (!m_pending_path.empty() && m_pending_path != m_picture_path)
            delete_file(m_pending_path);
    } else {
        // With a reused picture the pending image is empty; copying it over would lose the image
        // that the next save compares with.
        if (m_pending_path != m_picture_path) {
            m_picture_path = m_pending_path;
            m_picture_image = m_pending_image;
            m_picture_version = m_pending_version;
        }
        // With no blot m_picture_path is empty by now, so every listed picture of this saved game
        // goes.
        for (const std::string& file : core::saved_game_blot_files(game_save_path))
            if (file != m_picture_path)
                delete_file(file);
    }
    m_pending_path.clear();
    m_pending_image.reset();
}

void FoulBlot::read_picture(const std::string& file)
{
    // Looks in the paks as well as on disk. If neither has the file, m_blot stays as it was, which
    // after load's end_erasing means no blot.
    if (!paklib::p_FileExists(file) && !std::filesystem::exists(file))
        return;
    const ImageLib::ImagePtr bits = fw::load_image_file(file, false);
    auto image = std::make_shared<fw::MemoryImage>();
    if (!soft_check(bits && fw::set_image_bits(*image, *bits, true), "image_lib"))
        return;
    m_blot = std::move(image);
    // The picture just read is noted as the one in place, so a save before the blot changes can
    // name it again instead of writing a copy.
    m_picture_path = file;
    m_picture_image = m_blot;
    m_picture_version = m_blot->BitsVersion();
}

void FoulBlot::load(io::IStream& in, const std::string& game_save_path)
{
    std::uint8_t version = 0;
    std::int32_t count = 0, x = 0, y = 0, visible = 0, initial = 0;
    in >> version >> count >> x >> y >> visible >> initial;
    std::string name;
    // Records of version 0 end after the numbers; reading a name from them would run into whatever
    // follows in the stream.
    if (version >= 1)
        in >> name;
    m_count = count;
    m_blot_position = {x, y};
    m_visible = visible;
    m_initial = initial;
    // A blot being rubbed gives its click block back before the saved one takes over.
    end_erasing();
    // Forgets the picture noted before this load; read_picture sets these again if the record has
    // one.
    m_picture_path.clear();
    m_picture_image.reset();
    if (!soft_check(!game_save_path.empty(), "!game_save_path.empty()"))
        return;
    if (version == 0) {
        read_picture(blot_file(game_save_path));
        return;
    }
    if (name.empty())
        return;
    // The name comes from the file: only one of this saved game's pictures is read.
    if (!core::is_saved_game_blot_name(game_save_path, name)) {
        soft_check_failed("the saved game ", game_save_path, " names the picture \"", name, "\", not one of its own");
        return;
    }
    read_picture((std::filesystem::path(game_save_path).parent_path() / name).string());
}

// ---- the cursor carried off ----

void FoulCursorTakeAway::Params::load()
{
    const std::string node = skin_path;
    time = skin_float(node, "time", 5.f);
    radius = skin_float(node + "/cursor_moving", "radius", 50.f);
    points_num = skin_int(node + "/cursor_moving", "points_num", 32);
    speed = skin_float(node + "/cursor_moving", "speed", 100.f);
    appearance_alpha_dst = skin_float(node + "/cursor_appearance", "alpha_dst", 255.f);
    appearance_alpha_speed = skin_float(node + "/cursor_appearance", "alpha_speed", 255.f);
    disappearance_alpha_dst = skin_float(node + "/cursor_disappearance", "alpha_dst", 0.f);
    disappearance_alpha_speed = skin_float(node + "/cursor_disappearance", "alpha_speed", 255.f);
}

void FoulCursorTakeAway::init(SceneDesktop& desktop, const Params& params)
{
    m_desktop = &desktop;
    m_params = params;
    m_mover = std::make_unique<lib::PointPathMover>(desktop.step_seconds());
}

void FoulCursorTakeAway::start()
{
    if (!soft_check(m_desktop && m_mover, "m_game_desktop"))
        return;
    soft_check(!m_active, "!active");
    // A start while already active renews the time and the path but takes no second block, because
    // stop gives back only one.
    if (!m_active)
        m_desktop->block_clicks_on_objs();
    m_active = true;
    // The end is fixed on the game clock, while the fades and the movement advance by dt.
    m_finish_time = m_desktop->game_time() + m_params.time;
    const math::Point2I cursor = m_desktop->cursor_pos();
    const float x = static_cast<float>(cursor.x), y = static_cast<float>(cursor.y);
    m_mover = std::make_unique<lib::PointPathMover>(m_desktop->step_seconds());
    m_mover->set_position({x, y});
    // The path is confined to a square around the pointer's present place: at (400, 300) with
    // radius 50 it spans 350 to 450 by 250 to 350.
    m_mover->set_area(x - m_params.radius, y - m_params.radius, x + m_params.radius, y + m_params.radius);
    m_mover->set_speed(m_params.speed, m_params.points_num);
    gui::CursorManager* cursors = m_desktop->cursor_manager();
    // Fading out begins at the pointer's present alpha rather than at 255, so a start during a
    // fade does not make it flash.
    m_out = {cursors ? static_cast<float>(cursors->alpha()) : 255.f, m_params.disappearance_alpha_dst,
             m_params.disappearance_alpha_speed};
    // Fading in begins at the value where fading out ends, so the change from one to the other in
    // update shows no jump.
    m_in.start(m_params.disappearance_alpha_dst, {m_params.appearance_alpha_dst, m_params.appearance_alpha_speed});
    // stop sets alpha to 255, so any other goal would end the fade with a visible jump.
    soft_check(m_params.appearance_alpha_dst == 255.f, "params.cursor_appearance_params.alpha_dst == 255");
    ++m_count;
}

void FoulCursorTakeAway::update(float dt)
{
    if (!m_active)
        return;
    m_mover->update(dt);
    soft_check(!m_mover->finished(), "!m.cursor_movement.expired()");
    // Until the time is up only the fade out advances; after it only the fade in does, and its end
    // stops the penalty. The whole therefore lasts longer than the time parameter, by the length
    // of the fade in.
    if (m_finish_time <= m_desktop->game_time()) {
        m_in.update(dt);
        if (m_in.finished()) {
            stop();
            return;
        }
    } else {
        // Clamped at the goal, so a long step cannot overshoot: from 255 at speed 255 a goal of 0
        // is reached after one second and then held.
        m_out.alpha = std::max(0.f, std::max(m_out.target, m_out.alpha - m_out.speed * dt));
    }
    const bool faded_out = m_out.alpha <= m_out.target;
    if (gui::CursorManager* cursors = m_desktop->cursor_manager())
        cursors->set_alpha(static_cast<int>(faded_out ? m_in.alpha() : m_out.alpha));
    m_desktop->set_mouse_pos(m_mover->position());
}

void FoulCursorTakeAway::stop()
{
    // Without this test a second stop would unblock clicks that this penalty no longer holds
    // blocked.
    if (!m_active)
        return;
    m_desktop->unblock_clicks_on_objs();
    m_active = false;
    if (gui::CursorManager* cursors = m_desktop->cursor_manager())
        cursors->set_alpha(255);
}

} // namespace korvo::game::scene
