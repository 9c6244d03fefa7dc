#pragma once
// Carrying an object to its place: the catch-and-carry logic under the cursor, and the
// level object that pairs one moving object with the placed twin that marks its target.
#include <memory>

#include "game/logic/objects/game_packets.h"
#include "game/logic/objects/obj.h"
#include "k/math/vector2.h"

namespace korvo::game::logic {
class MaterialObj;
class TaskElementBase;

// Pressing catches, the object follows the cursor, releasing drops. In click mode a
// quick click (press and release close in time and space) picks the object up, and
// the next press or a later release drops it.
class ObjMovingBase {
public:
    explicit ObjMovingBase(float click_time);
    virtual ~ObjMovingBase() = default;

    void press();
    void release();
    void track(const math::Point2F& obj_point, const math::Point2F& cursor, float time);
    bool catched() const { return m_catched; }

protected:
    virtual void on_catch() {}
    virtual void on_drop() {}
    virtual void move_obj(const math::Point2F& point) = 0;

private:
    void drop();

    bool m_click_mode;
    float m_click_time;
    float m_click_radius = 10.0f;
    float m_time = 0.0f;
    math::Point2F m_cursor{};
    bool m_catched = false;
    bool m_catching_data_valid = false;
    float m_catching_time = 0.0f;
    math::Point2F m_catching_point{};
    math::Point2F m_catching_offset{};
};

// One (moving object, appearing object) pair of a place-objects task element: when
// the moving object is dropped within 25 pixels of its twin, the placement is
// announced and the moving object and the manager leave the level.
class TaskPlaceObjManager : public Obj {
public:
    static constexpr std::uint8_t record_version = 1;

    TaskPlaceObjManager();
    TaskPlaceObjManager(std::weak_ptr<TaskElementBase> element, std::weak_ptr<MaterialObj> moving,
                        std::weak_ptr<MaterialObj> appear);
    // A copy has a carrying state of its own, idle, for the same pair.
    TaskPlaceObjManager(const TaskPlaceObjManager& other);
    ~TaskPlaceObjManager() override;

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    void on_update(float dt) override;
    void subscribe_packets() override;

    std::shared_ptr<MaterialObj> obj_moving() const;
    std::shared_ptr<MaterialObj> obj_appear() const;
    std::shared_ptr<TaskElementBase> element() const;
    bool catched() const;
    bool returning() const;

    class Impl;

private:
    std::unique_ptr<Impl> m;
};

} // namespace korvo::game::logic
