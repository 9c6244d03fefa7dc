// Tooltips: the nine-part frame drawn as a scene animation, the layout around the
// content, mirroring, and the text tooltip.
#include "engine/gui/tooltip.h"

#include "framework/app_base.h"
#include "framework/font.h"
#include "imaging/images/image.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"
#include "k/io/file.h"
#include "k/profiler.h"
#include "engine/a3d/scene.h"
#include "engine/gui/skin.h"
#include "engine/gui/static_text.h"
#include "engine/gui/text_spot.h"
#include "engine/properties/property_holders.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace korvo::engine {

using korvo::math::Dimensions2;
using korvo::math::Point2;

namespace {

// The parts in the order of the frame's table; they are made (and drawn) in make_order.
enum Part { left_top, top, right_top, left, center, right, left_bottom, bottom, right_bottom, part_count };
// Indexed by Part, so the names must stay in the order of the enum. The same strings name the
// scene objects and are what part_rect and part_placement look up.
constexpr std::array<const char*, part_count> part_names = {"left_top", "top",         "right_top",
                                                            "left",     "center",      "right",
                                                            "left_bottom", "bottom", "right_bottom"};
// Edges and centre come first and the corners last, so a corner lies later in the animation's
// object list than the stretched parts it touches.
constexpr std::array<Part, part_count> make_order = {left,      top,       right,       bottom,      center,
                                                     left_top, right_top, left_bottom, right_bottom};

// An unknown name gives -1, which the callers must test before they index a table; part_rect and
// part_placement turn it into an empty PartRect.
int part_index(const std::string& name)
{
    for (int i = 0; i < part_count; ++i)
        if (name == part_names[std::size_t(i)])
            return i;
    return -1;
}

// Paddings and their sums are rounded this way: a conversion that truncates toward
// zero, so a negative value grows by one.
int rounded(double p) { return int(p + 0.5); }

void set_transform(a3d::Object& object, float x, float y, float sx, float sy)
{
    // The three values and the composed matrix are written together, so that the result matrix
    // never disagrees with the position and scale stored beside it.
    auto& t = object.transformation();
    t.set_position_value({x, y, 0.f});
    t.set_rotation_value(math::QuaternionF());
    t.set_scale_value({sx, sy, 1.f});
    t.set_result_matrix(t.compose(t.position_value(), t.rotation_value(), t.scale_value()));
}

// Six white vertices and six indices: two triangles with their own vertices.
void add_quad(a3d::Mesh& mesh, float l, float t, float r, float b, float u0, float v0, float u1, float v1)
{
    // The index count serves as the number of the next vertex. That holds because each quad adds
    // six of both: a second quad in the same mesh would start at 6.
    const auto n = std::uint16_t(mesh.indices().size());
    auto vertex = [](float x, float y, float u, float v) {
        a3d::Vertex out;
        out.position = {x, y, 0.f};
        out.u = u;
        out.v = v;
        return out;
    };
    auto& vs = mesh.vertices();
    vs.push_back(vertex(l, t, u0, v0));
    vs.push_back(vertex(l, b, u0, v1));
    vs.push_back(vertex(r, t, u1, v0));
    vs.push_back(vertex(r, b, u1, v1));
    vs.push_back(vertex(r, t, u1, v0));
    vs.push_back(vertex(l, b, u0, v1));
    // The triangles are left-top, right-top, left-bottom and right-bottom, left-bottom, right-top,
    // which wind the same way round. Reordering the vertices above means reordering these indices
    // too.
    for (int k : {0, 2, 1, 3, 5, 4})
        mesh.indices().push_back(std::uint16_t(n + k));
}

} // namespace

int application_width()
{
    if (const fw::AppBase* base = fw::AppBase::instance())
        return base->logical_width();
    return 1024;
}

// ---- Tooltip ----

