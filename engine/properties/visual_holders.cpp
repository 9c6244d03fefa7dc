// The layout-editing overlay: the holders' registry, the frames and labels it draws,
// and the mouse and key handling with its undo and redo of moves.
#include "engine/properties/visual_holders.h"

#include "framework/app_base.h"
#include "framework/graphics.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"
#include "engine/gui/input_processor.h"
#include "engine/properties/property_holders.h"
#include "engine/properties/property_tree.h"
#include "engine/properties/property_wnd.h"
#include "engine/sys_font_cache.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"

#include <algorithm>
#include <map>
#include <set>

namespace korvo::engine {

using Point = korvo::math::Point2<int>;
namespace vk = platform::os::vk;

namespace {

// Not owned. The destructor clears it when the overlay it points to goes away, and is_active reads
// it to tell whether the screens give up their input.
EngineVisualHoldersManager* s_instance = nullptr;

// The holders a move touched and by how much. While one holder is dragged the offset
// is still the press point.
struct MoveRecord {
    // A set, so a holder nudged many times in one gesture is listed once and replay moves it once
    // by the whole offset. remove_holder erases holders from here, which keeps these raw pointers
    // from outliving them.
    std::set<RectanglePropertyHolder*> holders;
    Point offset{0, 0};
};
using ListenerList = std::vector<std::shared_ptr<EngineVisualHoldersEventListener>>;

// The right and bottom edges are exclusive: a holder at (10, 10) sized 20 by 5 holds x 10 to 29
// and y 10 to 14. Touching rectangles share no point, and an empty one holds none.
bool rectangle_holds(RectanglePropertyHolder& holder, const Point& p)
{
    const Point o = holder.origin();
    const auto d = holder.dimensions();
    return o.x <= p.x && p.x < o.x + d.x && o.y <= p.y && p.y < o.y + d.y;
}

// The group's name after its last "/".
std::wstring last_name(const RectanglePropertyHolder& holder)
{
    const std::string name = holder.properties_name();
    // "a/b/c" gives "c" and a name without a slash is kept whole. A trailing slash gives an empty
    // name, for which layout_holder_labels makes no name label.
    const std::size_t slash = name.rfind('/');
    const std::string tail = slash == std::string::npos ? name : name.substr(slash + 1);
    return std::wstring(tail.begin(), tail.end());
}

// Codes other than these four belong to neither button, and MouseDown and MouseUp ignore them.
bool is_left(int click_code) { return click_code == 1 || click_code == 2; }
bool is_right(int click_code) { return click_code == -1 || click_code == -2; }

// The screens' input follows whether the instance is shown.
void publish_activity() { set_layout_editing_active(EngineVisualHoldersManager::is_active()); }

struct FrameLook {
    fw::Color fill, outline;
};
const FrameLook selected_look{fw::Color(155, 155, 255, 25), fw::Color(0, 0, 255, 255)};
const FrameLook hovered_look{fw::Color(255, 255, 255, 25), fw::Color(255, 0, 0, 255)};
// Has the outline of the hovered look, so only the yellowish fill tells a drag from a hover.
const FrameLook dragged_look{fw::Color(255, 255, 155, 25), fw::Color(255, 0, 0, 255)};

} // namespace

// Works on plain numbers and a width function, so it needs neither a font nor a window. The
// position label must be placed first, because the name label is pushed clear of its box and takes
// over its baseline.
HolderLabels layout_holder_labels(Point origin, korvo::math::Dimensions2<int> size, const std::wstring& name,
                                  int font_height, int font_ascent,
                                  const std::function<int(const std::wstring&)>& width_of, int app_height)
{
    const int ox = origin.x, oy = origin.y, w = size.x, h = size.y;
    const int H = font_height, A = font_ascent;
    HolderLabels out;
    auto box = [&](HolderLabel& label, std::wstring text) {
        label.text = std::move(text);
        // Two pixels of padding on either side: a text 30 wide gets a box 34 wide. Later lines
        // subtract the same 4 to get the text width back.
        label.width = width_of(label.text) + 4;
        label.height = H + 2;
        label.shown = true;
    };

    // The position above the top-left corner, or inside it at the window's top edge.
    HolderLabel& pos = out.position;
    box(pos, std::to_wstring(ox) + L"; " + std::to_wstring(oy));
    // The box is H + 2 high, so it ends right on the rectangle's top edge. With H = 12, oy = 100
    // gives y = 86, while oy = 10 gives -4 and the label goes inside at y = 11. At oy = 14 it
    // still fits above, at y = 0.
    pos.x = ox, pos.y = oy - H - 2;
    const bool inside_top = pos.y < 0;
    // The comma joins both assignments into one statement, so both depend on the condition;
    // splitting them needs braces. The same form is used for the other labels.
    if (inside_top)
        pos.x = ox + 1, pos.y = oy + 1;
    pos.text_x = pos.x + 2;
    pos.baseline = inside_top ? oy + 2 + A : oy - 4;

    // The name centred above, and never over the position label.
    if (!name.empty()) {
        HolderLabel& n = out.name;
        box(n, name);
        // Centres by the text width, not the box width: a text 40 wide over a rectangle 100 wide
        // starts its box at ox + 30. A name wider than the rectangle starts left of it, until the
        // check against the position label moves it.
        n.x = ox + (w - (n.width - 4)) / 2, n.y = oy - H - 2;
        if (n.y < 0)
            n.x += 1, n.y = oy + 1;
        // Keeps one free pixel between the boxes. If the position box starts at 50 and is 44 wide,
        // a name that would start at 94 or less is moved to 95, even if it then runs past the
        // rectangle's right edge.
        if (n.x <= pos.x + pos.width)
            n.x = pos.x + pos.width + 1;
        n.text_x = n.x + 2;
        // Both labels start from the same oy - H - 2, so they go inside together and one baseline
        // suits both.
        n.baseline = pos.baseline;
    }

    // The size below the bottom-right corner, or inside it at the window's bottom edge.
    HolderLabel& s = out.size;
    box(s, std::to_wstring(w) + L" x " + std::to_wstring(h));
    const int text_width = s.width - 4;
    // Lines up the right edges of box and rectangle: with ox = 50, w = 100 and a text 60 wide, the
    // box is 64 wide and starts at 86, ending at 150.
    s.x = ox + w - text_width - 4, s.y = oy + h;
    // Touching the bottom edge still counts as fitting. With H = 12 and a window 600 high, a
    // rectangle ending at 586 keeps its label below; one ending at 587 gets it inside at y = 572,
    // one pixel clear of its lower edge.
    const bool inside_bottom = s.y + H + 2 > app_height;
    if (inside_bottom)
        s.x -= 1, s.y = oy + h - H - 3;
    s.text_x = ox + w - text_width - 3;
    s.baseline = inside_bottom ? oy + h - 3 : oy + h + A + 1;
    return out;
}

// The widget that covers the window, together with all the state of the overlay. A move passes
// through current: a press on a holder opens a record that MouseUp closes, while arrow keys and
// Shift-drags open a group record that KeyUp closes. Closed records go to undo, and replay carries
// them between undo and redo. Holders are raw pointers, so each must be taken out with
// remove_holder before it dies.
class EngineVisualHoldersManager::Impl : public fw::Widget {
public:
    std::list<RectanglePropertyHolder*> holders; // bottom to top
    // Each list is shared so that tell can hold on to it while a callback changes this map.
    std::map<RectanglePropertyHolder*, std::shared_ptr<ListenerList>> listeners;
    bool shown = false;
    // Remembered so that add_listener can hand the present state to a listener that joins while
    // Ctrl is down.
    bool ctrl = false;
    // The cursor as show found it.
    bool custom_cursors = true;
    int cursor_number = 0;
    int cursor_shows = 0; // how often show had to raise the system cursor's count
    fw::AppBase* app = nullptr;
    // The last cursor position, kept because MouseWheel is given no coordinates.
    Point mouse{0, 0};
    RectanglePropertyHolder* dragged = nullptr;
    RectanglePropertyHolder* hovered = nullptr;
    Point last{0, 0};
    std::vector<MoveRecord> undo, redo; // oldest first
    // Null when no move is in progress. While it is set, MouseDown starts no new drag.
    std::unique_ptr<MoveRecord> current;
    bool current_is_group = false; // made by a keyboard or Shift-drag move
    Point drag_start{0, 0};        // the dragged holder's position at the press

