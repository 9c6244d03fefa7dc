/*
 * Stands in for the surroundings of an item renderer, so that a test can drive one without a
 * level. A test sets plain fields and the overrides hand them back; the game and the sender stay
 * owned by the test. The host half works the other way: what a renderer asks of it lands in
 * counters and vectors that the test reads afterwards. Animations reach the images cache through a
 * loader set on the class, not on one cache, so the serving object has to exist before the first
 * lookup and outlive the last one.
 */
#pragma once
// What the items renderers' tests share: a scene that gives the game, its packets, the
// media and the cursor, and item animations served by path ("items/<look>.a3d": a
// one-second flight of 40 pixels along x and 16-pixel squares whose passages last half a
// second), served for the life of the object.
#include "a3d_source.h"
#include "engine/a3d/scene.h"
#include "game/gui/images_cache.h"
#include "game/logic/game/game.h"
#include "game/level/tasks/task_renderer_host.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/tooltips.h"
#include "game/scene/game_interface.h"
#include "game/scene/items/obj_items_drawer.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvo::test {

inline std::shared_ptr<fw::MemoryImage> plain_square(int side, std::uint32_t argb)
{
    auto image = std::make_shared<fw::MemoryImage>(side, side);
    image->Fill(argb);
    image->BitsChanged();
    return image;
}

// A parse failure marks the test as failed with the parser's message but does not stop it: the
// null pointer is returned to the caller.
inline std::shared_ptr<engine::a3d::Animation> animation_of(const std::string& xml)
{
    std::string error;
    auto animation = tools::animation_from_source(xml, error);
    EXPECT_TRUE(animation) << error;
    return animation;
}

struct ItemsScene : game::scene::GameInterfaceDummy {
    game::logic::Game* game() const override { return game_; }
    game::gui::ImagesCache* images_cache() const override { return &images; }
    game::logic::GamePacketSender* packet_sender() const override { return sender; }
    math::Point2F cursor_scene_pos() const override { return cursor; }

    game::logic::Game* game_ = nullptr;
    game::logic::GamePacketSender* sender = nullptr;
    // Mutable because images_cache() is const yet hands out a pointer through which the cache can
    // be changed.
    mutable game::gui::ImagesCache images;
    // Far off the scene, so nothing at ordinary coordinates lies under the cursor until a test
    // moves it.
    math::Point2F cursor{-1000.f, -1000.f};
};

// A scene with the desktop's tip and tooltip answers, recorded: the tips shown, the
// times no tip was available, and the tooltips asked for (each answered with a tooltip
// whose hiding is counted).
struct HostScene : ItemsScene, game::level::TaskRendererHost {
    const std::shared_ptr<game::logic::ObjsDataManager>& objs_data_manager() const override { return objs; }
    float game_time() const override { return game_ ? game_->play_time() : 0.f; }
    void show_tip_not_available() override { ++tips_not_available; }
    void show_tip_on_objs(const TipTargets& targets) override { tips.push_back(targets); }
    // Subscribers get the action first, then a tooltip request is answered here, so the answer
    // replaces whatever a subscriber may have put in tooltip_interface.
    void send_packet(const game::logic::GameAction& action) override
    {
        if (sender)
            sender->send_packet(action);
        auto* request = action.data<game::logic::GameActionCreateTooltip>();
        if (action.id() != game::logic::game_action_create_tooltip || !request)
            return;
        tooltip_keys.push_back(request->obj_title_key);
        // The callback counts through this, so the tooltip must not be hidden once the host is
        // gone. A further request replaces shown_tooltip, while tooltip_keys keeps the whole
        // sequence.
        shown_tooltip = std::make_shared<game::logic::TooltipInterface>([this] { ++tooltips_hidden; });
        request->tooltip_interface = shown_tooltip;
    }

    std::shared_ptr<game::logic::ObjsDataManager> objs;
    int tips_not_available = 0;
    std::vector<TipTargets> tips;
    std::vector<std::string> tooltip_keys;
    std::shared_ptr<game::logic::TooltipInterface> shown_tooltip;
    int tooltips_hidden = 0;
};

struct ServedItemAnimations {
    ServedItemAnimations()
    {
        files["items/appearing.a3d"] = animation_of(
            R"(<animation><point name="position"><position time="0" x="0" y="0"/><position time="1" x="40" y="0"/></point></animation>)");
        files["items/disappearing.a3d"] = animation_of(
            R"(<animation><point name="position"><position time="0" x="40" y="0"/><position time="1" x="0" y="0"/></point></animation>)");
        for (int s = 0; s < game::scene::obj_items::presentation_states_num; ++s) {
            auto look = animation_of(R"(<animation><object name="q" texture="CONTENT" width="16" height="16">)"
                                     R"(<position time="0" x="0" y="0"/><position time="0.5" x="0" y="0"/></object></animation>)");
            // The name has to match the texture attribute in the XML above.
            look->set_texture("CONTENT", plain_square(16, 0xFF2080C0u));
            files[std::string("items/") + game::scene::obj_items::presentation_state_name(s) + ".a3d"] = look;
        }
        // The loader holds this, which is why copying is deleted. A path that is not in the map
        // gives a null animation, and later changes to files are seen at once.
        game::gui::ImagesCache::set_animation_loader([this](const std::string& path) -> game::gui::ImagesCache::AnimationPtr {
            auto it = files.find(path);
            return it == files.end() ? nullptr : it->second;
        });
    }
    ~ServedItemAnimations() { game::gui::ImagesCache::set_animation_loader(nullptr); }
    ServedItemAnimations(const ServedItemAnimations&) = delete;
    ServedItemAnimations& operator=(const ServedItemAnimations&) = delete;

    std::map<std::string, std::shared_ptr<engine::a3d::Animation>> files;
};

} // namespace korvo::test
