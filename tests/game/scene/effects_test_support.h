#pragma once
// What the scene effects' tests share: a desktop that keeps what is added to it, carries
// a packet sender and an images cache, and sums the campaign score it is paid; a common
// skin read from a file for the duration of a test; the "may the level end" question.
#include "engine/gui/skin.h"
#include "engine/properties/property_registry.h"
#include "game/gui/images_cache.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/scene/game_interface.h"
#include "game/scene/renderers.h"
#include "support/temp_dir.h"

#include <memory>
#include <string>
#include <vector>

namespace korvo::test {

struct EffectsDesktop : game::scene::GameInterfaceDummy {
    game::logic::GamePacketSender sender;
    game::gui::ImagesCache cache;
    std::shared_ptr<game::logic::ObjsDataManager> catalogue;
    std::vector<std::shared_ptr<game::scene::BasicGameRenderer>> added;
    math::Point2F cursor{0.f, 0.f};
    bool has_hud = true;
    math::Point2F coins_target{400.f, 300.f};
    std::int64_t score_paid = 0;

    ~EffectsDesktop() { drop_all(); }
    // Renderers that go may add others (an arriving coin adds its pop-up): drained until
    // nothing is left, never cleared while they add.
    void drop_all()
    {
        while (!added.empty()) {
            auto dropped = std::move(added);
            added.clear();
            dropped.clear();
        }
    }

    game::logic::GamePacketSender* packet_sender() const override
    {
        return const_cast<game::logic::GamePacketSender*>(&sender);
    }
    game::gui::ImagesCache* images_cache() const override { return const_cast<game::gui::ImagesCache*>(&cache); }
    const std::shared_ptr<game::logic::ObjsDataManager>& objs_data_manager() const override
    {
        return catalogue ? catalogue : GameInterfaceDummy::objs_data_manager();
    }
    void add_renderer(std::shared_ptr<game::scene::BasicGameRenderer> renderer) override
    {
        added.push_back(std::move(renderer));
    }
    math::Point2F cursor_scene_pos() const override { return cursor; }
    bool coins_target_point(math::Point2F& out) const override
    {
        out = coins_target;
        return has_hud;
    }
    void add_campaign_score(std::int32_t amount) override { score_paid += amount; }

    template <class T> std::vector<std::shared_ptr<T>> added_of() const
    {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& r : added)
            if (auto t = std::dynamic_pointer_cast<T>(r))
                out.push_back(t);
        return out;
    }

    // The answer to "may the level-complete sequence start".
    bool may_level_end()
    {
        auto answer = std::make_shared<game::logic::GameActionData_Bool>(true);
        sender.send(game::logic::GameAction(game::logic::game_action_scene_idle_query, answer));
        return answer->value;
    }
};

class CommonSkinFile {
public:
    explicit CommonSkinFile(const std::string& xml) : m_previous(engine::common_skin_file())
    {
        m_dir.write_file("common_skin.xml", xml);
        m_selecter->register_property_manager(engine::common_property_manager_id, "");
        engine::set_common_skin_file((m_dir / "common_skin.xml").string());
        engine::create_common_skin();
    }
    ~CommonSkinFile()
    {
        engine::destroy_common_skin();
        engine::set_common_skin_file(m_previous);
    }
    CommonSkinFile(const CommonSkinFile&) = delete;
    CommonSkinFile& operator=(const CommonSkinFile&) = delete;

private:
    std::string m_previous;
    TempDir m_dir;
    std::shared_ptr<engine::PropertyManagerSelecter> m_selecter = std::make_shared<engine::PropertyManagerSelecter>();
    engine::PropertyManagerSelecterGuard m_guard{m_selecter};
};

} // namespace korvo::test