    bool registered(RectanglePropertyHolder* holder) const
    {
        return std::find(holders.begin(), holders.end(), holder) != holders.end();
    }

    // Searches from the end of the list, where the top holder is. Holders that are not editable
    // are passed over, so one lying beneath them can still be picked.
    RectanglePropertyHolder* holder_at(const Point& p) const
    {
        for (auto it = holders.rbegin(); it != holders.rend(); ++it)
            if ((*it)->is_editable() && rectangle_holds(**it, p))
                return *it;
        return nullptr;
    }

    // Asks the property window afresh on every call; the overlay keeps no selection of its own
    // that could go stale. Several holders may share one group, and then all of them are returned.
    std::vector<RectanglePropertyHolder*> selected() const
    {
        std::vector<korvo::properties::Properties*> groups;
        std::vector<RectanglePropertyHolder*> out;
        if (!PropertyWnd::instance().selection(groups))
            return out;
        // Groups form the outer loop, so the first holder returned belongs to the first selected
        // group that has one. align_selected takes that holder as its reference.
        for (korvo::properties::Properties* group : groups)
            for (RectanglePropertyHolder* holder : holders)
                if (group && holder->properties() == group)
                    out.push_back(holder);
        return out;
    }

    // Calls f (listener, holder) for every listener of each holder; a listener may
    // register others meanwhile.
    template <class F>
    void tell(const std::vector<RectanglePropertyHolder*>& targets, F f)
    {
        for (RectanglePropertyHolder* holder : targets) {
            auto it = listeners.find(holder);
            if (it == listeners.end())
                continue;
            // The loop runs over a copy, so a listener may add listeners or remove the holder from
            // inside its call. The copy also keeps the listeners alive until the loop ends; those
            // added meanwhile are not called this time.
            const std::shared_ptr<ListenerList> list = it->second;
            for (const ListenerList::value_type& listener : ListenerList(*list))
                f(*listener, holder);
        }
    }
    template <class F>
    void for_every_listener(F f)
    {
        // Walks the live map without a copy, so f must not add or remove holders or listeners. The
        // callers here only set the Ctrl and Shift flags.
        for (auto& entry : listeners)
            for (const auto& listener : *entry.second)
                f(*listener);
    }

