/*
 * Holds the GLSL source of one vertex and one fragment shader as two string constants. Neither
 * text has a #version line or defines the K_* macros, so both must be put in front before
 * compiling. The macros initialise GLSL constants, which lets the compiler drop the branches a
 * program does not take. The vertex shader passes on two colours, two coordinate pairs and a fog
 * factor; the fragment shader runs them through up to two combiner stages, then alpha test,
 * specular and fog. The VARYING declarations must agree in both texts, so a linked pair needs the
 * same K_UNIT_W.
 */
#pragma once
// The shader that stands in for the fixed-function pipeline: pre-transformed
// or transformed positions with Direct3D pixel centres, two texture stages with
// the combiner operations, texture transforms, alpha test, specular add and fog.
// The states that choose code paths arrive as K_* macros, so each combination
// of them is compiled into its own small program (see GlBackend::program_for);
// the values that vary freely (matrices, reference, colours) are uniforms.
namespace platform::d3d9::detail {

// Pretransformed positions arrive in pixels with 1/w in a_pos.w. With a viewport of 640 at x 0,
// pixel 0 maps to 0.5 * 2 / 640 - 1 = -0.9984, the centre of the leftmost pixel; multiplying by w
// cancels the later perspective divide. The other path gets the same half pixel by adding c.w /
// width, and both stretch depth from 0..1 to -1..1. In coords, bit 256 divides by the component
// picked by the low byte, unless that is zero. Fog mode 3 with start 10, end 50 and distance 20
// gives 30 / 40 = 0.75; equal start and end give 1.
inline constexpr const char* vertex_shader_source = R"(#if K_UNIT_W
// Every vertex has w 1: interpolating without perspective gives the same values.
#define VARYING noperspective
#else
#define VARYING
#endif
layout(location = 0) in vec4 a_pos;
layout(location = 1) in vec4 a_diffuse;
layout(location = 2) in vec4 a_specular;
layout(location = 3) in vec2 a_tex0;
layout(location = 4) in vec2 a_tex1;
const bool u_pretransformed = K_PRETRANSFORMED != 0;
uniform vec4 u_viewport;
// -1 when the target is the window's framebuffer, whose row 0 is the bottom row.
uniform float u_flip_y;
uniform mat4 u_wvp;
uniform mat4 u_wv;
uniform mat4 u_tex_matrix0;
uniform mat4 u_tex_matrix1;
const ivec2 u_tex_flags = ivec2(K_TEX_FLAGS);
const ivec2 u_tex_index = ivec2(K_TEX_INDEX);
const int u_fog_mode = K_FOG_MODE;
const bool u_range_fog = K_RANGE_FOG != 0;
uniform vec3 u_fog_params;
VARYING out vec4 v_diffuse;
VARYING out vec4 v_specular;
VARYING out vec2 v_tc0;
VARYING out vec2 v_tc1;
VARYING out float v_fog;

vec2 coords(int index, int flags, mat4 m)
{
    vec2 t = (index & 1) == 0 ? a_tex0 : a_tex1;
    if (flags == 0)
        return t;
    vec4 r = m * vec4(t, 1.0, 0.0);
    if ((flags & 256) != 0) {
        int n = flags & 255;
        float q = n == 2 ? r.y : (n == 3 ? r.z : r.w);
        if (q != 0.0)
            r.xy /= q;
    }
    return r.xy;
}

void main()
{
    float dist;
    if (u_pretransformed) {
        float w = a_pos.w > 0.0 ? 1.0 / a_pos.w : 1.0;
        vec2 ndc = vec2((a_pos.x + 0.5 - u_viewport.x) * 2.0 / u_viewport.z - 1.0,
                        (a_pos.y + 0.5 - u_viewport.y) * 2.0 / u_viewport.w - 1.0);
        gl_Position = vec4(ndc * w, (2.0 * a_pos.z - 1.0) * w, w);
        dist = a_pos.z;
    } else {
        vec4 c = u_wvp * vec4(a_pos.xyz, 1.0);
        gl_Position = vec4(c.x + c.w / u_viewport.z, -c.y + c.w / u_viewport.w, 2.0 * c.z - c.w, c.w);
        vec4 e = u_wv * vec4(a_pos.xyz, 1.0);
        dist = u_range_fog ? length(e.xyz) : abs(e.z);
    }
    gl_Position.y *= u_flip_y;
    v_diffuse = a_diffuse;
    v_specular = a_specular;
    v_tc0 = coords(u_tex_index.x, u_tex_flags.x, u_tex_matrix0);
    v_tc1 = coords(u_tex_index.y, u_tex_flags.y, u_tex_matrix1);
    float density = u_fog_params.x;
    if (u_fog_mode == 1)
        v_fog = exp(-density * dist);
    else if (u_fog_mode == 2)
        v_fog = exp(-(density * dist) * (density * dist));
    else if (u_fog_mode == 3)
        v_fog = u_fog_params.z == u_fog_params.y ? 1.0 : (u_fog_params.z - dist) / (u_fog_params.z - u_fog_params.y);
    else if (u_fog_mode == 4)
        v_fog = a_specular.a;
    else
        v_fog = 1.0;
    v_fog = clamp(v_fog, 0.0, 1.0);
}
)";

