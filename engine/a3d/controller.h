#pragma once
// Controllers and the objects they drive. A controller turns the animation's time into
// its own local time (speed, offset, range and repeat mode) and applies a value at that
// time to its target; a controlled object runs its list of controllers on every update.
#include <cstdint>
#include <limits>
#include <list>
#include <memory>

#include "k/io/object.h"

namespace korvo::io {
class IStream;
class OStream;
} // namespace korvo::io

namespace korvo::g {

class ControlledObj;

class Controller : public io::Object {
public:
    enum LoopMode : std::int32_t { clamp = 0, repeat = 1 }; // any other value: ping-pong
    static constexpr std::uint16_t version_current = 0xFF02;
    static constexpr std::uint16_t version_oldest = 0xFF00;
    static constexpr float no_end = std::numeric_limits<float>::infinity();

    Controller() = default;
    // Copies every field except the target.
    Controller(const Controller& other);
    Controller& operator=(const Controller& other);

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    // Evaluates at local_time(time) and applies the result to the target.
    virtual void apply(float time) = 0;
    // A query no controller of the animations answers.
    virtual bool handles(int) const { return false; }

    // The local time at an animation time; remembered as current_time.
    float local_time(float time);

    ControlledObj* target() const { return m_target; }
    void set_target(ControlledObj* target) { m_target = target; }
    bool enabled() const { return m_enabled != 0; }
    void set_enabled(bool on) { m_enabled = on ? 1 : 0; }
    bool retired() const { return m_retired != 0; }
    void set_retired(bool on) { m_retired = on ? 1 : 0; }
    std::int32_t loop_mode() const { return m_loop_mode; }
    void set_loop_mode(std::int32_t mode) { m_loop_mode = mode; }
    float begin() const { return m_begin; }
    float end() const { return m_end; }
    void set_begin(float t) { m_begin = t; }
    void set_end(float t) { m_end = t; }
    float offset() const { return m_offset; }
    float speed() const { return m_speed; }
    void set_offset(float t) { m_offset = t; }
    void set_speed(float s) { m_speed = s; }
    float current_time() const { return m_current_time; }

private:
    // Reads an object record that nothing keeps (the stored target).
    static void read_dropped(io::IStream& in);

    ControlledObj* m_target = nullptr;
    std::uint8_t m_enabled = 1;
    std::uint8_t m_retired = 0;
    std::int32_t m_loop_mode = repeat;
    float m_begin = 0.f;
    float m_end = no_end;
    float m_offset = 0.f;
    float m_speed = 1.f;
    float m_current_time = 0.f;
};

using ControllerPtr = std::shared_ptr<Controller>;
using ControllerList = std::list<ControllerPtr>;

// The controller list of a controlled object.
class ControlledObjMixin {
public:
    static constexpr std::size_t max_controllers = 0x1FFFFFFE;

    ControlledObjMixin() = default;
    ControlledObjMixin(const ControlledObjMixin&) = delete;
    ControlledObjMixin& operator=(const ControlledObjMixin&) = delete;
    virtual void remove_controller(const Controller* controller);
    virtual ~ControlledObjMixin() = default;

    const ControllerList& controllers() const { return m_controllers; }
    ControllerList& controllers() { return m_controllers; }

protected:
    ControllerList m_controllers;
};

class ControlledObj : public io::Object, public ControlledObjMixin {
public:
    ControlledObj() = default;
    // Clones the source's controllers (within the clone operation in progress, so that
    // controllers shared by several objects stay shared in the copy).
    ControlledObj(const ControlledObj& other);
    // Shares the source's controllers.
    ControlledObj& operator=(const ControlledObj& other);

    // The controller list: an int32 count, then one object record per controller.
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    // Sets the controller's target to this object and appends it; answers its place.
    virtual ControllerList::iterator add_controller(ControllerPtr controller);
    // Runs the controllers in order: empty entries are skipped, retired ones dropped.
    virtual void update(float time);

    void clear_controllers() { m_controllers.clear(); }
    // Replaces the list by the source's controllers, shared.
    void share_controllers(const ControlledObj& other);

    // The first controller of a class, or none.
    template <class C>
    std::shared_ptr<C> find_controller() const
    {
        for (const ControllerPtr& c : m_controllers)
            if (auto typed = std::dynamic_pointer_cast<C>(c))
                return typed;
        return {};
    }
    template <class Visit>
    void for_each_controller(Visit visit) const
    {
        for (const ControllerPtr& c : m_controllers)
            if (c)
                visit(*c);
    }
};

// A controller list written or read outside a controlled object.
void save_controllers(io::OStream& out, const ControllerList& list);

} // namespace korvo::g
