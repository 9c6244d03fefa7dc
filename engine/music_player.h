#pragma once
// Background music from playlists: text files that list music files, one per line.
// The player fades each song in, notices when it has ended, fades the next one in
// (in list order or at random) and unloads songs once they have gone silent. An entry
// that cannot be loaded is skipped: the next ones are tried, each at most once per turn,
// so one bad line never silences the music.
//
//   MusicPlayer player;
//   if (player.load_playlist("Data/Music/playlist.txt")) player.start();
//   every frame: player.update();
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class MusicInterface;
class SoundManager;
} // namespace fw

namespace korvo::engine {

// The music interface the functions use: the application's, or the one a guard installs.
std::shared_ptr<fw::MusicInterface> music_interface();
class MusicInterfaceGuard {
public:
    explicit MusicInterfaceGuard(std::shared_ptr<fw::MusicInterface> music);
    ~MusicInterfaceGuard();
    MusicInterfaceGuard(const MusicInterfaceGuard&) = delete;
    MusicInterfaceGuard& operator=(const MusicInterfaceGuard&) = delete;

private:
    std::shared_ptr<fw::MusicInterface> m_previous;
};

// -1 when there is no music interface or the file cannot be loaded; ids count from 0.
int load_music(const std::string& file_name);
void unload_music(int id);
void stop_music(int id);
bool is_music_playing(int id);
void fade_in_music(int id, int offset, double speed, bool no_loop);
void fade_out_music(int id, bool stop, double speed);

class MusicPlayer {
public:
    MusicPlayer();
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    void set_fade_speed_a(double speed) { m_fade_in_speed = speed; }  // fade-in
    void set_fade_speed_b(double speed) { m_fade_out_speed = speed; } // fade-out
    int mode() const { return m_mode; }
    void set_mode(int mode) { m_mode = mode; } // 0 list order, 1 random
    const std::string& playlist_name() const { return m_playlist_name; }
    const std::vector<std::string>& playlist() const { return m_playlist; }
    int current_index() const { return m_index; }
    int current_id() const { return m_current; }
    bool is_on() const { return m_playing; }

    // False, nothing changed, when the file cannot be opened (pak or disk).
    bool load_playlist(const std::string& file_name);
    void start();
    void stop();
    void update();

private:
    void play_next();
    void fade_out_current();
    void stop_current();
    void unload_finished();

    bool m_playing = false;
    int m_mode = 0;
    std::vector<std::string> m_playlist;
    int m_current = -1;
    int m_index = -1;
    std::vector<int> m_ending;
    double m_fade_in_speed = 0.002;
    double m_fade_out_speed = 0.002;
    std::string m_playlist_name;
};

} // namespace korvo::engine