struct Tooltip::Impl {
    // The tooltip is still under construction when Impl is made, so the Impl constructor only
    // stores this reference and calls nothing on it.
    Tooltip& owner;
    float borders[4] = {0, 0, 0, 0}; // left, top, right, bottom
    // In the order of borders, but as seen on screen: a flip swaps two of these, while borders
    // keep describing the unmirrored image.
    int paddings[4] = {0, 0, 0, 0};
    std::shared_ptr<fw::Image> frame_image;
    std::shared_ptr<Control> content;
    std::string skin_path;
    bool flipped_h = false, flipped_v = false;
    math::Matrix4 mirror;
    // The cut of each part in pixels of the frame image, valid for the borders that build_frame
    // last used.
    std::array<PartRect, part_count> rects{};
    // The same struct with another meaning: x and y are the centre of the part in the tooltip,
    // width and height its stretch factors. All zero until place_parts has run.
    std::array<PartRect, part_count> placements{};
    std::array<std::shared_ptr<a3d::Object>, part_count> parts{};
    // The parts have to be placed again, because the size changed or the objects are new.
    bool mesh_dirty = true;
    // The cuts no longer fit the borders; update_frame then builds the whole frame anew.
    bool borders_changed = true;
    // The content has to be laid out again; it stays set while there is no content.
    bool layout_dirty = true;
    std::shared_ptr<a3d::Animation> animation;
    // Last: their updaters reach the fields above.
    std::unique_ptr<EnginePropertyHolder> border_properties;
    std::unique_ptr<EnginePropertyHolder> padding_properties;

    // Borders are read before paddings, because a padding without a value of its own falls back to
    // the border already read. The updaters only store the value and set a flag; the work waits
    // for the next update_frame.
    Impl(Tooltip& owner_, const std::string& path, const std::string& manager_id) : owner(owner_), skin_path(path)
    {
        using korvo::properties::make_updater;
        static const char* const sides[4] = {"left", "top", "right", "bottom"};
        // The skin of the manager's file gives the frame's borders and paddings until the
        // layout editor has changed them, as it gives a control its place and size.
        const Skin* values = manager_id == lang_property_manager_id     ? skin()
                             : manager_id == common_property_manager_id ? common_skin()
                                                                        : nullptr;
        // With any other manager id there is no skin to ask, and the fallback is used directly.
        auto from_skin = [&](const char* node, const char* side, float fallback) {
            return values ? values->float_value(path + node, side, fallback) : fallback;
        };
        border_properties = std::make_unique<EnginePropertyHolder>(path + "/border", manager_id);
        // The index of a side here is its index in borders and paddings: 0 left, 1 top, 2 right, 3
        // bottom.
        for (int side = 0; side < 4; ++side)
            borders[side] = border_properties->get_float(sides[side], from_skin("/border", sides[side], 0.f),
                                                         make_updater<float>([this, side](const float& v) {
                borders[side] = v;
                borders_changed = true;
            }));
        padding_properties = std::make_unique<EnginePropertyHolder>(path + "/padding", manager_id);
        // A left border of 7.6 with no left padding in the skin gives a left padding of int(7.6 +
        // 0.5) = 8.
        for (int side = 0; side < 4; ++side)
            paddings[side] = padding_properties->get_int(
                sides[side], rounded(from_skin("/padding", sides[side], borders[side])),
                make_updater<int>([this, side](const int& v) {
                    layout_dirty = true;
                    // A mirrored frame has swapped its paddings: the property of a side
                    // belongs to the other one.
                    int to = side;
                    // 2 - side exchanges left and right (0 and 2); below, 4 - side exchanges top
                    // and bottom (1 and 3).
                    if (flipped_h && (side == 0 || side == 2))
                        to = 2 - side;
                    if (flipped_v && (side == 1 || side == 3))
                        to = 4 - side;
                    paddings[to] = v;
                }));
        // The image comes from skin() whichever manager id was given, even when the borders come
        // from common_skin(). Without an image frame_image stays null, and the tooltip has no
        // frame to draw.
        if (const Skin* s = skin())
            if (std::shared_ptr<fw::Image> image = s->image_no_throw(path)) {
                auto view = std::make_shared<fw::Image>();
                view->set_atlas_rect(image, fw::Rect{0, 0, image->GetWidth(), image->GetHeight()});
                frame_image = std::move(view);
            }
    }

