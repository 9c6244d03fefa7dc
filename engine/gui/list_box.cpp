// The skinned list box.
#include "engine/gui/list_box.h"

#include "framework/font.h"
#include "framework/graphics.h"
#include "imaging/images/image.h"
#include "engine/gui/scroll_bar.h"
#include "engine/gui/skin.h"
#include "engine/gui/widget_look.h"
#include "engine/gui/widget_registry.h"
#include "k/exception.h"

#include <vector>

namespace korvo::engine {

namespace {

impl::ListBoxRegistry& registry() { return impl::ListBoxRegistry::instance(); }

// The list's font, read before the list takes an id: a list that cannot be built
// leaves nothing in the registry.
std::shared_ptr<fw::Font> list_font(const std::string& p)
{
    // Runs as an argument of the base class constructor, so an exception here leaves before the
    // list's own members or its registry entry exist.
    const Skin* s = impl::look_skin("list box", p);
    if (!s) {
        const std::string message = "Font resource not found: " + p + "/font";
        throw_runtime_error(KORVO_HERE, message.c_str());
    }
    return s->font(p + "/font");
}

} // namespace

// Entries of full_texts match the list's lines index for index; add_line(), remove_line() and
// clear() change both sides together.
struct ListBox::Impl {
    std::string skin_path;
    std::shared_ptr<fw::Image> background;
    std::function<void(int)> on_double_click;
    std::function<void(int)> on_select;
    std::vector<std::wstring> full_texts;
    fw::Widget* parent = nullptr;
    ListBox* owner = nullptr;
    std::shared_ptr<ScrollBar> scroll_bar;
};

// The base starts with id 0 and no listener because the registry can only give an id to an
// existing object. Both are set in the body, before configure() adds the list to its parent and it
// can start to receive input.
ListBox::ListBox(fw::Widget* parent, const std::string& skin_path)
    : fw::ListWidget(0, list_font(skin_path), nullptr), m(std::make_unique<Impl>())
{
    m_id = registry().add(this);
    m_listener = &registry().listener();
    m->skin_path = skin_path;
    m->parent = parent;
    m->owner = this;
    configure(skin_path);
}

ListBox::~ListBox()
{
    // The id goes first: a callback that arrives during the rest of the teardown finds no list and
    // is ignored.
    registry().remove(id());
    // The list is taken out only of the container it was built for, and only while it still sits
    // there; the stored pointer is not followed otherwise.
    if (m->parent && parent() == m->parent)
        m->parent->RemoveWidget(this);
    // The bar takes itself off the list while the list is still whole.
    m->scroll_bar.reset();
}

void ListBox::configure(const std::string& p)
{
    if (const Skin* s = impl::look_skin("list box", p)) {
        const impl::LookRect r = impl::look_rect(*s, p);
        Resize(r.x, r.y, r.width, r.height);
        m->background = s->image_no_throw(p + "/background");
        impl::look_box_colors<fw::ListWidget>(
            *this, *s, p, bool(m->background),
            {{"/text", COLOR_TEXT}, {"/hilite", COLOR_HILITE}, {"/select", COLOR_SELECT}, {"/select_text", COLOR_SELECT_TEXT}});
    }
    // Added last, so the parent receives a list that already has its rectangle and colours.
    impl::add_to(m->parent, this);
}

// Lines are cut against the width at the moment they are added; a later change of width does not
// cut them again. Without a font the text stays whole.
std::wstring ListBox::fitted(const std::wstring& text) const
{
    const int limit = m_width - line_margin;
    if (!m_font || m_font->string_width(text) <= limit)
        return text;
    // The widths of the starts grow with their length: the longest start that fits is
    // found by halving, not by trying every length from the end.
    const std::wstring_view dots(ellipsis);
    auto width_of = [&](std::size_t n) {
        std::wstring candidate = text.substr(0, n);
        candidate += dots;
        return m_font->string_width(candidate);
    };
    // A start of low characters plus the dots fits, one of high characters does not; the full text
    // was already too wide without dots. With 10 pixels per character, a limit of 170 and 20
    // characters, the tries 10, 15, 12, 13, 14 end at low 14: 140 + 30 pixels.
    std::size_t low = 0, high = text.size(); // the answer lies in [low, high)
    // When not even the dots fit, they are returned anyway, so the line is never blank. This test
    // also establishes that low = 0 fits before the halving starts.
    if (width_of(0) > limit)
        return std::wstring(dots);
    while (high - low > 1) {
        const std::size_t mid = low + (high - low) / 2;
        if (width_of(mid) <= limit)
            low = mid;
        else
            high = mid;
    }
    return text.substr(0, low) + std::wstring(dots);
}

int ListBox::add_line(const std::wstring& text)
{
    m->full_texts.push_back(text);
    const int index = AddLine(fitted(text), false);
    update_scroll_bar();
    return index;
}

void ListBox::remove_line(int index)
{
    if (index < 0 || index >= GetLineCount())
        return;
    if (std::size_t(index) < m->full_texts.size())
        m->full_texts.erase(m->full_texts.begin() + index);
    RemoveLine(index);
    update_scroll_bar();
    if (GetLineCount() == 0)
        m_select_idx = -1;
    else if (m_select_idx >= GetLineCount())
        m_select_idx = GetLineCount() - 1;
}

void ListBox::clear()
{
    RemoveAll();
    m->full_texts.clear();
    update_scroll_bar();
}

std::wstring ListBox::full_text(int index) const
{
    return index >= 0 && std::size_t(index) < m->full_texts.size() ? m->full_texts[std::size_t(index)] : std::wstring();
}

void ListBox::set_on_select(std::function<void(int)> handler) { m->on_select = std::move(handler); }
void ListBox::set_on_double_click(std::function<void(int)> handler) { m->on_double_click = std::move(handler); }

// Compares the height all lines need with the list's height and acts only when the answer differs
// from the bar's presence. Adding, removing and clearing lines call it; code that resizes the list
// has to call it itself.
void ListBox::update_scroll_bar()
{
    const bool overflows = GetOptimalHeight() > m_height;
    if (overflows && !m->scroll_bar) {
        m->scroll_bar = create_scroll_bar();
        // create_scroll_bar() is virtual and may answer null; the list then goes without a bar,
        // and the next update tries again.
        if (m->scroll_bar)
            m->scroll_bar->attach(this);
    } else if (!overflows && m->scroll_bar) {
        m->scroll_bar.reset();
    }
}

ScrollBar* ListBox::scroll_bar() const { return m->scroll_bar.get(); }
const std::string& ListBox::skin_path() const { return m->skin_path; }
const std::shared_ptr<fw::Image>& ListBox::background() const { return m->background; }

std::shared_ptr<ScrollBar> ListBox::create_scroll_bar() { return std::make_shared<ScrollBar>(m->skin_path + "/scrollbar"); }

void ListBox::on_line_clicked(int index)
{
    MarkDirty();
    // Selected before the handler runs, so a handler that asks for selected_index() gets the
    // clicked line.
    SetSelect(index);
    if (m->on_select)
        m->on_select(index);
}

// Leaves the selection as it is; only a single click sets it here.
void ListBox::on_line_double_clicked(int index)
{
    if (m->on_double_click)
        m->on_double_click(index);
}

void ListBox::on_hilite_changed() { MarkDirty(); }

void ListBox::Draw(fw::Graphics* g)
{
    // The image goes first because the base class draws the lines over it.
    if (m->background)
        g->DrawImage(m->background.get(), 0.0f, 0.0f);
    fw::ListWidget::Draw(g);
}

void ListBox::MouseLeave()
{
    fw::ListWidget::MouseLeave();
    MarkDirty();
}

namespace impl {

void LBListener::ListClicked(int id, int line, int click_count)
{
    // The listener is shared and knows lists only by id, so an id whose list has been removed ends
    // here. Click counts other than 1 and 2 are ignored.
    ListBox* list = registry().find(id);
    if (!list)
        return;
    if (click_count == 1)
        list->on_line_clicked(line);
    else if (click_count == 2)
        list->on_line_double_clicked(line);
}

void LBListener::ListHiliteChanged(int id, int, int)
{
    if (ListBox* list = registry().find(id))
        list->on_hilite_changed();
}

} // namespace impl

} // namespace korvo::engine
