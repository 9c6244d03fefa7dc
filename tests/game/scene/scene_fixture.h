#pragma once
// What the scene's tests stand on: object images served from memory by path, the hit
// threshold set for one test, and a desktop that answers the drawing code's questions
// from a Game made here (no level file) and a catalogue in memory. Every global a test
// changes comes back when the guard goes, whatever the test's end.
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/gui/images_cache.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/game/game.h"
#include "tests/game/fixtures/level_logic_scope.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/kinds.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_drawer.h"
#include "game/scene/perspective_drawer.h"
#include "game/scene/presentations/presentation_drawer_compound.h"
#include "game/scene/renderers.h"
#include "imaging/images/memory_image.h"

namespace korvo::test {

namespace scene = korvo::game::scene;
namespace logic = korvo::game::logic;
namespace gui = korvo::game::gui;

// Images by file name (the part after the objects folder); anything else is missing.
class ObjectImages {
public:
    ObjectImages()
    {
        gui::ImagesCache::set_image_loader([this](const std::string& path, bool) -> gui::ImagesCache::ImagePtr {
            ++loads[path];
            const std::size_t slash = path.find_last_of('/');
            const auto it = images.find(slash == std::string::npos ? path : path.substr(slash + 1));
            return it == images.end() ? nullptr : it->second;
        });
        scene::PerspectiveDrawer::forget_failed_paths();
    }
    ~ObjectImages()
    {
        gui::ImagesCache::set_image_loader(nullptr);
        scene::PerspectiveDrawer::forget_failed_paths();
    }
    ObjectImages(const ObjectImages&) = delete;
    ObjectImages& operator=(const ObjectImages&) = delete;

    std::map<std::string, std::shared_ptr<fw::Image>> images;
    std::map<std::string, int> loads;
};

class VisibleThreshold {
public:
    explicit VisibleThreshold(std::optional<unsigned> value) { scene::set_visible_pixel_threshold_for_tests(value); }
    ~VisibleThreshold() { scene::set_visible_pixel_threshold_for_tests(std::nullopt); }
    VisibleThreshold(const VisibleThreshold&) = delete;
    VisibleThreshold& operator=(const VisibleThreshold&) = delete;
};

// An image of w x h whose pixel (x, y) is f(x, y).
template <class F>
std::shared_ptr<fw::MemoryImage> image_of(int w, int h, F f)
{
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->SetPixel(x, y, f(x, y));
    image->BitsChanged();
    image->CommitBits();
    return image;
}

inline std::shared_ptr<fw::MemoryImage> transparent_with(int w, int h, int ox, int oy, std::uint32_t argb)
{
    return image_of(w, h, [&](int x, int y) { return x == ox && y == oy ? argb : 0u; });
}

// A plain box of the image's size with the pivot at the junction point.
inline logic::ObjBox box_for(float w, float h, float jx, float jy)
{
    logic::ObjBox box;
    box.set_size_pivot({w, h}, {jx / w, jy / h});
    return box;
}

// The compound drawer registered for the scope; the drawers are reset after it.
struct CompoundDrawersScope {
    CompoundDrawersScope() { scene::register_compound_presentation_drawer(); }
    ~CompoundDrawersScope() { scene::reset_presentation_drawers(); }
    CompoundDrawersScope(const CompoundDrawersScope&) = delete;
    CompoundDrawersScope& operator=(const CompoundDrawersScope&) = delete;
};

// A renderer that stands for a drawn object: it shows nothing and never expires.
struct ShownRenderer : scene::BasicGameRenderer {
    explicit ShownRenderer(scene::GameInterface& scene) : BasicGameRenderer(scene, 0, 0) {}
    bool expired() const override { return false; }
    void draw(fw::Graphics&) override {}
    void draw_shadow(fw::Graphics&) override {}
    void update(float) override {}
    bool visible_while_paused() const override { return true; }
};

// How many of the renderers are of the kind T.
template <class T, class Renderers> int count_renderers(const Renderers& renderers)
{
    int n = 0;
    for (const auto& r : renderers)
        n += dynamic_cast<T*>(r.get()) != nullptr;
    return n;
}

class SceneDesktop : public scene::GameInterface {
public:
    SceneDesktop()
    {
        logic_game.set_objs_data_manager(logic::ObjsDataManager(data));
        logic_game.set_windows({logic::WindowBox({0.f, 0.f}, {1024.f, 768.f})});
        logic_game.set_shape_function([](logic::MaterialObj&) { return std::shared_ptr<logic::Shape>(); });
        logic_game.start_assembled();
    }
    ~SceneDesktop() override { logic_game.reset(); }

    std::shared_ptr<logic::PresentationData> add_presentation(const std::string& id, const std::string& file,
                                                              math::Vector2F junction = {0, 0})
    {
        auto p = std::make_shared<logic::PresentationData>();
        p->set_id(logic::Name(id), file);
        p->set_junction_point(junction);
        data->presentations[p->id] = p;
        return p;
    }
    std::shared_ptr<logic::StaticObj> add_static(const std::string& kind, const std::string& presentation,
                                                 math::Point2F at, int level = 0)
    {
        auto d = std::make_shared<logic::StaticObjData>();
        d->name = logic::Name(kind);
        d->states.emplace_back(logic::Name(presentation));
        data->objs[d->name] = d;
        auto obj = std::make_shared<logic::StaticObj>();
        obj->set_obj_data_id(logic::Name(kind));
        obj->set_position(logic::Position(0, 0, at, level, true));
        logic_game.add_obj(obj);
        return obj;
    }

    bool editor_mode() const override { return false; }
    const std::shared_ptr<logic::ObjsDataManager>& objs_data_manager() const override { return manager; }
    float game_time() const override { return time; }
    scene::ObjDrawer* obj_drawer(StrDup) const override { return nullptr; }
    DarkeningAdder darkening_adder() const override { return {}; }
    LightSourceImage light_source_image() const override { return {}; }
    float cursor_speed() const override { return 0.f; }
    float level_marking_value() const override { return 0.f; }
    logic::Game* game() const override { return const_cast<logic::Game*>(&logic_game); }
    gui::ImagesCache* images_cache() const override { return nullptr; }
    logic::GamePacketSender* packet_sender() const override { return sender.get(); }
    std::shared_ptr<scene::BasicGameRenderer> find_renderer(const logic::Obj& obj) const override
    {
        for (const auto& r : shown)
            if (r->obj().lock().get() == &obj)
                return r;
        return {};
    }
    void add_renderer(std::shared_ptr<scene::BasicGameRenderer> r) override { added.push_back(std::move(r)); }
    std::shared_ptr<fw::Image> shadow_image(StrDup name) override
    {
        const auto it = shadows.find(name.str());
        return it == shadows.end() ? nullptr : it->second;
    }

    logic::ObjsDataManager::DataPtr data = std::make_shared<logic::ObjsDataManager::Data>();
    std::shared_ptr<logic::ObjsDataManager> manager = std::make_shared<logic::ObjsDataManager>(data);
    std::shared_ptr<logic::GamePacketSender> sender = std::make_shared<logic::GamePacketSender>();
    LevelLogicScope level_logic; // as a program at start-up, taken back after the Game goes
    logic::Game logic_game;
    float time = 0.f;
    std::vector<std::shared_ptr<scene::BasicGameRenderer>> added;
    // The renderers find_renderer looks through.
    std::vector<std::shared_ptr<scene::BasicGameRenderer>> shown;
    std::map<std::string, std::shared_ptr<fw::Image>> shadows;
};

} // namespace korvo::test
