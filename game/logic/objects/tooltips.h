#pragma once
// Tooltips: the logic asks for one with game_action_create_tooltip and never draws it. The
// interface reports the tooltip's end through a TooltipManagerInterface the asker
// owns, and hands back a TooltipInterface through which the logic hides it early.
#include <functional>
#include <memory>

#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/obj.h"
#include "k/math/vector2.h"

namespace korvo::game::logic {

class MaterialObj;

class TooltipInterface {
public:
    explicit TooltipInterface(std::function<void()> hide);
    std::function<void()> hide_tooltip_handler;
};

class TooltipManagerInterface {
public:
    explicit TooltipManagerInterface(std::function<void()> expired);
    std::function<void()> on_tooltip_expired_handler;
};

// Shows the title of the object under the cursor once the cursor has rested on it,
// hides it when the cursor leaves, and shows it at once on a bad click.
class ObjsTooltipsManager : public Obj {
public:
    static constexpr const char* skin_path = "menu/game/ObjsTooltipsManager";

    ObjsTooltipsManager();
    ObjsTooltipsManager(const ObjsTooltipsManager& other);

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void on_update(float dt) override;
    void subscribe_packets() override;

    void show_title_of(const std::weak_ptr<MaterialObj>& obj);
    void on_tooltip_expired();
    void on_bad_click(const GameAction& action);

    std::shared_ptr<MaterialObj> obj() const { return m_obj.lock(); }

private:
    void start_fresh();

    GamePacketClient m_packet_client;
    std::shared_ptr<TooltipManagerInterface> m_manager_interface;
    std::weak_ptr<TooltipInterface> m_tooltip_interface;
    math::Point2F m_tooltip_cursor{};
    std::weak_ptr<MaterialObj> m_obj;
    math::Point2F m_last_cursor{-1.0f, -1.0f};
    float m_last_move_time;
};

// An object's current state has a reaction whose action is a tooltip.
bool has_tooltip_reaction(const MaterialObj& obj);

} // namespace korvo::game::logic
