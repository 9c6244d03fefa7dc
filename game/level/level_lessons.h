#pragma once
// The lessons of the level's desktop: wrong clicks, a ghost, the ghosts counter,
// dynamic objects to open, closing an object shown in a window of its own, the compound
// object (which never shows), objects to light, the fairy and the bonus task. Each
// decides from game actions and the level's state when it is due, and marks itself
// taught at a moment of its own: the first three kinds below when they show, the
// counter and bonus-task lessons when their tooltip closes, and the object lessons once
// the player has done what they teach (until then they remind the player again).
//
// The lessons of the HUD and of the candle set stand in game/level/hud_lessons.h.
//
// Their times are common-skin floats under "menu/tutor/<lesson>", read when needed;
// their texts are language texts under "menu/tutor/".
#include "game/level/tutor_lesson.h"
#include "game/logic/objects/game_packets.h"

#include <limits>
#include <memory>
#include <vector>

namespace korvo::game::logic {
class DynamicObj;
class GameAction;
class MaterialObj;
class TaskList;
} // namespace korvo::game::logic
namespace korvo::game::scene {
class BasicGameRenderer;
class Ghost;
} // namespace korvo::game::scene

namespace korvo::game::level {

// The lesson ids of the level's lessons: their indexes in the player's lesson records.
enum LevelLessonId : int {
    lesson_bad_clicks = 0,
    lesson_tasks_list_by_title = 1,
    lesson_tasks_list_pairs = 2,
    lesson_tasks_list_differences = 3,
    lesson_tasks_list_by_image = 4,
    lesson_ghost = 20,
    lesson_tip = 21,
    lesson_dyn_obj = 22,
    lesson_compound_obj = 23,
    lesson_candlestick = 24,
    lesson_candle = 25,
    lesson_match = 26,
    lesson_lighting_obj = 27,
    lesson_time = 28,
    lesson_ghosts = 29,
    lesson_fairy = 30,
    lesson_score = 31,
    lesson_bonus_task = 33,
    lesson_task_element_hint_image = 41,
    lesson_dyn_obj_in_separate_window_close = 44,
    lesson_task_element_compound_complete = 45,
    lesson_task_element_place_objects = 46,
};

// The elements shown in the task list's output groups.
int count_task_elements(const logic::TaskList& task_list);
// The shown elements whose first way of completion has an object whose position's
// active flag is visible and whose parent dynamic object lives (and is parent, when given).
int count_elements_with_obj_in_dyn_obj(logic::Game& game, const logic::DynamicObj* parent, bool visible);

// The level's lessons in the tutor's order.
std::vector<std::shared_ptr<TutorLesson>> build_game_lessons();

class TutorLesson_BadClicks : public TutorLessonGameBasic {
public:
    TutorLesson_BadClicks();
    bool is_ready() const override { return TutorLesson::is_ready(); }
    // Whether this wrong click counts toward a foul: not while the lesson still has to
    // teach and the error is already within one click of a foul.
    bool foul_allowed() const;

protected:
    TutorContent content() override;

private:
    bool error_high() const;
};

class TutorLesson_Ghost : public TutorLessonGameBasic {
public:
    TutorLesson_Ghost();
    bool is_ready() const override { return TutorLesson::is_ready(); }
    void activate() override;

protected:
    TutorContent content() override;

private:
    logic::GamePacketClient m_packets;
    bool m_ghost_shown = false;
    // The ghost that appeared, left bright under the lesson while it is on the scene.
    std::weak_ptr<const scene::Ghost> m_ghost;
};

class TutorLesson_Ghosts : public TutorLessonGameBasic {
public:
    static constexpr const char* node = "menu/tutor/TutorLesson_Ghosts";
    TutorLesson_Ghosts();
    void activate() override {}

protected:
    TutorContent content() override;
};

// What the three object lessons share: a target and a due time on the play clock; a
// closed tooltip puts the reminder off by "remind_interval".
class TutorLessonDueObj : public TutorLessonGameBasic {
public:
    TutorLessonDueObj(int id, std::string node, std::string text_key);
    float due() const { return m_due; }
    const std::shared_ptr<logic::MaterialObj> target() const { return m_target.lock(); }

protected:
    TutorContent content() override;
    virtual bool target_usable(const logic::MaterialObj& target) const;
    // The target's tooltip with this text, lit in a dark level; closed, it reminds later.
    TutorContent tooltip_at_target(const logic::MaterialObj& target, const std::string& text_key);
    float skin_time(const char* key) const;
    virtual void remind_later();

    logic::GamePacketClient m_packets;
    std::weak_ptr<logic::MaterialObj> m_target;
    float m_due = std::numeric_limits<float>::infinity();
    std::string m_node;
    std::string m_text_key;
};

class TutorLesson_DynObj : public TutorLessonDueObj {
public:
    static constexpr const char* node = "menu/tutor/TutorLesson_DynObj";
    TutorLesson_DynObj();
    void activate() override;

private:
    bool target_usable(const logic::MaterialObj& target) const override;
    void on_objs_created(const logic::GameAction& action);
    void on_dyn_obj_enabled(const logic::GameAction& action);
    void on_state_changed(const logic::GameAction& action);
    void update_due_time(const logic::GameAction& action);

    int m_elements_total = 0;
    int m_elements_needing = 0;
};

class TutorLesson_DynObjInSeparateWindowClose : public TutorLessonDueObj {
public:
    static constexpr const char* node = "menu/tutor/TutorLesson_DynObjInSeparateWindowClose";
    TutorLesson_DynObjInSeparateWindowClose();
    void activate() override;

private:
    bool target_usable(const logic::MaterialObj& target) const override;
    void on_dyn_obj_state_changed(const logic::GameAction& action);
    void update_due_time(const logic::GameAction& action);

    float m_opened_time = 0.0f;
    int m_elements_total = 0;
    int m_elements_remaining = 0;
};

class TutorLesson_LightingObj : public TutorLessonDueObj {
public:
    static constexpr const char* node = "menu/tutor/TutorLesson_LightingObj";
    TutorLesson_LightingObj();
    void activate() override;

private:
    void on_objs_created(const logic::GameAction& action);
    void on_light_source_changed(const logic::GameAction& action);
};

class TutorLesson_CompoundObj : public TutorLessonGameBasic {
public:
    TutorLesson_CompoundObj() : TutorLessonGameBasic(lesson_compound_obj) {}

protected:
    TutorContent content() override { return {}; }
};

class TutorLesson_Fairy : public TutorLessonGameBasic {
public:
    TutorLesson_Fairy();
    void activate() override;
    bool is_ready() const override { return TutorLesson::is_ready(); }

protected:
    TutorContent content() override;

private:
    logic::GamePacketClient m_packets;
    std::weak_ptr<scene::BasicGameRenderer> m_fairy;
};

class TutorLesson_BonusTask : public TutorLessonGameBasic {
public:
    TutorLesson_BonusTask();

protected:
    TutorContent content() override;
};

} // namespace korvo::game::level
