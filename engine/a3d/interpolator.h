#pragma once
// Key-frame tracks: keys {value, time} ordered by time with unique times. A linear track
// blends the two keys around a time (quaternions by spherical interpolation); a discrete
// track holds the value of the last key reached.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "k/io/object.h"
#include "k/io/stream.h"
#include "engine/a3d/values.h"

namespace korvo::g {

template <class T>
struct LinearKey {
    T value{};
    float time = 0.f;
};
// The same as LinearKey<float>; stored data names the two apart.
struct LinearFloatKey {
    float value = 0.f;
    float time = 0.f;
};
template <class T>
struct DiscreteKey {
    T value{};
    float time = 0.f;
};
struct DiscreteFloatKey {
    float value = 0.f;
    float time = 0.f;
};

namespace track {

inline constexpr float no_first_time = 3.4028235e38f;  // the largest float
inline constexpr float no_last_time = 1.17549435e-38f; // the smallest normal float
inline constexpr std::uint32_t linear_marker = 0xFFFFFF01u;
inline constexpr std::uint32_t linear_marker_old = 0xFFFFFF00u;

// p + (n - p) * c, rounded to float at each step, per component.
inline float blend(float p, float n, float c) { return p + (n - p) * c; }
inline std::int32_t blend(std::int32_t p, std::int32_t, float) { return p; } // frame numbers are not blended
inline math::Vector3F blend(const math::Vector3F& p, const math::Vector3F& n, float c)
{
    return math::Vector3F(blend(p.x, n.x, c), blend(p.y, n.y, c), blend(p.z, n.z, c));
}
inline engine::a3d::RgbaF blend(const engine::a3d::RgbaF& p, const engine::a3d::RgbaF& n, float c)
{
    return engine::a3d::RgbaF{blend(p.r, n.r, c), blend(p.g, n.g, c), blend(p.b, n.b, c), blend(p.a, n.a, c)};
}
// Spherical interpolation along the shorter arc; plain blending for nearly equal
// rotations. Not normalised.
math::QuaternionF blend(const math::QuaternionF& p, math::QuaternionF n, float c);

} // namespace track

// What both families share: the ordered keys and the two recorded times.
template <class Key>
class Track : public io::Object {
public:
    using key_type = Key;
    using value_type = decltype(Key::value);

    float first_time() const { return m_first_time; }
    float last_time() const { return m_last_time; }
    void set_first_time(float t) { m_first_time = t; }
    void set_last_time(float t) { m_last_time = t; }
    unsigned key_count() const { return static_cast<unsigned>(m_keys.size()); }
    const Key& key_at(unsigned index) const { return m_keys[index]; }
    const std::vector<Key>& keys() const { return m_keys; }

    // Inserts in time order; a key whose time is already present, or is not a number
    // (it has no place in the order), is dropped. Answers whether the key went in.
    bool insert(const Key& key)
    {
        if (key.time != key.time)
            return false;
        auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key.time,
                                   [](const Key& k, float t) { return k.time < t; });
        if (at != m_keys.end() && at->time == key.time)
            return false;
        m_keys.insert(at, key);
        return true;
    }
    void clear_keys() { m_keys.clear(); }

    // The index of the first key whose time is strictly greater than t.
    std::size_t upper_bound(float t) const
    {
        return static_cast<std::size_t>(
            std::upper_bound(m_keys.begin(), m_keys.end(), t, [](float v, const Key& k) { return v < k.time; }) -
            m_keys.begin());
    }

    friend bool operator==(const Track& a, const Track& b)
    {
        if (a.m_first_time != b.m_first_time || a.m_last_time != b.m_last_time || a.m_keys.size() != b.m_keys.size())
            return false;
        for (std::size_t i = 0; i < a.m_keys.size(); ++i)
            if (!(a.m_keys[i].value == b.m_keys[i].value) || a.m_keys[i].time != b.m_keys[i].time)
                return false;
        return true;
    }

protected:
    void save_body(io::OStream& out) const
    {
        out.write_pod(m_first_time);
        out.write_pod(m_last_time);
        out.write_pod(static_cast<std::int32_t>(m_keys.size()));
        for (const Key& k : m_keys) {
            engine::a3d::values::write(out, k.value);
            out.write_pod(k.time);
        }
    }
    void load_body(io::IStream& in)
    {
        in.read_pod(m_first_time);
        in.read_pod(m_last_time);
        std::int32_t count = 0;
        if (!in.read_pod(count) ||
            !in.check_count(count, engine::a3d::values::min_bytes<value_type>() + sizeof(float)))
            return;
        m_keys.reserve(m_keys.size() + static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            Key k;
            if (!engine::a3d::values::read(in, k.value) || !in.read_pod(k.time))
                return;
            insert(k);
        }
    }

