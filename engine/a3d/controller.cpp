/*
 * Maps the animation's time into each controller's own range, and keeps, copies, stores and runs
 * the controller lists of animated objects. An object's update hands the time to each live
 * controller's apply, which is meant to pass it through local_time. A controller points back at
 * its target without owning it; add_controller sets that pointer and update sets it again before
 * each apply, because a controller may sit in several lists.
 */
#include "engine/a3d/controller.h"

#include <cmath>
#include <stdexcept>

#include "k/clone.h"
#include "k/io/stream.h"
#include "engine/a3d/names.h"

namespace korvo::g {

Controller::Controller(const Controller& other)
    : io::Object(other), m_target(nullptr), m_enabled(other.m_enabled), m_retired(other.m_retired),
      m_loop_mode(other.m_loop_mode), m_begin(other.m_begin), m_end(other.m_end), m_offset(other.m_offset),
      m_speed(other.m_speed), m_current_time(other.m_current_time)
{
}

// A controller assigned to while in a list has no target until that object's next update.
Controller& Controller::operator=(const Controller& other)
{
    m_target = nullptr;
    m_enabled = other.m_enabled;
    m_retired = other.m_retired;
    m_loop_mode = other.m_loop_mode;
    m_begin = other.m_begin;
    m_end = other.m_end;
    m_offset = other.m_offset;
    m_speed = other.m_speed;
    m_current_time = other.m_current_time;
    return *this;
}

void Controller::save(io::OStream& out) const
{
    out.write_pod(version_current);
    out.write_byte(m_enabled);
    out.write_byte(m_retired);
    // load reads this slot back through read_dropped, so it has to stay between the retired flag
    // and the loop mode.
    out.write_pod(std::int32_t(0)); // the target is never stored: a null reference
    out.write_pod(m_loop_mode);
    out.write_pod(m_begin);
    out.write_pod(m_end);
    out.write_pod(m_offset);
    out.write_pod(m_speed);
}

void Controller::load(io::IStream& in)
{
    std::uint16_t version = 0;
    if (!in.read_pod(version))
        return;
    // The two bytes just read belong to the 32-bit enabled flag of such a record, so they are
    // given back before it is read whole.
    if (version < version_oldest) {
        // An old record without a version word.
        in.step_back(2);
        version = version_oldest;
    }
    if (version == version_oldest) {
        std::int32_t enabled = 0;
        if (in.read_pod(enabled))
            m_enabled = enabled != 0 ? 1 : 0;
        read_dropped(in); // the stored target is never used
    } else {
        in.read_byte(m_enabled);
        m_enabled = m_enabled != 0 ? 1 : 0;
        // Version 0xFF01 has no retired byte; reading one would shift every later field.
        if (version >= 0xFF02)
            in.read_byte(m_retired);
        else
            m_retired = 0;
        read_dropped(in);
        in.read_pod(m_loop_mode);
        in.read_pod(m_begin);
        in.read_pod(m_end);
        in.read_pod(m_offset);
        in.read_pod(m_speed);
    }
    m_target = nullptr;
}

void Controller::read_dropped(io::IStream& in)
{
    engine::a3d::NestingGuard guard(in);
    if (guard)
        io::adopt_shared(in, in.read_object_or_skip());
}

float Controller::local_time(float time)
{
    // A disabled controller stays frozen at the last local time it worked out.
    if (!m_enabled)
        return m_current_time;
    float l = time * m_speed + m_offset;
    m_current_time = l;
    // An infinite end has no length to wrap around, so it takes the clamping branch, where only
    // begin can then take effect.
    if (m_loop_mode != clamp && m_end != no_end) {
        float len = m_end - m_begin;
        if (len <= 0.f) {
            m_current_time = m_begin;
        } else {
            // With begin 1, end 3 and l = 4.5, u is 1.75, f is 1 and frac is 0.75: repeat gives
            // 2.5, and ping-pong, on an odd pass, runs backwards to 1.5. Rounding down keeps frac
            // from going negative for times before begin.
            float u = (l - m_begin) / len;
            float f = std::floor(u);
            float frac = u - f;
            // Not through an integer: a damaged file's times may lie far beyond its range.
            bool odd = std::fmod(f, 2.f) != 0.f;
            if (m_loop_mode == repeat || !odd)
                m_current_time = m_begin + frac * len;
            else
                m_current_time = m_end - frac * len;
        }
    } else {
        if (m_current_time < m_begin)
            m_current_time = m_begin;
        if (m_current_time > m_end)
            m_current_time = m_end;
    }
    return m_current_time;
}

// Removes the first matching entry only, so a controller listed twice stays once. Its target
// pointer is left as it was.
void ControlledObjMixin::remove_controller(const Controller* controller)
{
    for (auto it = m_controllers.begin(); it != m_controllers.end(); ++it)
        if (it->get() == controller) {
            m_controllers.erase(it);
            return;
        }
}

ControlledObj::ControlledObj(const ControlledObj& other) : io::Object(other), ControlledObjMixin()
{
    auto clone_all = [&] {
        for (const ControllerPtr& c : other.m_controllers)
            add_controller(c ? clone_shared(c) : ControllerPtr());
    };
    if (CloneContext::current()) {
        clone_all();
    } else {
        CloneContext context; // one operation for the whole list
        clone_all();
    }
}

ControlledObj& ControlledObj::operator=(const ControlledObj& other)
{
    if (this != &other)
        share_controllers(other);
    return *this;
}

void ControlledObj::share_controllers(const ControlledObj& other)
{
    // Clearing the list first would otherwise empty the very list being copied.
    if (this == &other)
        return;
    m_controllers.clear();
    // Adding retargets each shared controller to this object; the other object takes it back on
    // its next update.
    for (const ControllerPtr& c : other.m_controllers)
        add_controller(c);
}

void save_controllers(io::OStream& out, const ControllerList& list)
{
    out.write_pod(static_cast<std::int32_t>(list.size()));
    for (const ControllerPtr& c : list)
        engine::a3d::write_named(out, c.get());
}

void ControlledObj::save(io::OStream& out) const { save_controllers(out, m_controllers); }

// Appends to the controllers already present. On a failure, those read so far stay in the list.
void ControlledObj::load(io::IStream& in)
{
    engine::a3d::NestingGuard guard(in);
    if (!guard)
        return;
    std::int32_t count = 0;
    if (!in.read_pod(count) || !in.check_count(count, 4))
        return;
    for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
        std::shared_ptr<io::Object> read = io::adopt_shared(in, in.read_object_or_skip());
        ControllerPtr controller = std::dynamic_pointer_cast<Controller>(read);
        // An empty record is accepted and kept as an empty entry, which update steps over.
        if (read && !controller) {
            in.setstate(io::Stream::failbit); // a record of another class
            break;
        }
        add_controller(std::move(controller));
    }
}

ControllerList::iterator ControlledObj::add_controller(ControllerPtr controller)
{
    if (m_controllers.size() >= max_controllers)
        throw std::length_error("list<T> too long");
    if (controller)
        controller->set_target(this);
    return m_controllers.insert(m_controllers.end(), std::move(controller));
}

void ControlledObj::update(float time)
{
    for (auto it = m_controllers.begin(); it != m_controllers.end();) {
        Controller* c = it->get();
        if (!c) {
            ++it;
            continue;
        }
        // Tested before apply, so a controller that retires while being applied is dropped on the
        // next update.
        if (c->retired()) {
            it = m_controllers.erase(it);
            continue;
        }
        c->set_target(this);
        // The iterator is still needed afterwards, so apply must not remove its own entry from
        // this list.
        c->apply(time);
        ++it;
    }
}

} // namespace korvo::g
