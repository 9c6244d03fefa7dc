#pragma once
// Two of the penalties a foul brings: blots over the scene that the player rubs away
// with the cursor before objects can be clicked again (the partly rubbed blot is saved
// with the game), and the cursor carried off along a random path for a few seconds,
// fading out and back in.
#include <memory>
#include <string>

#include "game/lib/alpha_ramp.h"
#include "game/lib/movement.h"
#include "game/lib/point_path_mover.h"
#include "game/scene/brush/brush_effect.h"
#include "k/math/vector2.h"

namespace fw {
class Graphics;
class MemoryImage;
} // namespace fw
namespace korvo::io {
class IStream;
class OStream;
} // namespace korvo::io
namespace korvo::game::gui {
class ImagesCache;
}

namespace korvo::game::scene {

class SceneDesktop;

class FoulBlot {
public:
    static constexpr const char* skin_path = "menu/game/fouls/FoulBlot";
    static constexpr const char* blot_images = "data/Gui/Game/Fouls/FoulBlot/blot_";
    // 1: the record names its picture; 0: the picture has the fixed name of blot_file.
    static constexpr std::uint8_t record_version = 1;

    // Reads the eraser and the thresholds from the common skin.
    void init(SceneDesktop& desktop, gui::ImagesCache& images);
    // One more blot foul: blots over the scene, rubbed away with the cursor.
    void start();
    void update(float dt);
    void draw(fw::Graphics& g);
    void restore_cursor();
    // The blot, if any, is gone at once and clicks are free again.
    void rub_out() { end_erasing(); }
    void reset_count() { m_count = 0; }
    // The counts into the stream, the blot as rubbed so far beside the saved game. The
    // picture goes under a new name that the record names, so that the saved game in place
    // and its picture always agree; a blot unchanged since its picture was written names
    // that picture again. A picture that cannot be written fails the stream.
    void save(io::OStream& out, const std::string& game_save_path);
    // After the saved game was put in place (committed) or given up: the pictures the saved
    // game in place does not name go.
    void finish_save(const std::string& game_save_path, bool committed);
    void load(io::IStream& in, const std::string& game_save_path);
    // The picture the saved game in place names, empty for none.
    const std::string& picture_path() const { return m_picture_path; }

    bool erasing() const { return m_brush.state() != BrushEffect::idle; }
    int count() const { return m_count; }
    int visible() const { return m_visible; }
    int initial() const { return m_initial; }
    const math::Point2I& blot_position() const { return m_blot_position; }
    const std::shared_ptr<fw::MemoryImage>& blot_image() const { return m_blot; }
    // The picture of the first records beside a saved game: its folder, its stem and
    // "_foul_blot.png".
    static std::string blot_file(const std::string& game_save_path);
    // Blot count and scale of the count-th blot foul.
    int blots_for(int count) const;
    float scale_for(int count) const;

private:
    void begin_erasing();
    void end_erasing();
    math::Point2I cursor_on_blot() const;
    int visible_near(const math::Point2I& from, const math::Point2I& to) const;
    std::string picture_for_save(const std::string& game_save_path);
    void read_picture(const std::string& file);

    SceneDesktop* m_desktop = nullptr;
    gui::ImagesCache* m_images = nullptr;
    int m_visible_pixel_alpha = 100;
    float m_erased_part_need = 1.f;
    lib::SoftEdgeParams m_brush_params;
    math::Point2I m_last_point{0, 0};
    std::string m_saved_cursor;
    int m_count = 0;
    std::shared_ptr<fw::MemoryImage> m_blot;
    math::Point2I m_blot_position{0, 0};
    BrushEffect m_brush;
    int m_visible = 0;
    int m_initial = 0;
    bool m_clicks_blocked = false;
    // The picture the saved game in place names and the image it was written from (at
    // that version of its pixels); the one the save being written names.
    std::string m_picture_path;
    std::shared_ptr<fw::MemoryImage> m_picture_image;
    std::uint64_t m_picture_version = 0;
    std::string m_pending_path;
    std::uint64_t m_pending_version = 0;
    std::shared_ptr<fw::MemoryImage> m_pending_image;
};

class FoulCursorTakeAway {
public:
    static constexpr const char* skin_path = "menu/game/fouls/FoulCursorTakeAway";
    struct Params {
        float time = 5.f;
        float radius = 50.f;
        int points_num = 32;
        float speed = 100.f;
        float appearance_alpha_dst = 255.f, appearance_alpha_speed = 255.f;
        float disappearance_alpha_dst = 0.f, disappearance_alpha_speed = 255.f;
        // The common skin's values, the defaults where it has none.
        void load();
    };

    void init(SceneDesktop& desktop, const Params& params);
    void start();
    void update(float dt);
    void stop();
    void reset_count() { m_count = 0; }
    bool active() const { return m_active; }
    int count() const { return m_count; }

private:
    // The pointer fading out is a fall to the disappearance's goal.
    struct Fade {
        float alpha = 255.f, target = 255.f, speed = 255.f;
    };

    SceneDesktop* m_desktop = nullptr;
    Params m_params;
    float m_finish_time = 0.f;
    bool m_active = false;
    int m_count = 0;
    std::unique_ptr<lib::PointPathMover> m_mover;
    Fade m_out;
    lib::AlphaRamp m_in;
};

} // namespace korvo::game::scene
