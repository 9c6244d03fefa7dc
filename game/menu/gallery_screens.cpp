/*
 * Runs two screens: a chooser with one button per chapter, and a gallery that shows one picture at
 * a time in a room. Both build their controls from skin nodes in on_resources_ready, after the
 * base class has done its part. In the gallery, m_state says whether the picture is in its box,
 * fills the screen or is zooming between the two, and m_sliding marks a change of picture on top
 * of a settled state. Clicks and Esc start or cut short these movements, on_calculate advances
 * them by the application's step, and on_screen_control_draw paints from the values they hold. A
 * zoom and a slide do not run together: each starts only when the other is not under way.
 */
#include "game/menu/gallery_screens.h"

#include "engine/app.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/events.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "engine/gui/text_spot.h"
#include "engine/sound.h"
#include "framework/graphics.h"
#include "game/gui/images_cache.h"
#include "game/lib/value_parse.h"
#include "game/logic/level/plane.h"
#include "game/menu/gallery_pictures.h"
#include "game/shell/session_controller.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::menu {

using shell::BasicScreen;

namespace {

const std::string manager_root = GalleriesManagerScreen::node;
const std::string gallery_root = GalleryScreen::node;

// The chapter number is appended, so chapter 2 reads "background_for_chapter_2"; a negative
// chapter skips this path.
constexpr const char* chapter_background_prefix = "data/Gui/Screens/GalleryScreen/background_for_chapter_";
constexpr const char* sound_from_box_to_screen = "data/sound/game/GalleryScreen/picture_state__from_box_to_screen";
constexpr const char* sound_from_screen_to_box = "data/sound/game/GalleryScreen/picture_state__from_screen_to_box";
constexpr const char* sound_by_screen = "data/sound/game/GalleryScreen/picture_state__by_screen";
constexpr const char* sound_by_box = "data/sound/game/GalleryScreen/picture_state__by_box";
// The level titles are the ones the level's closing picture shows.
constexpr const char* level_title_root = "menu/ScalingGameScreen/";

// A zoom, like an arrow's way aside, takes about two seconds: it speeds up, then brakes.
lib::MovementParams zoom_movement_params() { return {2.0f, 1.0f, 2.0f}; }

float screen_width() { return logic::logical_screen_width(); }

// The application's step turned from milliseconds into seconds, so 20 ms gives 0.02. Without an
// application it is 0, and the movements get no time.
float step_seconds()
{
    const engine::App* application = engine::app();
    return float(application ? application->step_ms() : 0) / 1000.0f;
}

void play_once(const char* sound) { engine::play_sound_file(sound, false, false); }

// Both screens cover the whole screen, whether or not their skin nodes give a size: a
// root without one would take the size of a background, and the room is drawn by hand.
void cover_the_screen(engine::Control& root)
{
    // Only a root with both sides zero is resized; one with a single zero side keeps what its skin
    // gave it.
    if (root.dimensions().x == 0 && root.dimensions().y == 0)
        root.set_dimensions(
            {static_cast<int>(logic::logical_screen_width()), static_cast<int>(logic::logical_screen_height())});
}

// Zero counts as positive, so the result can be used as a direction without a third case.
int sign(int value) { return value < 0 ? -1 : 1; }

} // namespace

bool galleries_enabled()
{
    const engine::Skin* common = engine::common_skin();
    return common && common->boolean(manager_root, "enable", false);
}

// ---- GalleriesManagerScreen ----

GalleriesManagerScreen::GalleriesManagerScreen() : BasicScreen(node) {}
// Defined here because the unique_ptr members need the complete button type to delete it, and the
// header only forward-declares that type.
GalleriesManagerScreen::~GalleriesManagerScreen() = default;

// The chapter list is cleared before it is filled, so a second call does not double the buttons.
// The first node without a "position" ends the search: with nodes 0, 1 and 3 in the skin, only
// chapters 0 and 1 get a button. Without a skin there is the back button alone.
void GalleriesManagerScreen::on_resources_ready()
{
    BasicScreen::on_resources_ready();
    cover_the_screen(control());
    m_back = std::make_unique<engine::ImageTextPushButton>(&control(), manager_root + "/back");
    m_back->set_on_click([this] { on_escape(); });
    m_chapters.clear();
    const engine::Skin* skin = engine::skin();
    for (int chapter = 0; skin; ++chapter) {
        const std::string button_node = manager_root + "/chapter_" + std::to_string(chapter) + "_button";
        if (!skin->value_exist(button_node, "position"))
            break;
        auto button = std::make_shared<engine::ImageTextPushButton>(&control(), button_node);
        // The chapter is captured by value; a reference would follow the loop variable, which is
        // gone by the time of a click.
        button->set_on_click([this, chapter] { open_chapter(chapter); });
        // Asked once, while the buttons are made: a chapter that gains its first picture later is
        // enabled only when this method runs again.
        if (gallery_chapter_empty(chapter))
            button->disable();
        m_chapters.push_back(std::move(button));
    }
}

