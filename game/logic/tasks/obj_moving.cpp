/*
 * Lets the player carry an object with the cursor and drop it on its twin. Scene clicks and button
 * releases drive the catching logic, while the per-frame update feeds it the cursor and the play
 * time and moves the object. A drop near the target calls back into the level object, which
 * announces the placement, shows the twin and removes the carried object and itself. A drop
 * elsewhere starts a flight back to the positions saved at the catch. These saved positions are
 * shared by catching and flying back, so a new catch has to wait until the flight is over.
 */
#include "game/logic/tasks/obj_moving.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <list>
#include <utility>

#include "game/lib/cursor_type.h"
#include "game/logic/level/level_context.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasks/task_element.h"
#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::game::logic {

// A click time of zero or less turns click mode off, and then each release drops the object.
ObjMovingBase::ObjMovingBase(float click_time) : m_click_mode(click_time > 0.0f), m_click_time(click_time) {}

void ObjMovingBase::press()
{
    // In click mode the second press ends the carrying. The release that follows it finds nothing
    // caught and does nothing.
    if (m_click_mode && m_catched) {
        drop();
        return;
    }
    soft_check(!m_catched, "!m_catched");
    m_catched = true;
    // A press knows neither cursor nor time, so the next track call records them. Until then the
    // catching point and offset are left over from an earlier catch.
    m_catching_data_valid = false;
    on_catch();
}

void ObjMovingBase::drop()
{
    // Cleared before the hook runs, so that catched() is already false inside it. The hook comes
    // last because a successful placement can remove the object that owns this one.
    m_catched = false;
    on_drop();
}

void ObjMovingBase::release()
{
    if (!m_catched)
        return;
    if (!m_click_mode) {
        drop();
        return;
    }
    // This fails when no track call came between press and release. Without valid data the release
    // cannot count as a quick click, so it drops the object.
    soft_check(m_catching_data_valid && m_time >= m_catching_time,
                      "m_catching_data_valid && m_time >= m_catching_time");
    // With a click time of 0.5 and a radius of 10, a release after 0.3 that moved the cursor by
    // (6, 8) gives 36 + 64 = 100, which is not above 100, so the object stays caught. After 0.6 it
    // is dropped wherever the cursor is.
    if (m_catching_data_valid && m_time - m_catching_time <= m_click_time) {
        const math::Point2F d = m_cursor - m_catching_point;
        if (d.x * d.x + d.y * d.y <= m_click_radius * m_click_radius)
            return; // a quick click: the object stays caught
    }
    drop();
}

void ObjMovingBase::track(const math::Point2F& obj_point, const math::Point2F& cursor, float time)
{
    m_time = time;
    m_cursor = cursor;
    if (m_catched && !m_catching_data_valid) {
        m_catching_time = time;
        m_catching_point = cursor;
        // Keeps the grabbed spot under the cursor, so the object does not jump. Caught at (100,
        // 50) with the cursor on (110, 55), the offset is (10, 5); a cursor at (200, 80) then puts
        // the object at (190, 75).
        m_catching_offset = cursor - obj_point;
        m_catching_data_valid = true;
    }
    if (m_catched)
        move_obj(cursor - m_catching_offset);
}

KORVO_REGISTER_FACTORY(korvo::game::logic::TaskPlaceObjManager);

namespace {

constexpr int raised_level = 499999999;
constexpr float drop_radius = 25.0f;
constexpr float tutoring_delay = 2.0f;

// A one-dimensional movement from 0 to 1 that accelerates up to its speed limit and
// brakes so that it ends on 1.
class ReturnMovement {
public:
    void start(float accel, float speed_max, float back_accel)
    {
        m_value = 0.0f;
        m_speed = 0.0f;
        // The lower limits keep the braking formula from dividing by zero and make sure that the
        // movement can get going even with zero settings.
        m_accel = std::max(accel, 1e-3f);
        m_speed_max = std::max(speed_max, 1e-3f);
        m_back_accel = std::max(back_accel, 1e-3f);
        m_complete = false;
    }
    void update(float dt)
    {
        if (m_complete)
            return;
        const float remaining = 1.0f - m_value;
        // The distance needed to stop is speed squared over twice the braking rate: at speed 10
        // and rate 100 it is 0.5, so braking starts once 0.5 or less remains.
        const float braking = m_speed * m_speed / (2.0f * m_back_accel);
        // Braking never takes the speed below one step of acceleration. Otherwise the value could
        // come to rest just short of 1 and the movement would never complete.
        if (remaining <= braking && m_speed > 0.0f)
            m_speed = std::max(m_speed - m_back_accel * dt, m_accel * dt);
        else
            m_speed = std::min(m_speed + m_accel * dt, m_speed_max);
        m_value += m_speed * dt;
        // A long frame may step past the end, so the value is cut to exactly 1.
        if (m_value >= 1.0f) {
            m_value = 1.0f;
            m_complete = true;
        }
    }
    float value() const { return m_value; }
    bool complete() const { return m_complete; }

private:
    float m_value = 0.0f;
    float m_speed = 0.0f;
    float m_accel = 100.0f;
    float m_speed_max = 100.0f;
    float m_back_accel = 100.0f;
    // Complete until started, so an update before the first start changes nothing.
    bool m_complete = true;
};

class ObjMovingManager : public ObjMovingBase {
public:
    ObjMovingManager() : ObjMovingBase(0.5f) {}

