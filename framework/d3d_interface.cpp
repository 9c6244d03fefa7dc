// The renderer: device creation, frames, context states and video-memory release.
#include "framework/d3d_interface.h"

#include "framework/app_base.h"
#include "framework/batch_renderer.h"
#include "framework/cursor_drawer.h"
#include "k/ticks.h"
#include "framework/d3d_image.h"
#include "framework/graphics.h"
#include "k/exception.h"
#include "platform/d3d9/d3d9.h"
#include "k/g/d3d/d3d.h"
#include "k/g/d3d/device.h"
#include "k/g/d3d/device_mode.h"
#include "k/log.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace fw {

using namespace korvo::g::d3d;

int D3DInterface::s_min_texture = 64;
int D3DInterface::s_max_texture_width = 64;
int D3DInterface::s_max_texture_height = 64;
int D3DInterface::s_max_aspect = 1;
bool D3DInterface::s_pow2 = false;
bool D3DInterface::s_draw_around_clear_cells = true;

namespace {
korvo::LogChannel log_renderer("fw.renderer", korvo::log_kind_warning);
}

D3DInterface::D3DInterface(AppBase* app)
    : m_app(app), m_device(std::make_unique<Device>()), m_batch(std::make_unique<BatchRenderer<_D3DTLVERTEX>>()),
      m_quads(std::make_unique<BatchRenderer<_D3DTLVERTEX>>()),
      m_sprites(std::make_unique<BatchRenderer<SpriteVertex>>())
{
    m_device->set_free_video_mem_callback([this] { free_video_memory(); });
    try {
        korvo::g::d3d::init();
    } catch (const std::exception& e) {
        log_renderer.entry() << "Direct3D start-up failed: " << e.what() << std::endl;
    }
}

D3DInterface::~D3DInterface()
{
    release_device();
    // A target kept beyond its renderer (a new window makes a new one) must not call it.
    for (RTImage* image : std::exchange(m_render_targets, {}))
        image->renderer_gone();
    for (MemoryImage* image : m_images)
        image->take_texture_data();
    m_images.clear();
    m_screen.reset();
    korvo::g::d3d::exit();
}

std::recursive_mutex& D3DInterface::lock() const { return m_app ? m_app->renderer_lock() : m_own_lock; }

bool D3DInterface::init_window(HWND window, bool windowed, int client_width, int client_height)
{
    m_last_error.clear();
    m_window = window;
    m_client_width = client_width;
    m_client_height = client_height;
    if (m_app) {
        m_logical_width = m_app->logical_width();
        m_logical_height = m_app->logical_height();
    } else {
        m_logical_width = client_width;
        m_logical_height = client_height;
    }
    m_windowed = windowed;
    return init_d3d();
}

bool D3DInterface::init_d3d()
{
    if (!d3d_p)
        return false;
    // A performance-analysis adapter (its description names PerfHUD) is driven through
    // the reference device; otherwise adapter 0 with the first device kind that fits.
    uint32_t adapter = 0;
    bool perf_hud = false;
    for (const AdapterCaps* a : adapters)
        if (std::strstr(a->identifier->Description, "PerfHUD")) {
            adapter = a->ordinal;
            perf_hud = true;
            break;
        }
    DeviceModeRequest want;
    want.window = m_window;
    want.adapter = 0;
    want.width = uint32_t(m_client_width);
    want.height = uint32_t(m_client_height);
    want.format_row = 3;
    want.full_screen = m_windowed ? FALSE : TRUE;
    want.device_kind = perf_hud ? 4 : 0;
    want.depth_kind = 0;
    D3DDISPLAYMODE display{};
    try {
        DeviceMode mode;
        mode.create(want);
        mode.adapter = adapter;
        mode.multithreaded = TRUE;
        if (perf_hud)
            mode.device_kind = REF;
        m_device->create(mode);
        if (CheckDXError(adapter_display_mode(0, display), ""))
            return false;
    } catch (const korvo::Exception& e) {
        log_renderer.entry() << "device creation failed: " << e.what() << std::endl;
        return false;
    }
    if (display.Format == D3DFMT_UNKNOWN)
        return false;
    // A display that reports no rate is taken as 60 Hz rather than dividing by zero.
    m_refresh_rate = display.RefreshRate ? int32_t(display.RefreshRate) : 60;
    m_frame_period = 1000 / m_refresh_rate;

    D3DCAPS9 caps{};
    if (CheckDXError(m_device->get_device_caps(caps), ""))
        return false;
    s_pow2 = (caps.TextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL)) != 0;
    s_min_texture = 2;
    if (caps.MaxTextureWidth == 0) {
        s_min_texture = s_max_texture_width = s_max_texture_height = 64;
        s_max_aspect = 1;
    } else {
        s_max_texture_width = std::min<int>(int(caps.MaxTextureWidth), 2048);
        s_max_texture_height = std::min<int>(int(caps.MaxTextureHeight), 2048);
        s_max_aspect = caps.MaxTextureAspectRatio ? int(caps.MaxTextureAspectRatio) : 2048;
    }
    m_device->clear(0, nullptr, D3DCLEAR_TARGET, 0, 0, 1.0f);
    m_screen = std::make_unique<D3dScreenImage>(this);
    m_screen->Create(m_logical_width, m_logical_height);
    m_presentation = m_screen->presentation_rect();
    return true;
}

