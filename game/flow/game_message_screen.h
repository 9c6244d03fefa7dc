#pragma once
// A message of the level to the player: a language text with a picture, either an
// image file or the current look of one of the level's objects. It closes on "ok",
// or on a click or Space once it has been on top for more than two seconds since it
// last became active (so a stray click meant for the scene does not dismiss it).
#include "flow_dialogs.h"

#include "game/logic/tasks/game_message.h"
#include "k/math/vector2.h"

#include <functional>
#include <memory>

namespace fw {
class Image;
}

namespace korvo::game::flow {

class GameMessageScreen : public FlowDialogScreen {
public:
    static constexpr const char* node = "menu/GameMessageScreen";
    static constexpr float any_key_guard_seconds = 2.0f;
    // The current look of a level object by name, or none when the level has no such
    // object or no drawing of it (the level's screen supplies it).
    using ObjectPicture = std::function<std::shared_ptr<fw::Image>(StrDup obj_name)>;

    GameMessageScreen(const logic::GameMessage& message, ObjectPicture object_picture);
    ~GameMessageScreen() override;

    void on_ok();
    void on_any_key();
    void start_show() override;
    void on_resources_ready() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;

    const std::shared_ptr<fw::Image>& image() const { return m_image; }
    math::Point2<int> image_pos() const { return m_image_pos; }
    bool close_requested() const { return m_close_requested; }

protected:
    void on_activated() override;
    void on_calculate() override;

private:
    logic::GameMessage m_message;
    ObjectPicture m_object_picture;
    std::unique_ptr<gui::DummyAnyKeyScreenControl> m_any_key;
    float m_activation_time;
    bool m_close_requested = false;
    std::shared_ptr<fw::Image> m_image;
    math::Point2<int> m_image_pos{0, 0};
};

// Where a w by h picture goes so that its centre (before the shift) is the skin's point.
math::Point2<int> message_image_pos(const math::Point2<int>& centre, int width, int height,
                                    const math::Vector2I& shift);

std::shared_ptr<GameMessageScreen> create_game_message_screen(const logic::GameMessage& message,
                                                              GameMessageScreen::ObjectPicture object_picture);

} // namespace korvo::game::flow