    // The quad is built around the origin, so that the object's position is the centre of the part
    // and a stretch grows it evenly to both sides. Every part uses the whole frame image as its
    // texture and picks its cut by texture coordinates: x 16 in an image 64 wide becomes u 0.25.
    void make_part(Part part, float x, float y, const PartRect& r)
    {
        auto object = std::make_shared<a3d::Object>();
        object->set_name(part_names[std::size_t(part)]);
        object->set_kind(a3d::Object::static_mesh);
        a3d::Material& material = object->material();
        material.diffuse_map().set_image(frame_image);
        material.diffuse_map().set_texture_matrix(math::Matrix4());
        material.set_alpha(1.f);
        material.set_draw_mode(0);
        material.set_color(fw::Color(255, 255, 255, 255));
        // A mirrored frame turns its triangles over.
        material.set_two_sided(true);
        const float W = float(frame_image->GetWidth()), H = float(frame_image->GetHeight());
        // A part of no area (a border of 0) covers nothing of the image and draws nothing.
        if (r.width > 0 && r.height > 0 && W > 0 && H > 0)
            add_quad(object->mesh(), -r.width / 2, -r.height / 2, r.width / 2, r.height / 2, r.x / W, r.y / H,
                     r.x / W + r.width / W, r.y / H + r.height / H);
        // The y of the centre and the y scale are both negated, here and in place_part. Changing
        // only one of them would part the picture's orientation from its place.
        set_transform(*object, x, -y, 1.f, -1.f);
        // The animation and parts share the object, so place_part can move it without searching
        // the animation.
        animation->objects().push_back(object);
        parts[std::size_t(part)] = std::move(object);
    }

    // Starts the frame over: new cuts, new objects, new animation. The image arrives as a copy of
    // the pointer, so update_frame can pass frame_image itself to rebuild with changed borders.
    void build_frame(std::shared_ptr<fw::Image> image)
    {
        frame_image = std::move(image);
        parts = {};
        if (!frame_image) {
            animation.reset();
            return;
        }
        animation = std::make_shared<a3d::Animation>();
        const float bl = borders[0], bt = borders[1], br = borders[2], bb = borders[3];
        const float W = float(frame_image->GetWidth()), H = float(frame_image->GetHeight());
        // What the borders leave for the middle. An image of 64 x 48 with borders 10, 8, 12, 6
        // leaves 42 x 34, so the centre is cut at (10, 8) and the right strip at x 52. Borders
        // wider than the image make this negative; make_part then adds no quad and place_parts
        // gives a factor of 0.
        const float mw = W - (bl + br), mh = H - (bt + bb);
        rects[left_top] = {0, 0, bl, bt};
        rects[top] = {bl, 0, mw, bt};
        rects[right_top] = {W - br, 0, br, bt};
        rects[left] = {0, bt, bl, mh};
        rects[center] = {bl, bt, mw, mh};
        rects[right] = {W - br, bt, br, mh};
        rects[left_bottom] = {0, H - bb, bl, bb};
        rects[bottom] = {bl, H - bb, mw, bb};
        rects[right_bottom] = {W - br, H - bb, br, bb};
        for (int i = 0; i < part_count; ++i) {
            const Part part = make_order[std::size_t(i)];
            const float at = i < 6 ? 100.f : 30.f; // replaced before the first draw
            make_part(part, at, at, rects[std::size_t(part)]);
        }
        // The new objects stand at provisional positions until place_parts has run.
        mesh_dirty = true;
        borders_changed = false;
    }

