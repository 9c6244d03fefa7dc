#pragma once
// The progress record of one task element in play: how far the element is done,
// whether its completion has been carried out, and the two once-only flags of its
// dialog and completion message.
#include <memory>

#include "game/logic/tasks/conditions_checker.h"
#include "k/io/object.h"

namespace korvo::game::logic {

class TaskElementStatsBase : public io::Object {
public:
    void save(io::OStream& out) const override;
    // Versions 0 to 4 (a later version reads like 4).
    void load(io::IStream& in) override;

    virtual bool completed() const { return m_completed; }
    // Completed, with progress exactly 1.
    virtual void set_completed();

    bool dialog_before_appear_done = false;
    bool completion_message_shown = false;
    // 0 to 1; ready to complete at exactly 1.
    float progress = 0.0f;
    // Condition state that records before version 4 kept here.
    ConditionsChecker legacy_conditions;

private:
    bool m_completed = false;
};

} // namespace korvo::game::logic