engine::ImageTextPushButton* GalleriesManagerScreen::chapter_button(std::size_t chapter) const
{
    // The pointer stays owned by m_chapters, so it is good only until the buttons are built again;
    // a chapter past the end gives null.
    return chapter < m_chapters.size() ? m_chapters[chapter].get() : nullptr;
}

void GalleriesManagerScreen::on_escape()
{
    BasicScreen::on_escape();
    // Closes only while this screen is on top and the screen system has no changes outstanding, so
    // a repeated Esc or back click does not close on top of another change.
    if (is_top() && screen_system() && screen_system()->changes_empty())
        close();
}

void GalleriesManagerScreen::open_chapter(int chapter)
{
    if (is_top())
        push_screen(create_gallery_screen(chapter));
}

// ---- GalleryScreen ----

GalleryScreen::GalleryScreen(int chapter) : BasicScreen(node), m_chapter(chapter) {}
GalleryScreen::~GalleryScreen() = default;

void GalleryScreen::on_resources_ready()
{
    BasicScreen::on_resources_ready();
    cover_the_screen(control());
    m_back = std::make_unique<engine::ImageTextPushButton>(&control(), gallery_root + "/back");
    m_next = std::make_unique<engine::ImageTextPushButton>(&control(), gallery_root + "/next");
    m_prev = std::make_unique<engine::ImageTextPushButton>(&control(), gallery_root + "/prev");
    m_back->set_on_click([this] { on_escape(); });
    m_next->set_on_click([this] { on_next(); });
    m_prev->set_on_click([this] { on_prev(); });
    // The movers keep a pointer to their arrow, so they are set up after the buttons exist, and
    // again each time the buttons are replaced.
    set_up_mover(m_next_mover, *m_next, gallery_root + "/next");
    set_up_mover(m_prev_mover, *m_prev, gallery_root + "/prev");
    m_index = 0;
    m_sliding = false;
    m_state = PictureState::by_box;
    load_background();
    load_box();
    load_title_spot();
    // Comes after load_box and load_title_spot: the small image is drawn at the box's size, and
    // the level's title is put into the text spot they prepared.
    load_picture();
    update_arrows();
}

void GalleryScreen::set_up_mover(PictureMover& mover, engine::ImageTextPushButton& arrow, const std::string& arrow_node)
{
    const engine::Skin* skin = engine::skin();
    const std::string aside = skin ? skin->string(arrow_node, "position_when_picture_by_screen", "") : std::string();
    const auto [x, y] = lib::vector2i_from_string(aside);
    mover.setup(&arrow, {x, y}, zoom_movement_params(), true);
}

// The chapter's own background is tried first, and its absence is not an error; the common skin's
// "background_image" is the fallback and the only choice for a negative chapter. If neither loads,
// set_background reports it and keeps the background it had.
void GalleryScreen::load_background()
{
    gui::ImagesCache images;
    std::shared_ptr<fw::Image> image;
    if (m_chapter >= 0)
        image = images.load_image(chapter_background_prefix + std::to_string(m_chapter), lib::no_check);
    if (!image) {
        const engine::Skin* common = engine::common_skin();
        const std::string path = common ? common->string(gallery_root, "background_image", "") : std::string();
        if (!path.empty())
            image = images.load_image(path, lib::check_existance);
    }
    set_background(std::move(image));
}

void GalleryScreen::set_background(std::shared_ptr<fw::Image> image)
{
    // The mirrored room of odd pictures is the same image drawn mirrored.
    if (soft_check(image != nullptr, "image"))
        m_background = std::move(image);
}

void GalleryScreen::load_box()
{
    const engine::Skin* common = engine::common_skin();
    if (!common)
        return;
    const std::string box_node = gallery_root + "/picture_box_dst";
    // Both nodes are checked before returning, so a skin that lacks both values has both reported.
    const bool placed = soft_check(common->value_exist(box_node, "position"),
                                   "common_skin().value_exist(base_ + \"/picture_box_dst\", \"position\")");
    const bool sized = soft_check(common->value_exist(box_node, "dimensions"),
                                  "common_skin().value_exist(base_ + \"/picture_box_dst\", \"dimensions\")");
    if (!placed || !sized)
        return;
    const math::Point2<int> at = common->position(box_node);
    const math::Dimensions2<int> size = common->dimensions(box_node);
    // The box is kept as edges, with right and bottom just outside it: a position of (100, 50) and
    // a size of 200 by 150 give 100, 50, 300, 200.
    m_box = {at.x, at.y, at.x + size.x, at.y + size.y};
}

