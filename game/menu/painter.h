#pragma once
// The paint board of the main menu: a canvas on which the player paints with a row of
// colour tubes (one of them may be an eraser). Paint lands only on the light pixels of
// the board mask, a soft round brush is dragged along the cursor's path, a lighting
// picture is multiplied over the result, and over the paintable area the tube's own
// cursor replaces the system one.
//
// The picture belongs to the player: it is loaded when a profile logs in, saved when it
// logs out and when the game exits, as a PNG under the per-user folder
// ("Painter/" + the profile's folder name + "/image.png", written through a temporary
// file and a rename). A profile name that could not name a folder as it stands is
// encoded (painter_folder_name), so no name ever reaches outside "Painter/".
//
// Two layers of the board's size: the board layer holds the committed picture, the
// stroke layer the stroke in progress (a brush) or a copy of the board as it was when
// the stroke began (an eraser, which measures what it takes away against that copy).
// A stroke is applied when the select button is let go.
#include "game/lib/movement.h"
#include "k/math/vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fw {
class Graphics;
class Image;
class MemoryImage;
} // namespace fw
namespace korvo::engine {
class BasicScreen;
class Control;
class ImageTextPushButton;
} // namespace korvo::engine
namespace korvo::game::logic {
class GamePacketClient;
}
namespace korvo::game::gui {
class CursorManager;
class ImagesCache;
class InputControl;
}

namespace korvo::game::menu {

// What one segment of a stroke lays: the brush's colour, or the eraser's rule.
struct PaintRule {
    bool eraser = false;
    std::uint8_t red = 0, green = 0, blue = 0;
};

// Lays one segment of a stroke from a to b (board pixels) with the soft round shape:
// a brush raises the stroke layer's alpha to the shape's (the larger wins, so dabs of
// one stroke do not build up); an eraser lowers the board layer's alpha by the shape's,
// measured against the stroke layer's copy. Only pixels inside the layers and on light
// mask pixels (red + green + blue above 300) are touched; without a mask the whole
// board is paintable, and a mask smaller than the board leaves the rest unpaintable.
void lay_paint_segment(fw::MemoryImage& stroke, fw::MemoryImage& board, const fw::MemoryImage* mask,
                       math::Point2<int> a, math::Point2<int> b, const lib::SoftEdgeParams& shape,
                       const PaintRule& rule);

// The board as the menu shows it, its top-left corner at (left, top): the committed
// picture, the stroke under way over it (when given), and the lighting multiplied over
// both (when given).
void draw_paint_board(fw::Graphics& graphics, int left, int top, fw::Image& board, fw::Image* stroke,
                      fw::Image* lighting);

// Whether the mask lets paint land at (x, y) (see lay_paint_segment).
bool paintable_pixel(const fw::MemoryImage* mask, int x, int y, int board_width, int board_height);

// The folder name of a profile's picture: the name itself when it is made only of
// letters, digits, spaces, '-' and '_' and is no device name; otherwise every other
// byte (and '%') as "%" and two hex digits, and an empty name as "%". Two different
// names never share a folder.
std::string painter_folder_name(std::string_view profile_name);
// The per-user path of the profile's picture.
std::string painter_picture_path(std::string_view profile_name);

// Reading a stored picture, which comes from outside the program.
enum class PictureRead { ok, missing, undecodable, wrong_size };
// Decodes PNG bytes into width × height ARGB pixels; anything but a whole PNG of
// exactly that size gives no pixels.
PictureRead decode_painter_picture(std::string_view bytes, int width, int height, std::vector<std::uint32_t>& pixels);

class Painter {
public:
    struct ColourTube {
        std::uint8_t red = 0, green = 0, blue = 0;
        bool eraser = false;
        math::Point2<int> position;
        std::shared_ptr<fw::Image> tube_mask;
        std::shared_ptr<fw::Image> cursor_image;
        math::Point2<int> cursor_shift;
    };
    struct Box {
        int left = 0, top = 0, right = 0, bottom = 0;
        int lx() const { return right - left; }
        int ly() const { return bottom - top; }
    };

    // The board's node in the common skin; its resources are loaded and its clear
    // button made on the parent.
    Painter(engine::Control& parent, std::string skin_path);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Builds the board from the skin for the screen that owns it.
    void init(engine::BasicScreen& screen);
    // Once per frame: lays a segment from the last cursor position while the button is held.
    void update();
    void draw(fw::Graphics& graphics);
    // Gives the system cursor back when the board had hidden it.
    void on_deactivated();

    // The picture of the logged-in profile, including a stroke under way. False when
    // it was not written (logged); nothing is written with no profile logged in.
    bool save_image();
    // The logged-in profile's picture replaces the board; a missing file leaves it
    // empty, a damaged one or one of another size is logged, moved aside ("name.bad",
    // so that no save overwrites it) and leaves it empty.
    void load_image();
    void select_tube(unsigned index);
    void clear();

    // The select button's press and release as the board's input hears them.
    void on_select_press() { m_lbutton_pushed = true; }
    void on_select_release();

    const Box& box() const { return m_box; }
    const std::vector<ColourTube>& tubes() const { return m_tubes; }
    const std::vector<std::shared_ptr<engine::ImageTextPushButton>>& tube_buttons() const { return m_tube_buttons; }
    unsigned current_tube() const { return m_current_tube; }
    bool painting() const { return m_lbutton_pushed; }
    const fw::MemoryImage& board_layer() const { return *m_paint_pred; }
    const fw::MemoryImage& stroke_layer() const { return *m_paint_curr; }
    const lib::SoftEdgeParams& brush_params() const { return m_brush_params; }

private:
    const ColourTube* current() const { return m_current_tube < m_tubes.size() ? &m_tubes[m_current_tube] : nullptr; }
    void apply_stroke();
    void read_tubes(engine::Control& root);
    bool cursor_over_paint(math::Point2<int> p) const;
    void on_login();
    void on_logout();

    engine::BasicScreen* m_screen = nullptr;
    std::string m_skin_path;
    std::shared_ptr<engine::ImageTextPushButton> m_clear_button;
    std::vector<std::shared_ptr<engine::ImageTextPushButton>> m_tube_buttons;
    std::unique_ptr<gui::InputControl> m_input;
    std::unique_ptr<logic::GamePacketClient> m_packet_client;
    std::unique_ptr<gui::ImagesCache> m_images_cache;
    gui::CursorManager* m_cursor_manager = nullptr;
    Box m_box;
    std::shared_ptr<fw::Image> m_surface_lighting;
    std::vector<ColourTube> m_tubes;
    std::shared_ptr<fw::Image> m_board_mask;
    std::shared_ptr<fw::MemoryImage> m_paint_pred;
    std::shared_ptr<fw::MemoryImage> m_paint_curr;
    lib::SoftEdgeParams m_brush_params, m_eraser_params;
    bool m_lbutton_pushed = false;
    math::Point2<int> m_last_cursor_pos;
    unsigned m_current_tube = 0;
};

} // namespace korvo::game::menu