void D3DInterface::flush()
{
    if (m_quads->begun())
        m_quads->end();
    if (m_sprites->begun())
        m_sprites->end();
}

void D3DInterface::release_device()
{
    flush();
    if (m_scene_depth > 0 && --m_scene_depth == 0 && m_device->d3d_device()) {
        m_batch->end();
        m_device->end_scene();
    }
    m_scene_depth = 0;
    m_frame_begun = false;
    m_device->free();
}

// ---- states ----------------------------------------------------------------

void D3DInterface::set_rs(D3DRENDERSTATETYPE s, DWORD v)
{
    if (m_device->render_state(s) != v) {
        flush();
        m_device->set_render_state(s, v);
    }
}

void D3DInterface::set_scissor(const RECT& r)
{
    if (std::memcmp(&r, &m_device->scissor_rect(), sizeof r) != 0) {
        flush();
        m_device->set_scissor_rect(r);
    }
}

void D3DInterface::set_tss(DWORD stage, D3DTEXTURESTAGESTATETYPE t, DWORD v)
{
    if (m_device->texture_stage_state(stage, t) != v) {
        flush();
        m_device->set_texture_stage_state(stage, t, v);
    }
}

void D3DInterface::set_ss(DWORD s, D3DSAMPLERSTATETYPE t, DWORD v)
{
    if (m_device->sampler_state(s, t) != v) {
        flush();
        m_device->set_sampler_state(s, t, v);
    }
}