    // Without a sender nothing is subscribed, and the object cannot be caught. The handlers
    // capture this manager, so it must stay at its address while they are subscribed.
    void attach(LevelContext* game)
    {
        m_game = game;
        GamePacketSender* sender = game ? game->packet_sender() : nullptr;
        if (!soft_check(sender != nullptr, "game_packet_sender_"))
            return;
        m_client.set_sender(sender);
        m_client.subscribe(game_action_scene_click, [this](const GameAction&) { on_scene_click(); });
        m_client.subscribe(game_action_left_release, [this](const GameAction&) { release(); });
        m_client.subscribe(game_action_obj_click, [this](const GameAction& a) { on_obj_click(a); });
    }

    void set_target(std::weak_ptr<MaterialObj> obj, const math::Point2F& target, std::function<void()> on_success)
    {
        m_obj_moving = std::move(obj);
        m_target = target;
        m_radius = drop_radius;
        m_moving_success_notify = std::move(on_success);
    }

    void update(float dt)
    {
        std::shared_ptr<MaterialObj> obj = m_obj_moving.lock();
        soft_check(static_cast<bool>(obj), "!m_obj_moving.expired()");
        if (!soft_check(m_game != nullptr, "m_game"))
            return;
        const float time = m_game->play_time();
        // Tracking comes first, so a catch made since the last frame gets its offset from the
        // object's present point.
        track(obj ? obj->position().point : math::Point2F{}, m_game->cursor_position(), time);
        if (m_returning) {
            if (!soft_check(static_cast<bool>(obj), "!m_obj_moving.expired()")) {
                // nothing to fly back
            } else {
                m_return.update(dt);
                if (m_return.complete()) {
                    restore_positions();
                    m_returning = false;
                } else {
                    // Restoring for a moment reveals the object's original point, and saving again
                    // refills the list that restoring empties. The step then blends from the drop
                    // point: from (300, 100) back to (100, 100), a value of 0.25 gives (250, 100).
                    restore_positions();
                    const math::Point2F origin = obj->position().point;
                    save_positions();
                    set_positions_level(raised_level);
                    set_positions_point(m_return_start + (origin - m_return_start) * m_return.value());
                }
            }
        }
        // Clicks and tooltips return on the first update after a drop, even while the object is
        // flying back. Tutoring waits for the delay: after a drop at 10.0 it returns at 12.0. The
        // flags make sure each is enabled once per catch.
        if (!catched()) {
            if (m_clicks_disabled) {
                send_bool(game_action_obj_clicks_enable, true);
                m_clicks_disabled = false;
            }
            if (m_tooltips_disabled) {
                send_bool(game_action_tooltips_enable, true);
                m_tooltips_disabled = false;
            }
            if (m_tutoring_disabled && m_drop_time + tutoring_delay <= m_game->play_time()) {
                send_bool(game_action_tutoring_enable, true);
                m_tutoring_disabled = false;
            }
        } else {
            m_game->set_cursor(lib::cursor_type_dragging);
        }
    }

    bool returning() const { return m_returning; }

protected:
    void on_catch() override
    {
        // The levels and points must be saved before they are raised or moved, since the flight
        // back depends on them.
        save_positions();
        set_positions_level(raised_level);
        if (!soft_check(m_game != nullptr, "m_game"))
            return;
        send_bool(game_action_tutoring_enable, false);
        m_tutoring_disabled = true;
        send_bool(game_action_tooltips_enable, false);
        m_tooltips_disabled = true;
        send_bool(game_action_obj_clicks_enable, false);
        m_clicks_disabled = true;
    }

