#include "engine/a3d/transformation.h"

#include <algorithm>
#include <cmath>

#include "k/clone.h"
#include "engine/a3d/names.h"

namespace korvo::g {

template <class P, class R>
BasicTransformationController<P, R>::BasicTransformationController(const BasicTransformationController& other)
    : Controller(other), m_position(clone_shared(other.m_position)), m_rotation(clone_shared(other.m_rotation)),
      m_scale(clone_shared(other.m_scale)), m_position_value(other.m_position_value),
      m_rotation_value(other.m_rotation_value), m_scale_value(other.m_scale_value), m_matrix(other.m_matrix),
      m_base_matrix(other.m_base_matrix), m_inverse_base_matrix(other.m_inverse_base_matrix)
{
}

template <class P, class R>
BasicTransformationController<P, R>&
BasicTransformationController<P, R>::operator=(const BasicTransformationController& other)
{
    Controller::operator=(other);
    // Held by value in objects and points: the tracks are shared, as the stream shares them.
    m_position = other.m_position;
    m_rotation = other.m_rotation;
    m_scale = other.m_scale;
    m_position_value = other.m_position_value;
    m_rotation_value = other.m_rotation_value;
    m_scale_value = other.m_scale_value;
    m_matrix = other.m_matrix;
    m_base_matrix = other.m_base_matrix;
    m_inverse_base_matrix = other.m_inverse_base_matrix;
    return *this;
}

template <class P, class R>
void BasicTransformationController<P, R>::update_time_range()
{
    float lo = 100000.f, hi = 0.f;
    auto take = [&](const auto& track) {
        if (track) {
            lo = std::min(lo, track->first_time());
            hi = std::max(hi, track->last_time());
        }
    };
    take(m_position);
    take(m_rotation);
    take(m_scale);
    set_begin(lo);
    set_end(hi);
}

template <class P, class R>
math::Matrix4 BasicTransformationController<P, R>::compose(const math::Vector3F& p, const math::QuaternionF& q,
                                                           const math::Vector3F& s) const
{
    math::Matrix4 m = m_inverse_base_matrix;
    m.scale(math::Vector4F(s.x, s.y, s.z, 1.f));
    m *= math::Matrix3::from_quaternion(math::QuaternionF::conjugate(q));
    m.translate_rows(p);
    return m;
}

template <class P, class R>
void BasicTransformationController<P, R>::save_values(io::OStream& out) const
{
    engine::a3d::write_ref(out, m_position);
    engine::a3d::write_ref(out, m_rotation);
    engine::a3d::write_ref(out, m_scale);
    engine::a3d::values::write(out, m_position_value);
    engine::a3d::values::write(out, m_rotation_value);
    engine::a3d::values::write(out, m_scale_value);
    out.write_pod(m_base_matrix.m);
}

template <class P, class R>
void BasicTransformationController<P, R>::load_values(io::IStream& in)
{
    engine::a3d::values::read(in, m_position_value);
    engine::a3d::values::read(in, m_rotation_value);
    engine::a3d::values::read(in, m_scale_value);
    float base[4][4];
    if (in.read_pod(base)) {
        math::Matrix4 m;
        std::copy(&base[0][0], &base[0][0] + 16, &m.m[0][0]);
        set_matrix(m);
    }
    update_time_range();
}

template class BasicTransformationController<LinearVector3Track, LinearQuaternionTrack>;
template class BasicTransformationController<DiscreteVector3Track, DiscreteQuaternionTrack>;

void TransformationController::save(io::OStream& out) const
{
    Controller::save(out);
    out.write_pod(marker_current);
    save_values(out);
}

void TransformationController::load(io::IStream& in)
{
    Controller::load(in);
    std::uint32_t marker = 0;
    if (!in.read_pod(marker))
        return;
    if (marker != marker_current && marker != marker_with_discrete && marker != marker_oldest) {
        in.step_back(4); // an old record without a marker
        marker = marker_oldest;
    }
    engine::a3d::read_ref(in, m_position);
    engine::a3d::read_ref(in, m_rotation);
    engine::a3d::read_ref(in, m_scale);
    if (marker == marker_with_discrete) {
        // Discrete tracks of an older layout: read and dropped.
        std::shared_ptr<DiscreteVector3Track> p, s;
        std::shared_ptr<DiscreteQuaternionTrack> q;
        engine::a3d::read_ref(in, p);
        engine::a3d::read_ref(in, q);
        engine::a3d::read_ref(in, s);
    }
    load_values(in);
}

math::Matrix4 TransformationController::evaluate(float local) const
{
    math::Vector3F p = m_position && m_position->key_count() ? m_position->evaluate(local) : m_position_value;
    math::QuaternionF q = m_rotation && m_rotation->key_count() ? math::normalized(m_rotation->evaluate(local))
                                                                : m_rotation_value;
    math::Vector3F s = m_scale && m_scale->key_count() ? m_scale->evaluate(local) : m_scale_value;
    return compose(p, q, s);
}

void DiscreteTransformationController::save(io::OStream& out) const
{
    Controller::save(out);
    out.write_pod(std::int32_t(0));
    save_values(out);
}

void DiscreteTransformationController::load(io::IStream& in)
{
    Controller::load(in);
    std::int32_t ignored = 0;
    in.read_pod(ignored);
    engine::a3d::read_ref(in, m_position);
    engine::a3d::read_ref(in, m_rotation);
    engine::a3d::read_ref(in, m_scale);
    load_values(in);
}

math::Matrix4 DiscreteTransformationController::evaluate(float local) const
{
    math::Vector3F p = m_position && m_position->key_count() ? m_position->evaluate(local) : m_position_value;
    math::QuaternionF q = m_rotation && m_rotation->key_count() ? math::normalized(m_rotation->evaluate(local))
                                                                : m_rotation_value;
    math::Vector3F s = m_scale && m_scale->key_count() ? m_scale->evaluate(local) : m_scale_value;
    math::Matrix4 m = compose(p, q, s);
    m.post_multiply(m_base_matrix);
    return m;
}

} // namespace korvo::g