void GalleryScreen::load_title_spot()
{
    // Made before the skin is looked up, so the spot exists, if unplaced, even without a common
    // skin.
    m_title = std::make_shared<engine::TextSpot>();
    const engine::Skin* common = engine::common_skin();
    if (!common)
        return;
    const std::string text_node = gallery_root + "/text";
    // The title's resting place. on_calculate offsets the spot from it during a slide, and
    // end_slide puts the spot back there.
    m_title_position = common->position(text_node);
    m_title->set_break_words(false);
    m_title->set_position(m_title_position);
    m_title->set_dimensions(common->dimensions(text_node));
    m_title->set_color(common->color(text_node));
    m_title->set_font(common->font_by_node(text_node));
    m_title->set_line_alignment(engine::TextSpot::align_center);
}

std::wstring GalleryScreen::title_text() const { return m_title ? m_title->text() : std::wstring(); }

// Loads whatever m_index points at, so the index must be set before the call. The title is looked
// up by level name whether or not the image loaded; without a text for that level, the earlier
// title stays.
void GalleryScreen::load_picture()
{
    m_level_name = gallery_picture_level_name(m_chapter, m_index);
    soft_check(!m_level_name.empty(), "!level_name_.empty()");
    // A picture that cannot be made leaves the previous one in the box.
    if (std::shared_ptr<fw::Image> picture = m_level_name.empty() ? nullptr : load_level_picture(m_level_name)) {
        m_picture = std::move(picture);
        draw_box_image();
    } else {
        soft_check_failed("m_picture");
    }
    const engine::Skin* skin = engine::skin();
    const std::string text_key = level_title_root + m_level_name;
    if (!skin || !soft_check(skin->text_exist(text_key), "skin().text_exist(text_key)"))
        return;
    if (m_title)
        m_title->set_text(skin->text(text_key));
}

// Prepares the small picture once per load, so that drawing a settled room only copies it. The
// whole picture is stretched to the box, whatever its proportions; without a picture or with an
// empty box nothing is drawn.
void GalleryScreen::draw_box_image()
{
    const int width = m_box.width(), height = m_box.height();
    if (!m_picture || width <= 0 || height <= 0)
        return;
    if (!m_box_image)
        m_box_image = std::make_shared<fw::MemoryImage>();
    m_box_image->Create(width, height);
    m_box_image->Clear();
    {
        fw::Graphics graphics(m_box_image.get());
        // Shrunk once, the picture is worth the careful filter.
        const bool fast = graphics.GetFastStretch();
        graphics.SetFastStretch(false);
        graphics.DrawImage(m_picture.get(), fw::Rect{0, 0, width, height},
                           fw::Rect{0, 0, m_picture->GetWidth(), m_picture->GetHeight()});
        graphics.SetFastStretch(fast);
    }
    m_box_image->BitsChanged();
}

// The next arrow depends on whether a following picture exists: with three pictures, index 2 asks
// for number 3, gets none, and the arrow is disabled.
void GalleryScreen::update_arrows()
{
    if (m_prev)
        m_prev->set_enabled(m_index != 0);
    if (m_next)
        m_next->set_enabled(gallery_picture_action(m_chapter, m_index + 1).has_value());
}

void GalleryScreen::on_escape()
{
    BasicScreen::on_escape();
    if (!is_top() || !screen_system() || !screen_system()->changes_empty())
        return;
    // Esc puts a whole-screen picture, or one on its way there, back into its box first:
    // leaving the gallery from it would be a step too far.
    if (!m_sliding && m_state == PictureState::by_screen) {
        zoom_to_box();
        return;
    }
    if (!m_sliding && m_state == PictureState::from_box_to_screen) {
        // The way back starts at the zoom's present value instead of the full screen's 0, so the
        // picture does not jump: caught at 0.4, it runs from 0.4 to 1.
        start_zoom(PictureState::from_screen_to_box, m_zoom.value(), 1.0f, sound_from_screen_to_box);
        return;
    }
    // Reached with the picture in its box or already shrinking into it, and also during a slide,
    // whichever state the picture is in.
    close();
}

