/*
 * Plays a numbered series of pictures with rendered texts, fading each into the next in an endless
 * loop, on a screen that closes once. The show loads its pictures and renders its texts while it
 * is constructed, so the screen makes it only after the resource group is loaded. From then on
 * each calculation step hands the elapsed seconds to update, which moves the alpha, the slide's
 * clock and the current and previous numbers; draw only reads them. The picture and text lists
 * grow together and share one index.
 */
#include "game/menu/credits_screen.h"

#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "engine/gui/text_spot.h"
#include "framework/font.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/shell/game_screen_system.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <algorithm>
#include <exception>

namespace korvo::game::menu {

using shell::BasicScreen;
using shell::ScreenSystem;
using shell::load_resource_group_now;

namespace {

korvo::LogChannel log_credits("Game.Credits", korvo::log_kind_error);

constexpr float opaque = 255.0f;

} // namespace

// ---- Slides ----

Slides::Slides(const std::string& node) : m_node(node)
{
    const engine::Skin* skin = engine::common_skin();
    // Returning here leaves both lists empty, and update and draw take an empty text list as no
    // show.
    if (!skin || !skin->value_exist(node, "slide_time"))
        return;
    m_images_dir = skin->string(node, "images_dir", "");
    try {
        // Without a fade time each slide shows at once.
        m_alpha_inc_time = skin->float_value(node, "alpha_inc_time", 0.0f);
        m_slide_time = skin->float_value(node, "slide_time");
    } catch (const std::exception& e) {
        // A time that is no number makes no show rather than ending the game.
        log_credits.entry() << "the slide show " << node << ": " << e.what() << std::endl;
        return;
    }
    m_image_position = skin->position(node + "/image");
    const math::Point2<int> text_at = skin->position(node + "/text");
    const math::Dimensions2<int> text_size = skin->dimensions(node + "/text");
    // Position and size become edges: a text at 100, 50 sized 400 by 300 gives left 100, top 50,
    // right 500, bottom 350.
    m_text_rect = {text_at.x, text_at.y, text_at.x + text_size.x, text_at.y + text_size.y};
    // Numbered without gaps: the first missing picture ends the show.
    for (int slide = 0;; ++slide) {
        ImagePtr image = slide_image(slide);
        if (!image)
            break;
        m_images.push_back(std::move(image));
        // Pushed even when null, so that a slide without text keeps the two lists in step;
        // slide_count counts this list.
        m_text_images.push_back(make_text_image(slide));
    }
}

Slides::~Slides() = default;

const std::shared_ptr<fw::MemoryImage>& Slides::text_image(int slide) const
{
    // The method returns a reference, so the null for a number out of range needs an object that
    // outlives the call.
    static const std::shared_ptr<fw::MemoryImage> none;
    return slide >= 0 && slide < slide_count() ? m_text_images[std::size_t(slide)] : none;
}

Slides::ImagePtr Slides::slide_image(int slide)
{
    return load_image(m_images_dir + "/slide" + std::to_string(slide), lib::no_check);
}

std::shared_ptr<fw::MemoryImage> Slides::make_text_image(int slide) const
{
    const engine::Skin* skin = engine::common_skin();
    const std::string text_node = m_node + "/text";
    std::shared_ptr<fw::Font> font;
    try {
        font = skin->font_by_node(text_node);
    } catch (const std::exception& e) {
        // The picture still shows; only the text is missing.
        log_credits.entry() << "the font of " << text_node << ": " << e.what() << std::endl;
    }
    if (!font)
        return nullptr;
    const std::wstring text = skin->text(m_node + "/slide" + std::to_string(slide));
    const std::unique_ptr<engine::TextSpot> spot =
        gui::make_text_spot(text, std::move(font), skin->color(text_node), m_text_rect.width(), false);
    // A text that measures nothing gets no image; the slide then has a null text, as it has
    // without a font.
    if (spot->dimensions().x <= 0 || spot->dimensions().y <= 0)
        return nullptr;
    auto image = std::make_shared<fw::MemoryImage>(spot->dimensions().x, spot->dimensions().y);
    image->Clear();
    fw::Graphics graphics(image.get());
    spot->draw(graphics);
    return image;
}

void Slides::update(float dt)
{
    if (m_text_images.empty())
        return;
    // A zero fade time shows each slide at once.
    m_slide_alpha = m_alpha_inc_time > 0 ? std::min(opaque, m_slide_alpha + opaque / m_alpha_inc_time * dt) : opaque;
    m_time_on_slide += dt;
    if (m_time_on_slide <= m_slide_time)
        return;
    m_previous = m_current;
    // Wraps to the first slide after the last: with three slides, 2 is followed by 0.
    m_current = (m_current + 1) % slide_count();
    // The overshoot is dropped, not carried over: a slide of 5 seconds that leaves at 5.02 gives
    // the next one a clock starting from 0.
    m_time_on_slide = 0;
    // A slide shorter than its fade leaves before it is whole; the next fade starts anew.
    EXPECT(m_slide_alpha == 255);
    // At alpha 0 the next draw shows the slide just left at 255 - 0, still whole, so the switch
    // itself makes no visible jump.
    m_slide_alpha = 0;
}

void Slides::draw(fw::Graphics& graphics)
{
    if (m_text_images.empty())
        return;
    const int alpha = int(m_slide_alpha);
    // The two alphas add up to 255: at 100 the old slide is drawn with 155. Before the first
    // switch the previous number is -1, so the first slide fades in with nothing under it but the
    // background.
    if (m_previous >= 0 && m_previous < slide_count() && alpha != 255)
        draw_slide(graphics, m_previous, 255 - alpha);
    draw_slide(graphics, m_current, alpha);
}

void Slides::draw_slide(fw::Graphics& graphics, int slide, int alpha) const
{
    const ImagePtr& image = m_images[std::size_t(slide)];
    if (image)
        gui::draw_image_at(graphics, image.get(), m_image_position, alpha);
    else
        soft_check_failed("image_");
    const std::shared_ptr<fw::MemoryImage>& text = m_text_images[std::size_t(slide)];
    if (!text) {
        soft_check_failed("text_image");
        return;
    }
    // Centres the text on the rectangle: edges 100 and 500 with a text 200 wide give 300 - 100 =
    // 200. A text taller than the rectangle sticks out evenly above and below.
    const math::Point2<int> at{(m_text_rect.left + m_text_rect.right) / 2 - text->GetWidth() / 2,
                               (m_text_rect.top + m_text_rect.bottom) / 2 - text->GetHeight() / 2};
    gui::draw_image_at(graphics, text.get(), at, alpha);
}

// ---- CreditsScreen ----

CreditsScreen::CreditsScreen() : BasicScreen(node) { set_resource_group(resource_group_name); }

CreditsScreen::~CreditsScreen() = default;

void CreditsScreen::on_resources_ready()
{
    // The slides' font is listed in the resource list's group of that name, and is taken
    // from the list as the slides are made.
    load_resource_group_now(engine::common_skin(), resource_group_name);
    BasicScreen::on_resources_ready();
    m_slides = std::make_unique<Slides>(std::string(node) + "/slides");
    m_ok = std::make_unique<engine::ImageTextPushButton>(&control(), std::string(node) + "/ok");
    // Goes through on_escape so that a click, Enter and Esc share the one guard against closing
    // twice.
    m_ok->set_on_click([this] { on_escape(); });
    // Loaded unchecked: the screen also works without a background, and drawing tests for null.
    m_background = m_images.load_image(background_path, lib::no_check);
}

void CreditsScreen::on_calculate()
{
    BasicScreen::on_calculate();
    const ScreenSystem* screens = shell::screen_system();
    // The slides are null until the resources are ready. Milliseconds are divided as a double, so
    // a step of 16 gives 0.016 seconds rather than 0.
    if (m_slides && screens)
        m_slides->update(float(double(screens->step_ms()) / 1000.0));
}

void CreditsScreen::on_escape()
{
    if (m_closing)
        return;
    m_closing = true;
    close();
}

void CreditsScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    BasicScreen::on_screen_control_draw(graphics);
    if (m_background)
        graphics.DrawImage(m_background.get(), 0.0f, 0.0f);
    if (m_slides)
        m_slides->draw(graphics);
}

} // namespace korvo::game::menu
