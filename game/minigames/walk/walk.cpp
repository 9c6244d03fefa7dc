/*
 * Runs one stealth scene: loads its picture, walls and enemy paths, builds the hero and the
 * enemies, and steps, draws and ends the attempt. create() must come first, since the load steps
 * read the settings it stores. In play, on_update() steps the persons while the state is running,
 * then tests for the win and for an enemy that sees the hero; from then on the state decides which
 * effect advances, and input is ignored until restart(). In edit mode the persons and the editor
 * are both updated and no result is tested.
 */
#include "game/minigames/walk/walk.h"

#include "data_access/config.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/minigames/walk/walk_editor.h"
#include "game/minigames/walk/walk_enemy.h"
#include "game/minigames/walk/walk_hero.h"
#include "game/minigames/walk/walk_log.h"
#include "game/minigames/walk/walk_markers.h"
#include "imaging/images/image.h"
#include "k/io/file.h"
#include "k/log.h"
#include "k/profiler.h"

#include <cmath>
#include <sstream>

namespace korvo::walk {

namespace {

engine::ConfigValueReadOnly<bool> cfg_cheating("debug/@cheating", false);
engine::ConfigValueReadOnly<bool> cfg_draw_hero_vision("debug/@walk__draw_hero_vision", false);
engine::ConfigValueReadOnly<float> cfg_time_for_hint("walk/@time_for_hint", 30.0f);

constexpr const char* loss_sound = "data/sound/game/MiniGames/Walk/enemy_vision_detection_animation_start";
constexpr const char* hero_start_file = "hero.txt";
const fw::Color path_colour{255, 0, 0};
const fw::Color path_closing_colour{155, 0, 0};

// Whether any enemy has seen the hero since the program started (a developer's aid).
bool g_seen = false;

} // namespace

Walk::Walk() : m_editor(std::make_unique<WalkEditor>(*this)) {}

// Defined here because the header only forward-declares WalkEditor, and destroying the unique_ptr
// needs the complete type.
Walk::~Walk() = default;

const WalkSettings& Walk::settings() const
{
    // A shared default object, so that callers get a valid reference before create() and after
    // reset().
    static const WalkSettings none;
    return m_settings ? *m_settings : none;
}

void Walk::reset()
{
    m_settings.reset();
    m_persons.clear();
    m_loss_notified = false;
}

// The order matters: the settings give the file paths, and the editor must have its enemy paths
// before create_persons() makes one enemy for each. The play state is not touched here; restart()
// sets it.
void Walk::create(const SettingsPtr& settings, const PrecomputePtr& precompute)
{
    check_settings(settings, precompute);
    reset();
    m_settings = std::dynamic_pointer_cast<WalkSettings>(settings);
    // Settings of another type are logged and replaced by defaults, because the load steps below
    // dereference m_settings without a test.
    if (!soft_check(bool(m_settings), "settings"))
        m_settings = std::make_shared<WalkSettings>();
    m_background = images_cache().load_image(m_settings->file_path(walk_background_file), game::lib::no_check);
    m_collisions.load(*this, m_settings->file_path(walk_obstacles_file));
    m_editor->load_enemy_paths();
    create_persons();
    load_finish();
    load_effects();
}

// Builds every person anew, which is how set_mode() and restart() bring them back to their start.
// Since the enemies come from the editor's paths, edited paths take effect here.
void Walk::create_persons()
{
    m_persons.clear();
    m_persons.reserve(m_editor->paths().size() + 1);
    // The hero must stay at index 0: hero(), complete(), update_win() and the vision test in
    // draw() all look for it there.
    m_persons.push_back(std::make_shared<WalkHero>());
    for (const auto& path : m_editor->paths())
        m_persons.push_back(std::make_shared<WalkEnemy>(*path));
    for (const auto& person : m_persons)
        person->set_game(this, &m_collisions);
}

void Walk::load_finish()
{
    m_finish_drawer = {};
    const bool loaded = m_finish_drawer.load(m_settings->file_path(walk_finish_file), &images_cache(), false);
    soft_check(loaded, "finish_drawer_inited_success");
    m_finish_drawer.set_pos(math::Point2I{int(m_settings->finish_position.x), int(m_settings->finish_position.y)});
    if (m_settings->finish_animation_play_time > 0)
        m_finish_drawer.set_animation_cycle_time(m_settings->finish_animation_play_time);
    // Asked only after a successful load, so that a missing file is not reported a second time as
    // a drawer that does not loop.
    if (loaded)
        soft_check(m_finish_drawer.is_looped(), "m.finish_drawer.looped()");
    m_finish_drawer.play();
}

// Both effects take their length from the time of their last key, so changing the keys in the
// settings also changes how long the effect lasts.
void Walk::load_effects()
{
    m_win = {};
    m_win.hero_scaling = m_settings->win_effect_hero_scaling_animation;
    soft_check(!m_win.hero_scaling.keys.empty(), "!m_game.settings().win_effect_hero_scaling_animation.keys.empty()");
    m_win.play_time = m_win.hero_scaling.last_time();
    m_loss.enemy.reset();
    m_loss.time = 0;
    m_loss.vision_intensity = m_settings->enemy_vision_detection_animation;
    soft_check(!m_loss.vision_intensity.keys.empty(), "!vision_intensity_animation.keys.empty()");
    m_loss.duration = m_loss.vision_intensity.last_time();
    m_loss.animation.set_animation(images_cache().load_a3d(m_settings->file_path(walk_loss_file), game::lib::no_check));
}

WalkHero* Walk::hero() const
{
    WalkHero* found = m_persons.empty() ? nullptr : dynamic_cast<WalkHero*>(m_persons[0].get());
    soft_check(found != nullptr, "!persons.empty() && dynamic_cast<WalkHero*>(persons[0].get())");
    return found;
}

math::Point2I Walk::cursor() const { return m_settings ? m_settings->cursor_in_game() : math::Point2I{0, 0}; }

// Only the persons are renewed. An attempt that was already lost or won stays so until restart().
void Walk::set_mode(int mode)
{
    m_mode = mode;
    if (mode == play && m_settings)
        create_persons();
}

void Walk::restart()
{
    m_state = running;
    m_loss_notified = false;
    // Let go of before the next attempt, because start_loss() expects no enemy to be held.
    m_loss.enemy.reset();
    m_loss.time = 0;
    if (m_settings)
        create_persons();
}

void Walk::switch_editor_mode()
{
    m_editor->set_mode(m_editor->mode() == WalkEditor::obstacles ? WalkEditor::enemies : WalkEditor::obstacles);
}

void Walk::save_obstacles()
{
    if (!m_settings)
        return;
    // Written beside the file and renamed into place, so that a failed write leaves the
    // old walls whole.
    const std::string target = m_settings->file_path(walk_obstacles_file);
    const std::string written = target + ".new";
    m_collisions.write(written);
    // write() returns nothing, so the presence of the new file is the sign that it worked; only
    // then is it moved over the old walls.
    if (!file_exists(written) || !replace_file(written, target)) {
        delete_file(written); // a failed write leaves nothing beside the walls
        log_walk_error("cannot write the walls ", target, "; the old file stays");
    }
}

void Walk::on_developer_key_s()
{
    save_obstacles();
    save_hero_start();
}

void Walk::save_hero_start()
{
    // Saved before the hero is looked up, so the enemy paths are written even when there is no
    // hero.
    m_editor->save_enemy_paths();
    const WalkHero* h = m_persons.empty() ? nullptr : dynamic_cast<const WalkHero*>(m_persons[0].get());
    if (!h)
        return;
    std::ostringstream text;
    text << "Hero\nposition = \"";
    write_fixed8(text, h->position().x);
    text << ';';
    write_fixed8(text, h->position().y);
    text << "\" angle = \"";
    write_fixed8(text, h->angle());
    text << "\"\n";
    if (!write_file_atomic(hero_start_file, text.str()))
        log_walk_error("cannot write ", hero_start_file);
}

// Goes through the persons in list order, so when several enemies see the hero the one with the
// earliest path is returned. Having no hero is not logged here, unlike in hero().
WalkEnemy* Walk::enemy_seeing_hero() const
{
    const WalkHero* h = m_persons.empty() ? nullptr : dynamic_cast<const WalkHero*>(m_persons[0].get());
    if (!h)
        return nullptr;
    for (const auto& person : m_persons)
        if (auto* enemy = dynamic_cast<WalkEnemy*>(person.get()); enemy && enemy->vision().sees(h->position()))
            return enemy;
    return nullptr;
}

// Without a hero this logs and returns true, which on_update() takes as a win.
bool Walk::complete()
{
    soft_check(m_mode == play, "mode() == play");
    const WalkHero* h = m_persons.empty() ? nullptr : dynamic_cast<const WalkHero*>(m_persons[0].get());
    if (!soft_check(h != nullptr, "m.hero()"))
        return true;
    const math::Vector2F d = h->position() - settings().finish_position;
    const float r = settings().finish_radius;
    // Compares squares, which spares the root: 30 across and 40 down give 2500, which still counts
    // for a radius of 50.
    return dot(d, d) <= r * r;
}

void Walk::on_update(float dt)
{
    const ProfileScope scope("Walk::on_update()");
    if (m_mode == edit) {
        for (const auto& person : m_persons)
            person->update(dt);
        m_editor->update();
        return;
    }
    switch (m_state) {
    case running:
        for (const auto& person : m_persons)
            person->update(dt);
        // The win is tested first, so a hero who reaches the finish in the same update in which an
        // enemy sees it has won.
        if (complete()) {
            m_state = won;
            m_win.time = 0;
        } else if (WalkEnemy* enemy = enemy_seeing_hero()) {
            m_state = spotted;
            // The search returned a bare pointer; this loop finds the shared_ptr that owns it,
            // which start_loss() needs for its weak reference.
            for (const auto& person : m_persons)
                if (person.get() == enemy)
                    start_loss(person);
        }
        break;
    case spotted:
        update_loss(dt);
        if (loss_finished() && !m_loss_notified) {
            if (!soft_check(bool(settings().loss_notify), "settings().loss_notify"))
                break;
            // Set before the call, because the host may restart the game from inside it. restart()
            // clears the flag, and setting it afterwards would silence the next loss.
            m_loss_notified = true;
            settings().loss_notify();
        }
        break;
    case won:
        update_win(dt);
        break;
    default:
        break;
    }
}

void Walk::start_loss(const std::shared_ptr<WalkPerson>& enemy)
{
    soft_check(m_loss.enemy.expired() && enemy, "m_enemy.expired() && !enemy.expired()");
    m_loss.enemy = enemy;
    m_loss.time = 0;
    m_loss.animation.set_time(0);
    if (m_loss.duration > 0)
        play_sound(loss_sound, false);
}

// Runs in two phases: up to the duration the enemy's vision sector is recoloured, after it the
// loss animation advances. draw() and loss_finished() test the same limit, so the three must
// change together.
void Walk::update_loss(float dt)
{
    m_loss.time += dt;
    if (m_loss.time > m_loss.duration) {
        m_loss.animation.update(dt);
        return;
    }
    // An intensity of 0.5 gives 127.5, rounded to 128. One above 1, such as 1.2, gives 306, which
    // is logged and leaves the colour as it was.
    const int alpha = int(std::lround(m_loss.vision_intensity.value_at(m_loss.time) * 255));
    const auto enemy = std::dynamic_pointer_cast<WalkSeeingPerson>(m_loss.enemy.lock());
    if (!soft_check(enemy && 0 <= alpha && alpha <= 255, "!m_enemy.expired() && 0 <= color_i && color_i <= 255"))
        return;
    enemy->vision().set_color(fw::Color(255, 255, 255, alpha));
}

// Without a loaded animation the loss ends as soon as the first phase is over, so the host is
// still told.
bool Walk::loss_finished() const
{
    return m_loss.time > m_loss.duration && (!m_loss.animation.animation() || m_loss.animation.is_finished());
}

void Walk::update_win(float dt)
{
    // With a play time of 0 the loop below would never end.
    if (!(m_win.play_time > 0))
        return;
    m_win.time += dt;
    // Wraps the time so that the scaling repeats: with a play time of 2, a time of 2.25 becomes
    // 0.25.
    while (m_win.time >= m_win.play_time)
        m_win.time -= m_win.play_time;
    WalkHero* h = m_persons.empty() ? nullptr : dynamic_cast<WalkHero*>(m_persons[0].get());
    if (soft_check(h != nullptr, "m_game.hero()"))
        h->set_scale(m_win.hero_scaling.value_at(m_win.time));
}

void Walk::on_select_press()
{
    if (!takes_input())
        return;
    for (const auto& person : m_persons)
        person->on_select_press();
    if (m_mode == edit) {
        const math::Point2I c = cursor();
        m_editor->on_select_press({float(c.x), float(c.y)});
    }
}

// A release after the end of the attempt is dropped as well; the persons that got the press are
// replaced by restart().
void Walk::on_select_release()
{
    if (!takes_input())
        return;
    for (const auto& person : m_persons)
        person->on_select_release();
    if (m_mode == edit) {
        const math::Point2I c = cursor();
        m_editor->on_select_release({float(c.x), float(c.y)});
    }
}

// Unlike the select button, the press is not passed to the editor in edit mode; the editor acts on
// the release.
void Walk::on_context_press()
{
    if (!takes_input())
        return;
    for (const auto& person : m_persons)
        person->on_context_press();
}

void Walk::on_context_release()
{
    if (!takes_input())
        return;
    for (const auto& person : m_persons)
        person->on_context_release();
    if (m_mode == edit) {
        const math::Point2I c = cursor();
        m_editor->on_context_release({float(c.x), float(c.y)});
    }
}

// Later calls paint over earlier ones: the sectors lie under the finish and the persons, and the
// loss animation covers them all. The developer's marks come last.
void Walk::draw(fw::Graphics& graphics)
{
    if (m_background)
        graphics.DrawImage(m_background.get(), 0, 0);
    m_collisions.draw_debug(graphics);
    for (std::size_t i = 0; i < m_persons.size(); ++i) {
        const auto* person = dynamic_cast<const WalkSeeingPerson*>(m_persons[i].get());
        // Index 0 is the hero, whose sector is shown only when the config asks for it.
        if (person && (i > 0 || cfg_draw_hero_vision))
            person->vision().draw(graphics);
    }
    m_finish_drawer.draw(graphics);
    for (const auto& person : m_persons)
        person->draw(graphics);
    if (m_mode == play && m_state == spotted && m_loss.time > m_loss.duration && m_loss.animation.animation())
        m_loss.animation.render(graphics);
    if (cfg_cheating)
        draw_enemy_paths(graphics);
    if (m_mode == edit)
        m_editor->draw(graphics);
    if (cfg_cheating)
        draw_debug_texts(graphics);
}

void Walk::draw_enemy_paths(fw::Graphics& graphics) const
{
    const ProfileScope scope("draw enemies_marking");
    for (const auto& path : m_editor->paths()) {
        const auto& points = path->points;
        if (points.size() < 2)
            continue;
        // Written as i + 1 < size so that nothing is subtracted from an unsigned size. Four points
        // give three segments; a circular path gets its fourth, from last to first, below in the
        // darker colour.
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            draw_point(graphics, points[i].pos, path_colour);
            draw_point(graphics, points[i + 1].pos, path_colour);
            draw_segment(graphics, {points[i].pos, points[i + 1].pos}, path_colour);
        }
        if (path->circular)
            draw_segment(graphics, {points.back().pos, points.front().pos}, path_closing_colour);
    }
    if (soft_check(0 <= m_mode && m_mode < 2, "0 <= m.mode && m.mode < 2"))
        game::gui::draw_debug_text(graphics, m_mode == play ? L"play" : L"edit", 50, 50);
}

void Walk::draw_debug_texts(fw::Graphics& graphics) const
{
    const bool seen_now = enemy_seeing_hero() != nullptr;
    // Set nowhere else, so a sighting is remembered only while these texts are being drawn.
    // restart() does not clear it.
    if (seen_now)
        g_seen = true;
    // Red, so that a loss to come stands out over the white mode name.
    const fw::Color red(255, 0, 0, 255);
    game::gui::draw_debug_text(graphics, g_seen ? L"was_seen = true" : L"was_seen = false", 200, 50, red);
    if (seen_now)
        game::gui::draw_debug_text(graphics, L"see_now", 200, 100, red);
}

} // namespace korvo::walk
