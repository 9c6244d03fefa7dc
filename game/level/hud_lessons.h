#pragma once
// The lessons of the HUD and of a few level features: the task list (one lesson per play
// mode), the tip button, the objects of the candle set, the clock, the score, the task
// list's hint picture, and the task elements of compound objects and of objects to put
// in place. Most point at one HUD element and leave it bright under the dark overlay.
//
// When each is taught: the task-list lesson by the first object taken in its play mode,
// the tip lesson once it has shown "teach_times" times, the candle-set lessons once their
// object is taken or lit, the place-objects lesson once an object is put in place; the
// clock, score, hint-picture and compound-element lessons when their tooltip closes. The
// others come back after "remind_interval" play seconds until then.
#include "game/level/level_lessons.h"
#include "game/level/tutor_lesson.h"
#include "game/logic/objects/game_packets.h"
#include "k/math/vector2.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace korvo::game::logic {
class GameAction;
class TooltipInterface;
class TooltipManagerInterface;
} // namespace korvo::game::logic
namespace korvo::game::level {
struct HudRect;

// The lessons that point at one HUD element.
class TutorLessonHudElement : public TutorLessonGameBasic {
public:
    explicit TutorLessonHudElement(int id) : TutorLessonGameBasic(id) {}

protected:
    // Where the overlay stays bright: the application skin's mask image at the common
    // skin's position of region_node (the element's corner when the node has none); the
    // whole element without the image (logged when log_missing_mask).
    struct Region {
        std::string node;
        const char* mask_path;
        bool log_missing_mask = false;
    };
    // One tooltip pointing at the element's centre; nothing without a HUD, an empty
    // element or the text.
    TutorContent hud_element_content(const HudRect& rect, const std::string& text_key, const Region& region,
                                     std::function<void()> on_close);
};

// The task list of one play mode: due "time_to_teach" after the level is set up and
// "remind_interval" after each close, once the first cell has fully appeared.
class TutorLesson_TasksList : public TutorLessonHudElement {
public:
    static constexpr const char* node = "menu/tutor/TutorLesson_TasksList";
    // Ids 1 to 5 teach play modes 0 to 4.
    explicit TutorLesson_TasksList(int id);
    void activate() override;
    int play_mode() const { return m_play_mode; }
    float due() const { return m_due; }

protected:
    TutorContent content() override;

private:
    int m_play_mode;
    logic::GamePacketClient m_packets;
    float m_due = 0.0f;
};

// The tip button: due "time_to_teach" after the level's objects are made, then
// "remind_interval" after the last object taken, tip used or tooltip closed.
class TutorLesson_Tip : public TutorLessonGameBasic {
public:
    static constexpr const char* node = "menu/tutor/TutorLesson_Tip";
    TutorLesson_Tip();
    void activate() override;
    float due() const { return m_due; }

protected:
    TutorContent content() override;

private:
    void remind_later();

    logic::GamePacketClient m_packets;
    float m_due = 0.0f;
};

// An object of the candle set (its holder, the candle or the match), due at once and
// "remind_interval" after each close while it can be used.
class TutorLesson_Obj : public TutorLessonDueObj {
public:
    static constexpr const char* node = "menu/tutor/TutorLesson_Obj";
    // lesson_candlestick, lesson_candle or lesson_match.
    explicit TutorLesson_Obj(int id);
    void activate() override;

protected:
    TutorContent content() override;
    void remind_later() override;

private:
    void on_objs_created(const logic::GameAction& action);
    void on_obj_used(const std::string& kind);
    void on_compound_changed(const logic::GameAction& action);

    std::string m_obj_kind;
    // The compound object changed under the tooltip: it closes without a new wait.
    bool m_closing_for_change = false;
};

// The clock, from play time "time_to_teach".
class TutorLesson_Time : public TutorLessonHudElement {
public:
    static constexpr const char* node = "menu/tutor/TutorLesson_Time";
    TutorLesson_Time();

protected:
    TutorContent content() override;
};

// The score, from play time "time_to_teach" (read once; a missing value is logged and
// the lesson is due at once).
class TutorLesson_Score : public TutorLessonHudElement {
public:
    static constexpr const char* node = "menu/tutor/TutorLesson_Score";
    TutorLesson_Score();

protected:
    TutorContent content() override;

private:
    float m_time_to_teach = 0.0f;
};

// The task list's hint picture: due at "time_to_teach", again that long after every
// object taken, and at once while the cursor is on a cell.
class TutorLesson_TaskElementHintImage : public TutorLessonHudElement {
public:
    static constexpr const char* node = "menu/tutor/TutorLesson_TaskElementHintImage";
    TutorLesson_TaskElementHintImage();
    void activate() override;

protected:
    TutorContent content() override;

private:
    logic::GamePacketClient m_packets;
    float m_due;
};

// The first compound object's element shown in the task list: due as it is shown.
class TutorLesson_TaskElementCompoundComplete : public TutorLessonGameBasic {
public:
    static constexpr const char* node = "menu/tutor/TutorLesson_TaskElementCompoundComplete";
    TutorLesson_TaskElementCompoundComplete();
    void activate() override;
    int element_index() const { return m_element_index; }

protected:
    TutorContent content() override;

private:
    logic::GamePacketClient m_packets;
    float m_due = std::numeric_limits<float>::infinity();
    int m_element_index = -1;
};

// Elements whose objects are put in place: an overlay pointing at the cell and at the
// place's outline "time_to_teach" after the first such element is shown, until it has
// been seen once; and two scene tooltips while the cursor rests on such a cell, until an
// object is placed.
class TutorLesson_TaskElementPlaceObjects : public TutorLessonGameBasic {
public:
    static constexpr const char* node = "menu/tutor/TutorLesson_TaskElementPlaceObjects";
    TutorLesson_TaskElementPlaceObjects();
    ~TutorLesson_TaskElementPlaceObjects() override;
    void activate() override;
    bool seen() const { return m_seen; }
    int element_index() const { return m_element_index; }
    bool hover_tooltips_alive() const;

protected:
    TutorContent content() override;

private:
    void on_element_shown(const logic::GameAction& action);
    void hide_hover_tooltips_away_from_cursor();
    void show_hover_tooltips_over_cell();
    void show_hover_tooltips(int element_index);
    TutorContent overlay_content();

    logic::GamePacketClient m_packets;
    // Sets seen when a scene tooltip of the lesson has faded out.
    std::shared_ptr<logic::TooltipManagerInterface> m_expired_handler;
    // The scene tooltips over the cell and over the place, while they live.
    std::weak_ptr<logic::TooltipInterface> m_hover_cell, m_hover_place;
    math::Point2F m_hover_position{0.0f, 0.0f};
    bool m_seen = false;
    float m_due = std::numeric_limits<float>::infinity();
    int m_element_index = -1;
};

} // namespace korvo::game::level