    // Takes the centre in tooltip pixels, y downwards, and the stretch factors. It records them
    // unnegated for part_placement and negates y only for the scene object.
    void place_part(Part part, float cx, float cy, float sx, float sy)
    {
        placements[std::size_t(part)] = {cx, cy, sx, sy};
        if (const auto& object = parts[std::size_t(part)])
            set_transform(*object, cx, -cy, sx, -sy);
    }

    // Needs an animation and the cuts of the last build_frame, which update_frame sees to before
    // calling it. Each centre is the part's near edge plus half its stretched length, since the
    // quads are centred on their origin.
    void place_parts()
    {
        const auto size = owner.dimensions();
        const float w = float(size.x), h = float(size.y);
        const float bl = borders[0], bt = borders[1], br = borders[2], bb = borders[3];
        auto pw = [&](Part p) { return rects[std::size_t(p)].width; };
        auto ph = [&](Part p) { return rects[std::size_t(p)].height; };
        // A stretch over a part of no size stays 0: the part has nothing to draw.
        auto factor = [](float length, float natural) { return natural > 0 ? length / natural : 0.f; };
        place_part(left_top, pw(left_top) / 2, ph(left_top) / 2, 1, 1);
        place_part(right_top, w - pw(right_top) + pw(right_top) / 2, ph(right_top) / 2, 1, 1);
        place_part(left_bottom, pw(left_bottom) / 2, h - ph(left_bottom) + ph(left_bottom) / 2, 1, 1);
        // The width of right_top and the height of left_bottom stand in for this corner's own;
        // they are equal, as both cuts use the same right and bottom border.
        place_part(right_bottom, w - pw(right_top) + pw(right_bottom) / 2,
                   h - ph(left_bottom) + ph(right_bottom) / 2, 1, 1);
        {
            // The factor across the strip is 1 while the cut is as wide as the border; the strip
            // grows only along its length.
            const float sx = factor(bl, pw(left)), sy = factor(h - (bt + bb), ph(left));
            place_part(left, sx * pw(left) / 2, bt + sy * ph(left) / 2, sx, sy);
        }
        {
            // In a tooltip 200 wide, with borders 10 and 12 and a middle cut of 42, the top is
            // stretched by 178 / 42, about 4.24, and centred at x = 10 + 89 = 99.
            const float sx = factor(w - (bl + br), pw(top)), sy = factor(bt, ph(top));
            place_part(top, bl + sx * pw(top) / 2, sy * ph(top) / 2, sx, sy);
        }
        {
            const float sx = factor(br, pw(right)), sy = factor(h - (bt + bb), ph(right));
            place_part(right, w - br + sx * pw(right) / 2, bt + sy * ph(right) / 2, sx, sy);
        }
        {
            const float sx = factor(w - (bl + br), pw(bottom)), sy = factor(bb, ph(bottom));
            place_part(bottom, bl + sx * pw(bottom) / 2, h - bb + sy * ph(bottom) / 2, sx, sy);
        }
        {
            const float sx = factor(w - (bl + br), pw(center)), sy = factor(h - (bt + bb), ph(center));
            place_part(center, bl + sx * pw(center) / 2, bt + sy * ph(center) / 2, sx, sy);
        }
        mesh_dirty = false;
        // The objects were moved directly, so bounds the animation worked out earlier no longer
        // fit.
        animation->invalidate_bounds();
    }