    void on_drop() override
    {
        if (std::shared_ptr<MaterialObj> obj = m_obj_moving.lock()) {
            const math::Point2F d = obj->position().point - m_target;
            // Squares are compared, which avoids a root. A drop off by (15, 20) gives 625, equal
            // to 25 squared, and still counts as placed; (20, 20) gives 800 and sends the object
            // back.
            if (d.x * d.x + d.y * d.y > m_radius * m_radius) {
                m_returning = true;
                // Without a game the flight uses the default settings.
                const GameSkinSettings defaults;
                const GameSkinSettings& s = m_game ? m_game->settings() : defaults;
                m_return_start = obj->position().point;
                m_return.start(s.return_accel_abs, s.return_speed_max_abs, s.return_back_accel_abs);
            } else if (soft_check(static_cast<bool>(m_moving_success_notify), "m_moving_success_notify")) {
                // The callback may remove the manager: nothing of it is used afterwards.
                std::function<void()> notify = m_moving_success_notify;
                // The drop time is stored before the callback, as no member may be touched after
                // it.
                if (soft_check(m_game != nullptr, "m_game"))
                    m_drop_time = m_game->play_time();
                notify();
                return;
            }
        } else {
            soft_check_failed("!m_obj_moving.expired()");
        }
        if (soft_check(m_game != nullptr, "m_game"))
            m_drop_time = m_game->play_time();
    }

    void move_obj(const math::Point2F& point) override { set_positions_point(point); }

private:
    void send_bool(int id, bool value) { m_game->send_action(GameAction(id, std::make_shared<GameActionData_Bool>(value))); }

    void on_scene_click()
    {
        // A catch during the flight back would save the points in mid-air as the original ones.
        if (m_returning)
            return;
        std::shared_ptr<MaterialObj> obj = m_obj_moving.lock();
        if (!soft_check(m_game && obj, "m_game && !m_obj_moving.expired()"))
            return;
        if (m_game->obj_at_cursor() == obj)
            press();
    }

    void on_obj_click(const GameAction& action)
    {
        auto* data = action.data<GameActionData_ObjClick>();
        if (!soft_check(data != nullptr, "data"))
            return;
        // Only a click on the object being carried is answered; for others the answer stays
        // untouched.
        if (&data->obj == m_obj_moving.lock().get() && catched())
            data->answer = true;
    }

    template <class F>
    void for_positions(F f)
    {
        std::shared_ptr<MaterialObj> obj = m_obj_moving.lock();
        if (!soft_check(static_cast<bool>(obj), "!m_obj_moving.expired()"))
            return;
        obj->for_each_position(f);
    }

    // Stores one level and point per position, in the order in which the object lists them.
    // Clearing first keeps entries of an earlier catch from being mixed in.
    void save_positions()
    {
        m_positions_data.clear();
        for_positions([this](Position& p) { m_positions_data.emplace_back(p.level(), p.point); });
    }

    // Takes the saved entries from the front, in the same order as they were saved, so the object
    // must have the same positions as then. The list ends up empty, and a second restore needs a
    // new save. A difference in count is logged.
    void restore_positions()
    {
        for_positions([this](Position& p) {
            if (!soft_check(!m_positions_data.empty(), "!m_positions_data.empty()"))
                return;
            p.set_level(m_positions_data.front().first);
            p.point = m_positions_data.front().second;
            m_positions_data.pop_front();
        });
        soft_check(m_positions_data.empty(), "m_positions_data.empty()");
    }

    void set_positions_level(int level)
    {
        for_positions([level](Position& p) { p.set_level(level); });
    }

    void set_positions_point(const math::Point2F& point)
    {
        for_positions([&point](Position& p) { p.point = point; });
    }

    LevelContext* m_game = nullptr;
    GamePacketClient m_client;
    bool m_returning = false;
    std::weak_ptr<MaterialObj> m_obj_moving;
    std::list<std::pair<int, math::Point2F>> m_positions_data;
    math::Point2F m_target{};
    float m_radius = drop_radius;
    std::function<void()> m_moving_success_notify;
    math::Point2F m_return_start{};
    ReturnMovement m_return;
    // Minus infinity means that no drop has happened yet, so the delay test does not hold anything
    // back.
    float m_drop_time = -std::numeric_limits<float>::infinity();
    bool m_tutoring_disabled = false;
    bool m_tooltips_disabled = false;
    bool m_clicks_disabled = false;
};

} // namespace

// Holds the pair and the carrying logic for one level object. The success callback captures this
// instance, so each level object, copies included, needs an instance of its own.
class TaskPlaceObjManager::Impl {
public:
    explicit Impl(TaskPlaceObjManager& o) : owner(o) {}