// In arg the low four bits pick the source; bit 16 inverts it before bit 32 spreads its alpha, so
// the order matters when both are set. Colour operation 1 ends the chain: on stage 0 it also skips
// stage 1 and leaves the diffuse colour. Alpha operation 1 keeps the incoming alpha. A stage
// without a texture samples white, so a product leaves the other argument unchanged. The alpha
// test compares integers: 0.5 becomes floor(128.0) = 128. It runs before specular and fog, which
// change only rgb. A fog factor of 1 keeps the pixel, 0 gives pure fog colour.
inline constexpr const char* fragment_shader_source = R"(#if K_UNIT_W
#define VARYING noperspective
#else
#define VARYING
#endif
VARYING in vec4 v_diffuse;
VARYING in vec4 v_specular;
VARYING in vec2 v_tc0;
VARYING in vec2 v_tc1;
VARYING in float v_fog;
uniform sampler2D u_sampler0;
uniform sampler2D u_sampler1;
const ivec2 u_has_tex = ivec2(K_HAS_TEX);
const ivec3 u_colour0 = ivec3(K_COLOUR0);
const ivec3 u_alpha0 = ivec3(K_ALPHA0);
const ivec3 u_colour1 = ivec3(K_COLOUR1);
const ivec3 u_alpha1 = ivec3(K_ALPHA1);
uniform vec4 u_tfactor;
const bool u_alpha_test = K_ALPHA_TEST != 0;
const int u_alpha_func = K_ALPHA_FUNC;
uniform int u_alpha_ref;
const bool u_specular = K_SPECULAR != 0;
const bool u_fog = K_FOG != 0;
uniform vec3 u_fog_colour;
out vec4 o_colour;

vec4 arg(int a, vec4 tex, vec4 cur)
{
    int s = a & 15;
    vec4 v = s == 0 ? v_diffuse : s == 2 ? tex : s == 3 ? u_tfactor : s == 4 ? v_specular : cur;
    if ((a & 16) != 0)
        v = vec4(1.0) - v;
    if ((a & 32) != 0)
        v = vec4(v.a);
    return v;
}

vec4 combine(int op, vec4 a1, vec4 a2, vec4 tex, vec4 cur)
{
    vec4 r;
    if (op == 2) r = a1;
    else if (op == 3) r = a2;
    else if (op == 4) r = a1 * a2;
    else if (op == 5) r = a1 * a2 * 2.0;
    else if (op == 6) r = a1 * a2 * 4.0;
    else if (op == 7) r = a1 + a2;
    else if (op == 8) r = a1 + a2 - 0.5;
    else if (op == 9) r = (a1 + a2 - 0.5) * 2.0;
    else if (op == 10) r = a1 - a2;
    else if (op == 11) r = a1 + a2 - a1 * a2;
    else if (op == 12) r = mix(a2, a1, v_diffuse.a);
    else if (op == 13) r = mix(a2, a1, tex.a);
    else if (op == 14) r = mix(a2, a1, u_tfactor.a);
    else if (op == 15) r = a1 + a2 * (1.0 - tex.a);
    else if (op == 16) r = mix(a2, a1, cur.a);
    else r = a1;
    // Selections, products and blends of values in 0..1 stay in 0..1: their clamp
    // would change nothing, so the plainest stages (a texture times the diffuse
    // colour) are left as the bare product.
    bool bounded = op <= 4 || (op >= 12 && op <= 14) || op == 16;
    return bounded ? r : clamp(r, 0.0, 1.0);
}

vec4 stage(ivec3 c, ivec3 a, vec4 tex, vec4 cur)
{
    vec3 colour = combine(c.x, arg(c.y, tex, cur), arg(c.z, tex, cur), tex, cur).rgb;
    float alpha = a.x == 1 ? cur.a : combine(a.x, arg(a.y, tex, cur), arg(a.z, tex, cur), tex, cur).a;
    return vec4(colour, alpha);
}

bool passes(int value)
{
    int f = u_alpha_func;
    if (f == 1) return false;
    if (f == 2) return value < u_alpha_ref;
    if (f == 3) return value == u_alpha_ref;
    if (f == 4) return value <= u_alpha_ref;
    if (f == 5) return value > u_alpha_ref;
    if (f == 6) return value != u_alpha_ref;
    if (f == 7) return value >= u_alpha_ref;
    return true;
}

void main()
{
    vec4 cur = v_diffuse;
    if (u_colour0.x != 1) {
        vec4 tex0 = u_has_tex.x != 0 ? texture(u_sampler0, v_tc0) : vec4(1.0);
        cur = stage(u_colour0, u_alpha0, tex0, cur);
        if (u_colour1.x != 1) {
            vec4 tex1 = u_has_tex.y != 0 ? texture(u_sampler1, v_tc1) : vec4(1.0);
            cur = stage(u_colour1, u_alpha1, tex1, cur);
        }
    }
    if (u_alpha_test && !passes(int(floor(cur.a * 255.0 + 0.5))))
        discard;
    if (u_specular)
        cur.rgb = clamp(cur.rgb + v_specular.rgb, 0.0, 1.0);
    if (u_fog)
        cur.rgb = mix(u_fog_colour, cur.rgb, v_fog);
    o_colour = cur;
}
)";

} // namespace platform::d3d9::detail
