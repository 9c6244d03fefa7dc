#pragma once
// Value controllers: one number or colour of a scene object from a linear track or a
// constant, handed to a setter of the object the controller's list belongs to.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "k/clone.h"
#include "k/io/stream.h"
#include "engine/a3d/controller.h"
#include "engine/a3d/interpolator.h"
#include "engine/a3d/names.h"
#include "engine/a3d/values.h"

namespace korvo::g {

template <class T>
class LinearController : public Controller {
public:
    using Track = LinearInterpolator<LinearKey<T>>;

    LinearController() = default;
    LinearController(const LinearController& other)
        : Controller(other), m_interpolator(other.m_interpolator), m_value(other.m_value)
    {
    }

    void save(io::OStream& out) const override
    {
        Controller::save(out);
        out.write_byte(0);
        engine::a3d::write_ref(out, m_interpolator);
        engine::a3d::values::write(out, m_value);
    }
    void load(io::IStream& in) override
    {
        Controller::load(in);
        std::uint8_t version = 0;
        in.read_byte(version);
        engine::a3d::read_ref(in, m_interpolator);
        engine::a3d::values::read(in, m_value);
        update_time_range();
    }
    void apply(float time) override
    {
        if (!enabled())
            return;
        float l = local_time(time);
        set_value(m_interpolator && m_interpolator->key_count() ? m_interpolator->evaluate(l) : m_value);
    }
    virtual void set_value(const T& value) = 0;

    // From the track's recorded times: largest float and 0 without a track.
    void update_time_range()
    {
        float lo = track::no_first_time, hi = 0.f;
        if (m_interpolator) {
            if (m_interpolator->first_time() < lo)
                lo = m_interpolator->first_time();
            if (m_interpolator->last_time() > 0.f)
                hi = m_interpolator->last_time();
        }
        set_begin(lo);
        set_end(hi);
    }

    const std::shared_ptr<Track>& interpolator() const { return m_interpolator; }
    void set_interpolator(std::shared_ptr<Track> t) { m_interpolator = std::move(t); }
    const T& value() const { return m_value; }
    void set_constant(const T& v) { m_value = v; }

private:
    std::shared_ptr<Track> m_interpolator;
    T m_value{};
};

// The controller bound to one setter of one target class.
template <class Obj, class T, void (Obj::*Setter)(T)>
class MethodLinearController : public LinearController<T> {
public:
    void set_value(const T& value) override
    {
        if (auto* target = dynamic_cast<Obj*>(this->target()))
            (target->*Setter)(value);
    }
};

} // namespace korvo::g
