/*
 * Reads key frames from XML or a binary stream and plays them as three cubic curves over one
 * clock. Setting keys stores a copy, derives the time range and rebuilds the curves; moving the
 * clock then samples them into a cached position, angle and alpha, which the getters return. The
 * saved form holds the keys, the cached values and the clock but not the curves, so loading has to
 * rebuild those from the keys.
 */
#include "game/logic/level/key_frames.h"

#include <algorithm>

#include "game/logic/level/record_io.h"
#include "game/logic/level/text_values.h"
#include "k/profiler.h"
#include "data_access/xml_attributes_reader.h"

namespace korvo::game::logic {

namespace {

// Numbering must have no gaps: with point0, point1 and point3 present, two keys are read. They
// stay in number order whatever their times, so a list may run backwards in time.
template <class Key, class Parse>
void read_keys(const engine::XmlAttributesReader& reader, const std::string& base, const char* element,
               std::vector<Key>& out, Parse parse)
{
    out.clear();
    for (int n = 0;; ++n) {
        const std::string key = base + "/" + element + std::to_string(n);
        const std::string time_key = key + "/@time", value_key = key + "/@value";
        if (!reader.exists(time_key) || !reader.exists(value_key))
            break;
        Key k;
        k.time = engine::text_to_float(reader.value(time_key));
        parse(reader.value(value_key), k);
        out.push_back(k);
    }
}

// Looks at the two end keys only; a middle key with a time outside them does not count. The ends
// are swapped when the list runs backwards.
template <class List>
void widen(const List& list, float& first, float& last)
{
    if (list.empty())
        return;
    float a = list.front().time, b = list.back().time;
    if (b < a)
        std::swap(a, b);
    // An inverted range means nothing was merged yet, so it is replaced. From (1, -1), a list
    // running from 2 to 5 gives (2, 5); taking min and max would give (1, 5).
    if (last < first) {
        first = a;
        last = b;
        return;
    }
    first = std::min(first, a);
    last = std::max(last, b);
}

} // namespace

void KeyFrames::read_xml(const engine::XmlAttributesReader& reader, const std::string& path)
{
    read_keys(reader, path + "/positions", "point", positions,
              [](const std::string& text, PositionKey& k) { k.point = parse_vector2f(text); });
    read_keys(reader, path + "/angles", "point", angles,
              [](const std::string& text, ValueKey& k) { k.value = engine::text_to_float(text); });
    read_keys(reader, path + "/alphas", "point", alphas,
              [](const std::string& text, ValueKey& k) { k.value = engine::text_to_float(text); });
}

std::pair<float, float> KeyFrames::time_range() const
{
    float first = 1, last = -1;
    widen(positions, first, last);
    widen(angles, first, last);
    widen(alphas, first, last);
    return {first, last};
}

// Each list entry carries its own version byte besides the one for the whole record. The order of
// lists and fields is the format, so any change here has to be matched in load.
void KeyFrames::save(io::OStream& out) const
{
    rec::put_u8(out, 0);
    rec::put_list(out, positions, [&](const PositionKey& k) {
        rec::put_u8(out, 0);
        rec::put_f32(out, k.time);
        rec::put_f32(out, k.point.x);
        rec::put_f32(out, k.point.y);
    });
    for (const auto* list : {&angles, &alphas})
        rec::put_list(out, *list, [&](const ValueKey& k) {
            rec::put_u8(out, 0);
            rec::put_f32(out, k.time);
            rec::put_f32(out, k.value);
        });
}

void KeyFrames::load(io::IStream& in)
{
    std::uint8_t version = 0;
    rec::get_u8(in, version);
    // 13 matches what save writes for one position key: a version byte and three floats of 4
    // bytes. The value keys below have two floats, hence 9.
    rec::get_list(in, positions, 13, [&](PositionKey& k) {
        std::uint8_t v = 0;
        rec::get_u8(in, v);
        rec::get_f32(in, k.time);
        rec::get_f32(in, k.point.x);
        rec::get_f32(in, k.point.y);
    });
    for (auto* list : {&angles, &alphas})
        rec::get_list(in, *list, 9, [&](ValueKey& k) {
            std::uint8_t v = 0;
            rec::get_u8(in, v);
            rec::get_f32(in, k.time);
            rec::get_f32(in, k.value);
        });
}

// The time range starts inverted, so a manager that was never given keys counts as finished.
struct InterpolatorsManager::Set {
    g::CubicInterpolator<math::Vector2F> positions;
    g::CubicInterpolator<float> angles;
    g::CubicInterpolator<float> alphas;
    KeyFrames key_frames;
    math::Vector2F position{};
    float angle = 0;
    float alpha = 0;
    float first_time = 1.0f;
    float last_time = -1.0f;
    float time = 0;

