#pragma once
// Gears: fixed axes on a board, a start gear that turns and a finish gear on their own
// axes, and a column of loose gears of several kinds. The player drags loose gears near
// free axes; a gear that fits flies onto the axis, and gears whose teeth mesh pass the
// turn on with the ratio of their teeth. The game is won as soon as a chain of meshing
// gears links the start axis to the finish axis. A sliding cover may hide the board at
// the start.
// For developers (the host's keys while cheating) the board has a layout editor: in edit
// mode every gear put down makes its own axis, a press clears the axes no gear holds, and
// the layout is written as the "points" and "ends" of the game's entry.
#include "game/lib/movement.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/frame/mini_game_controls.h"
#include "game/minigames/gears/gear.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class Image;
}

namespace korvo::gears {

struct GearKind {
    std::string image;
    unsigned n = 0; // teeth
};

struct CoverParams {
    math::Vector2I pos_src{0, 0}, pos_dst{0, 0};
    game::lib::MovementParams move_params;
    bool inited = false; // the entry has a cover
};

class GearsSettings : public game::minigames::MiniGameSettingsBase {
public:
    // What an entry may ask for. A gear is drawn into pictures of its own size (the drawn
    // shadow, the outline), so its tip radius is bounded before any is made; lengths and
    // places beyond their bounds, or not numbers at all, are logged and brought inside.
    static constexpr float tooth_length_max = 512;
    static constexpr unsigned teeth_max = 1024;
    static constexpr float tip_radius_max = 1024;
    static constexpr float coordinate_max = 100000;
    static constexpr float speed_max = 10000;

    // The required keys are logged when missing and take their defaults; the kinds and
    // points run up to the first incomplete one.
    void load(const engine::XmlReader& reader, const std::string& entry) override;

    // The circle the teeth stand on (its circumference holds n teeth and n gaps) and the
    // circle of their tips; 0 for a kind outside the list.
    float root_radius(int kind) const;
    float tip_radius(int kind) const;
    bool is_kind(int kind) const { return kind >= 0 && std::size_t(kind) < kinds.size(); }
    unsigned teeth(int kind) const { return is_kind(kind) ? kinds[std::size_t(kind)].n : 0; }

    std::string gears_images_dir;
    float tooth_h = 0, tooth_l0 = 0, tooth_l1 = 0, tooth_d = 0;
    std::vector<GearKind> kinds;
    std::vector<unsigned> num; // loose gears of each kind
    std::vector<math::Point2F> points;
    int start_point = 0, start_gear = 0;
    float start_speed = 0; // radians per second
    int finish_point = 0, finish_gear = 0;
    math::Vector2I field_min{0, 0}, field_max{0, 0};
    std::string border_image_path;
    // Landing and lifting, in units of progress (0 to 1) per second.
    float attach_distance = 0, attach_initial_speed = 0, attach_speed_max = 0, attach_acceleration = 0,
          attach_back_acceleration = 0;
    math::Vector2F shadow_shift_free{0, 0}, shadow_shift_attached{0, 0};
    float alpha_min = 0;
    bool catch_by_out_box = false;
    CoverParams cover_params;

private:
    void bound_tip_radii();
};

struct Axis {
    math::Point2F point{0, 0};
    std::weak_ptr<Gear> gear;
    bool is_free() const { return gear.expired(); }
};

class Gears;

// An image that slides off the board at the start.
struct GearsCover {
    Gears* m_game = nullptr;
    std::shared_ptr<fw::Image> m_image;
    game::lib::Movement m_movement;
};

class Gears : public game::minigames::MiniGameBase, public game::minigames::MiniGameDeveloperKeys {
public:
    using GearPtr = std::shared_ptr<Gear>;

    Gears();
    ~Gears() override;
    void create(const SettingsPtr& settings, const PrecomputePtr& precompute) override;
    void draw(fw::Graphics& graphics) override;
    // A chain of meshing gears from the start axis to the finish axis; a board whose
    // ends cannot be built counts as done, so that its host can go on.
    bool complete() override;
    virtual void reset();