    // Held: the widget manager's key table. Pressed: the keyboard as the window's
    // messages last told it.
    bool key_held(int key) const { return widget_manager() && widget_manager()->is_key_down(key); }
    // app is set only between show and hide; outside that the key table answers instead.
    bool shift_pressed() const { return app ? app->shift_down() : key_held(vk::shift); }
    bool ctrl_pressed() const { return app ? app->ctrl_down() : key_held(vk::control); }

    MoveRecord& group_record()
    {
        // Opens the record on the first step and returns the same one until it is committed. Three
        // Shift+Right presses arriving before any key release thus add up to one step of (3, 0),
        // undone at once.
        if (!current) {
            current = std::make_unique<MoveRecord>();
            current_is_group = true;
        }
        return *current;
    }

    void move_selected(const Point& d)
    {
        MoveRecord& record = group_record();
        for (RectanglePropertyHolder* holder : selected()) {
            holder->set_position(holder->position() + d);
            if (current_is_group)
                record.holders.insert(holder);
        }
        // Summed even when nothing is selected; commit_current then drops the record because it
        // has no holders.
        record.offset += d;
    }

    void align_selected(int key)
    {
        const std::vector<RectanglePropertyHolder*> chosen = selected();
        MoveRecord& record = group_record();
        if (chosen.empty())
            return;
        // The first selected holder stays where it is and the others line up with it. For the
        // right key, a reference at x = 100 and 50 wide sends a holder 30 wide to x = 120, so both
        // end at 150.
        const Point r = chosen.front()->position();
        const auto rd = chosen.front()->dimensions();
        for (std::size_t i = 1; i < chosen.size(); ++i) {
            RectanglePropertyHolder* holder = chosen[i];
            Point p = holder->position();
            const auto d = holder->dimensions();
            switch (key) {
            case vk::left: p.x = r.x; break;
            case vk::up: p.y = r.y; break;
            case vk::right: p.x = r.x + rd.x - d.x; break;
            case vk::down: p.y = r.y + rd.y - d.y; break;
            default: break;
            }
            holder->set_position(p);
            if (current_is_group)
                record.holders.insert(holder);
        }
    }