    // Reads the twin's point once, so a twin that moves later does not move the target. Both
    // pointers must be set before the call.
    void init_moving()
    {
        std::shared_ptr<MaterialObj> appear = obj_appear.lock();
        if (!soft_check(static_cast<bool>(appear), "!obj_appear.expired()"))
            return;
        moving.set_target(obj_moving, appear->position().point, [this] { on_placed(); });
    }

    // Runs inside the drop of the carried object. The local shared pointers keep the object and
    // its twin alive through the removals, and the announcement goes out while both are still in
    // the level.
    void on_placed()
    {
        std::shared_ptr<MaterialObj> appear = obj_appear.lock();
        std::shared_ptr<MaterialObj> moving_obj = obj_moving.lock();
        LevelContext* game = owner.game();
        soft_check(appear && moving_obj && game, "!obj_appear.expired() && !obj_moving.expired() && self.game()");
        if (!appear || !moving_obj || !game)
            return;
        game->send_action(GameAction(game_action_obj_placed, std::make_shared<GameActionData_ObjPlaced>(moving_obj, appear)));
        soft_check(appear->all_possible_positions().size() == 1, "obj_appear_.all_possible_positions().size() == 1");
        appear->edit_position().active = true;
        if (soft_check(moving_obj->game() != nullptr, "obj_moving_.game()"))
            moving_obj->game()->remove_obj(*moving_obj);
        // Removing the owner can destroy this instance too, so it has to be the last step.
        game->remove_obj(owner);
    }

    TaskPlaceObjManager& owner;
    GamePacketClient client;
    std::weak_ptr<TaskElementBase> element;
    std::weak_ptr<MaterialObj> obj_moving;
    std::weak_ptr<MaterialObj> obj_appear;
    ObjMovingManager moving;
};

TaskPlaceObjManager::TaskPlaceObjManager() : m(std::make_unique<Impl>(*this)) {}

TaskPlaceObjManager::TaskPlaceObjManager(std::weak_ptr<TaskElementBase> element, std::weak_ptr<MaterialObj> moving,
                                         std::weak_ptr<MaterialObj> appear)
    : m(std::make_unique<Impl>(*this))
{
    m->element = std::move(element);
    m->obj_moving = std::move(moving);
    m->obj_appear = std::move(appear);
    m->init_moving();
}

TaskPlaceObjManager::TaskPlaceObjManager(const TaskPlaceObjManager& other) : Obj(other), m(std::make_unique<Impl>(*this))
{
    m->element = other.m->element;
    m->obj_moving = other.m->obj_moving;
    m->obj_appear = other.m->obj_appear;
    // A copy of an empty pair skips the setup, which would otherwise log a missing twin.
    if (!m->obj_appear.expired())
        m->init_moving();
}

TaskPlaceObjManager::~TaskPlaceObjManager() = default;

std::shared_ptr<MaterialObj> TaskPlaceObjManager::obj_moving() const { return m->obj_moving.lock(); }
std::shared_ptr<MaterialObj> TaskPlaceObjManager::obj_appear() const { return m->obj_appear.lock(); }
std::shared_ptr<TaskElementBase> TaskPlaceObjManager::element() const { return m->element.lock(); }
bool TaskPlaceObjManager::catched() const { return m->moving.catched(); }
bool TaskPlaceObjManager::returning() const { return m->moving.returning(); }

void TaskPlaceObjManager::on_update(float dt) { m->moving.update(dt); }

// The carrying logic is attached even without a sender; it makes the same check for itself.
void TaskPlaceObjManager::subscribe_packets()
{
    GamePacketSender* sender = game() ? game()->packet_sender() : nullptr;
    if (soft_check(sender != nullptr, "game_packet_sender_"))
        m->client.set_sender(sender);
    m->moving.attach(game());
}

// Stores just the pair and the element. An object caught or flying back is not recorded as such,
// so a loaded manager starts without that state. Pointers that have expired are written as null.
void TaskPlaceObjManager::save(io::OStream& out) const
{
    Obj::save(out);
    io::write_version(out, record_version);
    io::write_ptr(out, m->obj_moving.lock());
    io::write_ptr(out, m->obj_appear.lock());
    io::write_ptr(out, m->element.lock());
}

void TaskPlaceObjManager::load(io::IStream& in)
{
    Obj::load(in);
    std::uint8_t version = 0;
    in.read_byte(version);
    io::read_ptr(in, m->obj_moving);
    io::read_ptr(in, m->obj_appear);
    // Records of version 0 have no element, so the old one is cleared rather than kept.
    m->element.reset();
    if (version >= 1)
        io::read_ptr(in, m->element);
    // The target comes from the twin, so this must follow the reading of the pointers.
    m->init_moving();
}

} // namespace korvo::game::logic
