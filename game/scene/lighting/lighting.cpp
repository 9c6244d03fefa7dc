/*
 * Composes the level's darkening and multiplies it over what is already drawn. draw is the driver:
 * it looks for changes, has rebuild lay the level image and the live darkening layers into the
 * result target and add the lights on top, has compose_torch copy that result and add a spot at
 * the cursor, then puts one of the two on the screen. The targets are composed either as full-size
 * images or as the two grids of m_mesh, and blit hides the difference. Darkenings and light
 * sources are held weakly, so one that has died is skipped at the next composition.
 */
#include "game/scene/lighting/lighting.h"

#include "game/scene/lighting/darkening.h"
#include "game/scene/lighting/layer_blend.h"
#include "game/gui/input_control.h"
#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <algorithm>
#include <cmath>

namespace korvo::game::scene {

namespace {

engine::ConfigValueReadOnly<bool> cfg_darkening_disable("debug/@darkening_disable", false);
engine::ConfigValueReadOnly<bool> cfg_cheating("debug/@cheating", false);

// Kept outside the class, so all Lighting objects share the switch and it outlives each of them.
bool s_darkening_shown = true;

const char* const software_darkening_path = "data//Gui//Images//darkening_software";
const char* const torch_spot_path = "data/gui/images/LightSource";
const char* const light_point_path = "data/gui//images//LightSource";

bool draw_by_mesh_from_skin()
{
    const engine::Skin* skin = engine::common_skin();
    if (!skin || !skin->value_exist("menu/game/Lighting", "draw_by_mesh"))
        return true;
    return skin->boolean("menu/game/Lighting", "draw_by_mesh", true);
}

std::uint32_t grey(unsigned c) { return fw::argb(255, c, c, c); }

} // namespace

std::vector<std::uint32_t> light_passes(float intensity)
{
    // A tint can't make an image brighter than it is, so a strong light is added several times:
    // 2.5 gives two white passes and one of grey 127, while 0 or less gives none.
    std::vector<std::uint32_t> passes;
    // Bounded: an intensity past any real light (or not a number) saturates at 255 passes.
    for (float x = intensity; x > 0 && passes.size() < 255;) {
        if (x < 1) {
            passes.push_back(grey(unsigned(x * 255)));
            x = 0;
        } else {
            x -= 1;
            passes.push_back(0xFFFFFFFFu);
        }
    }
    return passes;
}

std::uint32_t layer_color(float intensity)
{
    // The colour handles intensities from 1 up: 2 gives grey 127, which halves the layer. Below 1
    // the layer stays untinted and add_layer lightens it afterwards.
    return intensity < 1 ? 0xFFFFFFFFu : grey(unsigned(255.0f / intensity));
}

Lighting::Lighting(Scene scene, bool draw_by_mesh) : m_scene(std::move(scene)), m_draw_by_mesh(draw_by_mesh)
{
    if (m_scene.desktop) {
        m_input = std::make_unique<gui::InputControl>();
        // The handler captures this object, and the desktop is given a plain pointer while m_input
        // keeps ownership.
        m_input->set_on_key_press([this](int key) { on_key(key); });
        m_scene.desktop->add_child(m_input.get());
    }
}
Lighting::Lighting(Scene scene) : Lighting(std::move(scene), draw_by_mesh_from_skin()) {}
Lighting::~Lighting() = default;

void Lighting::on_key(int key_code)
{
    // Hiding touches no composed image: draw just returns early while the flag is down.
    if (key_code == 0x44 && cfg_cheating.get())
        s_darkening_shown = !s_darkening_shown;
}

std::shared_ptr<fw::MemoryImage> Lighting::load(const std::string& path, bool required)
{
    if (path.empty())
        return nullptr;
    auto image = m_images.load_image(path, required ? lib::check_existance : lib::no_check);
    fw::MemoryImage* memory = image ? image->as_memory_image() : nullptr;
    if (!memory)
        return nullptr;
    // DrawingByMesh refuses an image without a path, as the path is its cache key.
    if (memory->m_file_path.empty())
        memory->m_file_path = path;
    // The returned pointer shares ownership with the loaded image but points at its MemoryImage,
    // so holding it keeps the whole image alive.
    return std::shared_ptr<fw::MemoryImage>(image, memory);
}

std::shared_ptr<fw::MemoryImage> Lighting::light_source_image() { return load(torch_spot_path, false); }

math::Point2F Lighting::light_source_image_origin(const math::Point2F& cursor)
{
    const auto spot = light_source_image();
    if (!spot)
        return {0, 0};
    return {cursor.x - float(spot->GetWidth()) / 2, cursor.y - float(spot->GetHeight()) / 2};
}

void Lighting::set_level_darkening(const std::string& file_name, bool reflection_hor)
{
    m_level_reflection_hor = reflection_hor;
    m_level_darkening = file_name.empty() ? nullptr : load("data/gui/Lightings/" + file_name, true);
    // Raised before the early return, so that removing the level's image also brings a new
    // composition if other layers remain.
    m_changed = true;
    if (!m_level_darkening)
        return;
    if (!m_software_darkening)
        m_software_darkening = load(software_darkening_path, true);
    // The grid takes its size from the software image, so that one must be loaded first. When size
    // and step match the last level's, build keeps its grid and samples.
    if (m_draw_by_mesh && m_software_darkening)
        m_mesh.build({0, 0, m_software_darkening->GetWidth(), m_software_darkening->GetHeight()}, lighting::read_mesh_step());
    if (!m_software_darkening) {
        soft_check_failed("m.level_darkening_image[software]");
        return;
    }
    if (m_software_darkening->GetWidth() != m_level_darkening->GetWidth())
        soft_check_failed("m.level_darkening_image[software]->GetWidth() == m.level_darkening_image[hardware]->GetWidth()");
    if (m_software_darkening->GetHeight() != m_level_darkening->GetHeight())
        soft_check_failed(
            "m.level_darkening_image[software]->GetHeight() == m.level_darkening_image[hardware]->GetHeight()");
}

void Lighting::add_darkening(std::weak_ptr<lighting::Darkening> darkening)
{
    // Duplicates aren't filtered: a layer added twice is composed twice.
    m_darkenings.push_back(std::move(darkening));
    m_changed = true;
}

void Lighting::add_light_source(std::weak_ptr<const void> key, LightQuery query)
{
    // Two keys are the same when they share an owner, so that owner_before orders them neither
    // way; this needs no locking. For a known key the first query stays and the new one is
    // dropped.
    const bool known = std::any_of(m_light_sources.begin(), m_light_sources.end(), [&](const LightSourceEntry& e) {
        return !e.key.expired() && !e.key.owner_before(key) && !key.owner_before(e.key);
    });
    if (!known)
        m_light_sources.push_back({std::move(key), std::move(query), {0, 0}, 0});
    m_changed = true;
}

void Lighting::clear_light_sources()
{
    m_light_sources.clear();
    m_changed = true;
}

void Lighting::add_light_point(const math::Point2I& point)
{
    m_light_points.push_back(point);
    m_changed = true;
}

void Lighting::remove_light_point(const math::Point2I& point)
{
    auto it = std::find_if(m_light_points.begin(), m_light_points.end(),
                           [&](const math::Point2I& p) { return p.x == point.x && p.y == point.y; });
    // One entry is removed per call, so a point added twice needs two removals.
    if (it != m_light_points.end())
        m_light_points.erase(it);
    m_changed = true;
}

bool Lighting::is_active() const
{
    if (m_level_darkening)
        return true;
    // Light sources and light points don't count: with nothing darkened there is nothing for them
    // to brighten.
    return std::any_of(m_darkenings.begin(), m_darkenings.end(), [](const auto& weak) {
        const auto d = weak.lock();
        return d && d->intensity() != 0;
    });
}

bool Lighting::needs_update() const
{
    for (const auto& weak : m_darkenings)
        if (const auto d = weak.lock(); d && d->changed())
            return true;
    // Compares each light with what rebuild last recorded. One that is off or gone matters only
    // while its recorded intensity is above 0, meaning it is still in the composed picture;
    // rebuild then sets it to 0 and the check settles.
    for (const LightSourceEntry& e : m_light_sources) {
        const LightState s = e.key.expired() || !e.query ? LightState{} : e.query();
        if (!s.exists || !s.on) {
            if (e.intensity > 0)
                return true;
            continue;
        }
        if (s.position.x != e.point.x || s.position.y != e.point.y || s.intensity != e.intensity)
            return true;
    }
    return false;
}

void Lighting::make_result_images()
{
    const auto dims = m_scene.dimensions;
    if (!m_software_darkening)
        soft_check_failed("level_darkening_image[software]");
    else if (m_software_darkening->GetWidth() != dims.x || m_software_darkening->GetHeight() != dims.y)
        soft_check_failed("image_size(*level_darkening_image[software]) == self.m_game_desktop.dimensions().vector()");
    if (m_level_darkening && (m_level_darkening->GetWidth() != dims.x || m_level_darkening->GetHeight() != dims.y))
        soft_check_failed("!level_darkening_image[hardware] || image_size(*level_darkening_image[hardware]) == "
                          "self.m_game_desktop.dimensions().vector()");
    // Made in mesh mode too: blits then go to m_mesh, but add_layer still takes the expected size
    // from m_result, and draw tests both pointers.
    for (auto* image : {&m_result, &m_torch}) {
        *image = std::make_shared<fw::MemoryImage>(std::max(0, dims.x), std::max(0, dims.y));
        (*image)->SetHasTransparency(true);
        (*image)->SetHasAlpha(true);
    }
}

void Lighting::blit(int target, const fw::MemoryImage& image, const math::Point2I& point, std::uint32_t color,
                    bool mirror, int draw_mode)
{
    if (m_draw_by_mesh) {
        m_mesh.blit(target, &image, point, color, mirror, draw_mode);
        return;
    }
    fw::MemoryImage* dest = target == torch_target ? m_torch.get() : m_result.get();
    if (!dest)
        return;
    const lighting::Blend mode = draw_mode == fw::DRAWMODE_ADDITIVE   ? lighting::Blend::add
                                 : draw_mode == fw::DRAWMODE_MULTIPLY ? lighting::Blend::multiply
                                                                      : lighting::Blend::copy;
    lighting::blend_layer(*dest, image, point.x, point.y, color, mirror, mode);
}

void Lighting::add_layer(const fw::MemoryImage& image, const fw::MemoryImage* inverse, float intensity, bool mirror,
                         bool first)
{
    if (intensity == 0 || !m_result || image.GetWidth() != m_result->GetWidth()
        || image.GetHeight() != m_result->GetHeight())
        return;
    // The first layer replaces what the last composition left; the later ones darken it.
    blit(result_target, image, {0, 0}, layer_color(intensity), mirror,
         first ? fw::DRAWMODE_NORMAL : fw::DRAWMODE_MULTIPLY);
    if (intensity < 1) {
        if (!inverse) {
            soft_check_failed("(&darkening_invert) != 0");
            return;
        }
        // Adding part of the inverse moves the layer towards white. At intensity 0.5 the alpha is
        // 127, so on a first layer a pixel of 100 with an opaque inverse of 155 becomes 100 + 77 =
        // 177, about midway between 100 and 255.
        const unsigned a = unsigned((1 - intensity) * 255);
        blit(result_target, *inverse, {0, 0}, fw::argb(a, 255, 255, 255), mirror, fw::DRAWMODE_ADDITIVE);
    }
}

void Lighting::rebuild()
{
    m_changed = false;
    if (!is_active())
        return;
    if (!m_result)
        make_result_images();
    ++m_compositions;
    bool drawn = false;
    if (m_level_darkening) {
        // At intensity 1 the inverse isn't drawn, so the image itself merely fills the argument.
        add_layer(*m_level_darkening, m_level_darkening.get(), 1, m_level_reflection_hor, true);
        drawn = true;
    }
    for (const auto& weak : m_darkenings) {
        const auto d = weak.lock();
        if (!d)
            continue;
        const auto image = load(d->image_path(), true);
        if (!image) {
            soft_check_failed("darkening_image");
        } else {
            const std::string inverse_name = d->image_path() + "-invert";
            auto inverse = load(inverse_name, false);
            if (!inverse) {
                inverse = std::make_shared<fw::MemoryImage>();
                lighting::invert_into(*inverse, *image);
                // The computed inverse needs a path of its own: the mesh would refuse it without
                // one, and under the source's name it could be given the source's samples.
                inverse->m_file_path = inverse_name;
            }
            add_layer(*image, inverse.get(), d->intensity(), false, !drawn);
            drawn = true;
        }
        // Cleared even when the image failed to load, or needs_update would ask for a new
        // composition on each draw.
        d->clear_changed();
    }
    if (!drawn) {
        m_result->Clear();
        return;
    }
    for (LightSourceEntry& e : m_light_sources) {
        const LightState s = e.key.expired() || !e.query ? LightState{} : e.query();
        if (!s.exists || !s.on) {
            e.intensity = 0;
            continue;
        }
        fw::MemoryImage* image = s.image ? s.image->as_memory_image() : nullptr;
        if (!image) {
            soft_check_failed("light_source");
            continue;
        }
        e.point = s.position;
        e.intensity = s.intensity;
        // The lights come after all layers, because a layer multiplied in later would darken them
        // again.
        for (std::uint32_t color : light_passes(s.intensity))
            blit(result_target, *image, e.point, color, s.reflection_hor, fw::DRAWMODE_ADDITIVE);
    }
    if (!m_light_points.empty()) {
        if (const auto spot = load(light_point_path, false))
            for (const math::Point2I& p : m_light_points)
                blit(result_target, *spot, {p.x - spot->GetWidth() / 2, p.y - spot->GetHeight() / 2}, 0xFFFFFFFFu,
                     false, fw::DRAWMODE_ADDITIVE);
    }
}

void Lighting::compose_torch(const math::Point2I& cursor)
{
    ++m_torch_compositions;
    // Noted before the spot is loaded, so a missing spot isn't tried again until the cursor moves
    // or the lights change.
    m_last_cursor = cursor;
    m_has_last_cursor = true;
    // Starting from a fresh copy wipes the spot at the old cursor position and leaves the result
    // target free of the torch.
    if (m_draw_by_mesh)
        m_mesh.copy_darkening();
    else if (m_result && m_torch)
        lighting::blend_layer(*m_torch, *m_result, 0, 0, 0xFFFFFFFFu, false, lighting::Blend::copy);
    const auto spot = load(torch_spot_path, false);
    if (!spot) {
        soft_check_failed("light_source");
        return;
    }
    blit(torch_target, *spot, {cursor.x - spot->GetWidth() / 2, cursor.y - spot->GetHeight() / 2}, 0xFFFFFFFFu,
         false, fw::DRAWMODE_ADDITIVE);
}

void Lighting::draw(fw::Graphics& g)
{
    if (cfg_darkening_disable.get() || !s_darkening_shown || !is_active())
        return;
    // An expired entry is overwritten by the last one. Going from the back means that the entry
    // moved in has already been checked.
    for (std::size_t i = m_darkenings.size(); i-- > 0;)
        if (m_darkenings[i].expired()) {
            m_darkenings[i] = m_darkenings.back();
            m_darkenings.pop_back();
        }
    const bool torch = m_level_darkening && m_scene.torch_held && m_scene.torch_held();
    const math::Point2I cursor = m_scene.cursor ? m_scene.cursor() : math::Point2I{0, 0};
    const bool missing = !m_result || !m_torch;
    // Worked out before rebuild, which lowers the flags that redraw_torch also depends on.
    const bool lights_changed = m_changed || needs_update();
    const bool cursor_moved = !m_has_last_cursor || cursor.x != m_last_cursor.x || cursor.y != m_last_cursor.y;
    const bool redraw_torch = torch && (lights_changed || cursor_moved);
    if (missing)
        make_result_images();
    if (lights_changed)
        rebuild();
    // Comes after rebuild because it copies the result target.
    if (redraw_torch)
        compose_torch(cursor);
    if (m_draw_by_mesh) {
        // This also ends the mesh's frame, purging unused samples and advancing the counter, so it
        // must follow the compositions.
        m_mesh.draw(g, torch ? lighting::DrawingByMesh::torch_mesh : lighting::DrawingByMesh::result_mesh);
        return;
    }
    fw::MemoryImage* image = torch ? m_torch.get() : m_result.get();
    if (!image)
        return;
    const int old_mode = g.GetDrawMode();
    g.SetDrawMode(fw::DRAWMODE_MULTIPLY);
    g.DrawImage(image, 0, 0);
    g.SetDrawMode(old_mode);
}

} // namespace korvo::game::scene
