#include "game/logic/game/game.h"

#include <algorithm>

#include "game/logic/data/xml_values.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/material_obj.h"
#include "k/io/shared.h"
#include "k/io/stream.h"

namespace korvo::game::logic {
namespace {

constexpr const char* cursor_names[cursor_types_num] = {
    "pointer", "hand", "dragging", "text", "candle", "match", "hint", "hint_not_avail",
    "dyn_obj_locked", "dyn_obj_change", "dyn_obj_change_to_separate_window",
    "dyn_obj_in_separate_window_change", "animated_obj_change", "attach", "lighting_on", "lighting_off",
    "ghost_aiming", "ghost_kicking", "blot_eraser", "change_location_left", "change_location_right",
    "change_location_down", "obj_items_show", "obj_items_hide"};

} // namespace

const char* cursor_type_name(int id)
{
    return id >= 0 && id < cursor_types_num ? cursor_names[id] : "";
}

std::shared_ptr<MaterialObj> ObjsMap::find_obj(const Game& game, const math::Point2F& point) const
{
    std::shared_ptr<MaterialObj> best;
    for (const Game::ObjPtr& obj : game.objs()) {
        auto material = std::dynamic_pointer_cast<MaterialObj>(obj);
        if (!material || !material->shape() || game.is_removed(*material))
            continue;
        if (!material->shape()->bounding_rect().contains(point))
            continue;
        if (!best || material->position().level() >= best->position().level())
            best = material;
    }
    return best;
}

Game::Game() : m_objs_map(std::make_shared<ObjsMap>()) { reset(); }

Game::~Game()
{
    // Objects hold raw pointers to the game: detach them before it goes.
    m_objs.clear();
}

void Game::reset()
{
    m_objs.clear();
    m_removed.clear();
    m_separate_window.reset();
    m_packet_sender = nullptr;
    m_packet_sender_owner.reset();
    m_cursor.clear();
    m_play_time = 0.0f;
    bad_clicks.reset();
}

void Game::add_obj(ObjPtr obj)
{
    if (!soft_check(static_cast<bool>(obj), "obj"))
        return;
    m_objs.push_back(obj);
    obj->set_game(this);
}

Game::ObjPtr Game::shared_obj(const Obj& obj) const
{
    for (const ObjPtr& p : m_objs)
        if (p.get() == &obj)
            return p;
    return {};
}

void Game::remove_obj(const Obj& obj)
{
    if (!is_removed(obj))
        m_removed.push_back(&obj);
}

bool Game::is_removed(const Obj& obj) const
{
    return std::find(m_removed.begin(), m_removed.end(), &obj) != m_removed.end();
}

void Game::remove_expired_objs()
{
    if (m_removed.empty())
        return;
    std::vector<ObjPtr> gone;
    std::erase_if(m_objs, [&](const ObjPtr& p) {
        if (!is_removed(*p))
            return false;
        gone.push_back(p);
        return true;
    });
    m_removed.clear();
    gone.clear(); // destructors run after the list is consistent again
}

std::shared_ptr<MaterialObj> Game::obj_by_name(StrDup obj_data_id) const
{
    std::shared_ptr<MaterialObj> found;
    int matches = 0;
    for (const ObjPtr& p : m_objs) {
        auto material = std::dynamic_pointer_cast<MaterialObj>(p);
        if (material && material->obj_data_id() == obj_data_id) {
            if (!found)
                found = material;
            ++matches;
        }
    }
    soft_check(matches <= 1, "only one object of the name");
    return found;
}

std::shared_ptr<DynamicObj> Game::dyn_obj(std::string_view id) const
{
    for (const ObjPtr& p : m_objs) {
        auto dyn = std::dynamic_pointer_cast<DynamicObj>(p);
        if (dyn && dyn->id() == id)
            return dyn;
    }
    return {};
}

std::vector<std::weak_ptr<MaterialObj>> Game::dyn_obj_children(std::string_view id) const
{
    std::vector<std::weak_ptr<MaterialObj>> children;
    for (const ObjPtr& p : m_objs) {
        auto material = std::dynamic_pointer_cast<MaterialObj>(p);
        if (!material || is_removed(*material))
            continue;
        std::shared_ptr<DynamicObj> parent = material->parent();
        if (parent && parent->id() == id)
            children.push_back(material);
    }
    return children;
}

void Game::raise_levels_above(int level)
{
    for (const ObjPtr& p : m_objs) {
        if (auto material = std::dynamic_pointer_cast<MaterialObj>(p)) {
            material->for_each_position([level](Position& pos) {
                if (pos.level() > level)
                    pos.set_level(pos.level() + 1);
            });
        }
    }
}

void Game::update(float dt)
{
    if (m_paused)
        return;
    m_cursor.clear();
    m_play_time += dt;
    bad_clicks.update(dt);
    // Objects added during the step get their first update on the next one.
    const std::vector<ObjPtr> objs = m_objs;
    for (const ObjPtr& p : objs)
        if (!is_removed(*p))
            p->on_update(dt);
    remove_expired_objs();
}

void Game::save_objs(io::OStream& out) const
{
    io::write_version(out, 0);
    io::write_count(out, m_objs.size());
    for (const ObjPtr& p : m_objs)
        io::write_ptr(out, p);
    bad_clicks.save(out);
}

void Game::load_objs(io::IStream& in)
{
    m_objs.clear();
    m_removed.clear();
    std::uint8_t version = 0;
    in.read_byte(version);
    std::int32_t count = 0;
    if (io::read_count(in, count, 12)) {
        for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
            ObjPtr p = io::read_ptr<Obj>(in);
            if (p)
                m_objs.push_back(std::move(p));
        }
    }
    bad_clicks.load(in);
    for (const ObjPtr& p : m_objs)
        p->set_game(this);
}

