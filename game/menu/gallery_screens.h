#pragma once
// The galleries, where the player looks again at the scenes of the levels played
// (gallery_pictures.h says which they are).
//
// GalleriesManagerScreen chooses a chapter: one button per chapter node of its skin
// ("/chapter_0_button", "/chapter_1_button" ... up to the first missing one), disabled
// for a chapter without pictures. GalleryScreen shows one chapter's pictures (-1: every
// chapter's) in a painted room: the picture small in its box with its level's title;
// a click on the box zooms it to the whole screen and a click there zooms it back;
// "/next" and "/prev" slide the room sideways to the neighbouring picture, and the
// rooms of odd pictures are the room mirrored. While the picture fills the screen the
// arrows stand aside, at their nodes' "position_when_picture_by_screen".
//
// The main menu opens the chooser when the common skin's "menu/GalleriesManagerScreen"
// "enable" is on, else the gallery of every chapter. "/back" or Esc closes either.
#include "game/flow/scaling_game_screen.h"
#include "game/lib/movement.h"
#include "game/menu/picture_mover.h"
#include "game/shell/game_screens.h"

#include <memory>
#include <string>
#include <vector>

namespace fw {
class Image;
class MemoryImage;
} // namespace fw
namespace korvo::engine {
class ImageTextPushButton;
class TextSpot;
} // namespace korvo::engine

namespace korvo::game::menu {

// The common skin's "menu/GalleriesManagerScreen" "enable" (off when missing).
bool galleries_enabled();

class GalleriesManagerScreen : public shell::BasicScreen {
public:
    static constexpr const char* node = "menu/GalleriesManagerScreen";
    GalleriesManagerScreen();
    ~GalleriesManagerScreen() override;
    void on_resources_ready() override;
    void on_escape() override;
    // Opens the gallery of that chapter over the chooser.
    void open_chapter(int chapter);

    std::size_t chapter_count() const { return m_chapters.size(); }
    engine::ImageTextPushButton* chapter_button(std::size_t chapter) const;
    engine::ImageTextPushButton* back_button() const { return m_back.get(); }

private:
    std::unique_ptr<engine::ImageTextPushButton> m_back;
    std::vector<std::shared_ptr<engine::ImageTextPushButton>> m_chapters;
};

class GalleryScreen : public shell::BasicScreen {
public:
    static constexpr const char* node = "menu/GalleryScreen";
    enum class PictureState { by_box = 0, by_screen = 1, from_box_to_screen = 2, from_screen_to_box = 3 };

    // chapter -1 shows the pictures of every chapter.
    explicit GalleryScreen(int chapter);
    ~GalleryScreen() override;
    void on_resources_ready() override;
    // Back into the box for a picture shown on the whole screen or growing to it, else
    // back to the screen before.
    void on_escape() override;
    // A click: in the box it zooms the picture out to the screen, on the whole-screen
    // picture back into the box; during a zoom it ends the zoom at once.
    void on_select() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;
    // Slide to the next or the previous picture.
    void on_next();
    void on_prev();

    int chapter() const { return m_chapter; }
    int picture_index() const { return m_index; }
    PictureState picture_state() const { return m_state; }
    bool is_sliding() const { return m_sliding; }
    const std::string& level_name() const { return m_level_name; }
    std::wstring title_text() const;
    const flow::ScalingBox& box() const { return m_box; }
    const std::shared_ptr<fw::Image>& picture() const { return m_picture; }
    engine::ImageTextPushButton* next_button() const { return m_next.get(); }
    engine::ImageTextPushButton* prev_button() const { return m_prev.get(); }
    engine::ImageTextPushButton* back_button() const { return m_back.get(); }
    const PictureMover& next_mover() const { return m_next_mover; }

protected:
    void on_calculate() override;

private:
    void set_background(std::shared_ptr<fw::Image> image);
    void load_background();
    void load_box();
    void load_title_spot();
    void set_up_mover(PictureMover& mover, engine::ImageTextPushButton& arrow, const std::string& arrow_node);
    void load_picture();
    void draw_box_image();
    void update_arrows();

    void zoom_to_screen();
    void zoom_to_box();
    void set_by_screen();
    void set_by_box();
    void start_zoom(PictureState state, float from, float to, const char* sound);
    void end_zoom(PictureState state, const char* sound);
    void update_zoom(float dt);

    void slide(int direction);
    void end_slide();
    void take_snapshot();

    // The room of the picture, mirrored for odd pictures, at (x, 0).
    void draw_room(fw::Graphics& graphics, float x, bool mirrored_for_odd) const;
    void draw_settled(fw::Graphics& graphics, float x) const;

    int m_chapter;
    std::unique_ptr<engine::ImageTextPushButton> m_back;
    std::unique_ptr<engine::ImageTextPushButton> m_next;
    std::unique_ptr<engine::ImageTextPushButton> m_prev;
    PictureMover m_next_mover;
    PictureMover m_prev_mover;
    std::shared_ptr<fw::Image> m_background;
    std::shared_ptr<fw::Image> m_picture;
    std::shared_ptr<fw::MemoryImage> m_box_image;
    flow::ScalingBox m_box;
    lib::Movement m_zoom;
    flow::ScalingFrame m_zoom_frame;
    std::shared_ptr<engine::TextSpot> m_title;
    math::Point2<int> m_title_position{0, 0};
    std::string m_level_name;
    int m_index = 0;
    bool m_sliding = false;
    PictureState m_state = PictureState::by_box;
    lib::Movement m_room;
    std::shared_ptr<fw::MemoryImage> m_snapshot;
    int m_slide_direction = 1;
};

std::shared_ptr<GalleriesManagerScreen> create_galleries_manager_screen();
std::shared_ptr<GalleryScreen> create_gallery_screen(int chapter);

} // namespace korvo::game::menu