    // The parts are placed as if unmirrored, and this matrix turns the whole drawing over. It
    // depends on the tooltip's size, so it must be made after any layout.
    void rebuild_mirror()
    {
        mirror = math::Matrix4();
        if (!flipped_h && !flipped_v)
            return;
        // The drawing has already moved the vertices half a pixel up and left onto the
        // pixel centres: the frame so spans -0.5 .. w - 0.5 and mirrors about its middle.
        const auto size = owner.dimensions();
        const float cx = float(size.x) / 2 - 0.5f, cy = float(size.y) / 2 - 0.5f;
        // Read from left to right: the middle goes to the origin, is flipped and goes back. For a
        // width of 200 cx is 99.5, so the left end -0.5 becomes -100, then 100, then 199.5, the
        // right end.
        mirror = math::Matrix4::translation({-cx, -cy, 0.f}) *
                 math::Matrix4::diagonal(flipped_h ? -1.f : 1.f, flipped_v ? -1.f : 1.f, 1.f, 1.f) *
                 math::Matrix4::translation({cx, cy, 0.f});
    }
};

Tooltip::Tooltip(const std::string& skin_path, const std::string& property_manager_id)
    : m(std::make_unique<Impl>(*this, skin_path, property_manager_id))
{
    m->build_frame(m->frame_image);
}

// The delegated constructor has finished by the time set_content runs, so m and the frame exist
// when the content is laid out.
Tooltip::Tooltip(const std::string& skin_path, std::shared_ptr<Control> content, const std::string& property_manager_id)
    : Tooltip(skin_path, property_manager_id)
{
    set_content(std::move(content));
}

Tooltip::~Tooltip()
{
    if (widget()->widget_manager())
        hide();
}

void Tooltip::set_content(std::shared_ptr<Control> content)
{
    if (content)
        add_child(content.get());
    // The child is added by bare pointer; this share is what the tooltip itself holds of the
    // content. A null content leaves the size as it was, since layout then returns at once.
    m->content = std::move(content);
    layout();
}

const std::shared_ptr<Control>& Tooltip::content() const { return m->content; }

// Not virtual: code in Tooltip always runs this version, even for a TextTooltip, which has a
// layout of its own.
void Tooltip::layout()
{
    if (!m->content)
        return;
    const int* p = m->paddings;
    m->content->set_position({rounded(p[0]), rounded(p[1])});
    const auto c = m->content->dimensions();
    // Content 100 wide with paddings 10 and 12 gives 122. Content 5 wide with paddings of 0 and
    // borders 10 and 12 gives 22, so that the corners do not overlap.
    set_dimensions({std::max(c.x + rounded(p[0] + p[2]), rounded(m->borders[0] + m->borders[2])),
                    std::max(c.y + rounded(p[1] + p[3]), rounded(m->borders[1] + m->borders[3]))});
    m->mesh_dirty = true;
    m->layout_dirty = true;
}

// The paddings are swapped before layout, which places the content by them: with 10 left and 30
// right the content moves from x 10 to x 30. A second flip restores everything.
void Tooltip::flip_horizontal()
{
    std::swap(m->paddings[0], m->paddings[2]);
    m->flipped_h = !m->flipped_h;
    m->mesh_dirty = true;
    layout();
}

void Tooltip::flip_vertical()
{
    // Only the paddings change sides. The borders still describe the image, which the mirror
    // matrix turns over as a whole.
    std::swap(m->paddings[1], m->paddings[3]);
    m->flipped_v = !m->flipped_v;
    m->mesh_dirty = true;
    layout();
}

bool Tooltip::is_flipped_horizontal() const { return m->flipped_h; }
bool Tooltip::is_flipped_vertical() const { return m->flipped_v; }
int Tooltip::padding_left() const { return m->paddings[0]; }
int Tooltip::padding_top() const { return m->paddings[1]; }
int Tooltip::padding_right() const { return m->paddings[2]; }
int Tooltip::padding_bottom() const { return m->paddings[3]; }
float Tooltip::border_left() const { return m->borders[0]; }
float Tooltip::border_top() const { return m->borders[1]; }
float Tooltip::border_right() const { return m->borders[2]; }
float Tooltip::border_bottom() const { return m->borders[3]; }

void Tooltip::set_frame_image(std::shared_ptr<fw::Image> image) { m->build_frame(std::move(image)); }
const std::shared_ptr<fw::Image>& Tooltip::frame_image() const { return m->frame_image; }