bool Game::is_obj_of_dyn_obj_in_separate_window(const MaterialObj& obj) const
{
    std::shared_ptr<DynamicObj> open = m_separate_window.lock();
    if (!open)
        return true;
    if (&obj == open.get())
        return true;
    std::shared_ptr<DynamicObj> parent = obj.parent();
    return parent == open;
}

void Game::set_dyn_obj_in_separate_window(DynamicObj& obj)
{
    if (std::shared_ptr<DynamicObj> open = m_separate_window.lock())
        reset_dyn_obj_in_separate_window(*open);
    m_separate_window = std::dynamic_pointer_cast<DynamicObj>(shared_obj(obj));
}

void Game::reset_dyn_obj_in_separate_window(DynamicObj& obj)
{
    std::shared_ptr<DynamicObj> open = m_separate_window.lock();
    soft_check(!open || open.get() == &obj, "m_dyn_obj_in_separate_window == &dyn_obj");
    m_separate_window.reset();
}

void Game::send_action(const GameAction& action) const
{
    if (!soft_check(static_cast<bool>(m_action_handler), "m_action_handler"))
        return;
    m_action_handler(action);
}

GamePacketSender* Game::packet_sender()
{
    if (!m_packet_sender && m_action_handler) {
        auto data = std::make_shared<GameActionData_GamePacketSender>();
        send_action(GameAction(game_action_get_packet_sender, data));
        m_packet_sender_owner = data->sender;
        m_packet_sender = data->sender.get();
    }
    return m_packet_sender;
}

bool Game::on_click()
{
    if (std::shared_ptr<MaterialObj> obj = obj_at_cursor())
        if (obj->on_click())
            return true;
    bad_click();
    return false;
}

void Game::bad_click()
{
    auto data = std::make_shared<GameActionData_BadClick>();
    send_action(GameAction(game_action_bad_click, data));
    if (data->foul_allowed && bad_clicks.add_click(m_play_time, data->reset_on_foul))
        send_action(GameAction(game_action_foul));
}

void Game::set_cursor(int id) { m_cursor = cursor_type_name(id); }

math::Point2F Game::cursor_position() const
{
    return m_cursor_function ? m_cursor_function() : math::Point2F{};
}

std::shared_ptr<Shape> Game::create_shape(MaterialObj& obj) const
{
    return m_shape_function ? m_shape_function(obj) : std::shared_ptr<Shape>();
}

std::shared_ptr<MaterialObj> Game::obj_at_cursor() const
{
    return m_objs_map->find_obj(*this, cursor_position());
}

math::Point2F Game::window_origin(int window) const
{
    if (window < 0 || static_cast<std::size_t>(window) >= m_window_origins.size())
        return {};
    return m_window_origins[static_cast<std::size_t>(window)];
}

CampaignProgressData* Game::campaign_data() const
{
    soft_check(m_campaign_data != nullptr, "m_campaign_data");
    return m_campaign_data;
}

void Game::inventory_add(StrDup name)
{
    if (CampaignProgressData* data = campaign_data())
        logic::inventory_add(data->inventory(), name);
}

bool Game::inventory_take(StrDup name)
{
    CampaignProgressData* data = campaign_data();
    return data && logic::inventory_take(data->inventory(), name);
}

bool Game::names_contain(StrDup name) const
{
    CampaignProgressData* data = campaign_data();
    return data && inventory_contains(data->inventory(), name);
}

bool Game::inventory_take_by_keys(std::string_view key)
{
    CampaignProgressData* data = campaign_data();
    return data && logic::inventory_take_by_keys(data->inventory(), m_objs_data_manager, key);
}

bool Game::inventory_has_by_keys(std::string_view key) const
{
    CampaignProgressData* data = campaign_data();
    return data && logic::inventory_has_by_keys(data->inventory(), m_objs_data_manager, key);
}

} // namespace korvo::game::logic
