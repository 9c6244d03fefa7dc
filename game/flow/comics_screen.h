#pragma once
// The comics: a page of pictures (fragments) built up one by one. Each fragment first
// shows alone, centred at the skin's height and fading in over the dimmed page, while
// its texts are typed out one after the other; then it flies to its place on the page
// and stays there. Only the "next" button moves the story on: to the fragment's next
// text, then into the flight, then (during the flight) to the end of it. Once every
// fragment is placed, one more "next" closes the screen and runs its close notify; Esc
// skips the story at any point the same way.
//
//   shell::push_screen(flow::create_comics_screen("data/Gui/Comics/start", "menu/comics/start",
//                                              [] { go_on(); }));
//
// The story is data. With F the fragments' skin path and I the images folder, fragment i
// is the picture I + "/image" + i (the first missing one ends the story), its place on
// the page the "position" and "dimensions" of the common skin's F + "/fragment" + i, and
// its texts the language texts F + "/@text" + i, then F + "/@text" + i + "_" + j for
// j = 0, 1, ... as far as they go. The screen's own node "menu/comics" gives the height
// the fragments are shown at ("position_y", common skin), the "next" button and the text
// control ("/next", "/text"), and the typewriter's seconds a letter ("/text",
// "char_appear_speed", common skin). A story without pictures, or "debug/@skip_comics",
// closes the screen as soon as it shows.
#include "game/shell/game_screens.h"
#include "k/math/rect.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class Graphics;
class Image;
} // namespace fw
namespace korvo::engine {
class ImageTextPushButton;
class StaticText;
} // namespace korvo::engine

namespace korvo::game::flow {

class ComicsScreen : public shell::BasicScreen {
public:
    static constexpr const char* node = "menu/comics";
    // The opening comics of a new game.
    static constexpr const char* start_images_folder = "data/Gui/Comics/start";
    static constexpr const char* start_fragments_path = "menu/comics/start";

    enum Phase { showing = 0, moving = 1, finished = 2 };

    struct Fragment {
        std::shared_ptr<fw::Image> image;
        // Where the fragment ends on the page: left, top, right, bottom.
        math::RectI rect;
        std::vector<std::wstring> texts;
    };

    ComicsScreen(const std::string& images_folder, const std::string& fragments_path,
                 std::function<void()> close_notify);
    ~ComicsScreen() override;

    // Whether the common skin places a first fragment of the story; the images are not
    // looked at.
    static bool has_comics(const std::string& images_folder, const std::string& fragments_path);

    // What the "next" button does.
    void on_next();
    // Esc skips the rest of the story: the screen closes and its close notify runs, as
    // after the last "next".
    void on_escape() override { finish(); }

    void start_show() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;

    const std::vector<Fragment>& fragments() const { return m_fragments; }
    unsigned fragment_index() const { return m_fragment_index; }
    unsigned text_index() const { return m_text_index; }
    Phase phase() const { return m_phase; }
    // 0 (transparent) to 255: the shown fragment's opacity.
    int alpha() const { return m_alpha; }
    engine::ImageTextPushButton& next_button() const { return *m_next_button; }
    engine::StaticText& text() const { return *m_text; }
    // Where the current fragment is drawn now (its place once finished).
    math::RectI current_fragment_rect() const;

protected:
    void on_calculate() override;

private:
    void load_fragments(const std::string& images_folder, const std::string& fragments_path);
    void show_text(unsigned index);
    void go_to_fragment(unsigned index);
    // Into the flight's end: the next fragment, or the finished page after the last one.
    void after_flight();
    void finish();
    int shown_y() const;
    // The fragment alone, centred at the shown height with its own size.
    math::RectI shown_rect(const Fragment& fragment) const;

    std::unique_ptr<engine::ImageTextPushButton> m_next_button;
    std::unique_ptr<engine::StaticText> m_text;
    std::vector<Fragment> m_fragments;
    unsigned m_fragment_index = 0;
    unsigned m_text_index = 0;
    Phase m_phase = showing;
    int m_alpha = 0;
    float m_move_t = 0;
    int m_shown_y = 0;
    bool m_closed = false;
    std::function<void()> m_close_notify;
};

std::shared_ptr<ComicsScreen> create_comics_screen(const std::string& images_folder, const std::string& fragments_path,
                                                   std::function<void()> close_notify);

} // namespace korvo::game::flow