    // The last record of from moves its holders by sign * offset and goes to to.
    void replay(std::vector<MoveRecord>& from, std::vector<MoveRecord>& to, int sign)
    {
        if (from.empty())
            return;
        MoveRecord record = std::move(from.back());
        from.pop_back();
        // Moves relative to the present position, so changes made by other means in between are
        // kept. A record of (5, -2) moves its holders by (-5, 2) on undo and by (5, -2) on redo;
        // the record itself stays unchanged.
        for (RectanglePropertyHolder* holder : record.holders)
            if (registered(holder))
                holder->set_position(holder->position() + Point(sign * record.offset.x, sign * record.offset.y));
        to.push_back(std::move(record));
    }

    // A move that touched no holder (nothing selected) is no undo step.
    void commit_current()
    {
        // Needs an open record, which both callers check. A click that moved nothing leaves a zero
        // offset and is dropped here.
        if (current->offset != Point(0, 0) && !current->holders.empty()) {
            undo.push_back(*current);
            // The undone steps led on from a layout that this new move has just changed, so they
            // can no longer be redone.
            redo.clear();
        }
        current.reset();
    }

    // ---- drawing ----

    void frame(fw::Graphics* g, RectanglePropertyHolder& holder, const FrameLook& look)
    {
        const Point o = holder.origin();
        const auto d = holder.dimensions();
        // The caller's colour is put back at the end, so drawing that follows is not tinted by the
        // frame.
        const fw::Color saved = g->GetColor();
        g->SetColor(look.fill);
        g->FillRect(o.x, o.y, d.x - 1, d.y - 1);
        g->SetColor(look.outline);
        g->DrawRect(o.x, o.y, d.x - 1, d.y - 1);
        g->SetColor(saved);
    }

    void labels(fw::Graphics* g, RectanglePropertyHolder& holder)
    {
        const SysFontCache::FontPtr font = SysFontCache::instance().font("Courier New", 8);
        // Without a usable font the labels are left out, but the frame, drawn before this call,
        // still shows.
        if (!font || !font->is_valid())
            return;
        const HolderLabels placed =
            layout_holder_labels(holder.origin(), holder.dimensions(), last_name(holder), font->height(),
                                 font->ascent(), [&font](const std::wstring& text) { return font->string_width(text); },
                                 m_height);
        for (const HolderLabel* label : {&placed.position, &placed.name, &placed.size}) {
            if (!label->shown)
                continue;
            g->PushState();
            // The layout only keeps labels inside at the top and bottom; a label running past the
            // left or right edge is cut here.
            g->SetClipRect(0, 0, m_width, m_height);
            g->SetColor(fw::Color(0, 0, 0, 180));
            g->FillRect(label->x, label->y, label->width, label->height);
            g->SetColor(fw::Color(255, 255, 255, 255));
            g->SetFont(font);
            g->DrawString(label->text, label->text_x, label->baseline);
            g->PopState();
        }
    }

    void Draw(fw::Graphics* g) override
    {
        // Selected frames go first, so the frame of the dragged or hovered holder lies over them.
        // During a drag the hovered holder gets no frame of its own.
        for (RectanglePropertyHolder* holder : selected())
            frame(g, *holder, selected_look);
        if (RectanglePropertyHolder* holder = dragged ? dragged : hovered) {
            frame(g, *holder, dragged ? dragged_look : hovered_look);
            labels(g, *holder);
        }
    }

    // ---- the mouse ----

    void MouseMove(int x, int y) override
    {
        mouse = {x, y};
        hovered = holder_at(mouse);
    }

