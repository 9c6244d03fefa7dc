#pragma once
// Transformation controllers: position, rotation and scale tracks (or constants) turned
// into a 4 x 4 matrix relative to a base matrix.
#include <cstdint>
#include <memory>

#include "k/math/matrix4.h"
#include "k/math/quaternion.h"
#include "k/math/vector3.h"
#include "engine/a3d/controller.h"
#include "engine/a3d/interpolator.h"

namespace korvo::g {

// What both transformation controllers share; Position, Rotation and Scale are the
// track classes of the three channels.
template <class PositionTrack, class RotationTrack>
class BasicTransformationController : public Controller {
public:
    using Vector3Track = PositionTrack;
    using QuaternionTrack = RotationTrack;

    void set_matrix(const math::Matrix4& base)
    {
        m_base_matrix = base;
        m_inverse_base_matrix = math::Matrix4::inverse(base);
    }
    const math::Matrix4& base_matrix() const { return m_base_matrix; }
    const math::Matrix4& inverse_base_matrix() const { return m_inverse_base_matrix; }
    const math::Matrix4& matrix() const { return m_matrix; }
    void set_result_matrix(const math::Matrix4& m) { m_matrix = m; }

    const math::Vector3F& position_value() const { return m_position_value; }
    const math::QuaternionF& rotation_value() const { return m_rotation_value; }
    const math::Vector3F& scale_value() const { return m_scale_value; }
    void set_position_value(const math::Vector3F& v) { m_position_value = v; }
    void set_rotation_value(const math::QuaternionF& q) { m_rotation_value = q; }
    void set_scale_value(const math::Vector3F& v) { m_scale_value = v; }

    const std::shared_ptr<PositionTrack>& position() const { return m_position; }
    const std::shared_ptr<RotationTrack>& rotation() const { return m_rotation; }
    const std::shared_ptr<PositionTrack>& scale() const { return m_scale; }
    void set_position(std::shared_ptr<PositionTrack> t) { m_position = std::move(t); }
    void set_rotation(std::shared_ptr<RotationTrack> t) { m_rotation = std::move(t); }
    void set_scale(std::shared_ptr<PositionTrack> t) { m_scale = std::move(t); }

    // begin and end from the tracks: 100000 and 0 without any.
    void update_time_range();

    void apply(float time) override
    {
        if (enabled())
            m_matrix = evaluate(local_time(time));
    }
    // The channels at a local time: inverse base x scale x rotation x translation.
    math::Matrix4 compose(const math::Vector3F& p, const math::QuaternionF& q, const math::Vector3F& s) const;

protected:
    BasicTransformationController() = default;
    BasicTransformationController(const BasicTransformationController& other);
    BasicTransformationController& operator=(const BasicTransformationController& other);
    virtual math::Matrix4 evaluate(float local) const = 0;
    void save_values(io::OStream& out) const;
    void load_values(io::IStream& in);

    std::shared_ptr<PositionTrack> m_position;
    std::shared_ptr<RotationTrack> m_rotation;
    std::shared_ptr<PositionTrack> m_scale;
    math::Vector3F m_position_value;
    math::QuaternionF m_rotation_value;
    math::Vector3F m_scale_value{1.f, 1.f, 1.f};
    math::Matrix4 m_matrix;
    math::Matrix4 m_base_matrix;
    math::Matrix4 m_inverse_base_matrix;
};

class TransformationController : public BasicTransformationController<LinearVector3Track, LinearQuaternionTrack> {
public:
    static constexpr std::uint32_t marker_current = 0xFFFFFF02u;
    static constexpr std::uint32_t marker_with_discrete = 0xFFFFFF01u;
    static constexpr std::uint32_t marker_oldest = 0xFFFFFF00u;

    TransformationController() = default;
    TransformationController(const TransformationController& other) = default;
    TransformationController& operator=(const TransformationController& other) = default;

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    // B^-1 x S x R x T of the channels at the local time.
    math::Matrix4 evaluate(float local) const override;
};

class DiscreteTransformationController
    : public BasicTransformationController<DiscreteVector3Track, DiscreteQuaternionTrack> {
public:
    DiscreteTransformationController() = default;
    DiscreteTransformationController(const DiscreteTransformationController& other) = default;
    DiscreteTransformationController& operator=(const DiscreteTransformationController& other) = default;

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    // B^-1 x S x R x T x B of the channels, stepwise.
    math::Matrix4 evaluate(float local) const override;
};

} // namespace korvo::g
