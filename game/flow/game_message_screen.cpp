// A message of the level to the player.
#include "game_message_screen.h"


#include "engine/gui/screen_control.h"
#include "game/gui/input_control.h"
#include "engine/gui/skin.h"
#include "engine/sound.h"
#include "framework/graphics.h"
#include "framework/app_base.h"
#include "imaging/images/image.h"
#include "k/io/file.h"
#include "k/log.h"

#include <limits>

namespace korvo::game::flow {

using gui::DummyAnyKeyScreenControl;

namespace {

const std::string root = GameMessageScreen::node;
constexpr const char* missing_text = "!!!ADD_TEXT!!!";

// Seconds of the application loop's own clock, the one its steps advance (and that
// a test drives), so the guard counts the time the player saw the message.
float app_time()
{
    // With no application object the clock reads 0 at every call, so the guard difference stays 0
    // and a click or Space never closes the message; "ok" still does.
    const fw::AppBase* app = fw::AppBase::instance();
    return app ? float(double(app->now_ms()) / 1000.0) : 0.0f;
}

} // namespace

// The picture's middle lands on the centre point, then the shift is added. Halves are whole-number
// divisions: a 101 by 50 picture at centre (400, 300) with shift (10, -5) goes to x = 400 - 50 +
// 10 = 360 and y = 300 - 5 - 25 = 270.
math::Point2<int> message_image_pos(const math::Point2<int>& centre, int width, int height,
                                    const math::Vector2I& shift)
{
    return {centre.x - width / 2 + shift.x, centre.y + shift.y - height / 2};
}

// The activation time starts at infinity, so until on_activated() has run the elapsed time is
// minus infinity and on_any_key() cannot pass its guard.
GameMessageScreen::GameMessageScreen(const logic::GameMessage& message, ObjectPicture object_picture)
    : FlowDialogScreen(node), m_message(message), m_object_picture(std::move(object_picture)),
      m_activation_time(std::numeric_limits<float>::infinity())
{
    // The cover first and "ok" above it, so that the button takes its clicks (it is not
    // held back by the cover's guard time).
    m_any_key = std::make_unique<DummyAnyKeyScreenControl>(control());
    m_any_key->set_notify([this] { on_any_key(); });
    add_button("ok", [this] { on_ok(); });
    // The text path is part of the group name, so messages with different texts use different
    // resource groups.
    set_resource_group("modal_screen_with_text_Game_message_" + root + m_message.text_skin_path);
}

GameMessageScreen::~GameMessageScreen() = default;

void GameMessageScreen::start_show()
{
    FlowDialogScreen::start_show();
    engine::play_sound_file("data/sound/game/GameMessageScreen/start", false, false);
}

void GameMessageScreen::on_activated()
{
    FlowDialogScreen::on_activated();
    // Set again at each activation: when the message becomes active once more, the guard time
    // starts over.
    m_activation_time = app_time();
}

void GameMessageScreen::on_resources_ready()
{
    FlowDialogScreen::on_resources_ready();
    const engine::Skin* skin = engine::skin();
    if (skin) {
        // The key then exists for the layout editor to fill in.
        if (!skin->text_exist(m_message.text_skin_path))
            skin->set_text(m_message.text_skin_path, korvo::to_wide(missing_text));
        set_text(skin->text(m_message.text_skin_path));
    }
    const bool has_object = !m_message.obj_for_image_id.empty();
    if (has_object && !m_message.image_file_path.empty())
        soft_check_failed("У GameMessage заданы и image_file_path и obj_for_image_id, но выведется только одно");
    // An image file wins over an object when both are named. The object's picture is asked for
    // once, here, so the message keeps showing that look.
    if (!m_message.image_file_path.empty()) {
        if (skin)
            m_image = skin->get_image(m_message.image_file_path);
    } else if (has_object) {
        std::shared_ptr<fw::Image> picture = m_object_picture ? m_object_picture(m_message.obj_for_image_id) : nullptr;
        if (soft_check(picture != nullptr, "obj_renderer"))
            m_image = std::move(picture);
    }
    // Without a skin the place stays (0, 0). Without an image the failed check is reported and the
    // message still shows its text and can be closed.
    if (soft_check(m_image != nullptr, "m_image") && skin)
        m_image_pos = message_image_pos(skin->position(root + "/image"), m_image->GetWidth(), m_image->GetHeight(),
                                        m_message.image_shift);
    m_any_key->cover_parent();
}

void GameMessageScreen::on_ok()
{
    // No guard time applies here, unlike on_any_key(): a press on "ok" is deliberate.
    if (is_top())
        m_close_requested = true;
}

void GameMessageScreen::on_any_key()
{
    // The comparison is strict: activated at 10.0 s, a click at 12.0 s is ignored and one at 12.5
    // s is taken.
    if (is_top() && app_time() - m_activation_time > any_key_guard_seconds)
        m_close_requested = true;
}

void GameMessageScreen::on_calculate()
{
    FlowDialogScreen::on_calculate();
    // The handlers only raise the flag, and the answer and the close happen in this step, outside
    // the control callback that asked for them.
    if (m_close_requested)
        answer_and_close();
}

void GameMessageScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    FlowDialogScreen::on_screen_control_draw(graphics);
    if (m_image)
        graphics.DrawImage(m_image.get(), float(m_image_pos.x), float(m_image_pos.y));
}

std::shared_ptr<GameMessageScreen> create_game_message_screen(const logic::GameMessage& message,
                                                              GameMessageScreen::ObjectPicture object_picture)
{
    return std::make_shared<GameMessageScreen>(message, std::move(object_picture));
}

} // namespace korvo::game::flow
