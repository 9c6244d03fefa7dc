#pragma once
// A level character who hands out a task. A dialog person opens with a dialog, hands
// out its task list (and perhaps a bonus task) when that dialog ends and closes with a
// success or fail dialog. An image person slides in from the left edge of the screen,
// hands out the task when the player clicks its tooltip, slides away and comes back
// (or vanishes) when the task is done. While its own list is installed the level's list
// waits aside and the mission is held, so the level cannot end meanwhile.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/obj.h"
#include "game/logic/persons/movement.h"
#include "game/logic/persons/person_params.h"
#include "k/math/vector2.h"

namespace korvo::game::logic {

class TaskList;

// What a person needs of the application skin: the size of its image and whether a
// language text exists. The skin layer installs it once; without it no image is found
// and no text exists.
class PersonSkin {
public:
    virtual ~PersonSkin() = default;
    virtual std::optional<math::Vector2I> image_size(const std::string& image_path) const = 0;
    virtual bool text_exist(const std::string& key) const = 0;
};
void set_person_skin(std::shared_ptr<const PersonSkin> skin);
const PersonSkin* person_skin();

class Person : public Obj {
public:
    using Params = PersonParams;

    enum State : std::int32_t { coming_in = 0, standing = 1, going_out = 2, away = 3 };
    static constexpr std::uint8_t record_version = 0;

    Person() = default;
    // State 0, zero positions, every flag clear.
    explicit Person(const Params& params);
    Person(const Person& other);
    ~Person() override;

    const Params& params() const { return m_params; }

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void on_update(float dt) override;
    // Subscribes the bonus-task packets; an image person places itself and slides in
    // anew, a dialog person starts its first dialog unless it already did.
    void on_attached() override;
    // After a restore: a dialog that was running when the level was saved counts as
    // finished.
    void reset_runtime() override;

    // Whether the person opens with a dialog. One with neither a dialog nor an image
    // fails a soft check.
    bool check_params() const;
    // The tooltip button of a standing image person was clicked.
    void on_click();

    bool is_task_given() const { return m_task_given; }
    bool is_task_finished() const;
    bool is_task_succeeded() const { return is_task_finished() && !m_bonus_task_fail; }
    bool is_task_failed() const { return is_task_finished() && m_bonus_task_fail; }

    State state() const { return static_cast<State>(m_state); }
    const math::Point2F& position() const { return m_position; }
    const math::Point2I& start_position() const { return m_start_position; }
    const math::Point2I& target_position() const { return m_target_position; }
    const PersonMovement& movement() const { return m_movement; }
    const std::shared_ptr<TaskList>& task_list_orig() const { return m_task_list_orig; }
    bool finished() const { return m_finished; }
    bool bonus_task_fail() const { return m_bonus_task_fail; }
    bool bonus_task_complete() const { return m_bonus_task_complete; }
    bool dialog_before_started() const { return m_dialog_before_started; }
    bool dialog_after_started() const { return m_dialog_after_started; }

    // The dialog screen calls these when the dialog ends.
    void on_dialog_before_finished();
    void on_dialog_after_finished();

private:
    void compute_positions();
    void reset_position();
    void give_task();
    void restore_task_list();
    void restore_and_leave();
    bool ask_scene_idle() const;
    void start_dialog(const std::string& id, void (Person::*done)());
    void update_dialog_person();
    void update_image_person(float dt);

    GamePacketClient m_packet_client;
    std::int32_t m_state = coming_in;
    Params m_params;
    math::Point2F m_position{};
    math::Point2I m_start_position{};
    math::Point2I m_target_position{};
    PersonMovement m_movement;
    std::shared_ptr<TaskList> m_task_list_orig;
    std::string m_title_key_orig;
    bool m_task_given = false;
    bool m_finished = false;
    bool m_bonus_task_fail = false;
    bool m_bonus_task_complete = false;
    bool m_dialog_before_started = false;
    bool m_dialog_after_started = false;
};

} // namespace korvo::game::logic