Tooltip::PartRect Tooltip::part_rect(const std::string& name) const
{
    const int i = part_index(name);
    return i < 0 ? PartRect{} : m->rects[std::size_t(i)];
}

Tooltip::PartRect Tooltip::part_placement(const std::string& name) const
{
    const int i = part_index(name);
    return i < 0 ? PartRect{} : m->placements[std::size_t(i)];
}

// Counts paddings and content but not the borders, so for small content it can be less than the
// size layout sets.
Dimensions2<int> Tooltip::preferred_size() const
{
    const int* p = m->paddings;
    Dimensions2<int> size{rounded(p[0] + p[2]), rounded(p[1] + p[3])};
    if (m->content)
        size += m->content->dimensions();
    return size;
}

Point2<int> Tooltip::tail_offset(int d) const
{
    const auto size = dimensions();
    // For a size of 200 x 50 and d = 30 the offset is (-170, -50): the tooltip ends 30 to the
    // right of the point and its bottom edge is level with it. Flipped both ways it is (-30, 0):
    // the left edge lies 30 before the point and the top edge level with it.
    return {m->flipped_h ? -d : d - size.x, m->flipped_v ? 0 : -size.y};
}

// Uses the size and flips of this moment; a later change of content or a flip does not move the
// tooltip back to the point.
void Tooltip::place_tail_at(const Point2<int>& point, int d) { set_position(point + tail_offset(d)); }

void Tooltip::set_offset(const Point2<int>& offset) { m_offset = offset; }
const Point2<int>& Tooltip::offset() const { return m_offset; }

bool Tooltip::is_shown() const
{
    // A widget without a manager counts as not shown.
    const fw::WidgetManager* manager = widget()->widget_manager();
    return manager && manager->popup() == widget();
}

void Tooltip::hide()
{
    // Only this tooltip's own pop-up: another pop-up of the manager stays.
    if (fw::WidgetManager* manager = widget()->widget_manager(); manager && manager->popup() == widget())
        manager->RemovePopup();
}

// The order matters: borders first, since a rebuild gives new cuts; then the layout, which may
// change the size; then the mirror and the parts, which are computed from that size.
void Tooltip::update_frame()
{
    if (m->borders_changed)
        m->build_frame(m->frame_image);
    // Without a frame nothing below runs, so a change to the content waits in the flags and the
    // remembered position and size.
    if (!m->animation)
        return;
    if (m->content) {
        const auto p = m->content->position();
        const auto d = m->content->dimensions();
        // Notices content that was moved or resized directly. As layout puts moved content back at
        // the paddings, the next call sees a difference once more, lays out again and then
        // settles.
        if (p != m_content_position || d != m_content_dimensions) {
            m_content_position = p;
            m_content_dimensions = d;
            m->mesh_dirty = true;
            m->layout_dirty = true;
        }
    }
    if (m->layout_dirty && m->content) {
        layout();
        // Cleared after layout, which sets the flag itself; cleared before it, the flag would stay
        // set and every draw would lay out again.
        m->layout_dirty = false;
    }
    m->rebuild_mirror();
    if (m->mesh_dirty)
        m->place_parts();
}

void Tooltip::on_draw(fw::Graphics& graphics)
{
    korvo::ProfileScope scope("Tooltip::on_draw");
    if (!m->animation)
        return;
    // The size, the mirror and the placements must be current before render reads them.
    update_frame();
    m->animation->render(graphics, m->mirror, 0.f, fw::Color(255, 255, 255, 255), -1, -1);
}

// ---- TextTooltip ----

struct TextTooltip::Impl {
    // Made together with Impl, so it exists before the first layout, which hands it to the base
    // class as the content.
    std::shared_ptr<StaticText> text = std::make_shared<StaticText>();
    std::shared_ptr<fw::Font> font;
    int text_width = 0;
    std::function<void()> on_click;
};

