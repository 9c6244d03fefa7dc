#pragma once
// Pipe move: a drawing of a pipe cut into pieces. The beginning and the end stay where
// they were cut; the other pieces lie scattered in the creation zones. The player drags
// pieces; one held near a place where a joint of it fits a joint of a piece already in
// the pipe slides there, and let go it is welded in, coloured by whether it reaches the
// beginning, the end or both. A welded piece can be pulled off, and the pieces that then
// reach neither end fall off with it. The host's test switch lets water in from the
// beginning: every open joint of that chain leaks, and a chain without one wins.
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/frame/mini_game_controls.h"
#include "k/math/vector2.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class Image;
}

namespace korvo::pipe_move {

class PipeMoveElement;
class PipeMoveSettings;
class PipeMovePrecomputeData;
class PipeLeak;

// Sides of a piece, in the order its records hold them.
enum Side : std::int32_t { side_top = 0, side_left = 1, side_bottom = 2, side_right = 3 };
inline std::int32_t opposite_side(std::int32_t side) { return (side + 2) % 4; }

struct JointId {
    std::weak_ptr<PipeMoveElement> element;
    std::int32_t side = 0;
    std::int32_t index = 0;
};

// first: a joint of the piece being placed; second: the joint of the partner it fits.
struct Connection {
    JointId first;
    JointId second;
};

struct AttachInfo {
    math::Point2I target{0, 0};
    std::vector<Connection> connections;
};

// Targets ordered by x, then by y.
struct PointLess {
    bool operator()(const math::Point2I& a, const math::Point2I& b) const
    {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    }
};
using Attachments = std::map<math::Point2I, std::vector<Connection>, PointLess>;

class PipeMove : public game::minigames::MiniGameBase, public game::minigames::MiniGameTestSwitch {
public:
    PipeMove();
    ~PipeMove() override;

    void create(const SettingsPtr& settings, const PrecomputePtr& precompute) override;
    void draw(fw::Graphics& graphics) override;
    bool complete() override { return m_completed; }
    // The pipe-test lesson once the chain is closed or every piece is welded in.
    std::string tutor_text_path(const std::string& lesson) const override;
    void reset();

    // The host's test switch.
    void set_test_mode(bool on);
    void set_test_checked(bool checked) override { set_test_mode(checked); }

    // For the pieces.
    const PipeMoveSettings& settings() const { return *m_settings; }
    math::Point2I cursor_position() const;
    bool testing() const { return m_testing; }
    std::shared_ptr<PipeMoveElement> element_begin() const { return m_element_begin.lock(); }
    std::shared_ptr<PipeMoveElement> element_end() const { return m_element_end.lock(); }
    std::int32_t top_z() const;
    bool any_element_busy() const;
    std::shared_ptr<PipeMoveElement> element_under_cursor() const { return element_under_point(cursor_position()); }
    // The piece of the highest z whose picture is opaque at the point; of equal ones the
    // earlier in the list.
    std::shared_ptr<PipeMoveElement> element_under_point(const math::Point2I& point) const;
    bool connected(const PipeMoveElement* a, const PipeMoveElement* b) const;
    bool connected_to_fixed(const PipeMoveElement& element) const;
    std::vector<JointId> free_joints(const std::shared_ptr<PipeMoveElement>& start) const;
    // The places within the radius where a joint of the piece fits a joint of a welded
    // piece; none while some piece is moving into place or welding.
    Attachments find_attachments(const PipeMoveElement& element, float radius) const;
    // Welds every loose piece that lies exactly at a place where it fits.
    void attach_fitting_elements();
    void link_element(PipeMoveElement& element, const std::vector<Connection>& connections);
    void unlink_element(PipeMoveElement& element);
    void check_z_order() const;
    std::shared_ptr<PipeMoveElement> shared_of(const PipeMoveElement& element) const;
    void count_welding_effect_drawn() { ++m_welding_effects_drawn; }
    void send_packet_20() const;

    const std::vector<std::shared_ptr<PipeMoveElement>>& elements() const { return m_elements; }
    const std::vector<std::shared_ptr<PipeLeak>>& leaks() const { return m_leaks; }
    std::shared_ptr<PipeMoveElement> caught() const { return m_caught.lock(); }

protected:
    void on_update(float dt) override;
    void on_select_press() override;
    void on_select_release() override;
    void on_context_press() override {}
    void on_context_release() override {}

private:
    void create_elements(const PipeMovePrecomputeData& data);
    Attachments search_attachments(const PipeMoveElement& element, float radius) const;
    bool overlaps_attached(const PipeMoveElement& element, const math::Point2I& target) const;
    // The pieces by z, equal z in list order, and the one after which the welding sparks
    // are drawn; logs the orders that should not occur.
    std::vector<std::shared_ptr<PipeMoveElement>> drawing_order(std::size_t& welding_after) const;
    // Visits the pieces joined to the start through linked joints, the start first, until
    // the visitor answers true; answers whether it did.
    template <class Visit> bool walk_chain(const PipeMoveElement* start, Visit&& visit) const;

    std::shared_ptr<fw::Image> m_background_image;
    std::shared_ptr<PipeMoveSettings> m_settings;
    std::vector<std::shared_ptr<PipeMoveElement>> m_elements;
    std::weak_ptr<PipeMoveElement> m_element_begin;
    std::weak_ptr<PipeMoveElement> m_element_end;
    std::weak_ptr<PipeMoveElement> m_caught;
    bool m_completed = false;
    bool m_testing = false;
    std::vector<std::shared_ptr<PipeLeak>> m_leaks;
    int m_welding_effects_drawn = 0;
};

} // namespace korvo::pipe_move
