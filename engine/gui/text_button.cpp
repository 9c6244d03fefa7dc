// The image-and-text push button.
#include "engine/gui/text_button.h"

#include "framework/font.h"
#include "framework/graphics.h"
#include "imaging/images/image.h"
#include "k/log.h"
#include "k/profiler.h"
#include "engine/a3d/animation_render.h"
#include "engine/gui/skin.h"

#include <array>

namespace korvo::engine {

using korvo::math::Dimensions2;
using korvo::math::Point2;

namespace {

// Bounds every state index in this class; an index outside 0 to 3 gives an empty look or a null
// image, and setting an image there does nothing.
constexpr int state_count = 4;
// Ends in a slash because type and text_path values are appended to it directly.
const char* const shared_styles = "menu/buttons/";

} // namespace

struct ImageTextPushButton::Impl {
    std::array<StateLook, state_count> looks;
    std::wstring caption;
    // Decided once in the constructor. While it is set, the button takes its size from its current
    // look.
    bool auto_size = false;
    // Kept up to date only for an auto-sized button, which holds this point still while its size
    // changes with its state.
    Point2<int> centre{0, 0};
    // A caption without a font is reported once, not on every frame.
    bool missing_font_reported = false;
};

// Two skin nodes play a part: the button's own, and the look node that resolve_skin_path picks,
// which may be a shared style. Without a skin the constructor stops early and leaves empty looks,
// no caption and auto-sizing off.
ImageTextPushButton::ImageTextPushButton(Control* parent, const std::string& skin_path)
    : BasicButton(parent, skin_path, default_property_manager_id), m(std::make_unique<Impl>())
{
    korvo::ProfileScope profile("ImageTextPushButton()");
    const Skin* s = skin();
    if (!s)
        return;
    const std::string look = resolve_skin_path();
    // A size of the button's own wins over its style's, as its colours do.
    const Dimensions2<int> own_size = s->dimensions(skin_path);
    // A size of 0 by 0 counts as not given. When the look node has none either, the button becomes
    // auto-sized below.
    set_dimensions(own_size != Dimensions2<int>(0, 0) ? own_size : s->dimensions(look));
    std::string sound_path;
    if (s->try_string(look, "sound_path", sound_path))
        set_sound(sound_path);

    for (int i = 0; i < state_count; ++i) {
        StateLook& state = m->looks[std::size_t(i)];
        const std::string name = state_name(i);
        state.image = s->image_no_throw(look + "/" + name);
        state.colour = state_color(look, name);
    }
    const std::shared_ptr<fw::Font> common_font = s->font_no_throw(look + "/font");
    for (int i = 0; i < state_count; ++i) {
        StateLook& state = m->looks[std::size_t(i)];
        state.font = common_font;
        // A state's own font replaces the common one; a state without one keeps the common font.
        if (auto own = s->font_no_throw(look + "/" + state_name(i) + "/font"))
            state.font = std::move(own);
        state.animation = load_state_animation(look, state_name(i));
    }
    const std::string key = caption_key();
    if (!key.empty())
        m->caption = s->text(key);

    m->auto_size = dimensions() == Dimensions2<int>(0, 0);
    if (m->auto_size) {
        const Dimensions2<int> size = look_size();
        // The centre is worked out here because virtual calls made while the base constructor runs
        // do not reach this class's correct_position.
        const Point2<int> at = position();
        m->centre = {at.x + size.x / 2, at.y + size.y / 2};
        set_dimensions(size);
    }
}

ImageTextPushButton::~ImageTextPushButton() = default;

// A node with type "round" takes its look from "menu/buttons/round"; one without a type is its own
// look.
std::string ImageTextPushButton::resolve_skin_path() const
{
    const Skin* s = skin();
    if (s && s->value_exist(skin_path(), "type"))
        return shared_styles + s->string(skin_path(), "type", "");
    return skin_path();
}

// Lets one button recolour a single state of a shared style. It needs a skin, which the
// constructor has checked before calling it.
fw::Color ImageTextPushButton::state_color(const std::string& look_node, const std::string& state) const
{
    const Skin* s = skin();
    const std::string own = skin_path() + "/" + state;
    return s->value_exist(own, "color") ? s->color(own) : s->color(look_node + "/" + state);
}

// Each state gets a render object of its own, so states keep separate playing positions even when
// they name the same path. Returns null when the state names no animation or the skin gives none.
std::shared_ptr<a3d::AnimationRender> ImageTextPushButton::load_state_animation(const std::string& look_node,
                                                                                const std::string& state) const
{
    const Skin* s = skin();
    std::string path;
    if (!s->try_string(look_node + "/" + state, "animation_3d_path", path))
        return nullptr;
    auto animation = s->get_a3d_animation(path);
    if (!animation)
        return nullptr;
    auto render = std::make_shared<a3d::AnimationRender>();
    render->set_animation(std::move(animation));
    return render;
}

// A text_path of "ok" gives "menu/buttons/ok". An empty result means the button has no caption in
// the skin.
std::string ImageTextPushButton::caption_key() const
{
    const Skin* s = skin();
    const std::string text_path = s ? s->string(skin_path(), "text_path", "") : std::string();
    return text_path.empty() ? std::string() : shared_styles + text_path;
}

const ImageTextPushButton::StateLook& ImageTextPushButton::state_look(int state) const
{
    // One shared empty look answers a bad index, so callers can hold the reference and test its
    // members without checking the state first.
    static const StateLook empty;
    return state >= 0 && state < state_count ? m->looks[std::size_t(state)] : empty;
}

const ImageTextPushButton::StateLook& ImageTextPushButton::current_look() const { return state_look(state()); }

// The image decides the size, then the caption's text in the state's font. An animation does not
// count, so a look with nothing else gives 0 by 0.
Dimensions2<int> ImageTextPushButton::look_size() const
{
    const StateLook& look = current_look();
    if (look.image)
        return {look.image->GetWidth(), look.image->GetHeight()};
    if (!m->caption.empty() && look.font)
        return {look.font->string_width(m->caption), look.font->height()};
    return {0, 0};
}

std::shared_ptr<fw::Image> ImageTextPushButton::state_image(int state) const
{
    return state >= 0 && state < state_count ? m->looks[std::size_t(state)].image : nullptr;
}

void ImageTextPushButton::set_state_image(const std::shared_ptr<fw::Image>& image, int state)
{
    if (state >= 0 && state < state_count)
        m->looks[std::size_t(state)].image = image;
}

void ImageTextPushButton::set_caption(const std::wstring& caption)
{
    // A new text may be reported again if it has no font; setting the same text again does not
    // repeat the report.
    if (caption != m->caption)
        m->missing_font_reported = false;
    m->caption = caption;
}

const std::wstring& ImageTextPushButton::caption() const { return m->caption; }
bool ImageTextPushButton::is_auto_sized() const { return m->auto_size; }
Point2<int> ImageTextPushButton::centre() const { return m->centre; }

bool ImageTextPushButton::is_point_inside(const Point2<int>& p)
{
    // An animated state is hit by its picture, not its rectangle. The top byte of the pixel is its
    // alpha, so 0x01FFFFFF counts as inside and 0x00FFFFFF as outside.
    if (const auto& animation = current_look().animation)
        return (animation->get_pixel(p - absolute_position()) >> 24) > 0;
    return BasicButton::is_point_inside(p);
}

void ImageTextPushButton::on_update(float seconds)
{
    BasicButton::on_update(seconds);
    // Only the current state's animation advances; the others stand still until their state
    // returns.
    if (const auto& animation = current_look().animation)
        animation->update(seconds);
}

void ImageTextPushButton::on_draw(fw::Graphics& graphics)
{
    if (m->auto_size) {
        // The state, caption or image may have changed since the last frame, so the size is taken
        // anew. It has to be set before the position, which is computed from it.
        set_dimensions(look_size());
        const Dimensions2<int> size = dimensions();
        set_position({m->centre.x - size.x / 2, m->centre.y - size.y / 2});
    }
    const StateLook& look = current_look();
    const Dimensions2<int> size = dimensions();
    if (look.image)
        graphics.DrawImage(look.image, 0, 0, size.x, size.y);
    if (look.animation) {
        look.animation->set_position(0.0f, 0.0f);
        look.animation->render(graphics);
    }
    if (m->caption.empty())
        return;
    if (!look.font) {
        if (!m->missing_font_reported)
            korvo::soft_check_failed("!m->state_curr().font, base = ", skin_path());
        m->missing_font_reported = true;
        return;
    }
    // The font draws in destination pixels: the context's translation goes in by hand,
    // and the caption is kept inside the button.
    const int tx = int(graphics.trans_x), ty = int(graphics.trans_y);
    // The y passed on is the baseline, hence the added ascent. In a button of 100 by 40, a text 60
    // wide with font height 20 and ascent 15 gets x 20 and y 25. A text wider than the button gets
    // a negative x and is cut at both sides.
    const int x = (size.x - look.font->string_width(m->caption)) / 2;
    const int y = (size.y - look.font->height()) / 2 + look.font->ascent();
    look.font->DrawString(&graphics, x + tx, y + ty, m->caption, look.colour, fw::Rect{tx, ty, size.x, size.y});
}

void ImageTextPushButton::correct_position(Point2<int>& point)
{
    // The base goes first because it may change the point, and the centre must follow the final
    // one. Adding back the same half size that on_draw subtracts keeps the centre from drifting:
    // 100 - 15 = 85 and 85 + 15 = 100 for a width of 31.
    BasicButton::correct_position(point);
    if (m->auto_size) {
        const Dimensions2<int> size = look_size();
        m->centre = {point.x + size.x / 2, point.y + size.y / 2};
    }
}

void ImageTextPushButton::on_pressed()
{
    BasicButton::on_pressed();
    // The picture depends on the state, so each of these four handlers asks for a redraw once the
    // base has done its part.
    mark_dirty();
}

void ImageTextPushButton::on_unpressed()
{
    BasicButton::on_unpressed();
    mark_dirty();
}

void ImageTextPushButton::on_activated()
{
    BasicButton::on_activated();
    mark_dirty();
}

void ImageTextPushButton::on_deactivated()
{
    BasicButton::on_deactivated();
    mark_dirty();
}

} // namespace korvo::engine