    void MouseDown(int x, int y, int click_code) override
    {
        if (is_right(click_code)) {
            right_click(x, y);
            return;
        }
        // A press while a record is open, such as a click before an arrow key is let go, must not
        // replace that record.
        if (!is_left(click_code) || current)
            return;
        last = {x, y};
        // With Shift down no holder is grabbed, which leaves MouseDrag to move the whole
        // selection.
        if (!shift_pressed())
            dragged = holder_at({x, y});
        if (dragged) {
            current = std::make_unique<MoveRecord>();
            current->holders.insert(dragged);
            current->offset = {x, y};
            current_is_group = false;
            drag_start = dragged->position();
        }
    }

    void MouseDrag(int x, int y) override
    {
        const Point p{x, y};
        mouse = p;
        if (dragged && !key_held(vk::shift)) {
            // Adding the cursor's step, rather than jumping to the cursor, keeps the holder at the
            // same distance from it as at the press.
            dragged->set_position(dragged->position() + (p - last));
            last = p;
        } else if (key_held(vk::shift)) {
            const Point d = p - last;
            // Kept up to date even when a holder is being dragged and Shift holds it still. If the
            // cursor goes from x = 10 to 40 with Shift down and then to 42 without it, the holder
            // moves by 2 and not by 32.
            last = p;
            if (d != Point(0, 0) && !dragged)
                move_selected(d);
        }
    }

    void MouseUp(int, int, int click_code) override
    {
        if (!is_left(click_code))
            return;
        // A Shift-drag has no dragged holder, so its record stays open here and is committed by
        // the next key release, usually that of Shift itself.
        if (current && dragged) {
            // What the holder really moved: a release away from the last drag step, or
            // steps taken with Shift held, do not count.
            current->offset = dragged->position() - drag_start;
            commit_current();
        }
        dragged = nullptr;
    }

    void right_click(int x, int y)
    {
        // Sent while the old selection still stands, with on_selected following once it has
        // changed. A holder that stays selected hears both.
        tell(selected(), [](EngineVisualHoldersEventListener& l, RectanglePropertyHolder* h) { l.on_deselected(h); });
        PropertyWnd& wnd = PropertyWnd::instance();
        if (RectanglePropertyHolder* holder = holder_at({x, y})) {
            if (ctrl_pressed()) {
                wnd.add_to_selection(holder->properties());
            } else {
                wnd.select(holder->properties());
                const Point screen = screen_point({x, y});
                wnd.popup_at(holder->properties(), screen.x, screen.y);
            }
        } else {
            wnd.clear_selection();
        }
        tell(selected(), [](EngineVisualHoldersEventListener& l, RectanglePropertyHolder* h) { l.on_selected(h); });
    }

    // A point of the overlay on the desktop.
    Point screen_point(const Point& p) const
    {
        int ax = 0, ay = 0;
        absolute_position(ax, ay);
        Point out{p.x + ax, p.y + ay};
        if (widget_manager()) {
            // Turns the application's logical coordinates into pixels of the window's client area.
            const platform::os::Point client = widget_manager()->to_client({out.x, out.y});
            out = {client.x, client.y};
        }
        if (platform::os::Window* window = app ? app->window() : nullptr) {
            const platform::os::Rect outer = window->outer_rect();
            const platform::os::Point client = window->client_size();
            // Takes the side and bottom borders as equally thick and counts the rest of the height
            // as the title bar. An outer rectangle at (100, 50) of 816 by 639 around a client area
            // of 800 by 600 gives a border of 8 and a client corner at (108, 81).
            const int border = (outer.width - client.x) / 2;
            out += Point(outer.x + border, outer.y + outer.height - client.y - border);
        }
        return out;
    }

    void MouseWheel(int delta) override
    {
        auto holds_mouse = [this](RectanglePropertyHolder* h) { return h->is_editable() && rectangle_holds(*h, mouse); };
        if (delta > 0) {
            // Sends the topmost holder under the cursor to the bottom, baring the next one. With
            // A, B, C stacked bottom to top under the cursor the order becomes C, A, B and B is
            // picked; one step the other way lifts C back to the top. In the splice, next is
            // needed because a reverse iterator's base points one element past its own.
            auto it = std::find_if(holders.rbegin(), holders.rend(), holds_mouse);
            if (it != holders.rend())
                holders.splice(holders.begin(), holders, std::next(it).base());
        } else if (delta < 0) {
            auto it = std::find_if(holders.begin(), holders.end(), holds_mouse);
            if (it != holders.end())
                holders.splice(holders.end(), holders, it);
        }
        // The cursor has not moved, but the holder on top beneath it may have changed.
        hovered = holder_at(mouse);
    }

