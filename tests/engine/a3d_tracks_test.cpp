// Keyed tracks and the controller base: evaluation, local time, records of every version.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "a3d_fixtures.h"
#include "engine/a3d/names.h"

namespace {

using namespace korvo;
using namespace korvo::test_a3d;
using g::DiscreteKey;
using g::LinearKey;

TEST(A3dTracks, LinearAndDiscreteValuesAroundTheKeys)
{
    auto linear = track_of<g::LinearFloatTrack>(LinearKey<float>{10.f, 1.f}, LinearKey<float>{20.f, 2.f},
                                               LinearKey<float>{0.f, 4.f});
    auto discrete = track_of<g::DiscreteFloatTrack>(DiscreteKey<float>{10.f, 1.f}, DiscreteKey<float>{20.f, 2.f},
                                                   DiscreteKey<float>{0.f, 4.f});
    struct Case {
        float t, linear, discrete;
    };
    for (Case c : {Case{-5.f, 10.f, 10.f}, Case{1.f, 10.f, 10.f}, Case{1.5f, 15.f, 10.f}, Case{2.f, 20.f, 20.f},
                   Case{3.f, 10.f, 20.f}, Case{4.f, 0.f, 0.f}, Case{9.f, 0.f, 0.f}}) {
        EXPECT_FLOAT_EQ(c.linear, linear->evaluate(c.t)) << c.t;
        EXPECT_FLOAT_EQ(c.discrete, discrete->evaluate(c.t)) << c.t;
    }
    // A second key at a time already present is dropped.
    EXPECT_FALSE(linear->insert(LinearKey<float>{99.f, 2.f}));
    EXPECT_FLOAT_EQ(20.f, linear->evaluate(2.f));
    // So is a key whose time is not a number: it has no place in the order, and a track
    // holding one would read back from its own file in another order.
    EXPECT_FALSE(linear->insert(LinearKey<float>{99.f, std::numeric_limits<float>::quiet_NaN()}));
    EXPECT_EQ(3u, linear->key_count());

    g::LinearFloatTrack fresh;
    EXPECT_EQ(3.4028235e38f, fresh.first_time());
    EXPECT_EQ(1.17549435e-38f, fresh.last_time());

    auto frames = track_of<g::LinearIntTrack>(LinearKey<std::int32_t>{0, 0.f}, LinearKey<std::int32_t>{3, 1.f});
    auto [before, none] = frames->key_pair(-1.f);
    EXPECT_EQ(0, before->value);
    EXPECT_EQ(nullptr, none);
    auto [p, n] = frames->key_pair(0.5f);
    ASSERT_TRUE(p && n);
    EXPECT_EQ(3, n->value);
    EXPECT_EQ(nullptr, frames->key_pair(2.f).second);
}

TEST(A3dTracks, RotationsBlendTheShortWay)
{
    math::QuaternionF q(0.f, 0.f, std::sin(0.2f), std::cos(0.2f));
    math::QuaternionF r(0.f, 0.f, std::sin(0.8f), std::cos(0.8f));
    auto opposite = track_of<g::LinearQuaternionTrack>(LinearKey<math::QuaternionF>{q, 0.f},
                                                      LinearKey<math::QuaternionF>{-q, 1.f});
    math::QuaternionF half = opposite->evaluate(0.5f);
    EXPECT_NEAR(q.z, half.z, 1e-6f);
    EXPECT_NEAR(q.w, half.w, 1e-6f);
    auto turn = track_of<g::LinearQuaternionTrack>(LinearKey<math::QuaternionF>{q, 0.f},
                                                  LinearKey<math::QuaternionF>{r, 1.f});
    math::QuaternionF mid = turn->evaluate(0.5f);
    EXPECT_NEAR(std::sin(0.5f), mid.z, 1e-6f); // halfway along the arc, still of unit length
    EXPECT_NEAR(std::cos(0.5f), mid.w, 1e-6f);
    // Nearly equal rotations blend linearly.
    math::QuaternionF close(0.f, 0.f, std::sin(0.21f), std::cos(0.21f));
    auto near = track_of<g::LinearQuaternionTrack>(LinearKey<math::QuaternionF>{q, 0.f},
                                                  LinearKey<math::QuaternionF>{close, 1.f});
    EXPECT_FLOAT_EQ(q.z + (close.z - q.z) * 0.25f, near->evaluate(0.25f).z);
}

TEST(A3dTracks, RecordsOfEveryLayout)
{
    auto original = track_of<g::LinearVector3Track>(LinearKey<math::Vector3F>{{1, 2, 3}, 0.5f},
                                                   LinearKey<math::Vector3F>{{4, 5, 6}, 1.5f});
    io::MemStream out;
    original->save(out);
    // An older record has no marker: it starts with the first time.
    std::string bytes = out.str();
    std::string unmarked = bytes.substr(4);
    for (const std::string& record : {bytes, unmarked}) {
        io::MemStream in(record);
        g::LinearVector3Track read;
        read.load(in);
        EXPECT_FALSE(in.fail());
        EXPECT_TRUE(*original == read);
    }
    // Two keys of one time in a record: the first stays.
    io::MemStream twice;
    twice.write_byte(0);
    twice.write_pod(0.f);
    twice.write_pod(1.f);
    twice.write_pod(std::int32_t(2));
    for (float v : {7.f, 8.f}) {
        twice.write_pod(v);
        twice.write_pod(1.f);
    }
    io::MemStream in(twice.str());
    g::DiscreteFloatTrack read;
    read.load(in);
    ASSERT_EQ(1u, read.key_count());
    EXPECT_EQ(7.f, read.key_at(0).value);
    // A count beyond the data fails the stream without making the keys.
    io::MemStream huge;
    huge.write_byte(0);
    huge.write_pod(0.f);
    huge.write_pod(1.f);
    huge.write_pod(std::int32_t(0x40000000));
    io::MemStream huge_in(huge.str());
    read.load(huge_in);
    EXPECT_TRUE(huge_in.fail());
    EXPECT_EQ(0u, read.key_count());
}

class Probe : public g::Controller {
public:
    void apply(float time) override { applied.push_back(local_time(time)); }
    std::vector<float> applied;
};

TEST(A3dControllers, LocalTimeByRangeAndRepeatMode)
{
    struct Case {
        std::int32_t mode;
        float begin, end, t, expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (Case c : {Case{0, 1.f, 3.f, 5.f, 3.f}, Case{0, 1.f, 3.f, -1.f, 1.f}, Case{1, 1.f, inf, 50.f, 50.f},
                   Case{1, 1.f, inf, 0.f, 1.f}, Case{1, 2.f, 2.f, 7.f, 2.f}, Case{1, 3.f, 2.f, 7.f, 3.f},
                   Case{1, 0.f, 2.f, 5.f, 1.f}, Case{2, 0.f, 2.f, 2.5f, 1.5f}, Case{2, 0.f, 2.f, 4.5f, 0.5f},
                   Case{2, 0.f, 2.f, -0.5f, 0.5f}}) {
        Probe p;
        p.set_loop_mode(c.mode);
        p.set_begin(c.begin);
        p.set_end(c.end);
        EXPECT_FLOAT_EQ(c.expected, p.local_time(c.t)) << c.mode << " " << c.t;
    }
    // Times far beyond any integer still fold into the range, as pingpong or repeat.
    for (std::int32_t mode : {1, 2})
        for (float t : {3e9f, -3e9f, 1e30f}) {
            Probe p;
            p.set_loop_mode(mode);
            p.set_begin(0.f);
            p.set_end(2.f);
            const float local = p.local_time(t);
            EXPECT_TRUE(local >= 0.f && local <= 2.f) << mode << " " << t << ": " << local;
        }
    Probe speed;
    speed.set_speed(2.f);
    speed.set_offset(1.f);
    EXPECT_FLOAT_EQ(7.f, speed.local_time(3.f));
    speed.set_enabled(false);
    EXPECT_FLOAT_EQ(7.f, speed.local_time(10.f)); // a disabled controller keeps its time
}

TEST(A3dControllers, RecordVersionsAndRetiredControllers)
{
    Probe saved;
    saved.set_loop_mode(0);
    saved.set_begin(1.f);
    saved.set_end(2.f);
    saved.set_retired(true);
    io::MemStream out;
    saved.save(out);
    std::string current = out.str();
    ASSERT_EQ(28u, current.size());
    std::string older = current;
    older[0] = 0x01; // version word 0xFF01: no retired flag
    older.erase(3, 1);
    // The oldest form: no version word, an int32 enabled flag and the target reference.
    std::string oldest = std::string("\0\0\0\0", 4) + std::string("\0\0\0\0", 4);
    struct Case {
        std::string record;
        bool retired, enabled;
        float end;
    };
    for (const Case& c : {Case{current, true, true, 2.f}, Case{older, false, true, 2.f},
                          Case{oldest, false, false, std::numeric_limits<float>::infinity()}}) {
        io::MemStream in(c.record);
        Probe p;
        p.load(in);
        EXPECT_FALSE(in.fail());
        EXPECT_EQ(c.retired, p.retired());
        EXPECT_EQ(c.enabled, p.enabled());
        EXPECT_EQ(c.end, p.end());
    }

    g::ControlledObj obj;
    auto first = std::make_shared<Probe>();
    auto retired = std::make_shared<Probe>();
    auto last = std::make_shared<Probe>();
    retired->set_retired(true);
    obj.add_controller(first);
    obj.add_controller(nullptr);
    obj.add_controller(retired);
    obj.add_controller(last);
    obj.update(1.f);
    EXPECT_EQ(1u, first->applied.size());
    EXPECT_TRUE(retired->applied.empty());
    EXPECT_EQ(1u, last->applied.size());
    EXPECT_EQ(3u, obj.controllers().size()); // the empty entry stays, the retired one went
    EXPECT_EQ(&obj, last->target());
}

TEST(A3dControllers, CopiesShareWhatTheirSourcesShared)
{
    register_classes();
    auto shared = std::make_shared<VisibilityController>();
    g::ControlledObj a, b;
    a.add_controller(shared);
    b.add_controller(shared);
    CloneContext context;
    g::ControlledObj copy_a(a), copy_b(b);
    ASSERT_EQ(1u, copy_a.controllers().size());
    EXPECT_NE(shared, copy_a.controllers().front());
    EXPECT_EQ(copy_a.controllers().front(), copy_b.controllers().front());
    EXPECT_EQ(&copy_b, copy_a.controllers().front()->target()); // the last list it joined
}

} // namespace
