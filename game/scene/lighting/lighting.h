#pragma once
// The darkness of a level and the lights that shine through it. One darkening is
// composed from the level's own darkening image, the darkening layers registered at run
// time (rain) and the lights added into it (light-source objects whose light is on, and
// light spots that the tutorial asks for), and drawn over the scene in the multiplying
// mode: white leaves the scene as it is, black hides it. While the player holds the
// torch, a second composition adds a spot around the cursor and is drawn instead.
//
// Composition runs on the CPU and only when something changed, either into full-size
// images or (the default) into the vertex colours of a coarse mesh.
#include "game/scene/lighting/drawing_by_mesh.h"
#include "game/gui/images_cache.h"
#include "k/math/vector2.h"

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class Graphics;
class MemoryImage;
}

namespace korvo::engine {
class Control;
}

namespace korvo::game::gui {
class InputControl;
}

namespace korvo::game::scene {

namespace lighting {
class Darkening;
}

class Lighting {
public:
    // What a light-source object shows now; the level's side fills it from the object.
    struct LightState {
        bool exists = false;   // the object is still there
        bool on = false;       // its light is on and it has presentation data
        std::shared_ptr<fw::Image> image; // its lighting image
        math::Point2I position{};         // where that image's top-left goes
        float intensity = 0;
        bool reflection_hor = false;
    };
    using LightQuery = std::function<LightState()>;

    // What the lighting asks of its level.
    struct Scene {
        math::Point2I dimensions{};                 // the desktop's size
        std::function<math::Point2I()> cursor;      // in scene pixels
        std::function<bool()> torch_held;           // not paused, a level, "torch" among the names
        engine::Control* desktop = nullptr;         // takes the key 'D' toggle, when given
    };

    Lighting(Scene scene, bool draw_by_mesh);
    // draw_by_mesh from the common skin ("menu/game/Lighting", "draw_by_mesh", true when absent).
    explicit Lighting(Scene scene);
    ~Lighting();
    Lighting(const Lighting&) = delete;
    Lighting& operator=(const Lighting&) = delete;

    void draw(fw::Graphics& g);
    // The desktop's size, when it is known only after construction.
    void set_dimensions(const math::Point2I& dimensions) { m_scene.dimensions = dimensions; }

    // The level's darkening file name (empty: none) and its mirroring.
    void set_level_darkening(const std::string& file_name, bool reflection_hor);
    void add_darkening(std::weak_ptr<lighting::Darkening> darkening);
    // One entry per object (the key names it); a second add of a live key adds nothing.
    void add_light_source(std::weak_ptr<const void> key, LightQuery query);
    void clear_light_sources();
    void add_light_point(const math::Point2I& point);
    void remove_light_point(const math::Point2I& point);
    void on_key(int key_code);

    // The torch spot from the lighting's own cache (not required), and where it lies
    // when centred on a scene point; (0, 0) without the spot.
    std::shared_ptr<fw::MemoryImage> light_source_image();
    math::Point2F light_source_image_origin(const math::Point2F& cursor);

    bool is_active() const;
    bool needs_update() const;
    bool draw_by_mesh() const { return m_draw_by_mesh; }
    // The composed result (full-size form), the torch image and the mesh.
    const fw::MemoryImage* result_image() const { return m_result.get(); }
    const fw::MemoryImage* torch_image() const { return m_torch.get(); }
    const lighting::DrawingByMesh& mesh() const { return m_mesh; }
    std::size_t light_source_count() const { return m_light_sources.size(); }
    std::size_t darkening_count() const { return m_darkenings.size(); }
    int compositions() const { return m_compositions; }
    int torch_compositions() const { return m_torch_compositions; }

    // Recomposes at once, as a change would at the next draw.
    void rebuild();

private:
    struct LightSourceEntry {
        std::weak_ptr<const void> key;
        LightQuery query;
        math::Point2I point{};
        float intensity = 0;
    };
    enum Target : int { result_target = 0, torch_target = 1 };

    void make_result_images();
    void compose_torch(const math::Point2I& cursor);
    void add_layer(const fw::MemoryImage& image, const fw::MemoryImage* inverse, float intensity, bool mirror,
                   bool first);
    void blit(int target, const fw::MemoryImage& image, const math::Point2I& point, std::uint32_t color, bool mirror,
              int draw_mode);
    std::shared_ptr<fw::MemoryImage> load(const std::string& path, bool required);

    Scene m_scene;
    std::unique_ptr<gui::InputControl> m_input;
    bool m_draw_by_mesh = true;
    gui::ImagesCache m_images;
    std::vector<std::weak_ptr<lighting::Darkening>> m_darkenings;
    std::vector<LightSourceEntry> m_light_sources;
    std::list<math::Point2I> m_light_points;
    std::shared_ptr<fw::MemoryImage> m_level_darkening; // the level's own
    std::shared_ptr<fw::MemoryImage> m_software_darkening; // sizes the mesh and the results
    bool m_level_reflection_hor = false;
    std::shared_ptr<fw::MemoryImage> m_result, m_torch;
    bool m_has_last_cursor = false;
    math::Point2I m_last_cursor{};
    bool m_changed = true;
    lighting::DrawingByMesh m_mesh;
    int m_compositions = 0, m_torch_compositions = 0;
};

// Light intensity as repeated additions: whole units in opaque white, the fraction as
// one grey (c, c, c, 255) with c = trunc(fraction × 255). 2.5 → white, white, 127.
std::vector<std::uint32_t> light_passes(float intensity);
// The colour a darkening layer is tinted with: white below intensity 1, else 255 / x.
std::uint32_t layer_color(float intensity);

} // namespace korvo::game::scene
