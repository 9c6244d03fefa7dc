/*
 * Draws what surrounds a mini-game: background, foreground, screen frame, progress indicator and
 * the indicator of the skip's readiness. load() reads images and animations, some from the game
 * skin and some from the common one, and start_progress_bar() must follow it, since it measures
 * the loaded bar image. In each frame update_progress() sets the progress animation's time, which
 * update() then copies to the layers synchronized with it; in the other order they would lag one
 * frame behind. update_skip() runs apart from these and tells whether skipping is on offer.
 * Drawing is split around the frame, and flags decide on which side each indicator goes.
 */
#include "game/flow/minigame_host/minigame_decorations.h"

#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "imaging/images/image.h"
#include "k/log.h"

#include <algorithm>

namespace korvo::game::flow {

namespace {

constexpr const char* progress_image_path = "data/Gui/MiniGames/progress";
constexpr const char* progress_patch_path = "data/Gui/MiniGames/progress_patch";
constexpr const char* screen_frame_path = "data/gui/MiniGames/screen_frame";

// A missing skin counts as a missing value, so callers may use the skin pointer without a further
// check once this has returned true.
bool has_value(const engine::Skin* skin, const std::string& node, const char* key)
{
    return skin && skin->value_exist(node, key);
}

bool skin_flag(const engine::Skin* skin, const std::string& node, const char* key, bool default_value)
{
    return skin ? skin->boolean(node, key, default_value) : default_value;
}

// Without a "position" value the drawer keeps the place it already has.
void place_from_skin(gui::UniversalDrawer& drawer, const engine::Skin* skin, const std::string& node)
{
    if (has_value(skin, node, "position"))
        drawer.set_pos(skin->position(node));
}

} // namespace

MiniGameDecorations::MiniGameDecorations() = default;
MiniGameDecorations::~MiniGameDecorations() = default;

// Can be run again for another node: images, drawers and flags are set afresh, so nothing of the
// former game stays where the new node names no file. The bar's own state is left to
// start_progress_bar().
void MiniGameDecorations::load(const std::string& node, gui::ImagesCache& cache)
{
    const engine::Skin* skin = engine::skin();
    const engine::Skin* common = engine::common_skin();

    m_background_image.reset();
    if (skin) {
        const std::string background = skin->string(node, "background", "");
        // Only this image is named by the skin, so only it is loaded with the existence check; the
        // three fixed ones below may be absent, and each is tested before use.
        if (!background.empty())
            m_background_image = cache.load_image(background, lib::check_existance);
    }
    m_progress_image = cache.load_image(progress_image_path, lib::no_check);
    m_progress_patch = cache.load_image(progress_patch_path, lib::no_check);
    m_screen_frame = cache.load_image(screen_frame_path, lib::no_check);

    load_synced(m_background, node + "/background", "background_loaded", cache);
    load_synced(m_foreground, node + "/foreground", "foreground_loaded", cache);

    const std::string progress_node = node + "/progress";
    // The animated indicator comes from the common skin, unlike the skip's indicator below, which
    // the game skin supplies.
    m_progress_a3d = gui::UniversalDrawer();
    if (has_value(common, progress_node, "file_path")) {
        m_progress_a3d.load(common->string(progress_node, "file_path", ""), &cache, true);
        place_from_skin(m_progress_a3d, common, progress_node);
    }
    m_progress_above_frame = skin_flag(common, progress_node, "above_frame", false);

    const std::string skip_node = node + "/mini_game_skip";
    const std::string skip_progress_node = skip_node + "/progress";
    m_skip_progress = gui::UniversalDrawer();
    m_has_skip_progress = has_value(skin, skip_progress_node, "file_path");
    // Read even when there is no indicator, because update_skip() then waits for this time alone.
    m_readiness_time = skin ? skin->float_value(skip_node, "readiness_time", default_readiness_time)
                            : default_readiness_time;
    m_skip_above_frame = false;
    if (m_has_skip_progress) {
        m_skip_progress.load(skin->string(skip_progress_node, "file_path", ""), &cache, true);
        place_from_skin(m_skip_progress, skin, skip_progress_node);
        m_skip_above_frame = skin_flag(skin, skip_progress_node, "above_frame", false);
    }
}

// The layer is cleared first, so a node without "file_path" leaves it unloaded and unsynchronized.
// A file that fails to load is reported under the name in check, and the remaining settings are
// still read.
void MiniGameDecorations::load_synced(Synced& layer, const std::string& node, const char* check,
                                      gui::ImagesCache& cache)
{
    const engine::Skin* common = engine::common_skin();
    layer = Synced();
    if (!has_value(common, node, "file_path"))
        return;
    layer.loaded = layer.drawer.load(common->string(node, "file_path", ""), &cache, false);
    soft_check(layer.loaded, check);
    place_from_skin(layer.drawer, common, node);
    layer.sync = skin_flag(common, node, "synchronize_with_progress", false);
    layer.sync_after_completion = skin_flag(common, node, "synchronize_with_progress_after_completion", true);
}

void MiniGameDecorations::start_progress_bar(const std::string& node)
{
    const std::string progress_node = node + "/progress";
    const engine::Skin* common = engine::common_skin();
    const engine::Skin* skin = engine::skin();
    // The place is taken from the common skin, whereas the motion values below come from the game
    // skin.
    m_progress_pos = has_value(common, progress_node, "position") ? common->position(progress_node) : math::Point2I{0, 0};
    m_spot_pos = m_progress_pos;
    if (m_progress_image)
        m_spot_pos = {m_progress_pos.x - m_progress_image->GetWidth(), m_progress_pos.y - m_progress_image->GetHeight()};
    m_progress = 0;
    // The bar's motion has no sane default: a skin without it is logged and the bar then
    // jumps straight to its target.
    const auto required = [&](const char* key) {
        // A missing value is reported under its key and read as 0; for "speed_max" that selects
        // the jump in update_progress().
        soft_check(has_value(skin, progress_node, key), key);
        return skin ? skin->float_value(progress_node, key, 0.0f) : 0.0f;
    };
    m_progress_mover.init(0, required("speed_max"), required("accel"), required("back_accel_path"));
    m_bar_started = true;
}

// share is the finished part of the game, with 1 as full; larger values are cut to 1. Calls before
// start_progress_bar() change nothing.
void MiniGameDecorations::update_progress(float dt, float share)
{
    if (!m_bar_started)
        return;
    const float target = std::min(share, 1.0f);
    m_progress = m_progress_mover.speed_max() > 0 ? m_progress_mover.update(dt, m_progress, target) : target;
    if (m_progress_image) {
        // Slides in from the left and stands at the skin's position when full.
        const int width = m_progress_image->GetWidth();
        // With a bar 200 wide placed at x = 50 and a progress of 0.25, the left edge is at 50 -
        // 150 = -100; at full progress it is at 50.
        m_spot_pos = {m_progress_pos.x - static_cast<int>((1.0f - m_progress) * float(width)), m_progress_pos.y};
    }
    // The animation is not played but set to the matching share of its length: at a progress of
    // 0.25 an animation of 4 s stands at 1 s.
    m_progress_a3d.set_time(m_progress_a3d.duration() * m_progress);
}

void MiniGameDecorations::update(float dt, bool completed)
{
    update_synced(m_background, dt, completed);
    update_synced(m_foreground, dt, completed);
}

void MiniGameDecorations::update_synced(Synced& layer, float dt, bool completed)
{
    // A synchronized layer follows the progress animation until completion, and afterwards only if
    // its second flag is set; otherwise it runs on by dt from the time it had reached. While it is
    // synchronized with no progress animation present, the check reports that and the layer stands
    // still.
    if (layer.sync && (!completed || layer.sync_after_completion)) {
        if (soft_check(!m_progress_a3d.empty(), "m->progress_a3d.animation()"))
            layer.drawer.set_time(m_progress_a3d.time());
        return;
    }
    layer.drawer.update(dt);
}

// Tells whether the player may skip now, and moves the indicator on the way. A completed game
// offers no skip and leaves the indicator as it stands.
bool MiniGameDecorations::update_skip(float total_time, bool completed)
{
    if (completed)
        return false;
    // Without an indicator the skip still waits for the readiness time: offering it at
    // once would let every mini-game be skipped unplayed.
    if (!m_has_skip_progress)
        return m_readiness_time <= total_time;
    const float duration = m_skip_progress.duration();
    if (duration == 0.0f)
        return false;
    // With a readiness time of 60 s and an indicator 4 s long, 15 s of play set it to 1 s. A
    // readiness time of 0 or less shows it full at once and avoids the division.
    m_skip_progress.set_time(m_readiness_time > 0 ? total_time / m_readiness_time * duration : duration);
    // Reaching the readiness time exactly is enough, as in the case without an indicator.
    if (m_readiness_time > total_time)
        return false;
    m_skip_progress.stop();
    return true;
}

void MiniGameDecorations::draw_background(fw::Graphics& g) const
{
    // A loaded animation replaces the still image, which serves when there is no animation or it
    // failed to load.
    if (m_background.loaded)
        m_background.drawer.draw(g);
    else if (m_background_image)
        g.DrawImage(m_background_image.get(), 0.0f, 0.0f);
}

void MiniGameDecorations::draw_foreground(fw::Graphics& g) const { m_foreground.drawer.draw(g); }

void MiniGameDecorations::draw_progress(fw::Graphics& g) const
{
    // The animation stands in for both the bar and its outline, and does not wait for
    // start_progress_bar().
    if (!m_progress_a3d.empty()) {
        m_progress_a3d.draw(g);
        return;
    }
    if (!m_bar_started)
        return;
    // The bar slides in from the left, but only the part that has reached the bar's own
    // place shows: it fills its outline from the left instead of sticking out past the
    // outline into the screen's corner. The outline stands from the start, so that an
    // empty bar shows the goal before the first element is taken.
    if (m_progress_image && m_progress > 0.0f) {
        const int width = m_progress_image->GetWidth();
        // Continuing the 200 wide bar at x = 50: with its left edge at -100, min(200, -100 + 200 -
        // 50) = 50 columns show. They are taken from column 150 of the image, its right end, and
        // drawn at x = 50. A value of 0 or less means that nothing has reached the place yet.
        const int shown = std::min(width, m_spot_pos.x + width - m_progress_pos.x);
        if (shown > 0)
            g.DrawImage(m_progress_image.get(), float(m_progress_pos.x), float(m_spot_pos.y),
                        fw::Rect{width - shown, 0, shown, m_progress_image->GetHeight()});
    }
    if (m_progress_patch)
        g.DrawImage(m_progress_patch.get(), 0.0f, 0.0f);
}

// Pairs with draw_above_frame(): the two test the same flags in opposite ways, so calling both
// around draw_frame() draws each indicator in one of them. Leaving one out would lose whichever
// indicators the flags assign to it.
void MiniGameDecorations::draw_below_frame(fw::Graphics& g) const
{
    if (!m_skip_above_frame)
        m_skip_progress.draw(g);
    if (!m_progress_above_frame)
        draw_progress(g);
}

void MiniGameDecorations::draw_frame(fw::Graphics& g, const math::RectI& screen) const
{
    if (m_screen_frame)
        gui::draw_image_corners(g, m_screen_frame.get(), screen);
}

void MiniGameDecorations::draw_above_frame(fw::Graphics& g) const
{
    if (m_skip_above_frame)
        m_skip_progress.draw(g);
    if (m_progress_above_frame)
        draw_progress(g);
}

} // namespace korvo::game::flow