    Set()
    {
        // Every path starts and ends at rest.
        positions.set_start_tangent(math::Vector2F());
        positions.set_end_tangent(math::Vector2F());
        angles.set_start_tangent(0.f);
        angles.set_end_tangent(0.f);
        alphas.set_start_tangent(0.f);
        alphas.set_end_tangent(0.f);
    }
};

InterpolatorsManager::InterpolatorsManager() : m_set(std::make_unique<Set>()) {}
// Copies the set itself and not the pointer, so the copy runs on its own clock.
InterpolatorsManager::InterpolatorsManager(const InterpolatorsManager& other)
    : m_set(std::make_unique<Set>(*other.m_set))
{
}
// Assigns into the existing set, so references handed out earlier by values() and key_frames()
// stay valid and show the new content.
InterpolatorsManager& InterpolatorsManager::operator=(const InterpolatorsManager& other)
{
    if (this != &other)
        *m_set = *other.m_set;
    return *this;
}
InterpolatorsManager::~InterpolatorsManager() = default;

// Touches neither the clock nor the cached values, so a caller that wants fresh values must call
// recompute afterwards.
void InterpolatorsManager::rebuild_keys()
{
    Set& s = *m_set;
    s.positions.clear_keys();
    s.angles.clear_keys();
    s.alphas.clear_keys();
    for (const auto& k : s.key_frames.positions)
        s.positions.add_key(k.point, k.time);
    for (const auto& k : s.key_frames.angles)
        s.angles.add_key(k.value, k.time);
    for (const auto& k : s.key_frames.alphas)
        s.alphas.add_key(k.value, k.time);
}

// The clock is reset and the curves are rebuilt before recompute, which samples them at time 0.
void InterpolatorsManager::set_keys(const KeyFrames& keys)
{
    Set& s = *m_set;
    s.key_frames = keys;
    auto range = keys.time_range();
    s.first_time = range.first;
    s.last_time = range.second;
    s.time = 0;
    rebuild_keys();
    recompute();
}

// A curve without keys leaves its cached value alone, so an angle from earlier keys survives new
// keys that have no angles.
void InterpolatorsManager::recompute()
{
    Set& s = *m_set;
    if (!s.positions.empty())
        s.position = s.positions.value(s.time);
    if (!s.angles.empty())
        s.angle = s.angles.value(s.time);
    if (!s.alphas.empty())
        s.alpha = s.alphas.value(s.time);
}

void InterpolatorsManager::update(float dt)
{
    korvo::ProfileScope scope("InterpolatorsManager::update");
    Set& s = *m_set;
    s.time += dt;
    // Past the last key the clock runs on but sampling stops, and the cached values keep the last
    // sample. With last_time 1 and steps of 0.4, samples are taken at 0.4 and 0.8, and none at
    // 1.2.
    if (s.last_time >= s.time)
        recompute();
}

// Unlike update, this samples at the given time even when it lies past the last key.
void InterpolatorsManager::set_time(float t)
{
    m_set->time = t;
    recompute();
}

// The first test covers a set without keys. The clock must be beyond last_time: exactly at it, the
// movement is still running, in line with the test in update.
bool InterpolatorsManager::is_finished() const
{
    return m_set->last_time < m_set->first_time || m_set->last_time < m_set->time;
}

bool InterpolatorsManager::positions_empty() const { return m_set->positions.empty(); }
bool InterpolatorsManager::angles_empty() const { return m_set->angles.empty(); }
bool InterpolatorsManager::alphas_empty() const { return m_set->alphas.empty(); }
const math::Vector2F& InterpolatorsManager::values() const { return m_set->position; }
float InterpolatorsManager::angle() const { return m_set->angle; }
float InterpolatorsManager::alpha() const { return m_set->alpha; }
float InterpolatorsManager::time() const { return m_set->time; }
const KeyFrames& InterpolatorsManager::key_frames() const { return m_set->key_frames; }

// The cached values are stored because the keys and the clock alone may not give them back, for
// instance once the clock has passed the last key.
void InterpolatorsManager::save(io::OStream& out) const
{
    const Set& s = *m_set;
    rec::put_u8(out, 0);
    s.key_frames.save(out);
    rec::put_f32(out, s.position.x);
    rec::put_f32(out, s.position.y);
    rec::put_f32(out, s.angle);
    rec::put_f32(out, s.alpha);
    rec::put_u8(out, 0);
    rec::put_f32(out, s.first_time);
    rec::put_f32(out, s.last_time);
    rec::put_f32(out, s.time);
}

void InterpolatorsManager::load(io::IStream& in)
{
    Set& s = *m_set;
    std::uint8_t version = 0;
    rec::get_u8(in, version);
    s.key_frames.load(in);
    rec::get_f32(in, s.position.x);
    rec::get_f32(in, s.position.y);
    rec::get_f32(in, s.angle);
    rec::get_f32(in, s.alpha);
    rec::get_u8(in, version);
    rec::get_f32(in, s.first_time);
    rec::get_f32(in, s.last_time);
    rec::get_f32(in, s.time);
    // The saved values stand; only the curves are rebuilt.
    rebuild_keys();
}

} // namespace korvo::game::logic