    // What the gears ask of their game.
    const GearsSettings& settings() const { return *m_settings; }
    math::Point2I cursor_position() const;
    Gear* gear_at_cursor() const;
    int axis_of(const Gear& gear) const;
    math::Point2F axis_point(int index) const { return m_axes[std::size_t(index)].point; }
    int nearest_free_axis(const Gear& gear) const;
    std::vector<std::weak_ptr<Gear>> neighbour_gears(const Gear& gear, bool attached_only) const;
    bool is_driven(const Gear& gear) const;
    void detach(Gear& gear);
    bool can_attach(const Gear& gear) const { return find_axis_for(gear) >= 0; }
    void attach_to_axis(Gear& gear);
    bool outlines_shown() const { return m_outlines_shown; }

    // The layout editor: 0 play, 1 edit; the gears go on turning in both.
    static constexpr int play_mode = 0, edit_mode = 1;
    void set_mode(int mode) { m_mode = mode == edit_mode ? edit_mode : play_mode; }
    int mode() const { return m_mode; }
    void toggle_outlines() { m_outlines_shown = !m_outlines_shown; }
    // The axes' points and the ends as an XML fragment of the entry's keys, in the
    // current folder, written whole beside the file and renamed over it; the numbers are
    // written so that they read back exactly. False (logged) when the file could not be
    // written, and then the old file is as it was.
    bool save_points(const std::string& file_name) const;
    // The fragment save_points writes.
    std::string points_text() const;
    void on_developer_key_e() override { set_mode(edit_mode); }
    void on_developer_key_p() override { set_mode(play_mode); }
    void on_developer_key_g() override { toggle_outlines(); }
    void on_developer_key_s() override { save_points("gears_points.xml"); }

    bool is_start_or_finish_axis(int axis) const;

    // The board's rules.
    bool meshes(int kind_a, int kind_b, const math::Point2F& p, const math::Point2F& q) const;
    bool axes_mesh(int i, int j, bool attached_only) const;
    std::vector<int> neighbour_axes(int i, bool attached_only) const;
    bool axes_connected(int from, int to, bool attached_only) const;
    // The first axis, in index order, on which the gear may land where it is, or -1.
    int find_axis_for(const Gear& gear) const;

    const std::vector<GearPtr>& gears() const { return m_gears; }
    const std::vector<Axis>& axes() const { return m_axes; }
    std::int32_t rotation_sound() const { return m_rotation_sound; }
    const GearsCover& cover() const { return m_cover; }

protected:
    void on_update(float dt) override;
    void on_select_press() override;
    void on_select_release() override;
    void on_context_press() override {}
    void on_context_release() override {}

private:
    // The ends are indices of the points and their gears of the kinds; logged otherwise.
    bool ends_are_valid() const;
    void make_end_gears();
    void make_loose_gears();
    void load_images();
    void start_cover();
    // Edit mode: only the axes that hold a gear and the two ends stay.
    void remove_free_axes();
    bool axis_blocked(int axis, int kind) const;
    bool would_close_a_loop(int axis, int kind) const;
    void draw_mode_word(fw::Graphics& graphics) const;
    void draw_axes(fw::Graphics& graphics) const;
    void draw_cover(fw::Graphics& graphics) const;

    int m_mode = 0; // 0 play, 1 edit
    bool m_outlines_shown = false;
    std::shared_ptr<GearsSettings> m_settings;
    bool m_board_valid = false;
    std::vector<GearPtr> m_gears;
    std::vector<Axis> m_axes;
    std::shared_ptr<fw::Image> m_axis_image, m_busy_axis_image;
    std::int32_t m_rotation_sound = -1;
    std::shared_ptr<fw::Image> m_border;
    GearsCover m_cover;
};

} // namespace korvo::gears
