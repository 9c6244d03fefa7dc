#pragma once
// A single number moved toward a target with bounded acceleration, a speed limit and a
// braking phase that ends exactly on the target whatever the step; the parameters of a
// soft-edged brush; how each is read from skins and XML and written into object streams.
#include "data_access/xml_attributes_reader.h"
#include "k/io/stream.h"

#include <string>

namespace korvo::game::lib {

struct MovementParams {
    float accel_abs = 0;
    float speed_max_abs = 0;
    float back_accel_abs = 0; // 0: never brake

    // Each value through the skin's number reader (which may draw it from a range),
    // 100 when missing. Skin is any skin with float_value(node, attribute, default) and
    // value_exist(node, attribute): the engine's, or a test's.
    template <class Skin>
    void load(const Skin& skin, const std::string& node)
    {
        accel_abs = skin.float_value(node, "accel_abs", 100.0f);
        speed_max_abs = skin.float_value(node, "speed_max_abs", 100.0f);
        back_accel_abs = skin.float_value(node, "back_accel_abs", 100.0f);
    }
    template <class Skin>
    static bool exists_in_skin(const Skin& skin, const std::string& node)
    {
        return skin.value_exist(node, "accel_abs") && skin.value_exist(node, "speed_max_abs")
               && skin.value_exist(node, "back_accel_abs");
    }
    // prefix + "/@accel_abs" and the others, each required, 0 when missing.
    void read(const engine::XmlReader& reader, const std::string& prefix);
    void scale_accelerations(float k)
    {
        accel_abs *= k;
        back_accel_abs *= k;
    }
};

class Movement {
public:
    // Answers whether the value is already on the target.
    bool start(float value, float target, const MovementParams& params);
    // The accelerations turn toward the new target; the speed is kept.
    void set_target(float target);
    void update(float dt);
    // Meant for a complete movement (logged otherwise); sets the value in any case.
    void set_value(float value);

    bool started() const { return m_started; }
    bool complete() const { return m_complete; }
    float value() const { return m_value; }
    float target() const { return m_target; }
    float speed() const { return m_speed; }
    float accel() const { return m_accel; }
    float back_accel() const { return m_back_accel; }
    float speed_max() const { return m_speed_max; }

private:
    friend io::OStream& operator<<(io::OStream& out, const Movement& m);
    friend io::IStream& operator>>(io::IStream& in, Movement& m);

    bool m_started = false;
    float m_value = 0;
    float m_target = 0;
    float m_speed = 0;
    float m_accel = 0;
    float m_back_accel = 0;
    float m_speed_max = 0;
    bool m_complete = false;
};

struct SoftEdgeParams {
    float size = 0;        // the brush's diameter in pixels
    float alpha_max = 255; // its largest alpha
    float smooth_len = 0;  // the length of its soft edge in pixels

    // False, changing nothing, when the node has no "size".
    template <class Skin>
    bool load(const Skin& skin, const std::string& node)
    {
        if (!skin.value_exist(node, "size"))
            return false;
        size = skin.float_value(node, "size");
        alpha_max = skin.float_value(node, "alpha_max", 255.0f);
        smooth_len = skin.float_value(node, "smooth_len", size / 2);
        return true;
    }
    // From an XML file: false when it cannot be read or has no prefix + "/@size".
    bool read(const std::string& file_name, const std::string& prefix);
};

// The records: MovementParams 13 bytes (version 0), Movement 27 bytes (version 1; a
// version-0 record lacks the started flag), SoftEdgeParams 13 bytes (version 2; older
// versions lack the alpha and the soft edge's length).
io::OStream& operator<<(io::OStream& out, const MovementParams& p);
io::IStream& operator>>(io::IStream& in, MovementParams& p);
io::OStream& operator<<(io::OStream& out, const Movement& m);
io::IStream& operator>>(io::IStream& in, Movement& m);
io::OStream& operator<<(io::OStream& out, const SoftEdgeParams& p);
io::IStream& operator>>(io::IStream& in, SoftEdgeParams& p);

} // namespace korvo::game::lib
