#pragma once
// When fairies come: while the level's tip is recharging a fairy is due a random 10 to
// 15 seconds of play after the charge dropped below full or the last fairy came; a full
// charge cancels the one due, and one due while a fairy still flies waits until she has
// gone. Each fairy is announced to whoever teaches the player about it.
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace korvo::game::scene {

class FairyRenderer;
class SceneDesktop;

class FairiesManager {
public:
    static constexpr const char* skin_node = "menu/game/fairies-manager";
    static constexpr const char* appear_sound = "data//sound//game//fairy_appear";
    using SoundPlayer = std::function<void(const std::string& name)>;

    // Reads the common skin's "enable" (on when absent).
    FairiesManager(SceneDesktop& desktop, SoundPlayer play_sound);

    void update();
    bool enabled() const { return m_enabled; }
    void set_enabled(bool enabled) { m_enabled = enabled; }
    // The play time the next fairy is due at; infinity when none is.
    float next_appear_time() const { return m_next_appear_time; }
    // The last fairy sent onto the scene, while it lives.
    std::shared_ptr<FairyRenderer> last_fairy() const { return m_last_fairy.lock(); }

private:
    SceneDesktop& m_desktop;
    SoundPlayer m_play_sound;
    bool m_enabled = true;
    float m_next_appear_time = std::numeric_limits<float>::infinity();
    std::weak_ptr<FairyRenderer> m_last_fairy;
};

} // namespace korvo::game::scene