TextTooltip::TextTooltip(const std::string& skin_path, const std::wstring& text)
    : TextTooltip(skin_path, nullptr, text)
{
}

// The borders and paddings belong to the common property manager, while text, font and colour are
// taken from skin(). Without a skin the given text is shown as it is, with the given font.
TextTooltip::TextTooltip(const std::string& skin_path, std::shared_ptr<fw::Font> font, const std::wstring& text)
    : Tooltip(skin_path, common_property_manager_id), m(std::make_unique<Impl>())
{
    m->text->set_position({padding_left(), padding_top()});
    const Skin* s = skin();
    std::wstring shown = text;
    if (s) {
        if (text.empty())
            shown = s->text(skin_path + "/text");
        else if (const std::string key = korvo::narrow(text); s->text_exist(key))
            shown = s->text(key);
    }
    m->text->set_text(shown);
    // A font that was passed in wins; the skin is asked only when there is none.
    if (!font && s)
        font = s->font_no_throw(skin_path + "/font");
    m->font = font;
    m->text->set_font(std::move(font));
    if (s)
        m->text->set_color(s->color(skin_path + "/text"));
    // Last, because the size of the text depends on the words and the font set above.
    layout();
}

// Defined here, where Impl is a complete type, as the unique_ptr needs it to be in order to delete
// it.
TextTooltip::~TextTooltip() = default;

// Wraps the text first and then sizes the tooltip around the result. set_content also runs
// Tooltip::layout, which marks the frame for the next draw.
void TextTooltip::layout()
{
    // With an application 1200 wide and no text_width the text wraps at 400.
    const int wrap = m->text_width ? m->text_width : application_width() / 3;
    // The height of 0 is only a start; the dimensions are read back after fit_to_text.
    m->text->set_dimensions({wrap, 0});
    m->text->fit_to_text();
    set_content(m->text);
    m->text->set_position({padding_left(), padding_top()});
    const auto size = m->text->dimensions();
    // Text plus paddings, without regard to the borders; the next update_frame with a frame runs
    // Tooltip::layout, which applies the borders as the least size.
    set_dimensions({size.x + padding_left() + padding_right(), size.y + padding_top() + padding_bottom()});
}

const std::wstring& TextTooltip::text() const { return m->text->text(); }
StaticText& TextTooltip::static_text() { return *m->text; }

void TextTooltip::set_text_width(int width)
{
    // A width of 0 returns to wrapping at a third of the application's width.
    m->text_width = width;
    layout();
}

int TextTooltip::text_width() const { return m->text_width; }
void TextTooltip::set_on_click(std::function<void()> handler) { m->on_click = std::move(handler); }

EventResult TextTooltip::on_pre_event(const events::Event& event)
{
    // Answers true for every SelectPressEvent, wherever it lies; position, handler and consumption
    // are tested in on_event.
    return EventResult(dynamic_cast<const SelectPressEvent*>(&event) != nullptr);
}

EventResult TextTooltip::on_event(const events::Event& event)
{
    const auto* press = dynamic_cast<const SelectPressEvent*>(&event);
    // A press that is already consumed, lies outside or finds no handler is answered with false,
    // and true is returned only after the handler has run. The null test comes first because the
    // other tests read press.
    if (!press || press->is_consumed() || !m->on_click || !is_point_inside(press->position()))
        return EventResult(false);
    m->on_click();
    return EventResult(true);
}

std::shared_ptr<TextTooltip> make_text_tooltip(const std::string& skin_path, const std::wstring& text)
{
    return std::make_shared<TextTooltip>(skin_path, text);
}

std::shared_ptr<TextTooltip> make_text_tooltip(const std::string& skin_path, std::shared_ptr<fw::Font> font,
                                               const std::wstring& text)
{
    // A null font is allowed and means the skin's font at skin_path + "/font".
    return std::make_shared<TextTooltip>(skin_path, std::move(font), text);
}

} // namespace korvo::engine
