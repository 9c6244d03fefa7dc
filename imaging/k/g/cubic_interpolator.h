/*
 * Takes keys in any order and puts off the work until a value is asked for. Adding or clearing
 * keys, setting an end tangent and loading all clear m_prepared; the next evaluation then sorts
 * the keys, fills in their tangents and blends the two keys around the requested time. Evaluation
 * can therefore modify the object, so threads sharing one need a lock of their own. Saving and
 * loading stream the same fields in the same order and must change together.
 */
#pragma once
// Key-frame cubic Hermite interpolation over time: a piecewise cubic curve through keys
// sorted by time, with tangents computed from the neighbouring keys (optionally given for
// the ends). Over float and over korvo::math::Vector2<float>.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "k/io/stream.h"
#include "k/math/vector2.h"

namespace korvo::g {

namespace detail {
// The component-wise view of a value, for the records.
inline constexpr int components(const float*) { return 1; }
// Only the pointer's type matters, to pick the overload: save and load pass null, so it must not
// be dereferenced.
inline constexpr int components(const math::Vector2<float>*) { return 2; }
inline float* floats(float& v) { return &v; }
// Callers index onwards from x, so y must follow it directly in memory.
inline float* floats(math::Vector2<float>& v) { return &v.x; }
inline const float* floats(const float& v) { return &v; }
inline const float* floats(const math::Vector2<float>& v) { return &v.x; }
} // namespace detail

template <class T>
class CubicInterpolator : public io::Object {
public:
    struct Key {
        T value{};
        float time = 0;
        // Tangents are the change in value over a whole segment, not per unit of time, because
        // segments are evaluated on a fraction from 0 to 1.
        T out_tangent{};
        T in_tangent{};
    };

    CubicInterpolator() = default;

    void add_key(const T& value, float time)
    {
        m_keys.push_back(Key{value, time, T{}, T{}});
        m_prepared = false;
    }
    // Given end tangents and the three shape factors stay and apply to the next keys.
    void clear_keys()
    {
        m_keys.clear();
        m_prepared = false;
    }
    bool empty() const { return m_keys.empty(); }
    std::size_t size() const { return m_keys.size(); }
    // Sorted by time only once an evaluation has run since the last change.
    const std::vector<Key>& keys() const { return m_keys; }


    // Tangent of the first key (out) and of the last key (in), when given.
    void set_start_tangent(const T& t) { m_start_tangent = t; m_start_given = true; m_prepared = false; }
    void set_end_tangent(const T& t) { m_end_tangent = t; m_end_given = true; m_prepared = false; }

    // The curve at time x. Needs at least one key.
    T value(float x)
    {
        if (!m_prepared)
            prepare();
        if (m_keys.empty())
            return T{};
        if (x < m_keys.front().time)
            return m_keys.front().value;
        std::size_t i = 1;
        // Stops at the first key strictly later than x, so keys sharing a time are stepped over
        // and the segment's length is never zero. With times 0, 5, 5, 10 and x = 5, i ends at 3,
        // the segment from 5 to 10. At or past the last time no such key exists and the last value
        // holds.
        while (i < m_keys.size() && !(m_keys[i].time > x))
            ++i;
        if (i >= m_keys.size())
            return m_keys.back().value;
        return segment_value(i, x);
    }

    // The curve at time x between keys i - 1 and i (1 <= i < size), without the search
    // for the segment: for callers that walk one segment in many small steps.
    T value_in_segment(std::size_t i, float x)
    {
        // The index counts keys in sorted order, and the two keys' times must differ, since their
        // distance is a divisor.
        if (!m_prepared)
            prepare();
        return segment_value(i, x);
    }

private:
    T segment_value(std::size_t i, float x) const
    {
        const Key& a = m_keys[i - 1];
        const Key& b = m_keys[i];
        float u = (x - a.time) / (b.time - a.time);
        float u2 = u * u;
        float u3 = u2 * u;
        // The weights of the two values sum to 1. Halfway, at u = 0.5, the four are 0.5, 0.125,
        // 0.5 and -0.125.
        float h00 = 2 * u3 - 3 * u2 + 1;
        float h10 = u3 - 2 * u2 + u;
        float h01 = 3 * u2 - 2 * u3;
        float h11 = u3 - u2;
        return a.value * h00 + a.out_tangent * h10 + b.value * h01 + b.in_tangent * h11;
    }

public:
    void save(io::OStream& out) const override
    {
        const int n = detail::components(static_cast<const T*>(nullptr));
        out.write_pod(std::int32_t(1));
        out.write_pod(m_weighting);
        out.write_pod(m_flattening);
        out.write_pod(m_skew);
        out.write_pod(static_cast<std::int32_t>(m_keys.size()));
        for (const Key& k : m_keys) {
            if (out.fail())
                break;
            write_value(out, k.value, n);
            out.write_pod(k.time);
            write_value(out, k.out_tangent, n);
            write_value(out, k.in_tangent, n);
        }
        out.write_byte(m_prepared ? 1 : 0);
        out.write_byte(m_start_given ? 1 : 0);
        out.write_byte(m_end_given ? 1 : 0);
        write_value(out, m_start_tangent, n);
        write_value(out, m_end_tangent, n);
    }

