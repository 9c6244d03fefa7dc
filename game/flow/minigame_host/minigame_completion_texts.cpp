/*
 * Fades in two completion texts together, shrinks the second to its normal size and then slides it
 * towards the first. prepare() builds both spots from the skin and hides them, and take_layout()
 * renders the second into a white image and aims the slide from the spots' current places. After
 * show(), each update() advances the alpha and the scale, and moves the second spot only once the
 * alpha is full. draw() lets the plain spot draw itself but shows the second through its image,
 * taking place, colour and visibility from the hidden-away spot. prepare() must come before
 * show(), as it replaces the spots.
 */
#include "game/flow/minigame_host/minigame_completion_texts.h"

#include "engine/gui/skin.h"
#include "engine/gui/text_spot.h"
#include "engine/gui/text_spot_prop.h"
#include "engine/properties/property_registry.h"
#include "framework/graphics.h"
#include "game/flow/minigame_host/minigame_registry.h"
#include "game/gui/drawing_utils.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <algorithm>
#include <cmath>

namespace korvo::game::flow {

namespace {

// update() clamps the alpha to exactly this value with std::min, which is why it can test for the
// end of the fade with ==.
constexpr float opaque = 255.0f;

// A text spot with the look of its skin node showing the language text of the key; a
// plain spot with the text alone while no language property manager runs.
std::shared_ptr<engine::TextSpot> make_spot(engine::Control* root, const std::string& skin_path,
                                            const std::string& text_key, std::unique_ptr<engine::TextSpotProp>& prop)
{
    if (engine::lang_property_manager()) {
        // The property object goes back to the caller through prop, which keeps it for as long as
        // the spot is in use; a later call replaces it.
        prop = std::make_unique<engine::TextSpotProp>(root, skin_path, text_key, engine::lang_property_manager_id,
                                                      engine::lang_property_manager_id);
        prop->set_text_path(text_key);
        return prop->spot();
    }
    // Drops a property object left from an earlier prepare(), so that it does not outlive its use
    // beside the new plain spot.
    prop.reset();
    auto spot = std::make_shared<engine::TextSpot>();
    if (const engine::Skin* skin = engine::skin()) {
        if (skin->text_exist(text_key))
            spot->set_text(skin->text(text_key));
        if (skin->value_exist(skin_path, "position"))
            spot->set_position(skin->position(skin_path));
        if (skin->value_exist(skin_path, "dimensions"))
            spot->set_dimensions(skin->dimensions(skin_path));
    }
    return spot;
}

// The spot drawn once in opaque white at the top-left of an image as wide as it and two
// pixels taller; the spot's own visibility, place and colour are given back.
std::shared_ptr<fw::MemoryImage> white_image_of(engine::TextSpot& spot)
{
    const auto size = spot.dimensions();
    // The lower bounds keep the image at least one pixel each way: a spot of size 0 by 0 gives an
    // image of 1 by 2.
    auto image = std::make_shared<fw::MemoryImage>(std::max(size.x, 1), std::max(size.y + 2, 1));
    image->Clear();
    const bool was_visible = spot.is_visible();
    const auto was_at = spot.position();
    const fw::Color was_colour = spot.color();
    // prepare() has already hidden the spot when take_layout() gets here, so it is made visible
    // for this one drawing. White leaves the later tint in draw() to decide the colour and the
    // alpha.
    spot.set_visible(true);
    spot.set_position({0, 0});
    spot.set_color(fw::Color(255, 255, 255, 255));
    {
        fw::Graphics g(image.get());
        spot.draw(g);
    }
    spot.set_visible(was_visible);
    spot.set_position(was_at);
    spot.set_color(was_colour);
    return image;
}

} // namespace

// Without a skin the paths are still filled in and the timing keeps the defaults of Params: one
// second, a first scale of 2 and no gap.
MiniGameCompletionTexts::Params MiniGameCompletionTexts::params_from_skin(const std::string& game_node)
{
    Params params;
    params.plain_skin_path = game_node + "/complete_text";
    params.with_effect_skin_path = game_node + "/complete_text_with_effect";
    const engine::Skin* skin = engine::skin();
    if (!skin)
        return params;
    const std::string timing = std::string(mini_game_screen_skin) + "/complete_text_with_effect";
    params.appearing_time = skin->float_value(timing, "appearing_time", params.appearing_time);
    params.scale_src = skin->float_value(timing, "scale_src", params.scale_src);
    const std::string moving = params.with_effect_skin_path + "/moving";
    params.texts_distance_dst = skin->int_value(moving, "texts_distance_dst", 0);
    params.moving.load(*skin, moving);
    return params;
}

// Empty hidden spots stand in until prepare(), so the accessors, update() and draw() find no null
// pointer.
MiniGameCompletionTexts::MiniGameCompletionTexts(engine::Control* root)
    : m_root(root), m_plain(std::make_shared<engine::TextSpot>()), m_with_effect(std::make_shared<engine::TextSpot>())
{
    m_plain->hide();
    m_with_effect->hide();
}

MiniGameCompletionTexts::~MiniGameCompletionTexts() = default;

void MiniGameCompletionTexts::prepare(const Params& params)
{
    m_params = params;
    m_plain = make_spot(m_root, params.plain_skin_path, plain_text_key, m_plain_prop);
    m_with_effect = make_spot(m_root, params.with_effect_skin_path, with_effect_text_key, m_with_effect_prop);
    m_plain->hide();
    m_with_effect->hide();
    m_alpha = 0;
    // Comes last because it reads the stored parameters and the places and sizes of both new
    // spots.
    take_layout();
}

// May be called again after a layout change. It restarts the shrink and the slide but leaves the
// alpha alone, and the new slide begins where the second spot stands at that moment.
void MiniGameCompletionTexts::take_layout()
{
    m_effect_image = white_image_of(*m_with_effect);
    m_effect_scale = m_params.scale_src;
    // Ends with the second text's bottom edge the gap above the plain text's top edge.
    const float from = float(m_with_effect->position().y);
    // With the plain text at y = 300, a second text 40 high and a gap of 10, the slide ends at y =
    // 250: its bottom edge is at 290, 10 above the plain text.
    const float to = float(m_plain->position().y - m_with_effect->dimensions().y - m_params.texts_distance_dst);
    m_moving = lib::Movement();
    m_moving.start(from, to, m_params.moving);
}

void MiniGameCompletionTexts::show()
{
    // Both are switched together; update() reports a state in which only one is visible.
    m_plain->set_visible(true);
    m_with_effect->set_visible(true);
}

bool MiniGameCompletionTexts::visible() const { return m_plain->is_visible() || m_with_effect->is_visible(); }

void MiniGameCompletionTexts::update(float dt)
{
    soft_check(m_plain->is_visible() == m_with_effect->is_visible(),
               "m->complete_text.spot().visible() == m->complete_text_with_effect.spot().visible()");
    if (!visible())
        return;
    // A time of 0 (or less) shows the texts whole at once instead of dividing by it.
    const float appearing = m_params.appearing_time;
    if (appearing > 0) {
        // Both run for the same time. With 2 seconds, a first scale of 2 and a step of 0.5 s, the
        // alpha grows by 63.75 and the scale falls by 0.25. A first scale below 1 jumps to 1 at
        // the first step.
        m_alpha = std::min(m_alpha + dt * opaque / appearing, opaque);
        m_effect_scale = std::max(m_effect_scale - (m_params.scale_src - 1.0f) * dt / appearing, 1.0f);
    } else {
        m_alpha = opaque;
        m_effect_scale = 1.0f;
    }
    const fw::Color colour(255, 255, 255, static_cast<int>(m_alpha));
    m_plain->set_color(colour);
    m_with_effect->set_color(colour);
    // The step that completes the fade already moves the slide, by its whole dt. Only y changes,
    // cut to whole pixels.
    if (m_alpha == opaque) {
        m_moving.update(dt);
        m_with_effect->set_position({m_with_effect->position().x, static_cast<int>(m_moving.value())});
    }
}

void MiniGameCompletionTexts::draw(fw::Graphics& g) const
{
    m_plain->draw(g);
    if (!m_with_effect->is_visible() || !m_effect_image)
        return;
    // Scaled about its centre, which stays on the second text's place.
    const float w = float(m_effect_image->GetWidth()), h = float(m_effect_image->GetHeight());
    // With the spot at (100, 50) and an image of 200 by 42, the centre is (200, 71): at scale 2
    // the image spans x from 0 to 400, at scale 1 from 100 to 300.
    const auto at = m_with_effect->position();
    gui::ColorKept kept(g);
    g.SetColor(m_with_effect->color());
    g.SetColorizeImages(true);
    g.DrawImageTransformed(m_effect_image.get(), fw::Rect{0, 0, int(w), int(h)}, m_effect_scale, m_effect_scale, 0.0,
                           float(at.x) + w / 2, float(at.y) + h / 2);
}

} // namespace korvo::game::flow