bool D3DInterface::apply_mask_stage(Graphics* g)
{
    m_mask_set = false;
    m_mask_rect = TextureRect{};
    Image* mask = g ? g->mask : nullptr;
    MemoryImage* root = nullptr;
    Rect place;
    if (mask)
        root = const_cast<Image*>(mask->root(&place))->as_memory_image();
    if (mask && !root)
        return false;
    if (root) {
        if (!create_image_texture(root))
            return false;
        auto* data = static_cast<TextureData*>(root->texture_data());
        if (data->m_pieces.empty())
            return false;
        if (m_device->texture(1) != data->m_pieces[0].texture) {
            flush();
            m_device->set_texture(1, data->m_pieces[0].texture);
        }
        set_tss(1, D3DTSS_TEXCOORDINDEX, 1);
        set_tss(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        set_tss(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        set_tss(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        set_tss(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
        set_tss(1, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
        set_tss(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        // A mask larger than one texture piece is read from its first piece only.
        m_mask_rect = first_piece_rect(mask, place, *data);
        m_mask_set = true;
        return true;
    }
    set_tss(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    set_tss(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    if (m_device->texture(1)) {
        flush();
        m_device->set_texture(1, nullptr);
    }
    return true;
}

bool D3DInterface::apply_context_states(Graphics* g)
{
    if (m_app && m_app->minimized())
        return false;
    if (!m_device->d3d_device())
        return false;
    // A mask's bits may change between draws, so a context with a mask is applied every time.
    if (!(g && g->mask) && m_device->state_serial() == m_applied_serial && context_applied(g))
        return true;
    ContextKey key;
    if (g)
        key = ContextKey{true, *g};
    m_applied_serial = ~0ull;
    set_rs(D3DRS_CLIPPING, TRUE);
    if (g && g->fog_enabled) {
        set_rs(D3DRS_FOGENABLE, TRUE);
        set_rs(D3DRS_FOGVERTEXMODE, D3DFOG_EXP);
        set_rs(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
        set_rs(D3DRS_FOGCOLOR, g->fog_color.ToInt());
        DWORD density = 0;
        std::memcpy(&density, &g->fog_density, sizeof density);
        set_rs(D3DRS_FOGDENSITY, density);
        set_rs(D3DRS_RANGEFOGENABLE, TRUE);
    } else {
        set_rs(D3DRS_FOGENABLE, FALSE);
    }
    if (!apply_mask_stage(g))
        return false;
    if (g) {
        key.texture_only = m_white_vertices && !m_modulated_this_frame && g->color_op == D3DTOP_MODULATE &&
                           g->alpha_op == D3DTOP_MODULATE;
        set_tss(0, D3DTSS_COLOROP, key.texture_only ? DWORD(D3DTOP_SELECTARG1) : DWORD(g->color_op));
        set_tss(0, D3DTSS_ALPHAOP, key.texture_only ? DWORD(D3DTOP_SELECTARG1) : DWORD(g->alpha_op));
        set_rs(D3DRS_CULLMODE, g->two_sided ? D3DCULL_NONE : D3DCULL_CCW);
        set_rs(D3DRS_SCISSORTESTENABLE, TRUE);
        const Rect& c = g->clip;
        set_scissor(RECT{c.x, c.y, c.x + c.width, c.y + c.height});
        if (g->alpha_test) {
            set_rs(D3DRS_ALPHATESTENABLE, TRUE);
            set_rs(D3DRS_ALPHAREF, DWORD(g->alpha_ref));
            set_rs(D3DRS_ALPHAFUNC, DWORD(g->alpha_func));
        } else {
            set_rs(D3DRS_ALPHATESTENABLE, FALSE);
        }
    } else {
        set_rs(D3DRS_CULLMODE, D3DCULL_NONE);
        set_tss(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        set_tss(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        set_rs(D3DRS_ALPHATESTENABLE, FALSE);
        set_rs(D3DRS_SCISSORTESTENABLE, FALSE);
    }
    // Blits clamp; the triangle paths set wrapping where the context asks for it.
    for (D3DSAMPLERSTATETYPE t : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV})
        set_ss(0, t, D3DTADDRESS_CLAMP);
    if (!(g && g->mask)) {
        m_applied_context = key;
        m_applied_serial = m_device->state_serial();
    }
    return true;
}

bool D3DInterface::blend_keeps_target_at_zero_alpha(DWORD src, DWORD dst) const
{
    // Source factors that are 0 for such a fragment, destination factors that are 1.
    const auto zeroes = [](DWORD f) { return f == D3DBLEND_SRCALPHA || f == D3DBLEND_ZERO; };
    const auto keeps = [](DWORD f) { return f == D3DBLEND_INVSRCALPHA || f == D3DBLEND_ONE; };
    const auto weighs = [](DWORD op) { return op == D3DBLENDOP_ADD || op == D3DBLENDOP_REVSUBTRACT; };
    const auto factors_keep = [&](DWORD s, DWORD d) {
        return s == D3DBLEND_BOTHSRCALPHA || (zeroes(s) && keeps(d));
    };
    const Device& d = *m_device;
    if (!weighs(d.render_state(D3DRS_BLENDOP)) || !factors_keep(src, dst))
        return false;
    if (!d.render_state(D3DRS_SEPARATEALPHABLENDENABLE))
        return true;
    // The larger of the two alphas is the target's own.
    const DWORD alpha_op = d.render_state(D3DRS_BLENDOPALPHA);
    return alpha_op == D3DBLENDOP_MAX ||
           (weighs(alpha_op) &&
            factors_keep(d.render_state(D3DRS_SRCBLENDALPHA), d.render_state(D3DRS_DESTBLENDALPHA)));
}

bool D3DInterface::blend_takes_source_at_full_alpha(DWORD src, DWORD dst) const
{
    // Source factors that are 1 for such a fragment, destination factors that are 0.
    const auto one = [](DWORD f) { return f == D3DBLEND_SRCALPHA || f == D3DBLEND_ONE; };
    const auto none = [](DWORD f) { return f == D3DBLEND_INVSRCALPHA || f == D3DBLEND_ZERO; };
    const auto takes = [&](DWORD s, DWORD d) { return s == D3DBLEND_BOTHSRCALPHA || (one(s) && none(d)); };
    const Device& d = *m_device;
    if (d.render_state(D3DRS_BLENDOP) != D3DBLENDOP_ADD || !takes(src, dst))
        return false;
    if (!d.render_state(D3DRS_SEPARATEALPHABLENDENABLE))
        return true;
    // The larger of the two alphas is the source's.
    const DWORD alpha_op = d.render_state(D3DRS_BLENDOPALPHA);
    return alpha_op == D3DBLENDOP_MAX ||
           (alpha_op == D3DBLENDOP_ADD && takes(d.render_state(D3DRS_SRCBLENDALPHA), d.render_state(D3DRS_DESTBLENDALPHA)));
}

bool D3DInterface::pre_draw(const DrawState& state)
{
    Graphics* g = state.graphics;
    if (!apply_context_states(g))
        return false;
    if (m_frame_begun)
        return true;
    // Whether the context's states are on the device as applied: the frame's own
    // defaults below leave them so unless they must differ for the first drawing.
    const bool context_kept = m_applied_serial == m_device->state_serial();
    enter_scene();
    // Each drawing sets its own blending (see needs_blend), and each textured one
    // its filters.
    set_rs(D3DRS_LIGHTING, FALSE);
    set_ss(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    set_tss(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    set_tss(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    set_tss(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    set_tss(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    set_rs(D3DRS_DITHERENABLE, TRUE);
    set_rs(D3DRS_SPECULARENABLE, FALSE);
    set_rs(D3DRS_ZWRITEENABLE, FALSE);
    set_rs(D3DRS_ZENABLE, FALSE);
    set_rs(D3DRS_FILLMODE, D3DFILL_SOLID);
    bool context_changed = false;
    // The first drawing takes the texture's alpha modulated by the vertices'. Taking
    // the texture alone, for opaque white vertices, is that alpha already.
    const DWORD alpha_op = m_device->texture_stage_state(0, D3DTSS_ALPHAOP);
    if (!(alpha_op == D3DTOP_MODULATE || (alpha_op == D3DTOP_SELECTARG1 && m_applied_context.texture_only))) {
        set_tss(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        context_changed = true;
    }
    // Fully transparent texels leave nothing behind in the frame's first drawing;
    // later drawings apply their own context's alpha test. A context that tests
    // so already, or that has no test while the drawing's blend leaves the target
    // as it is under alpha 0, draws the same pixels with its own states.
    const Device& d = *m_device;
    DWORD src = 0, dst = 0;
    blend_factors(state, src, dst);
    const bool tests_as_default = d.render_state(D3DRS_ALPHATESTENABLE) && d.render_state(D3DRS_ALPHAREF) == 0 &&
                                  d.render_state(D3DRS_ALPHAFUNC) == D3DCMP_GREATER;
    if (!tests_as_default && !(!d.render_state(D3DRS_ALPHATESTENABLE) && blend_keeps_target_at_zero_alpha(src, dst))) {
        set_rs(D3DRS_ALPHATESTENABLE, TRUE);
        set_rs(D3DRS_ALPHAREF, 0);
        set_rs(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        context_changed = true;
    }
    if (context_kept && !context_changed)
        m_applied_serial = m_device->state_serial();
    if (g) {
        g->viewport[0] = 0;
        g->viewport[1] = 0;
        g->viewport[2] = float(m_logical_width);
        g->viewport[3] = float(m_logical_height);
    }
    m_frame_begun = true;
    return true;
}

void D3DInterface::enter_scene()
{
    flush();
    if (m_scene_depth == 0) {
        m_device->begin_scene();
        m_batch->begin(m_device.get(), 2);
    }
    ++m_scene_depth;
}

void D3DInterface::leave_scene()
{
    flush();
    if (m_scene_depth <= 0)
        return;
    if (--m_scene_depth == 0) {
        m_batch->end();
        m_device->end_scene();
    }
}

bool D3DInterface::end_frame()
{
    if (m_app) {
        if (m_app->draw_pass_count() == 0)
            log_renderer.entry() << "Flush without drawing" << std::endl;
        m_app->clear_draw_pass_count();
    }
    finish_frame();
    m_device->present(nullptr, nullptr, nullptr);
    purge_deferred();
    // Bars around a letterboxed picture.
    const Rect& p = m_presentation;
    const int W = m_client_width, H = m_client_height;
    std::vector<RECT> bars;
    if (p.x >= 1)
        bars.push_back(RECT{0, 0, p.x, H});
    if (p.x + p.width < W)
        bars.push_back(RECT{p.x + p.width, 0, W, H});
    if (p.y > 0)
        bars.push_back(RECT{0, 0, W, p.y});
    if (p.y + p.height < H)
        bars.push_back(RECT{0, p.y + p.height, W, H});
    // Without bars the whole target is cleared: the next frame starts from black. A clear
    // keeps to the scissor rectangle while the test is on, and the frame's last drawing
    // left it on at its own clip: the rectangle becomes the whole target. The test stays
    // on, as the next frame's drawings want it, and each sets its own clip again.
    if (m_device->d3d_device() && !m_device->is_lost()) {
        if (m_device->render_state(D3DRS_SCISSORTESTENABLE))
            set_scissor(RECT{0, 0, W, H});
        m_device->clear(DWORD(bars.size()), bars.empty() ? nullptr : bars.data(), D3DCLEAR_TARGET, 0, 0, 1.0f);
    }
    return true;
}

void D3DInterface::finish_frame()
{
    if (!m_frame_begun)
        return;
    if (m_screen)
        m_screen->end_of_frame_copy();
    leave_scene();
    m_frame_begun = false;
    m_modulated_this_frame = false;
    m_blended_this_frame = false;
    m_applied_blit_serial = ~0ull;
    m_last_error.clear();
}

bool D3DInterface::present(int32_t)
{
    std::lock_guard guard(lock());
    if (m_cursor && m_screen) {
        const uint64_t now = uint64_t(korvo::ticks_now());
        const uint64_t freq = uint64_t(korvo::ticks_frequency());
        const float seconds = (m_cursor_ticks && freq) ? float(double(now - m_cursor_ticks) / double(freq)) : 0.0f;
        m_cursor_ticks = now;
        m_cursor->update(seconds);
        Graphics g(m_screen.get());
        m_cursor->draw(g, m_cursor_x, m_cursor_y);
    }
    return end_frame();
}

bool D3DInterface::set_cursor_drawer(std::shared_ptr<BaseCursorDrawer> drawer)
{
    std::lock_guard guard(lock());
    if (drawer == m_cursor)
        return false;
    m_cursor = std::move(drawer);
    return true;
}

bool D3DInterface::set_cursor_image(std::shared_ptr<Image> image)
{
    if (!image)
        return set_cursor_drawer(nullptr);
    return set_cursor_drawer(std::make_shared<CursorImageDrawer>(std::move(image)));
}

bool D3DInterface::CheckDXError(HRESULT hr, const std::string& text)
{
    if (hr >= 0)
        return false;
    const std::string message = text + ": " + result_name(hr);
    m_last_error = message;
    m_last_code = hr;
    if (m_app)
        m_app->write_registry_string("Vade3V\\RuntimeError", message);
    korvo::default_error_channel.open_entry("CheckDXError") << message << std::endl;
    return true;
}

void D3DInterface::free_video_memory()
{
    for (MemoryImage* image : m_images)
        image->take_texture_data();
    m_images.clear();
    // The targets stay listed: each makes its texture again at its next drawing, and
    // hears when the renderer goes.
    const std::set<RTImage*> targets = m_render_targets;
    for (RTImage* image : targets) {
        image->take_texture_data();
        image->cleanup();
    }
    if (m_screen)
        m_screen->release_device_resources();
}

void D3DInterface::add_render_target(RTImage* image)
{
    std::lock_guard guard(lock());
    m_render_targets.insert(image);
}

void D3DInterface::remove_render_target(RTImage* image)
{
    std::lock_guard guard(lock());
    m_render_targets.erase(image);
}

void D3DInterface::RemoveMemoryImage(MemoryImage* image)
{
    std::lock_guard guard(lock());
    std::erase_if(m_deferred_purges, [image](const DeferredPurge& d) { return d.image == image; });
    if (m_images.erase(image))
        image->take_texture_data();
}

bool D3DInterface::defer_purge(MemoryImage& image, bool loaded)
{
    // Only an image that tells this application when it goes may wait in the list.
    if (!m_app || image.app() != m_app)
        return false;
    const bool drawing = std::this_thread::get_id() == m_drawing_thread;
    std::lock_guard guard(lock());
    image.m_purge_bits = true;
    const std::uint64_t due = m_frame_ends + (drawing && !loaded ? 0 : loaded_image_wait_frames);
    for (DeferredPurge& waiting : m_deferred_purges)
        if (waiting.image == &image) {
            waiting.due = std::min(waiting.due, due);
            return true;
        }
    m_deferred_purges.push_back({&image, due});
    return true;
}

void D3DInterface::purge_deferred()
{
    std::lock_guard guard(lock());
    // An image that goes meanwhile leaves the list under the same lock.
    const std::uint64_t now = m_frame_ends++;
    std::size_t packed = 0;
    std::erase_if(m_deferred_purges, [&](const DeferredPurge& waiting) {
        if (waiting.due > now || packed >= pack_bytes_per_frame)
            return false;
        MemoryImage* image = waiting.image;
        if (image->m_purge_bits && image->has_bits()) {
            packed += image->PixelCount() * 4;
            image->PurgeBits();
        }
        return true;
    });
}

std::size_t D3DInterface::deferred_purge_count() const
{
    std::lock_guard guard(lock());
    return m_deferred_purges.size();
}

} // namespace fw