void GalleryScreen::on_select()
{
    BasicScreen::on_select();
    if (!is_top() || m_sliding)
        return;
    switch (m_state) {
    case PictureState::by_box: {
        const engine::ScreenSystem* screens = screen_system();
        // Without a screen system the cursor counts as (-1, -1), which is outside a box lying on
        // the screen.
        const math::Point2<int> at = screens ? screens->input().cursor_position() : math::Point2<int>{-1, -1};
        // Left and top belong to the box, right and bottom do not: edges 100 and 300 accept x from
        // 100 to 299.
        const bool in_box = m_box.left <= at.x && at.x < m_box.right && m_box.top <= at.y && at.y < m_box.bottom;
        // Without a picture there is nothing to show larger.
        if (in_box && m_picture)
            zoom_to_screen();
        break;
    }
    case PictureState::by_screen:
        zoom_to_box();
        break;
    // A click during a zoom goes straight to the state the zoom was heading for, without waiting
    // for m_zoom to finish.
    case PictureState::from_box_to_screen:
        set_by_screen();
        break;
    case PictureState::from_screen_to_box:
        set_by_box();
        break;
    }
}

// Zoom values run from 1, the picture in its box, to 0, the picture on the whole screen. The first
// frame is computed here, since a draw may come before the next on_calculate and would otherwise
// use the frame left by the last zoom.
void GalleryScreen::start_zoom(PictureState state, float from, float to, const char* sound)
{
    m_state = state;
    m_zoom.start(from, to, zoom_movement_params());
    if (m_picture)
        m_zoom_frame = scaling_frame(m_picture->GetWidth(), m_picture->GetHeight(), m_box, from);
    m_next_mover.move_next();
    m_prev_mover.move_next();
    play_once(sound);
}

// Called both when a zoom runs out and when a click cuts it short. In the second case the arrows
// may still be on their way, so their movers are stopped as well.
void GalleryScreen::end_zoom(PictureState state, const char* sound)
{
    m_state = state;
    m_next_mover.stop();
    m_prev_mover.stop();
    play_once(sound);
}

void GalleryScreen::zoom_to_screen()
{
    start_zoom(PictureState::from_box_to_screen, 1.0f, 0.0f, sound_from_box_to_screen);
}
void GalleryScreen::zoom_to_box()
{
    start_zoom(PictureState::from_screen_to_box, 0.0f, 1.0f, sound_from_screen_to_box);
}
void GalleryScreen::set_by_screen() { end_zoom(PictureState::by_screen, sound_by_screen); }
void GalleryScreen::set_by_box() { end_zoom(PictureState::by_box, sound_by_box); }

void GalleryScreen::update_zoom(float dt)
{
    // The movement advances even without a picture, so that on_calculate still sees it complete
    // and leaves the zoom state.
    m_zoom.update(dt);
    if (m_picture && m_box.width() > 0 && m_box.height() > 0)
        m_zoom_frame = scaling_frame(m_picture->GetWidth(), m_picture->GetHeight(), m_box, m_zoom.value());
}

void GalleryScreen::on_calculate()
{
    BasicScreen::on_calculate();
    const float dt = step_seconds();
    if (!m_sliding) {
        if (m_state == PictureState::from_box_to_screen || m_state == PictureState::from_screen_to_box) {
            update_zoom(dt);
            if (m_zoom.complete()) {
                if (m_state == PictureState::from_box_to_screen)
                    set_by_screen();
                else
                    set_by_box();
            }
        }
    } else {
        // The room's value is a fraction of the screen width. At 0.25 on a screen 1000 wide, a
        // title resting at x = 300 stands at 550.
        m_room.update(dt);
        if (m_title)
            m_title->set_position(
                {m_title_position.x + static_cast<int>(m_room.value() * screen_width()), m_title_position.y});
        if (m_room.complete())
            end_slide();
    }
    m_next_mover.update(dt);
    m_prev_mover.update(dt);
}

void GalleryScreen::on_next() { slide(+1); }

void GalleryScreen::on_prev() { slide(-1); }

// Paints the screen as it is now into an image by calling its own draw method. slide() must call
// this before it sets m_sliding or changes the index, or the image would show the slide itself
// instead of the room being left. The size is that of the root control, which cover_the_screen
// keeps from being zero by zero.
void GalleryScreen::take_snapshot()
{
    const math::Dimensions2<int> size = control().dimensions();
    if (!m_snapshot)
        m_snapshot = std::make_shared<fw::MemoryImage>();
    m_snapshot->Create(size.x, size.y);
    m_snapshot->Clear();
    {
        fw::Graphics graphics(m_snapshot.get());
        on_screen_control_draw(graphics);
    }
    m_snapshot->BitsChanged();
}

