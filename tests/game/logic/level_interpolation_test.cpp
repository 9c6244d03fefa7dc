/*
 * Checks how key frames become values over time, and how they survive streams and XML. The manager
 * eases in and out of its end keys, while the plain cubic curve takes its slopes from neighbouring
 * keys. A manager is driven either by set_time, which jumps, or by update, which adds to the
 * current time and finishes past the last key.
 */
#include <gtest/gtest.h>

#include "game/logic/level/key_frames.h"
#include "k/g/cubic_interpolator.h"
#include "data_access/xml_attributes_reader.h"

namespace korvo::game::logic {
namespace {

KeyFrames alpha_keys(std::initializer_list<std::pair<float, float>> keys)
{
    KeyFrames k;
    for (auto [t, v] : keys)
        k.alphas.push_back({t, v});
    return k;
}

TEST(LevelInterpolation, ManagerStartsAndEndsAtRest)
{
    InterpolatorsManager m;
    m.set_keys(alpha_keys({{0, 0}, {1, 10}}));
    // Zero slope at both ends gives 10 * (3t² - 2t³): at 0.25 that is 10 * (0.1875 - 0.03125) =
    // 1.5625. Times outside the keys hold the nearest end value.
    struct Case {
        float t, expected;
    } cases[] = {{0.5f, 5}, {0.25f, 1.5625f}, {-1, 0}, {1, 10}, {7, 10}};
    for (const Case& c : cases) {
        m.set_time(c.t);
        EXPECT_FLOAT_EQ(c.expected, m.alpha()) << "at " << c.t;
    }
    EXPECT_TRUE(m.positions_empty());
    EXPECT_FALSE(m.alphas_empty());
}

TEST(LevelInterpolation, PlainCurveUsesNeighbourTangents)
{
    g::CubicInterpolator<float> c;
    c.add_key(10, 1);
    c.add_key(0, 0); // out of time order on purpose
    EXPECT_FLOAT_EQ(5, c.value(0.5f));
    // With two keys both slopes are those of the straight line, so a quarter of the time gives a
    // quarter of the way, unlike the eased 1.5625 above.
    EXPECT_FLOAT_EQ(2.5f, c.value(0.25f));

    g::CubicInterpolator<math::Vector2F> v;
    v.add_key(math::Vector2F(0, 0), 0);
    v.add_key(math::Vector2F(10, 20), 1);
    v.add_key(math::Vector2F(20, 0), 2);
    EXPECT_EQ(math::Vector2F(10, 20), v.value(1));

    io::MemStream s;
    v.save(s);
    g::CubicInterpolator<math::Vector2F> back;
    back.load(s);
    ASSERT_FALSE(s.fail());
    // Pins the stored size at 123 bytes, so a change of the stream format shows here.
    EXPECT_EQ(4u + 12 + 4 + 3 * 28 + 3 + 16, s.str().size());
    for (float t : {0.f, 0.3f, 1.5f, 3.f})
        EXPECT_EQ(v.value(t), back.value(t)) << t;
}

TEST(LevelInterpolation, TimeRangeUsesFirstAndLastKeys)
{
    KeyFrames a;
    a.positions = {{2, {}}, {5, {}}};
    a.angles = {{0, 0}, {3, 0}};
    EXPECT_EQ(std::make_pair(0.f, 5.f), a.time_range());
    KeyFrames b;
    b.positions = {{5, {}}, {1, {}}, {3, {}}};
    // The times are 5, 1 and 3. The ends 5 and 3 are put in order, and the 1 between them is
    // missed, so lists are expected in time order.
    EXPECT_EQ(std::make_pair(3.f, 5.f), b.time_range()) << "only the first and last elements count";
    EXPECT_TRUE(KeyFrames().empty());
}

TEST(LevelInterpolation, UpdateStopsAtTheLastTime)
{
    InterpolatorsManager m;
    m.set_keys(alpha_keys({{0, 0}, {1, 10}}));
    m.set_time(0);
    m.update(0.75f);
    const float at_last_step = m.alpha();
    EXPECT_FALSE(m.is_finished());
    // 0.75 + 0.5 = 1.25 passes the last key at 1, so this step finishes the run without computing
    // new values.
    m.update(0.5f);
    EXPECT_TRUE(m.is_finished());
    EXPECT_EQ(at_last_step, m.alpha()) << "values keep those of the last step before the end";

    io::MemStream s;
    m.save(s);
    InterpolatorsManager back;
    back.load(s);
    ASSERT_FALSE(s.fail());
    EXPECT_EQ(at_last_step, back.alpha()) << "loading restores the saved values without recomputing";
    EXPECT_EQ(m.key_frames(), back.key_frames());
    back.set_time(0.5f);
    EXPECT_FLOAT_EQ(5, back.alpha());
}

TEST(LevelInterpolation, KeyFramesFromXml)
{
    engine::XmlAttributesReader r;
    ASSERT_TRUE(r.load_from_text(R"(<root><m>
        <positions><point0 time="0"/><point1 time="1" value="3;4"/></positions>
        <angles><point0 time="0" value="0.5"/><point1 time="2" value="1"/></angles>
        <alphas><point0 time="1" value="7"/></alphas>
      </m></root>)"));
    KeyFrames k;
    // A key from before must disappear, which shows that reading replaces the lists instead of
    // adding to them.
    k.positions.push_back({9, {}});
    k.read_xml(r, "m");
    EXPECT_TRUE(k.positions.empty()) << "a first point without a value ends the list";
    ASSERT_EQ(2u, k.angles.size());
    EXPECT_EQ(0.5f, k.angles[0].value);
    ASSERT_EQ(1u, k.alphas.size());
    EXPECT_EQ(7.f, k.alphas[0].value);

    io::MemStream s;
    k.save(s);
    KeyFrames back;
    back.load(s);
    EXPECT_EQ(k, back);
}

} // namespace
} // namespace korvo::game::logic
