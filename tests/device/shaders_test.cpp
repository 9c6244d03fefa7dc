// The shader dictionary through object streams, the constant table and the
// processor the device carries.
#include "k/g/d3d/device.h"
#include "k/g/d3d/shaders.h"
#include "k/io/stream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace korvo::g::d3d;

TEST(D3dShaders, dictionary_goes_through_a_stream_and_keys_order_by_value)
{
    ShadersDictionary dictionary;
    ShaderType a, b;
    a.values[0] = 1;
    b.values[0] = 1;
    // Both keys hold 1 in values[0], so the order is decided here. Read as signed, 0xFFFFFFFF
    // would be -1 and b would sort first; as unsigned it is the largest value, which is why
    // rbegin() finds b further down.
    b.values[14] = 0xFFFFFFFFu; // compared as unsigned
    auto shared = std::make_shared<ShaderPair>();
    dictionary.entries[a] = shared;
    dictionary.entries[b] = shared;
    EXPECT_TRUE(a < b);

    korvo::io::MemStream out;
    dictionary.save(out);
    ASSERT_FALSE(out.fail());
    // Reading starts from a second stream built on the written bytes, so nothing but those bytes
    // can reach the loaded dictionary.
    korvo::io::MemStream in(out.str());
    ShadersDictionary read;
    // A load that merged instead of replacing would leave three entries and fail the size check.
    read.entries[ShaderType{}] = nullptr; // replaced by the load
    read.load(in);
    ASSERT_EQ(2u, read.entries.size());
    EXPECT_EQ(0xFFFFFFFFu, read.entries.rbegin()->first.values[14]);
    EXPECT_EQ(read.entries.begin()->second, read.entries.rbegin()->second) << "one shared pair stays one";

    EXPECT_STREQ("bones[48]", shader_params[19].second_name);
    EXPECT_EQ(64, shader_params[19].first_register);
    EXPECT_TRUE(shader_params[19].is_array);

    Device device;
    // No start-up call comes before this: the processor belongs to a Device from its construction.
    ASSERT_NE(nullptr, device.shaders_processor());
    EXPECT_EQ(1u, device.shaders_processor()->slots().size());
    EXPECT_EQ(-1.0f, device.shaders_processor()->values()[16]);
    EXPECT_TRUE(device.shaders_dictionary()->entries.empty());
}

} // namespace