void GalleryScreen::slide(int direction)
{
    // An arrow clicked during a zoom or a slide, or one past the end, slides nowhere; nor
    // does the screen before its controls are made.
    if (!m_next || !m_prev || m_sliding || m_next_mover.is_moving() || m_prev_mover.is_moving() ||
        (m_state != PictureState::by_box && m_state != PictureState::by_screen) || m_index + direction < 0 ||
        !gallery_picture_action(m_chapter, m_index + direction))
        return;
    take_snapshot();
    m_sliding = true;
    lib::MovementParams params;
    if (const engine::Skin* common = engine::common_skin())
        params.load(*common, gallery_root + "/room_movement/MovementLineParams");
    // The new room starts one screen width to the right for next (+1) or to the left for previous
    // (-1), and moves to 0.
    m_room.start(static_cast<float>(sign(direction)), 0.0f, params);
    // Changed before load_picture, which loads by this index; draw_room also takes the mirroring
    // from it. The picture state is kept, so a slide between whole-screen pictures stays on the
    // whole screen.
    m_index += direction;
    m_slide_direction = direction;
    load_picture();
    // Until the room has come to rest the arrows lead nowhere.
    m_next->disable();
    m_prev->disable();
}

void GalleryScreen::end_slide()
{
    m_sliding = false;
    // Sets the exact resting place rather than relying on the last rounded offset.
    if (m_title)
        m_title->set_position(m_title_position);
    update_arrows();
}

void GalleryScreen::draw_room(fw::Graphics& graphics, float x, bool mirrored_for_odd) const
{
    if (!m_background)
        return;
    const fw::Rect whole{0, 0, m_background->GetWidth(), m_background->GetHeight()};
    // Neighbouring pictures differ in parity, so one of two adjoining rooms is mirrored and, with
    // a background one screen wide, the same edge of the image meets itself at the seam. A
    // negative index cannot occur, as slide() refuses to go below 0.
    if (mirrored_for_odd && m_index % 2 != 0)
        graphics.DrawImageMirror(m_background.get(), x, 0.0f, whole);
    else
        graphics.DrawImage(m_background.get(), x, 0.0f);
}

void GalleryScreen::draw_settled(fw::Graphics& graphics, float x) const
{
    // A picture that never loaded leaves the room for the whole screen.
    if (m_state == PictureState::by_screen && m_picture) {
        // Drawn at its own size, without stretching, so it fills the screen only because gallery
        // pictures are one logical screen large.
        graphics.DrawImage(m_picture.get(), x, 0.0f);
        return;
    }
    draw_room(graphics, x, true);
    // The title takes no x here: on_calculate has already moved the spot itself, while the room
    // and the small picture are shifted by x.
    if (m_title)
        m_title->draw(graphics);
    if (m_box_image)
        graphics.DrawImage(m_box_image.get(), x + static_cast<float>(m_box.left), static_cast<float>(m_box.top));
}

void GalleryScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    BasicScreen::on_screen_control_draw(graphics);
    if (m_sliding) {
        const float room_x = m_room.value() * screen_width();
        // The snapshot of the old room stays one screen width behind the new one. For next on a
        // screen 1000 wide, value 1 puts the old room at 0 and the new one at 1000; at 0.25 they
        // stand at -750 and 250, and at 0 the old one has left the screen.
        if (m_snapshot)
            graphics.DrawImage(m_snapshot.get(),
                               (m_room.value() - static_cast<float>(sign(m_slide_direction))) * screen_width(), 0.0f);
        if (m_state == PictureState::by_box || m_state == PictureState::by_screen)
            draw_settled(graphics, room_x);
        else
            soft_check_failed("false");
    } else if (m_state == PictureState::by_box || m_state == PictureState::by_screen) {
        draw_settled(graphics, 0.0f);
    } else {
        // The zoom shows the plain room, whatever the picture's number.
        draw_room(graphics, 0.0f, false);
        if (m_title)
            m_title->draw(graphics);
        if (m_picture)
            draw_scaling_frame(graphics, *m_picture, m_zoom_frame);
    }
    // Drawn last, so that whatever the movers paint lies over the room and over a picture filling
    // the screen.
    m_next_mover.draw(graphics);
    m_prev_mover.draw(graphics);
}

std::shared_ptr<GalleriesManagerScreen> create_galleries_manager_screen()
{
    return std::make_shared<GalleriesManagerScreen>();
}

std::shared_ptr<GalleryScreen> create_gallery_screen(int chapter) { return std::make_shared<GalleryScreen>(chapter); }

} // namespace korvo::game::menu
