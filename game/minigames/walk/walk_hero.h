#pragma once
// The walk's hero: while the select button is held it turns and walks toward the cursor;
// releasing the button stops it on the spot. In edit mode it stands on its start.
#include "game/minigames/walk/walk_vision.h"

namespace korvo::walk {

class WalkHero : public WalkSeeingPerson {
public:
    void update(float dt) override;
    void on_select_press() override { m_select_held = true; }
    void on_select_release() override;
    // A developer's jump to the cursor.
    void on_context_press() override;
    std::shared_ptr<fw::Image> image() override;
    // On the hero start with the hero speeds.
    void reset() override;

    bool select_held() const { return m_select_held; }

private:
    void steer_by_mouse(Walk& walk);
    void steer_by_keys(const Walk& walk, float dt);

    bool m_select_held = false;
};

} // namespace korvo::walk
