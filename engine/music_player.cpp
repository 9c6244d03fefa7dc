/*
 * Plays songs from a playlist one after another on top of a set of free functions that forward to
 * the current music interface. Those functions look the interface up on each call, so one
 * installed by a guard takes effect at once, and without any interface they do nothing or report
 * failure. The player holds one current song; a song that is faded out or stopped moves to
 * m_ending, where it waits until it is no longer playing and can be unloaded. The frame update
 * drives both the unloading and the change to the next song.
 */
#include "engine/music_player.h"

#include <mutex>

#include "framework/app_base.h"
#include "data_access/pak_interface.h"
#include "framework/sound_manager.h"
#include "k/log.h"
#include "k/profiler.h"
#include "k/random.h"
#include "engine/sound.h"

namespace korvo::engine {

namespace {

LogChannel log_music("korvo.engine.music", log_kind_warning);

// The lock and the pointer below are local statics, made on first use, so they are ready even when
// another static object's constructor needs them.
std::mutex& music_lock()
{
    static std::mutex m;
    return m;
}
std::shared_ptr<fw::MusicInterface>& installed_music()
{
    static std::shared_ptr<fw::MusicInterface> music;
    return music;
}
int next_music_id = 0;

} // namespace

std::shared_ptr<fw::MusicInterface> music_interface()
{
    {
        // The lock covers only the look at the installed pointer and is released before the
        // application is asked. The caller gets a shared pointer of its own, which keeps the
        // interface alive if a guard replaces it meanwhile.
        std::lock_guard lock(music_lock());
        if (installed_music())
            return installed_music();
    }
    fw::AppBase* app = fw::AppBase::instance();
    return app ? app->music_interface() : nullptr;
}

// Guards can be nested, but must end in reverse order of creation, because each puts back the
// pointer it found. A guard given null makes music_interface() fall back to the application's.
MusicInterfaceGuard::MusicInterfaceGuard(std::shared_ptr<fw::MusicInterface> music)
{
    std::lock_guard lock(music_lock());
    m_previous = std::move(installed_music());
    installed_music() = std::move(music);
}

MusicInterfaceGuard::~MusicInterfaceGuard()
{
    std::lock_guard lock(music_lock());
    installed_music() = std::move(m_previous);
}

int load_music(const std::string& file_name)
{
    auto music = music_interface();
    if (!music || !music->load(next_music_id, file_name))
        return -1;
    // The id advances only after a successful load, so a failed file uses up no number and the
    // next attempt tries the same id.
    return next_music_id++;
}

void unload_music(int id)
{
    if (auto music = music_interface())
        music->unload(id);
}

void stop_music(int id)
{
    if (auto music = music_interface())
        music->stop(id);
}

bool is_music_playing(int id)
{
    auto music = music_interface();
    return music && music->is_playing(id);
}

void fade_in_music(int id, int offset, double speed, bool no_loop)
{
    if (auto music = music_interface())
        music->fade_in(id, offset, speed, no_loop);
}

void fade_out_music(int id, bool stop, double speed)
{
    if (auto music = music_interface())
        music->fade_out(id, stop, speed);
}

MusicPlayer::MusicPlayer() = default;

MusicPlayer::~MusicPlayer()
{
    // Stopping comes first because it moves the current song to m_ending, the only list that
    // unload_finished() looks at.
    stop_current();
    unload_finished();
}

bool MusicPlayer::load_playlist(const std::string& file_name)
{
    paklib::PFILE* f = paklib::p_fopen(file_name, "r");
    if (!f)
        return false;
    m_playlist_name = file_name;
    m_playlist.clear();
    char line[1024];
    while (paklib::p_fgets(line, sizeof line, f)) {
        std::string entry(line);
        // A line feed ends the line; a carriage return before it (a file written on
        // Windows, read from the pak byte for byte) is no part of the name either.
        if (!entry.empty() && entry.back() == '\n')
            entry.pop_back();
        if (!entry.empty() && entry.back() == '\r')
            entry.pop_back();
        m_playlist.push_back(std::move(entry));
    }
    paklib::p_fclose(f);
    return true;
}

void MusicPlayer::play_next()
{
    auto sounds = sound_manager();
    if (!sounds || !sounds->initialized())
        return;
    // Done before the playlist is checked, so an empty list still ends the song being heard.
    fade_out_current();
    if (m_playlist.empty() || (m_mode != 0 && m_mode != 1))
        return;
    const int n = int(m_playlist.size());
    // Each entry is tried at most once per turn: a file that cannot be loaded is
    // skipped, and a playlist of nothing but bad entries ends the turn in silence.
    for (int attempt = 0; attempt < n; ++attempt) {
        // With three entries the index goes from -1 to 0, then 1, 2 and back to 0. The >= also
        // brings an index left over from a longer playlist back to 0.
        if (m_mode == 0)
            m_index = (m_index == -1 || m_index >= n - 1) ? 0 : m_index + 1;
        else
            m_index = korvo::rand() % n;
        m_current = load_music(m_playlist[m_index]);
        if (m_current != -1) {
            // The song must not loop: update() moves on only when it sees that the song has ended.
            fade_in_music(m_current, 0, m_fade_in_speed, true);
            return;
        }
        log_music.entry() << "cannot load the music \"" << m_playlist[m_index] << "\" of " << m_playlist_name
                          << std::endl;
    }
}

void MusicPlayer::fade_out_current()
{
    if (m_current == -1)
        return;
    fade_out_music(m_current, true, m_fade_out_speed);
    // The song is still audible while it fades, so its id is kept here for a later unload.
    m_ending.push_back(m_current);
    m_current = -1;
}

void MusicPlayer::stop_current()
{
    if (m_current == -1)
        return;
    stop_music(m_current);
    m_ending.push_back(m_current);
    m_current = -1;
}

void MusicPlayer::unload_finished()
{
    for (auto it = m_ending.begin(); it != m_ending.end();) {
        if (!is_music_playing(*it)) {
            unload_music(*it);
            it = m_ending.erase(it);
        } else {
            ++it;
        }
    }
}

void MusicPlayer::start()
{
    m_playing = true;
    play_next();
}

void MusicPlayer::stop()
{
    ProfileScope scope("MusicPlayer::stop()");
    m_playing = false;
    fade_out_current();
    // The next start() in list order then begins with the first entry again.
    m_index = -1;
}

void MusicPlayer::update()
{
    ProfileScope scope("MusicPlayer::update()");
    // When no entry could be loaded, m_current stays -1 and nothing more is tried until start() is
    // called again.
    if (!m_playing || m_current == -1)
        return;
    unload_finished();
    if (!is_music_playing(m_current))
        play_next();
}

} // namespace korvo::engine