    // ---- the keyboard ----

    void KeyDown(int key) override
    {
        if (key == vk::control) {
            ctrl = true;
            for_every_listener([](EngineVisualHoldersEventListener& l) { l.set_ctrl(true); });
        }
        const bool shift = key_held(vk::shift);
        for_every_listener([shift](EngineVisualHoldersEventListener& l) { l.set_shift(shift); });
        // Relies on the arrow key codes being consecutive in the order left, up, right, down; the
        // steps table below is indexed in that same order. Arrows do nothing to the layout during
        // a drag, whose record belongs to the mouse.
        if (key >= vk::left && key <= vk::down && !dragged) {
            if (key_held(vk::control)) {
                align_selected(key);
            } else if (shift) {
                static const Point steps[] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
                move_selected(steps[key - vk::left]);
            }
        }
        // Told after the move or alignment, so listeners see the holders at their new positions.
        tell(selected(), [key](EngineVisualHoldersEventListener& l, RectanglePropertyHolder* h) { l.on_key_down(h, key); });
    }

    void KeyChar(uint16_t character) override
    {
        if (character == 26) { // Ctrl+Z
            // The character is the same with or without Shift, so the key table decides between
            // redo and undo.
            if (key_held(vk::shift))
                replay(redo, undo, 1);
            else
                replay(undo, redo, -1);
        }
        tell(selected(),
             [character](EngineVisualHoldersEventListener& l, RectanglePropertyHolder* h) { l.on_key_char(h, character); });
    }