    void load(io::IStream& in) override
    {
        const int n = detail::components(static_cast<const T*>(nullptr));
        std::int32_t ignored = 0, count = 0;
        in.read_pod(ignored);
        in.read_pod(m_weighting);
        in.read_pod(m_flattening);
        in.read_pod(m_skew);
        m_keys.clear();
        // The size passed is one key's record, three values and a time: 16 bytes for float, 28 for
        // the vector.
        if (io::read_count(in, count, static_cast<std::size_t>(3 * n + 1) * 4)) {
            m_keys.reserve(static_cast<std::size_t>(count));
            for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
                Key k;
                read_value(in, k.value, n);
                in.read_pod(k.time);
                read_value(in, k.out_tangent, n);
                read_value(in, k.in_tangent, n);
                m_keys.push_back(k);
            }
        }
        // The prepared flag is read only to keep the stream position right.
        std::uint8_t prepared = 0, start_given = 0, end_given = 0;
        in.read_byte(prepared);
        in.read_byte(start_given);
        in.read_byte(end_given);
        read_value(in, m_start_tangent, n);
        read_value(in, m_end_tangent, n);
        m_start_given = start_given != 0;
        m_end_given = end_given != 0;
        // The stored tangents are recomputed on first use rather than trusted.
        m_prepared = false;
    }

private:
    static void write_value(io::OStream& out, const T& v, int n)
    {
        const float* f = detail::floats(v);
        for (int i = 0; i < n; ++i)
            out.write_pod(f[i]);
    }
    static void read_value(io::IStream& in, T& v, int n)
    {
        float* f = detail::floats(v);
        for (int i = 0; i < n; ++i)
            in.read_pod(f[i]);
    }

    void prepare()
    {
        std::sort(m_keys.begin(), m_keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
        const std::size_t n = m_keys.size();
        for (std::size_t i = 0; i < n; ++i) {
            Key& k = m_keys[i];
            if (i == 0) {
                if (m_start_given)
                    k.out_tangent = m_start_tangent;
                else if (n > 1)
                    k.out_tangent = m_keys[1].value - m_keys[0].value;
            }
            if (i == n - 1 && n > 1) {
                // With two keys and no given tangents, both tangents equal the difference of the
                // values, which makes the curve a straight line.
                k.in_tangent = m_end_given ? m_end_tangent : m_keys[n - 1].value - m_keys[n - 2].value;
            }
            if (i > 0 && i + 1 < n) {
                // With all factors 0 both tangents are the average of the differences on either
                // side: values 0, 10, 40 give c = 10, e = 30, h = 10 and tangents of 20. A skew of
                // 1 would split them into 30 out and 10 in; a flattening of 1 makes both zero.
                T c = (k.value - m_keys[i - 1].value) * (1 + m_weighting);
                T e = (m_keys[i + 1].value - k.value) * (1 - m_weighting);
                T h = (e - c) * 0.5f;
                k.out_tangent = (c + h * (1 + m_skew)) * (1 - m_flattening);
                k.in_tangent = (c + h * (1 - m_skew)) * (1 - m_flattening);
            }
        }
        m_prepared = true;
    }

    std::vector<Key> m_keys;
    // These three factors change only through load.
    float m_weighting = 0;
    float m_flattening = 0;
    float m_skew = 0;
    bool m_prepared = false;
    bool m_start_given = false;
    bool m_end_given = false;
    T m_start_tangent{};
    T m_end_tangent{};
};

} // namespace korvo::g
