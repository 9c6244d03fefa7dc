// The skinned scroll bar and its arrow buttons.
#include "engine/gui/scroll_bar.h"

#include "framework/graphics.h"
#include "imaging/images/image.h"
#include "framework/list_widget.h"
#include "engine/gui/skin.h"
#include "engine/gui/widget_look.h"

namespace korvo::engine {

namespace {

// The values index the three-image arrays of the buttons and the thumb, so the suffix lists handed
// to read_looks must keep this order.
enum Look { normal = 0, active = 1, selected = 2 };

// The looks under the node with the suffixes; the first one missing ends the reading.
void read_looks(const std::string& node, const char* const (&suffixes)[3], std::shared_ptr<fw::Image> (&looks)[3])
{
    // Without a skin no look is touched, and the arrays stay as the caller had them, empty for a
    // widget under construction.
    const Skin* s = impl::look_skin("scroll bar", node);
    if (!s)
        return;
    for (int i = 0; i < 3; ++i) {
        looks[i] = s->image_no_throw(node + suffixes[i]);
        if (!looks[i])
            return;
    }
}

} // namespace

// ---- the arrows ----

void ScrollBarButton::BL::ButtonPress(int)
{
    ScrollBar* bar = m_button->bar();
    if (!bar || !bar->list())
        return;
    const int type = m_button->type();
    // Even types raise the value by one and odd types lower it: at value 5, type 2 asks for 6 and
    // type 1 asks for 4.
    if (type == 2 || type == 4)
        bar->SetValue(bar->GetValue() + 1);
    else if (type == 1 || type == 3)
        bar->SetValue(bar->GetValue() - 1);
}

ScrollBarButton::ScrollBarButton(ScrollBar* bar, int type, const std::string& skin_path)
    : fw::ScrollbuttonWidget(type, nullptr, type), m_bar(bar), m_listener(this)
{
    set_button_listener(&m_listener);
    static const char* const suffixes[3] = {"/normal", "/active", "/selected"};
    read_looks(skin_path, suffixes, m_images);
    m_current = m_images[normal];
    // Only the normal image sets the button's size. Without it the button keeps the framework's
    // size and Draw falls back to the framework's drawing.
    if (m_current)
        Resize(0, 0, m_current->GetWidth(), m_current->GetHeight());
    if (bar)
        bar->AddWidget(this);
}

ScrollBarButton::~ScrollBarButton() = default;

void ScrollBarButton::show(int look)
{
    // Images are compared, not look numbers, so a change between two empty looks causes no redraw.
    // Moving to a look without an image empties m_current, and the framework then draws the
    // button.
    if (m_current == m_images[look])
        return;
    m_current = m_images[look];
    MarkDirty();
}

void ScrollBarButton::Draw(fw::Graphics* g)
{
    if (m_current)
        g->DrawImage(m_current.get(), 0.0f, 0.0f);
    else
        fw::ScrollbuttonWidget::Draw(g);
}

void ScrollBarButton::MouseEnter()
{
    show(active);
    fw::ScrollbuttonWidget::MouseEnter();
}

void ScrollBarButton::MouseLeave()
{
    show(normal);
    fw::ScrollbuttonWidget::MouseLeave();
}

void ScrollBarButton::MouseDown(int x, int y, int click_code)
{
    show(selected);
    fw::ScrollbuttonWidget::MouseDown(x, y, click_code);
}

void ScrollBarButton::MouseUp(int x, int y, int click_code)
{
    show(active);
    fw::ScrollbuttonWidget::MouseUp(x, y, click_code);
}

// ---- the bar ----

void ScrollBar::SBListener::ScrollPosition(int id, double position)
{
    if (list)
        list->ScrollPosition(id, position);
}

ScrollBar::ScrollBar(const std::string& p)
    : fw::ScrollbarWidget(0, nullptr), m_listener(std::make_shared<SBListener>())
{
    set_scroll_listener(m_listener.get());
    if (const Skin* s = impl::look_skin("scroll bar", p)) {
        const impl::LookRect r = impl::look_dimensions(*s, p);
        Resize(0, 0, r.width, r.height);
        // The height stays -1 when the skin gives none. The other methods test for that value to
        // leave the thumb's size to the framework.
        if (s->value_exist(p + "/thumb", "dimensions"))
            m_thumb_height = impl::look_dimensions(*s, p + "/thumb").height;
        m_background = s->image_no_throw(p + "/background");
    }
    m_up = std::make_unique<ScrollBarButton>(this, 1, p + "/buttons/up");
    m_down = std::make_unique<ScrollBarButton>(this, 2, p + "/buttons/down");
    SetButtons(m_up.get(), m_down.get());
    static const char* const suffixes[3] = {"/thumb_normal", "/thumb_active", "/thumb_selected"};
    read_looks(p, suffixes, m_thumbs);
    // The thumb images are used only as a full set. show_thumb does nothing while m_current_thumb
    // is empty, so it can never switch to a missing image.
    if (m_thumbs[normal] && m_thumbs[active] && m_thumbs[selected])
        m_current_thumb = m_thumbs[normal];
}

ScrollBar::~ScrollBar()
{
    // This comes first because detaching still needs the listener and the bar as a working child
    // widget of the list.
    detach_from_list();
    // The arrows go before the widget they belong to.
    SetButtons(nullptr, nullptr);
    m_up.reset();
    m_down.reset();
}

void ScrollBar::detach_from_list()
{
    fw::ListWidget* old = m_listener->list;
    if (!old)
        return;
    // Cleared before the list is touched, so a scroll notice sent during the removal finds no list
    // and is dropped.
    m_listener->list = nullptr;
    old->RemoveWidget(this);
    // The list may have been given another bar since, and that one must stay.
    if (old->scrollbar() == this)
        old->SetScrollbar(nullptr);
    // Without the bar the list keeps a first line that it can reach by itself.
    old->set_position(old->position());
}

void ScrollBar::ListGone(fw::Widget* list)
{
    // Just forgets the pointer and makes no call on the list. A notice about some other widget
    // changes nothing.
    if (m_listener->list == list)
        m_listener->list = nullptr;
}

void ScrollBar::attach(fw::ListWidget* list)
{
    // Runs even for a null list, so attach(nullptr) serves as a plain detach.
    detach_from_list();
    if (!list)
        return;
    // A bar without a height from the skin is as high as the list.
    const int height = m_height > 0 ? m_height : list->m_height;
    // Right-aligned inside the list: a bar 16 wide in a list 200 wide is placed at x = 184.
    Resize(list->m_width - m_width, 0, m_width, height);
    SetMaxValue(list->GetLineCount());
    SetPageSize(list->page_size());
    list->SetScrollbar(this);
    // Set after the maximum and page size, so value changes caused by those calls do not scroll
    // the list. The ScrollPosition call at the end then brings it to the bar's value once.
    m_listener->list = list;
    list->AddWidget(this);
    list->ScrollPosition(id(), GetValue());
}

bool ScrollBar::on_thumb(int x, int y) const
{
    if (m_thumb_height == -1)
        return false;
    const int top = GetThumbPosition();
    // The lower edge is exclusive: a thumb at 40 with height 20 is hit for y from 40 to 59.
    return x >= 0 && x < m_width && y >= top && y < top + m_thumb_height;
}

void ScrollBar::show_thumb(int look)
{
    if (!m_current_thumb || m_current_thumb == m_thumbs[look])
        return;
    m_current_thumb = m_thumbs[look];
    MarkDirty();
}

void ScrollBar::Update()
{
    fw::ScrollbarWidget::Update();
    // MouseMove picks the active or normal look even during a drag, so the selected look is
    // restored here on every update.
    if (m_thumb_height != -1 && is_thumb_dragged())
        show_thumb(selected);
}

void ScrollBar::Draw(fw::Graphics* g)
{
    if (!m_background) {
        fw::ScrollbarWidget::Draw(g);
        return;
    }
    g->DrawImage(m_background.get(), 0.0f, 0.0f);
    if (AtScrollable())
        DrawThumb(g, 0, GetThumbPosition(), m_width, GetThumbSize());
}

void ScrollBar::MouseLeave()
{
    // A drag may carry the pointer off the bar, and the thumb keeps its look until the drag ends.
    if (!is_thumb_dragged())
        show_thumb(normal);
}

void ScrollBar::MouseMove(int x, int y) { show_thumb(on_thumb(x, y) ? active : normal); }

void ScrollBar::MouseDown(int x, int y, int click_code) { fw::ScrollbarWidget::MouseDown(x, y, click_code); }

void ScrollBar::MouseUp(int x, int y, int click_code)
{
    fw::ScrollbarWidget::MouseUp(x, y, click_code);
    // Chosen after the framework has handled the release, so the test uses the thumb's position as
    // that left it.
    show_thumb(on_thumb(x, y) ? active : normal);
}

void ScrollBar::DrawThumb(fw::Graphics* g, int x, int y, int width, int height)
{
    if (m_current_thumb)
        g->DrawImage(m_current_thumb.get(), float(x), float(y));
    else
        fw::ScrollbarWidget::DrawThumb(g, x, y, width, height);
}

int ScrollBar::GetThumbSize() const
{
    return m_thumb_height != -1 ? m_thumb_height : fw::ScrollbarWidget::GetThumbSize();
}

} // namespace korvo::engine
