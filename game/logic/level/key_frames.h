#pragma once
// Key frames of a scripted movement (positions, angles and alphas over time) and the set
// of three interpolators that plays them.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "k/g/cubic_interpolator.h"
#include "k/math/vector2.h"

namespace korvo::engine {
class XmlAttributesReader;
}

namespace korvo::game::logic {

struct KeyFrames {
    struct PositionKey {
        float time = 0;
        math::Point2F point{};
        friend bool operator==(const PositionKey&, const PositionKey&) = default;
    };
    struct ValueKey {
        float time = 0;
        float value = 0;
        friend bool operator==(const ValueKey&, const ValueKey&) = default;
    };

    std::vector<PositionKey> positions;
    std::vector<ValueKey> angles;
    std::vector<ValueKey> alphas;

    // path + "/positions/point" + N with "/@time" and "/@value" (x;y), N from 0 up to the
    // first incomplete one; the same under "/angles" and "/alphas" with float values.
    void read_xml(const engine::XmlAttributesReader& reader, const std::string& path);
    void save(io::OStream& out) const;
    void load(io::IStream& in);

    // (first, last) over the first and last keys of each list; (1, -1) when all are empty.
    std::pair<float, float> time_range() const;
    bool empty() const
    {
        auto r = time_range();
        return r.second < r.first;
    }
    friend bool operator==(const KeyFrames&, const KeyFrames&) = default;
};

class InterpolatorsManager {
public:
    InterpolatorsManager();
    InterpolatorsManager(const InterpolatorsManager& other);
    InterpolatorsManager& operator=(const InterpolatorsManager& other);
    ~InterpolatorsManager();

    void set_keys(const KeyFrames& keys);
    void update(float dt);
    void set_time(float t);
    bool is_finished() const;

    bool positions_empty() const;
    bool angles_empty() const;
    bool alphas_empty() const;

    const math::Vector2F& values() const;
    float angle() const;
    float alpha() const;
    float time() const;
    const KeyFrames& key_frames() const;

    void save(io::OStream& out) const;
    void load(io::IStream& in);

private:
    struct Set;
    void recompute();
    void rebuild_keys();
    std::unique_ptr<Set> m_set;
};

} // namespace korvo::game::logic