    float m_first_time = track::no_first_time;
    float m_last_time = track::no_last_time;
    std::vector<Key> m_keys;
};

template <class Key>
class LinearInterpolator : public Track<Key> {
public:
    using value_type = typename Track<Key>::value_type;

    // Defined only for a track with keys.
    value_type evaluate(float t) const
    {
        const auto& keys = this->m_keys;
        std::size_t u = this->upper_bound(t);
        if (u == 0)
            return keys.front().value;
        if (u == keys.size())
            return keys.back().value;
        const Key& p = keys[u - 1];
        const Key& n = keys[u];
        float c = (t - p.time) / (n.time - p.time);
        return track::blend(p.value, n.value, c);
    }
    // The keys around a time: (first, none) before the first key, (last, none) after the
    // last, else the key at or before t and the one after it.
    std::pair<const Key*, const Key*> key_pair(float t) const
    {
        const auto& keys = this->m_keys;
        if (keys.empty())
            return {nullptr, nullptr};
        std::size_t u = this->upper_bound(t);
        if (u == 0)
            return {&keys.front(), nullptr};
        if (u == keys.size())
            return {&keys[u - 1], nullptr};
        return {&keys[u - 1], &keys[u]};
    }

    void save(io::OStream& out) const override
    {
        out.write_pod(track::linear_marker);
        this->save_body(out);
    }
    void load(io::IStream& in) override
    {
        std::uint32_t marker = 0;
        if (!in.read_pod(marker))
            return;
        if (marker != track::linear_marker && marker != track::linear_marker_old) {
            // An older record without a marker: the word was the first time.
            in.step_back(4);
            marker = track::linear_marker_old;
        }
        if (marker == track::linear_marker)
            this->m_keys.clear();
        this->load_body(in);
    }
};

template <class Key>
class DiscreteInterpolator : public Track<Key> {
public:
    using value_type = typename Track<Key>::value_type;

    // Defined only for a track with keys.
    value_type evaluate(float t) const
    {
        const auto& keys = this->m_keys;
        std::size_t u = this->upper_bound(t);
        return u == 0 ? keys.front().value : keys[u - 1].value;
    }

    void save(io::OStream& out) const override
    {
        out.write_byte(0);
        this->save_body(out);
    }
    void load(io::IStream& in) override
    {
        std::uint8_t version = 0;
        if (!in.read_byte(version))
            return;
        this->m_keys.clear();
        this->load_body(in);
    }
};

using LinearIntTrack = LinearInterpolator<LinearKey<std::int32_t>>;
using LinearFloatTrack = LinearInterpolator<LinearKey<float>>;
using LinearVisibilityTrack = LinearInterpolator<LinearFloatKey>;
using LinearVector3Track = LinearInterpolator<LinearKey<math::Vector3F>>;
using LinearQuaternionTrack = LinearInterpolator<LinearKey<math::QuaternionF>>;
using LinearColorTrack = LinearInterpolator<LinearKey<engine::a3d::RgbaF>>;
using DiscreteIntTrack = DiscreteInterpolator<DiscreteKey<std::int32_t>>;
using DiscreteFloatTrack = DiscreteInterpolator<DiscreteKey<float>>;
using DiscreteVisibilityTrack = DiscreteInterpolator<DiscreteFloatKey>;
using DiscreteVector3Track = DiscreteInterpolator<DiscreteKey<math::Vector3F>>;
using DiscreteQuaternionTrack = DiscreteInterpolator<DiscreteKey<math::QuaternionF>>;
using DiscreteStringTrack = DiscreteInterpolator<DiscreteKey<std::string>>;

} // namespace korvo::g
