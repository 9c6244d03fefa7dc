// Movements end exactly on their targets whatever the step; their records read back in
// every version.
#include "game/lib/movement.h"

#include "lib_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace lib = korvo::game::lib;
namespace io = korvo::io;

namespace {

// Takes magnitudes without a direction; start() gives the accelerations their sign. The order is
// acceleration, speed limit, braking.
lib::MovementParams params(float accel, float speed_max, float back)
{
    lib::MovementParams p;
    p.accel_abs = accel;
    p.speed_max_abs = speed_max;
    p.back_accel_abs = back;
    return p;
}

// Runs the movement to completion; the number of updates it took, or -1.
int run(lib::Movement& m, float dt, int limit = 100000)
{
    // Completion is tested before each update, so a movement already complete counts 0 updates.
    for (int i = 0; i < limit; ++i) {
        if (m.complete())
            return i;
        m.update(dt);
    }
    // Also reached when the last update allowed is the one that completes the movement, since
    // nothing tests it after that.
    return -1;
}

TEST(Movement, EndsExactlyOnTheTargetWhateverTheStep)
{
    struct Case {
        float from, to, accel, speed_max, back, dt;
    };
    // The rows mix both directions, no braking (back 0), tiny distances and coarse steps. With dt
    // 3 and a speed limit of 100 a step could cover 300 units of a path of 100, so the update
    // itself has to stop at the target.
    const Case cases[] = {
        {0, 100, 100, 100, 0, 0.1f},      {0, 100, 100, 100, 100, 0.1f},   {0, 100, 100, 100, 100, 0.016f},
        {0, 100, 100, 100, 100, 0.37f},   {0, 100, 100, 100, 100, 3.0f},   {250, -40, 80, 300, 60, 0.02f},
        {250, -40, 80, 300, 60, 0.9f},    {0.5f, 0.75f, 1000, 5, 1000, 0.016f}, {-3, 1e4f, 5e3f, 2e3f, 1e3f, 0.05f},
        {10, 9.999f, 1, 1, 1, 1.0f / 60}, {0, 1, 1e6f, 1e6f, 1e6f, 1e-4f},
    };
    for (const Case& c : cases) {
        lib::Movement m;
        EXPECT_FALSE(m.start(c.from, c.to, params(c.accel, c.speed_max, c.back)));
        // Multiplying by the direction lets one comparison serve both ways: going from 250 to -40,
        // a value of 100 gives (100 + 40) * -1 = -140, still short of the target.
        const float dir = c.from <= c.to ? 1.f : -1.f;
        EXPECT_EQ(c.accel * dir, m.accel());
        EXPECT_EQ(c.back * dir, m.back_accel());
        float previous = c.from;
        // The cap keeps a movement that never completes from hanging the test; the ASSERT after
        // the loop then reports it.
        for (int i = 0; i < 200000 && !m.complete(); ++i) {
            m.update(c.dt);
            // Never past the target, never further from it than before.
            EXPECT_LE((m.value() - c.to) * dir, 0.f) << c.from << "->" << c.to << " dt " << c.dt;
            EXPECT_GE((m.value() - previous) * dir, 0.f) << c.from << "->" << c.to << " dt " << c.dt;
            EXPECT_LE(std::fabs(m.speed()), c.speed_max);
            previous = m.value();
        }
        ASSERT_TRUE(m.complete()) << c.from << "->" << c.to << " dt " << c.dt;
        EXPECT_EQ(c.to, m.value());
        EXPECT_EQ(0.f, m.speed());
        m.update(c.dt);
        EXPECT_EQ(c.to, m.value()) << "a complete movement stays";
    }
}

TEST(Movement, AcceleratesToItsLimitAndBrakesBeforeTheTarget)
{
    lib::Movement free_run;
    free_run.start(0, 100, params(100, 100, 0));
    // An acceleration of 100 adds 10 per step of 0.1, so the limit of 100 is reached on the tenth
    // update and held on the eleventh.
    const float speeds[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100};
    for (float expected : speeds) {
        free_run.update(0.1f);
        EXPECT_NEAR(expected, free_run.speed(), 1e-3f);
    }

    // With braking the speed falls before the end, and the end is reached slowly.
    lib::Movement braked;
    braked.start(0, 100, params(100, 100, 100));
    float top = 0;
    bool fell = false;
    while (!braked.complete()) {
        const float before = braked.speed();
        braked.update(0.1f);
        top = std::max(top, braked.speed());
        // Completion sets the speed to 0, which would look like braking, so the final step is not
        // counted.
        if (braked.speed() < before && !braked.complete())
            fell = true;
    }
    EXPECT_TRUE(fell);
    EXPECT_LE(top, 100.f);

    lib::Movement none;
    // start() returns true when there is no way to go: the movement is complete at once, and
    // updates leave its value alone.
    EXPECT_TRUE(none.start(5, 5, params(100, 100, 100)));
    none.update(0.1f);
    EXPECT_EQ(5.f, none.value());
    EXPECT_TRUE(none.complete());
    none.start(5, 6, params(100, 100, 100));
    none.update(0.f);
    EXPECT_EQ(5.f, none.value()) << "a zero step moves nothing";
}

TEST(Movement, ANewTargetBehindTurnsTheAccelerationsAndKeepsTheSpeed)
{
    lib::Movement m;
    m.start(0, 100, params(50, 100, 50));
    for (int i = 0; i < 10; ++i)
        m.update(0.1f);
    const float speed = m.speed();
    ASSERT_GT(speed, 0.f);
    const float at = m.value();
    // Only the accelerations change sign, from 50 to -50. The speed stays positive, so the value
    // goes on rising until the speed has been used up, and only then turns back towards -20.
    m.set_target(-20);
    EXPECT_EQ(-50.f, m.accel());
    EXPECT_EQ(-50.f, m.back_accel());
    EXPECT_EQ(speed, m.speed());
    m.update(0.1f);
    EXPECT_GT(m.value(), at) << "it still runs on away from the target first";
    ASSERT_NE(-1, run(m, 0.1f));
    EXPECT_EQ(-20.f, m.value());

    korvo::test::LogCapture log;
    lib::Movement moving;
    moving.start(0, 10, params(1, 1, 1));
    // Setting the value of a movement under way fails a soft check, which is logged, yet the value
    // is stored all the same.
    moving.set_value(3);
    EXPECT_EQ(3.f, moving.value());
    EXPECT_EQ(1, lib::test::count_of(log.text(), "EXPECT: m_complete"));
}

std::string bytes_of(float f)
{
    std::string b(4, '\0');
    // Copies the float as it lies in memory, so the expected records follow the byte order of the
    // machine. The string has a fixed length because a float such as 5 contains zero bytes.
    std::memcpy(b.data(), &f, 4);
    return b;
}

TEST(MovementRecords, BytesPerVersion)
{
    const lib::MovementParams p = params(1.5f, -2, 3);
    io::MemStream params_out;
    params_out << p;
    // One version byte, here 0, then three floats: 13 bytes. The negative limit is written as it
    // stands.
    EXPECT_EQ(std::string(1, '\0') + bytes_of(1.5f) + bytes_of(-2) + bytes_of(3), params_out.str());
    lib::MovementParams p_back;
    io::MemStream params_in(params_out.str());
    params_in >> p_back;
    EXPECT_EQ(3.f, p_back.back_accel_abs);

    lib::Movement m;
    m.start(2, 10, params(4, 5, 6));
    m.update(0.5f);
    io::MemStream out;
    out << m;
    const std::string record = out.str();
    // Version byte, started flag, six floats of 4 bytes and the complete flag: 1 + 1 + 24 + 1 =
    // 27.
    ASSERT_EQ(27u, record.size());
    EXPECT_EQ(std::string("\x01\x01", 2), record.substr(0, 2));
    // Value, target, speed, acceleration, braking, speed limit: here braking comes before the
    // limit, the reverse of the order in a MovementParams record.
    EXPECT_EQ(bytes_of(m.value()) + bytes_of(10) + bytes_of(m.speed()) + bytes_of(4) + bytes_of(6) + bytes_of(5),
              record.substr(2, 24));
    EXPECT_EQ('\0', record[26]);

    lib::Movement back;
    io::MemStream in(record);
    in >> back;
    EXPECT_FALSE(in.fail());
    EXPECT_TRUE(back.started());
    EXPECT_EQ(m.value(), back.value());
    EXPECT_EQ(m.speed(), back.speed());
    EXPECT_EQ(5.f, back.speed_max());

    // Version 0 has no started flag: 26 bytes, the flag left as it was.
    const std::string old = std::string(1, '\0') + record.substr(2, 24) + std::string(1, '\x01');
    lib::Movement fresh;
    // Besides the dropped flag, the last byte is now 1, so this movement reads back as complete
    // though its value is short of the target.
    io::MemStream old_in(old);
    old_in >> fresh;
    EXPECT_FALSE(old_in.fail());
    EXPECT_FALSE(fresh.started());
    EXPECT_TRUE(fresh.complete());
    EXPECT_EQ(10.f, fresh.target());

    lib::SoftEdgeParams edge{40, 200, 7};
    io::MemStream edge_out;
    edge_out << edge;
    EXPECT_EQ(std::string(1, '\x02') + bytes_of(40) + bytes_of(200) + bytes_of(7), edge_out.str());
    struct Old {
        std::string bytes;
        float alpha_max, smooth_len;
    };
    const Old olds[] = {
        {std::string(1, '\0') + bytes_of(30), 255, 15},
        {std::string(1, '\x01') + bytes_of(30) + bytes_of(90), 90, 15},
        {std::string(1, '\x02') + bytes_of(30) + bytes_of(90) + bytes_of(4), 90, 4},
    };
    for (const Old& o : olds) {
        // The fields start at 1, 2, 3 to show that reading writes the defaults over them: a
        // version 0 record must give 255 and 15, not leave 2 and 3. The started flag of an old
        // Movement record is treated the other way and keeps its value.
        lib::SoftEdgeParams read{1, 2, 3};
        io::MemStream edge_in(o.bytes);
        edge_in >> read;
        EXPECT_FALSE(edge_in.fail()) << o.bytes.size();
        EXPECT_EQ(30.f, read.size);
        EXPECT_EQ(o.alpha_max, read.alpha_max) << o.bytes.size();
        EXPECT_EQ(o.smooth_len, read.smooth_len) << o.bytes.size();
    }

    // A record cut short fails the stream and leaves the fields not read.
    lib::Movement cut;
    cut.start(7, 8, params(1, 1, 1));
    // Six bytes hold the version, the started flag and the value; the target would come next, so
    // it keeps the 8 given to start().
    io::MemStream short_in(record.substr(0, 6));
    short_in >> cut;
    EXPECT_TRUE(short_in.fail());
    EXPECT_EQ(8.f, cut.target());
}

TEST(MovementParams, ReadFromSkinsAndXml)
{
    lib::test::FakeSkin skin;
    skin.values = {{"menu/m/@accel_abs", "7"}, {"menu/m/@speed_max_abs", "8"}};
    // Two of the three attributes are not enough to count as existing, though load() accepts them
    // and takes 100 for the missing braking.
    EXPECT_FALSE(lib::MovementParams::exists_in_skin(skin, "menu/m"));
    lib::MovementParams p;
    p.load(skin, "menu/m");
    EXPECT_EQ(7.f, p.accel_abs);
    EXPECT_EQ(8.f, p.speed_max_abs);
    EXPECT_EQ(100.f, p.back_accel_abs);
    // Scaling leaves the speed limit alone: 7 becomes 14 and 100 becomes 200, while 8 stays.
    p.scale_accelerations(2);
    EXPECT_EQ(14.f, p.accel_abs);
    EXPECT_EQ(8.f, p.speed_max_abs);
    EXPECT_EQ(200.f, p.back_accel_abs);

    korvo::engine::XmlReader reader;
    ASSERT_TRUE(reader.load_from_text(R"(<r><move accel_abs="3" speed_max_abs="4"/></r>)"));
    korvo::test::LogCapture log;
    // Unlike the skin, XML has no default of 100 here: the missing braking is logged and becomes
    // 0, replacing the 200 left from above.
    p.read(reader, "move");
    EXPECT_EQ(3.f, p.accel_abs);
    EXPECT_EQ(0.f, p.back_accel_abs);
    EXPECT_EQ(1, lib::test::count_of(log.text(), "EXPECT: Not exists value for: move/@back_accel_abs"));

    lib::SoftEdgeParams edge;
    // Only the size is required; without it load() returns false. The other two fields fall back
    // to 255 and 15, as in old records.
    EXPECT_FALSE(edge.load(skin, "menu/m"));
    skin.values["menu/brush/@size"] = "30";
    ASSERT_TRUE(edge.load(skin, "menu/brush"));
    EXPECT_EQ(255.f, edge.alpha_max);
    EXPECT_EQ(15.f, edge.smooth_len);
}

} // namespace