    void KeyUp(int key) override
    {
        // The release of any key ends a group move, so each separate nudge is its own undo step.
        // During a drag the record is left for MouseUp.
        if (!dragged && current)
            commit_current();
        if (key == vk::control) {
            ctrl = false;
            for_every_listener([](EngineVisualHoldersEventListener& l) { l.set_ctrl(false); });
        }
    }
};

// ---- EngineVisualHoldersManager ----

EngineVisualHoldersManager::EngineVisualHoldersManager() : m(new Impl) {}

EngineVisualHoldersManager::~EngineVisualHoldersManager()
{
    // A shown overlay is taken down first, so the cursor comes back and the widget
    // manager keeps no pointer to a deleted widget.
    hide();
    // Another overlay may have become the instance since, and it must stay in place.
    if (s_instance == this)
        set_instance(nullptr);
    delete m;
}

EngineVisualHoldersManager* EngineVisualHoldersManager::instance() { return s_instance; }

void EngineVisualHoldersManager::set_instance(EngineVisualHoldersManager* manager)
{
    s_instance = manager;
    // The new instance may already be shown, or the old one may have been, so the screens' input
    // state is worked out again.
    publish_activity();
}

bool EngineVisualHoldersManager::is_active() { return s_instance && s_instance->is_editing(); }
bool EngineVisualHoldersManager::is_editing() const { return m->shown; }

void EngineVisualHoldersManager::show()
{
    fw::AppBase* app = fw::AppBase::instance();
    // A second call while shown must stop here, or it would save the overlay's own plain cursor
    // over the one that hide has to restore.
    if (m->shown || !app || !app->widget_manager())
        return;
    fw::WidgetManager& manager = *app->widget_manager();
    m->app = app;
    m->Resize(0, 0, app->logical_width(), app->logical_height());
    manager.AddWidget(m);
    m->shown = true;
    manager.SetFocus(m);
    m->tell(m->selected(), [](EngineVisualHoldersEventListener& l, RectanglePropertyHolder* h) { l.on_selected(h); });
    m->cursor_number = app->cursor();
    m->custom_cursors = app->custom_cursors();
    app->set_cursor(0);
    app->set_custom_cursors(false);
    m->cursor_shows = 0;
    // The system shows the pointer only while its display count is at least 0. From -2 it takes
    // two calls, which are counted so that hide lowers it by exactly two again.
    while (platform::os::cursor_display_count() < 0) {
        platform::os::show_cursor(true);
        ++m->cursor_shows;
    }
    app->ApplyCursor();
    publish_activity();
}

void EngineVisualHoldersManager::hide()
{
    if (!m->shown)
        return;
    if (fw::WidgetManager* manager = m->widget_manager())
        manager->RemoveWidget(m);
    m->shown = false;
    if (fw::AppBase* app = m->app) {
        app->set_custom_cursors(m->custom_cursors);
        app->set_cursor(m->cursor_number);
        app->ApplyCursor();
    }
    for (; m->cursor_shows > 0; --m->cursor_shows)
        platform::os::show_cursor(false);
    m->app = nullptr;
    // The property window's selection itself is left alone, so the next show sends on_selected for
    // whatever is still selected there.
    m->tell(m->selected(), [](EngineVisualHoldersEventListener& l, RectanglePropertyHolder* h) { l.on_deselected(h); });
    m->undo.clear();
    m->redo.clear();
    publish_activity();
}

void EngineVisualHoldersManager::add_holder(RectanglePropertyHolder* holder)
{
    if (!holder)
        return;
    // Adding a registered holder again also drops its listeners and its place in the move records,
    // so its listeners have to be added anew.
    remove_holder(holder);
    m->holders.push_back(holder);
}

void EngineVisualHoldersManager::remove_holder(RectanglePropertyHolder* holder)
{
    if (!m->registered(holder))
        return;
    if (m->hovered == holder)
        m->hovered = nullptr;
    if (m->dragged == holder) {
        // The drag's record still holds the press point, not a move: it goes with it.
        m->dragged = nullptr;
        m->current.reset();
    }
    // A group move in progress goes on for the holders that remain.
    if (m->current)
        m->current->holders.erase(holder);
    for (std::vector<MoveRecord>* records : {&m->undo, &m->redo}) {
        for (MoveRecord& record : *records)
            record.holders.erase(holder);
        // A record without holders would be an undo step that changes nothing.
        records->erase(std::remove_if(records->begin(), records->end(),
                                      [](const MoveRecord& r) { return r.holders.empty(); }),
                       records->end());
    }
    m->listeners.erase(holder);
    m->holders.remove(holder);
}

void EngineVisualHoldersManager::add_listener(RectanglePropertyHolder* holder,
                                              std::shared_ptr<EngineVisualHoldersEventListener> listener)
{
    if (!listener)
        return;
    listener->set_ctrl(m->ctrl);
    // The holder need not be registered yet: the entry is made on first use, and add_holder leaves
    // it in place for a holder that is new.
    std::shared_ptr<ListenerList>& list = m->listeners[holder];
    if (!list)
        list = std::make_shared<ListenerList>();
    list->push_back(std::move(listener));
}

const std::list<RectanglePropertyHolder*>& EngineVisualHoldersManager::holders() const { return m->holders; }
RectanglePropertyHolder* EngineVisualHoldersManager::holder_at(int x, int y) const { return m->holder_at({x, y}); }
RectanglePropertyHolder* EngineVisualHoldersManager::hovered() const { return m->hovered; }
RectanglePropertyHolder* EngineVisualHoldersManager::dragged() const { return m->dragged; }
std::vector<RectanglePropertyHolder*> EngineVisualHoldersManager::selected_holders() const { return m->selected(); }
// The manager still owns the widget and deletes it, so callers must not.
fw::Widget* EngineVisualHoldersManager::widget() const { return m; }

std::vector<Point> EngineVisualHoldersManager::undo_offsets() const
{
    std::vector<Point> out;
    for (const MoveRecord& r : m->undo)
        out.push_back(r.offset);
    return out;
}

std::vector<Point> EngineVisualHoldersManager::redo_offsets() const
{
    std::vector<Point> out;
    for (const MoveRecord& r : m->redo)
        out.push_back(r.offset);
    return out;
}

} // namespace korvo::engine
