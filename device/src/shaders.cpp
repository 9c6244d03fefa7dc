// The shader constant table, the shader dictionary's stream form and the processor's start values.
#include "platform/d3d9/d3d9.h"
#include "k/g/d3d/shaders.h"

#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"

namespace korvo::g::d3d {

// The array size must follow the number of rows: with fewer rows the rest would be zeroed entries.
// The number in the fourth field doesn't identify a row, as the pvl_ and ppl_ groups overlap:
// pvl_pos and ppl_dir both have 5.
const ShaderParam shader_params[20] = {
    {"light_ambient", "light_ambient", "float4", 4, false},
    {"pvl_pos", "pvl_position", "float4", 5, false},
    {"pvl_dir", "pvl_direction", "float4", 6, false},
    {"pvl_att", "pvl_attenuation", "float4", 7, false},
    {"pvl_diff", "pvl_diffuse", "float4", 8, false},
    {"pvl_spec", "pvl_specular", "float4", 9, false},
    {"pvl_spot", "pvl_spot", "float4", 10, false},
    {"ppl_pos", "ppl_position", "float4", 4, false},
    {"ppl_dir", "ppl_direction", "float4", 5, false},
    {"ppl_att", "ppl_attenuation", "float4", 6, false},
    {"ppl_diff", "ppl_diffuse", "float4", 7, false},
    {"ppl_spec", "ppl_specular", "float4", 8, false},
    {"ppl_spot", "ppl_spot", "float4", 9, false},
    {"v_eye_direction", "v_eye_direction", "float4", 54, false},
    {"p_eye_direction", "p_eye_direction", "float4", 17, false},
    {"v_eye_position", "v_eye_position", "float4", 55, false},
    {"p_eye_position", "p_eye_position", "float4", 18, false},
    {"world_view_projection", "world_view_proj", "float4x4", 0, false},
    {"inp_texture_transform", "inp_texture_transform", "float4x4", 56, false},
    {"bones", "bones[48]", "float4x4", 64, true},
};

KORVO_REGISTER_FACTORY(korvo::g::d3d::ShaderPair);

// Writes a version byte and then the values without a count, so load relies on the array having
// the same length.
void ShaderType::save(io::OStream& out) const
{
    out.write_byte(0);
    for (uint32_t v : values)
        out.write_pod(v);
}

void ShaderType::load(io::IStream& in)
{
    // The version is read to step past its byte; its value selects nothing.
    uint8_t version = 0;
    in.read_byte(version);
    for (uint32_t& v : values)
        in.read_pod(v);
}

// A pair adds no bytes of its own. save and load must stay matched, or the entries after it would
// be read from the wrong place.
void ShaderPair::save(io::OStream&) const {}
void ShaderPair::load(io::IStream&) {}

// The layout is a version byte, a 32-bit count, then a key and a pair for each entry; load reads
// in the same order.
void ShadersDictionary::save(io::OStream& out) const
{
    out.write_byte(0);
    out.write_pod(int32_t(entries.size()));
    for (const auto& [key, pair] : entries) {
        key.save(out);
        io::write_ptr(out, pair);
    }
}

void ShadersDictionary::load(io::IStream& in)
{
    uint8_t version = 0;
    in.read_byte(version);
    // Loading replaces the former entries, even when the stream then fails. A count of zero or
    // less leaves the dictionary empty.
    entries.clear();
    int32_t count = 0;
    in.read_pod(count);
    for (int32_t i = 0; i < count && in.good(); ++i) {
        ShaderType key;
        key.load(in);
        std::shared_ptr<ShaderPair> pair;
        io::read_ptr(in, pair);
        // An entry cut off by a failing stream isn't stored.
        if (in.good())
            entries[key] = std::move(pair);
    }
}

ShadersProcessor::ShadersProcessor(Device* device) : m_device(device)
{
    // The first slot points back at this processor, so the object must keep its address while the
    // slot is in use.
    m_slots.push_back(Slot{device, this, ShaderType{}});
    // Three (0, 0, 0, 1) groups, four zeros, then -1, 0, 0, one value nothing sets
    // (kept 0 here), then 1, 1, 1.
    m_values = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 1, 1, 1};
}

} // namespace korvo::g::d3d
