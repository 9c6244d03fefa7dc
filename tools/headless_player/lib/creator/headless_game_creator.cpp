/*
 * Supplies a logic::Game with its surroundings and writes down what the Game does. The handlers
 * made here capture the creator itself, so it has to stay alive and in place for as long as a Game
 * can call them. Cursor, sender and the recording switches are read at each call and may change
 * during play, whereas the replaceable functions are picked when the Game asks for them and must
 * be set before that.
 */
#include "headless_game_creator.h"

#include "game/logic/game/campaign_progress_data.h"
#include "game/logic/install.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/objects/shape.h"
#include "game/logic/tasklist/mission.h"
#include "data_access/xml_attributes_reader.h"

namespace korvo::game::headless {

namespace {

// Keeps a reference to the object and works the box out anew on each call, so the box follows a
// moving object. The shape does not own the object and must not be used after it is gone.
class BoxShape : public logic::Shape {
public:
    explicit BoxShape(const logic::MaterialObj& obj) : m_obj(obj) {}
    math::RectF bounding_rect() const override
    {
        const logic::Position& pos = m_obj.position();
        math::Point2F p = pos.point;
        if (const logic::LevelContext* game = m_obj.game()) {
            // The plane's conversion comes before the window's origin is added. With no plane, a
            // point (300, 200) in a window with origin (100, 0) gives the box 336, 136 to 464,
            // 264. An object without a game keeps its raw point as the centre.
            if (pos.plane >= 0)
                if (logic::PlanePtr plane = logic::plane_at(game->planes(), static_cast<std::size_t>(pos.plane)))
                    p = plane->to_level(p);
            p = p + game->window_origin(pos.window);
        }
        return {p.x - 64.0f, p.y - 64.0f, p.x + 64.0f, p.y + 64.0f};
    }

private:
    const logic::MaterialObj& m_obj;
};

} // namespace

std::shared_ptr<logic::Shape> default_box_shape(logic::MaterialObj& obj) { return std::make_shared<BoxShape>(obj); }

HeadlessGameCreator::HeadlessGameCreator(std::shared_ptr<logic::GamePacketSender> sender) : sender(std::move(sender))
{
    // What a level screen's program does at start-up: the Game finds every play mode's
    // generator and search mode registered.
    logic::install_level_logic();
}

std::shared_ptr<logic::Mission> HeadlessGameCreator::create_mission() { return std::make_shared<logic::Mission>(); }

HeadlessGameCreator::ObjAddedHandler HeadlessGameCreator::obj_added_handler()
{
    // Stores a bare address that does not keep the object alive: good for comparing, not for
    // following later. An object already expired is recorded as null.
    return [this](std::weak_ptr<logic::Obj> obj) { added.push_back(obj.lock().get()); };
}

HeadlessGameCreator::ObjDroppedHandler HeadlessGameCreator::obj_dropped_handler()
{
    return [](logic::Obj*) {};
}

HeadlessGameCreator::ObjRemovedHandler HeadlessGameCreator::obj_removed_handler()
{
    return [this](std::weak_ptr<logic::Obj> obj) { removed.push_back(obj.lock().get()); };
}

HeadlessGameCreator::ActionHandler HeadlessGameCreator::action_handler()
{
    return [this](const logic::GameAction& action) {
        // Counted before anything else, so the totals hold even with keep_actions off or no
        // sender.
        ++counts[action.id()];
        if (keep_actions)
            actions.push_back(action);
        // The sender goes first: the query is answered only after its subscribers saw it.
        if (sender)
            sender->send_packet(action);
        // With give_sender off the query is still counted and sent on, but its data is left
        // untouched.
        if (action.id() == logic::game_action_get_packet_sender && give_sender)
            if (auto* data = action.data<logic::GameActionData_GamePacketSender>())
                data->sender = sender;
    };
}

HeadlessGameCreator::CursorFunction HeadlessGameCreator::cursor_position_func()
{
    return [this] { return cursor; };
}

HeadlessGameCreator::ShapeFunction HeadlessGameCreator::obj_shape_func()
{
    // Chosen at the time of this call; replacing shapes afterwards does not alter a function
    // already handed out.
    if (shapes)
        return shapes;
    return [](logic::MaterialObj& obj) { return default_box_shape(obj); };
}

HeadlessGameCreator::ImageParamsFunction HeadlessGameCreator::image_params_func()
{
    if (image_params)
        return image_params;
    return [](const std::string&) { return logic::ImageParams{}; };
}

HeadlessGameCreator::RegisterPresentationFunction HeadlessGameCreator::register_presentation_func()
{
    if (register_presentation)
        return register_presentation;
    return [](const std::string&, const std::string&, const std::string&) { return std::string(); };
}

HeadlessGameCreator::RegisterObjDataFunction HeadlessGameCreator::register_obj_data_func()
{
    if (register_obj_data)
        return register_obj_data;
    return [](const std::string&, const std::string&) { return std::string(); };
}

void HeadlessGameCreator::record_sounds(logic::Game& game)
{
    // A sound plays when its file is there, as with the sound layer: an object whose
    // click sound is missing has not reacted to the click.
    game.sound().set_play_function([this](const std::string& file, bool) {
        // The result tells the game whether the sound played; a name that is empty or has no file
        // returns false and is not recorded.
        if (file.empty() || !engine::data_file_exists(file))
            return false;
        sounds.push_back(file);
        return true;
    });
}

int HeadlessGameCreator::count(int id) const
{
    // Looks the id up with find, as operator[] would add an entry and is not available on a const
    // map.
    auto found = counts.find(id);
    return found == counts.end() ? 0 : found->second;
}

std::vector<int> HeadlessGameCreator::action_ids() const
{
    std::vector<int> ids;
    for (const logic::GameAction& a : actions)
        if (a.id() != logic::game_action_get_packet_sender)
            ids.push_back(a.id());
    return ids;
}

} // namespace korvo::game::headless
