// The application's dialogs: the framework dialog it makes for the game, and the two
// dialogs of a playback (run to a typed time, run to a marker of the recording).
#include "framework/app_base.h"

#include "framework/dialog.h"
#include "framework/edit_widget.h"
#include "framework/font.h"
#include "framework/list_widget.h"
#include "framework/scrollbar_widget.h"
#include "framework/sys_font.h"
#include "framework/widget_manager.h"

#include "platform/window/keys.h"

#include <algorithm>
#include <climits>
#include <cwctype>
#include <set>

namespace fw {

namespace {

namespace vk = platform::os::vk;

// The listener callbacks ignore these ids: the time box and the marker list belong to different
// dialogs, and one playback dialog is open at a time.
constexpr int time_box_id = 1;
constexpr int marker_list_id = 2;
constexpr int marker_bar_id = 3;
constexpr int scrollbar_width = 16;
constexpr int widest_dialog = 360;
constexpr int narrowest_dialog = 200;
// The marker list shows this many lines at most; more scroll.
constexpr int most_marker_lines = 8;

// Esc in the dialog's own controls is the dialog's cancel, as on its buttons.
template <class Base>
struct CancelOnEscape : Base {
    using Base::Base;
    void KeyDown(int key) override
    {
        if (key == vk::escape) {
            // Without a parent dialog the key is simply swallowed; it never reaches the control's
            // own handling.
            if (Widget* dialog = this->parent())
                dialog->KeyDown(key);
            return;
        }
        Base::KeyDown(key);
    }
};

using TimeBox = CancelOnEscape<EditWidget>;
using MarkerList = CancelOnEscape<ListWidget>;

bool is_space(wchar_t c) { return c == L' ' || c == L'\t'; }

// Up to max_digits decimal digits, the whole of text; none when empty or not all digits.
std::optional<int64_t> digits(std::wstring_view text, std::size_t max_digits)
{
    // The length limit also keeps the sum far inside 64 bits, so the callers can multiply the
    // result into milliseconds without overflow.
    if (text.empty() || text.size() > max_digits)
        return std::nullopt;
    int64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        value = value * 10 + (c - L'0');
    }
    return value;
}

} // namespace

// The open playback dialog's widgets. The controls go before the dialog they sit in.
struct DemoDialogParts {
    std::unique_ptr<Dialog> dialog;
    std::unique_ptr<TimeBox> time_box;
    std::unique_ptr<MarkerList> list;
    std::unique_ptr<ScrollbarWidget> bar;
    // Entry i belongs to line i of the list, so the two must be filled together and in the same
    // order.
    std::vector<int32_t> marker_updates; // per line of the list

    // Declaring the destructor suppresses the implicit moves, so they are asked for here;
    // close_demo_dialog moves whole sets of parts.
    DemoDialogParts() = default;
    DemoDialogParts(DemoDialogParts&&) = default;
    // Default assignment replaces the members in declaration order, the dialog first, which is the
    // reverse of what the destructor takes care to do. Assign only to parts that are already
    // empty, as close_demo_dialog does.
    DemoDialogParts& operator=(DemoDialogParts&&) = default;
    ~DemoDialogParts()
    {
        // The list holds a plain pointer to the bar and has to let go of it before the bar is
        // deleted. Parts that have been moved from hold null pointers and pass through here
        // without effect.
        if (list)
            list->SetScrollbar(nullptr);
        bar.reset();
        list.reset();
        time_box.reset();
        dialog.reset();
    }
};

// The listener of the playback's dialogs and their controls. It turns OK, Enter and double clicks
// into one call of answer_demo_dialog, and keeps what must be restored when the dialog closes. It
// is created at the first dialog and reused for later ones.
struct AppBase::DemoDialogs : DialogListener, EditListener, ListListener {
    explicit DemoDialogs(AppBase& a) : app(a) {}

    void DialogButtonPress(int dialog_id, int button_id) override { app.DialogButtonPress(dialog_id, button_id); }
    void DialogButtonDepress(int dialog_id, int button_id) override
    {
        // The answer comes first, so by the time the application's own handler hears of the
        // button, an accepted or cancelled dialog has been taken down.
        app.answer_demo_dialog(button_id);
        app.DialogButtonDepress(dialog_id, button_id);
    }
    // Enter in the time box, a double click or Enter on a marker: as OK.
    void EditWidgetText(int, const std::wstring&) override { app.answer_demo_dialog(Dialog::ID_OK); }
    void ListClicked(int, int line, int click_count) override
    {
        // A double click that hits no line comes with a negative line and must not count as an
        // answer.
        if (click_count == 2 && line >= 0)
            app.answer_demo_dialog(Dialog::ID_OK);
    }

    AppBase& app;
    // open.dialog being null is what marks that no playback dialog is showing; demo_dialog() tests
    // just that.
    DemoDialogParts open;
    // Closed from inside their own callbacks: deleted at the next message stage.
    std::vector<DemoDialogParts> closed;
    Widget* focus_before = nullptr;
    bool paused_before = false;
    // Live keys and buttons that went down on the dialog, so that their ups follow
    // them there and nothing stays held for the recorded run.
    std::set<int> keys_down;
    int buttons_down = 0;
    uint64_t last_frame = 0;
    bool frame_drawn = false;
};

// DemoDialogs is a complete type only in this source file, so the delete has to live here for the
// owning pointer in the header to work.
void AppBase::DemoDialogsDeleter::operator()(DemoDialogs* dialogs) const { delete dialogs; }

// ---- the game's dialogs ----

std::unique_ptr<Dialog> AppBase::create_dialog(int dialog_id, bool is_modal, const std::wstring& header,
                                               const std::wstring& lines, const std::wstring& footer,
                                               int button_mode)
{
    // The application itself becomes the listener. For a playback dialog, open_demo_dialog later
    // puts DemoDialogs in its place.
    return std::make_unique<Dialog>(std::shared_ptr<Image>(), std::shared_ptr<Image>(), dialog_id, is_modal, header,
                                    lines, footer, button_mode, this);
}

// ---- playback times ----

std::optional<int64_t> AppBase::parse_demo_time(std::wstring_view text)
{
    // Accepts seconds with up to three decimals, or minutes:seconds, with blanks around them: "95"
    // and " 1:35 " both give 95000, "12.5" gives 12500. Everything else gives no value, including
    // an empty text, a sign, "12." and ".5".
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    if (const std::size_t colon = text.find(L':'); colon != std::wstring_view::npos) {
        const auto minutes = digits(text.substr(0, colon), 6);
        const auto seconds = digits(text.substr(colon + 1), 2);
        // Seconds after a colon must stay below 60, so "1:75" is refused; a single digit is fine,
        // and "1:5" is 65 seconds.
        if (!minutes || !seconds || *seconds >= 60)
            return std::nullopt;
        return (*minutes * 60 + *seconds) * 1000;
    }
    const std::size_t dot = text.find(L'.');
    // Without a dot the position is npos, and substr then takes the whole text.
    const auto seconds = digits(text.substr(0, dot), 7);
    if (!seconds)
        return std::nullopt;
    int64_t ms = *seconds * 1000;
    if (dot != std::wstring_view::npos) {
        const std::wstring_view fraction = text.substr(dot + 1);
        const auto value = digits(fraction, 3);
        if (!value)
            return std::nullopt;
        int64_t scaled = *value;
        // The fraction is scaled by its written length, so leading zeros count: ".5" is 5 * 100 =
        // 500 ms, while ".05" is 5 * 10 = 50 ms.
        for (std::size_t i = fraction.size(); i < 3; ++i)
            scaled *= 10;
        ms += scaled;
    }
    return ms;
}

std::wstring AppBase::format_demo_time(int64_t ms)
{
    // Part seconds are cut off and negative times show as 0:00: 95999 gives 1:35. Minutes are not
    // carried into hours, so one hour reads 60:00.
    const int64_t seconds = std::max<int64_t>(0, ms) / 1000;
    const int64_t s = seconds % 60;
    return std::to_wstring(seconds / 60) + (s < 10 ? L":0" : L":") + std::to_wstring(s);
}

// Entry u is the playing time in milliseconds at which the update count reaches u. The table is
// built once by reading the whole recording and kept until the next load. It starts with 0, so it
// is never empty once built and callers may use back().
const std::vector<int64_t>& AppBase::demo_times()
{
    if (!m_demo_times.empty())
        return m_demo_times;
    const int64_t fixed = m_frame_time > 0 ? m_frame_time : 10;
    // A copy reads the recording from its start without moving the playback.
    DemoRecording copy;
    copy.buffer().assign(m_demo.buffer().bytes());
    m_demo_times.push_back(0);
    int64_t step = fixed;
    int frame_update = -1;
    int64_t frame = fixed;
    while (auto c = copy.read()) {
        if (c->kind == DemoCommand::frame_time) {
            frame_update = c->update;
            frame = c->code;
        } else if (c->kind == DemoCommand::update_tick && c->update >= 0) {
            // The tick before update u + 1 runs; a variable step ran the length written
            // just before it, else kept the one before.
            if (m_variable_step && frame_update == c->update)
                step = frame;
            else if (!m_variable_step)
                step = fixed;
            const std::size_t u = std::size_t(c->update);
            // Updates without a tick of their own are filled in with the current step. At a fixed
            // 10 ms, a tick for update 3 after the entries 0, 10, 20 first adds 30, and then 40 as
            // the time after it.
            while (m_demo_times.size() <= u)
                m_demo_times.push_back(m_demo_times.back() + step);
            // Entries beyond u are cut before the new one is added, so a second tick for the same
            // update replaces its result instead of lengthening the table.
            m_demo_times.resize(u + 1);
            m_demo_times.push_back(m_demo_times[u] + step);
        }
    }
    return m_demo_times;
}

int64_t AppBase::demo_update_ms(int32_t update)
{
    const std::vector<int64_t>& times = demo_times();
    if (update <= 0)
        return 0;
    const std::size_t last = times.size() - 1;
    if (std::size_t(update) <= last)
        return times[std::size_t(update)];
    // Past the table the nominal frame length is assumed: with a last entry of 30 ms at index 3
    // and 10 ms frames, update 5 is at 50 ms.
    return times[last] + (int64_t(update) - int64_t(last)) * (m_frame_time > 0 ? m_frame_time : 10);
}

// The inverse of demo_update_ms, rounded up: it gives the first update whose time is not before
// ms. With the times 0, 10, 20, both 15 and 20 give update 2.
int32_t AppBase::demo_ms_update(int64_t ms)
{
    const std::vector<int64_t>& times = demo_times();
    if (ms <= 0)
        return 0;
    if (ms <= times.back())
        return int32_t(std::lower_bound(times.begin(), times.end(), ms) - times.begin());
    const int64_t frame = m_frame_time > 0 ? m_frame_time : 10;
    // Adding frame - 1 rounds the division up here as well: for 25 ms after a table ending with 20
    // at index 2, (5 + 9) / 10 = 1, so update 3.
    const int64_t update = int64_t(times.size() - 1) + (ms - times.back() + frame - 1) / frame;
    // The time box accepts six digits of minutes, which at 10 ms per update goes beyond 32 bits;
    // the cap turns that into a very late update, which the dialog then refuses.
    return int32_t(std::min<int64_t>(update, INT32_MAX));
}

// ---- the playback's dialogs ----

Dialog* AppBase::demo_dialog() const { return m_demo_dialogs ? m_demo_dialogs->open.dialog.get() : nullptr; }

// Null also while the marker dialog is the one open.
EditWidget* AppBase::demo_time_box() const { return m_demo_dialogs ? m_demo_dialogs->open.time_box.get() : nullptr; }

ListWidget* AppBase::demo_marker_list() const { return m_demo_dialogs ? m_demo_dialogs->open.list.get() : nullptr; }

void AppBase::ShowDemoJumpDialog()
{
    // The keys do nothing outside a playback, and a second dialog cannot be opened over the first.
    if (!playing() || demo_dialog())
        return;
    auto dialog = create_dialog(demo_jump_dialog_id, true, L"Jump to a time",
                                L"The recording runs for " + format_demo_time(demo_update_ms(m_demo.length)) +
                                    L"; the playback is at " + format_demo_time(demo_update_ms(m_update_count)) +
                                    L". Type a time in seconds or as minutes:seconds.",
                                L"", Dialog::BUTTONS_OK_CANCEL);
    if (!dialog)
        return;
    if (!m_demo_dialogs)
        m_demo_dialogs.reset(new DemoDialogs(*this));
    // The control is put into the open parts first; the dialog joins it in open_demo_dialog, and
    // from then on the pair counts as open.
    DemoDialogParts& parts = m_demo_dialogs->open;
    parts.time_box = std::make_unique<TimeBox>(time_box_id, m_demo_dialogs.get());
    parts.time_box->set_max_chars(16);
    Widget* box = parts.time_box.get();
    open_demo_dialog(std::move(dialog), box, box);
}

void AppBase::ShowDemoMarkerList()
{
    if (!playing() || demo_dialog())
        return;
    auto dialog = create_dialog(demo_marker_dialog_id, true, L"Markers",
                                m_demo.markers.empty() ? L"The recording has no markers."
                                                       : L"Choose a marker to run the playback to.",
                                L"", Dialog::BUTTONS_OK_CANCEL);
    if (!dialog)
        return;
    if (!m_demo_dialogs)
        m_demo_dialogs.reset(new DemoDialogs(*this));
    DemoDialogParts& parts = m_demo_dialogs->open;
    // The list and its bar refer to each other, so the list is made first without a bar and is
    // given it once the bar exists.
    parts.list = std::make_unique<MarkerList>(marker_list_id, nullptr, m_demo_dialogs.get());
    parts.bar = std::make_unique<ScrollbarWidget>(marker_bar_id, parts.list.get());
    parts.list->AddWidget(parts.bar.get());
    parts.list->SetScrollbar(parts.bar.get());
    // In the order they come in the recording; names are the recorder's own text.
    auto markers = m_demo.markers;
    std::stable_sort(markers.begin(), markers.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [name, update] : markers) {
        parts.list->AddLine(EditWidget::utf8_to_text(name) + L"  " + format_demo_time(demo_update_ms(update)), false);
        parts.marker_updates.push_back(update);
    }
    // With a line chosen from the start, OK or Enter has something to answer with at once.
    if (!markers.empty())
        parts.list->SetSelect(0);
    Widget* list = parts.list.get();
    open_demo_dialog(std::move(dialog), list, list);
}

// Takes over the dialog; content and focus stay owned by the open parts and are merely attached.
// The order matters: look and fonts are set before placing, since the heights depend on them, and
// the old focus and pause are noted before they are replaced.
void AppBase::open_demo_dialog(std::unique_ptr<Dialog> dialog, Widget* content, Widget* focus)
{
    DemoDialogs& d = *m_demo_dialogs;
    DialogLook look = dialog_look();
    // When the application's look names no font, a default one is made once and shared by later
    // dialogs.
    if (!look.font) {
        if (!m_dialog_font)
            m_dialog_font = std::make_shared<SysFont>("Tahoma", 9);
        look.font = m_dialog_font;
    }
    dialog->SetHeaderFont(look.font);
    dialog->SetLinesFont(look.font);
    dialog->SetButtonFont(look.font);
    dialog->m_component_image = look.image;
    for (DialogButton* button : dialog->buttons())
        button->m_component_image = look.button_image;
    // Replaces the listener set by create_dialog, so that the buttons reach answer_demo_dialog.
    dialog->set_listener(&d);
    if (d.open.time_box)
        d.open.time_box->SetFont(look.font);
    if (d.open.list)
        d.open.list->SetFont(look.font);
    dialog->AddWidget(content);
    // place_demo_dialog works on the open parts, so the dialog has to be stored there before the
    // call.
    d.open.dialog = std::move(dialog);
    place_demo_dialog();

    WidgetManager& wm = *m_widget_manager;
    Dialog* shown = d.open.dialog.get();
    wm.AddWidget(shown);
    wm.SetModal(shown, nullptr);
    d.focus_before = wm.focus();
    wm.SetFocus(focus);
    // Must be read before m_paused is forced on below; a cancel puts this value back.
    d.paused_before = m_paused;
    d.keys_down.clear();
    d.buttons_down = 0;
    d.frame_drawn = false;
    // The run stands still while the player answers; a run-ahead stops here.
    m_paused = true;
    m_demo_run_to = -1;
    wm.MarkAllDirty();
}

// Centred on the logical screen: header, text, the dialog's control, the buttons.
void AppBase::place_demo_dialog()
{
    // Runs when the dialog opens and again after each refusal, because a new text can change the
    // height and so the position of everything below it.
    DemoDialogParts& parts = m_demo_dialogs->open;
    Dialog& dialog = *parts.dialog;
    // The width leaves 40 free within the limits, but never exceeds the screen: 800 gives 360, 300
    // gives 260, 220 gives 200, and 150 gives 150.
    const int width = std::min(m_width, std::clamp(m_width - 40, narrowest_dialog, widest_dialog));
    const int inner = std::max(0, width - 2 * dialog.m_margin);
    // The preferred height without the button row is where the text ends; the control is placed at
    // that height, and the extra height added below makes room for it.
    const int above_buttons = dialog.GetPreferredHeight(width) -
                              (dialog.buttons().empty() ? 0 : dialog.m_button_height + dialog.m_margin);
    const Font* font = dialog.lines_font().get();
    const int font_height = font ? font->height() : 0;
    int content_height = 0;
    if (parts.time_box) {
        content_height = std::max(20, font_height + 2 * EditWidget::padding + 4);
        parts.time_box->Resize(dialog.m_margin, above_buttons, inner, content_height);
    } else if (parts.list) {
        const int lines = std::clamp(parts.list->GetLineCount(), 3, most_marker_lines);
        content_height = std::max(3 * 12, lines * parts.list->line_height() + 2);
        parts.list->Resize(dialog.m_margin, above_buttons, inner, content_height);
        // The bar is a child of the list, so its position is relative to the list: flush with the
        // right edge and as tall as the list.
        parts.bar->Resize(inner - scrollbar_width, 0, scrollbar_width, content_height);
        parts.list->set_position(parts.list->position()); // the bar learns the list's size
    }
    const int height = dialog.GetPreferredHeight(width) + content_height + dialog.m_margin;
    dialog.Resize((m_width - width) / 2, (m_height - height) / 2, width, height);
    dialog.Layout();
    dialog.MarkDirty();
}

void AppBase::answer_demo_dialog(int button_id)
{
    // An answer can arrive when the dialog has already closed; it is then ignored.
    if (!demo_dialog())
        return;
    DemoDialogParts& parts = m_demo_dialogs->open;
    // Any button other than OK cancels. The pause returns to what it was before, but a run to a
    // target that the dialog interrupted is not taken up again.
    if (button_id != Dialog::ID_OK) {
        const bool paused = m_demo_dialogs->paused_before;
        close_demo_dialog();
        m_paused = paused;
        return;
    }
    const int64_t now_ms = demo_update_ms(m_update_count);
    std::wstring refusal;
    int32_t target = -1;
    if (parts.time_box) {
        const std::wstring& text = parts.time_box->GetText();
        const auto ms = parse_demo_time(text);
        // Times are compared as update numbers, not milliseconds, so what is accepted here is
        // exactly what run_demo_to will act on.
        if (!ms) {
            refusal = L"\"" + text + L"\" is not a time: type seconds (95) or minutes:seconds (1:35).";
        } else if (demo_ms_update(*ms) > m_demo.length) {
            // The box refuses times past the end and times not after the current update;
            // run_demo_to would ignore the latter, and the dialog would have closed with nothing
            // to show for it.
            refusal = L"The recording ends at " + format_demo_time(demo_update_ms(m_demo.length)) + L".";
        } else if (demo_ms_update(*ms) <= m_update_count) {
            refusal = L"The playback is at " + format_demo_time(now_ms) + L" already: only a later time can be reached.";
        } else {
            target = demo_ms_update(*ms);
        }
    } else if (parts.list) {
        const int line = parts.list->selected();
        // The selection may be none, or the list may be empty; both are turned into a message
        // before the line is used as an index.
        if (line < 0 || line >= int(parts.marker_updates.size()))
            refusal = parts.marker_updates.empty() ? L"The recording has no markers." : L"Choose a marker first.";
        else if (parts.marker_updates[std::size_t(line)] <= m_update_count)
            refusal = L"The playback is past that marker already (at " + format_demo_time(now_ms) + L").";
        else
            target = parts.marker_updates[std::size_t(line)];
    }
    // target is still -1 when a refusal was written.
    if (target < 0) {
        // The dialog stays with the reason in its text; the player tries again.
        parts.dialog->m_lines = refusal;
        place_demo_dialog();
        return;
    }
    // Closing does not touch the pause set at opening; run_demo_to clears it, so an accepted
    // answer resumes the playback even if it was paused before.
    close_demo_dialog();
    run_demo_to(target, false);
}

void AppBase::close_demo_dialog()
{
    if (!demo_dialog())
        return;
    DemoDialogs& d = *m_demo_dialogs;
    WidgetManager& wm = *m_widget_manager;
    Dialog* dialog = d.open.dialog.get();
    // The modal state is given up only if this dialog holds it, so another modal widget is not
    // disturbed.
    if (wm.modal_widget() == dialog)
        wm.SetModal(nullptr, nullptr);
    wm.RemoveWidget(dialog);
    // Keys still held on the dialog go up without reaching the recorded run's input.
    const auto processor = wm.input_processor_handle();
    // When the close comes from inside apply_demo_dialog_message, the processor is already null;
    // this pair then restores null, and the outer call puts the real one back.
    wm.set_input_processor(nullptr);
    for (int key : d.keys_down)
        wm.KeyUp(key);
    wm.set_input_processor(processor);
    d.keys_down.clear();
    d.buttons_down = 0;
    if (d.focus_before && d.focus_before->widget_manager() == &wm)
        wm.SetFocus(d.focus_before);
    d.focus_before = nullptr;
    // This often runs within a callback of the very widgets being closed, so they are moved aside
    // and stay alive until drop_closed_demo_dialogs.
    d.closed.push_back(std::move(d.open));
    d.open = DemoDialogParts();
    wm.MarkAllDirty();
}

void AppBase::drop_closed_demo_dialogs()
{
    // Call this only when no callback of a closed dialog is still on the stack, since the widgets
    // are deleted here.
    if (m_demo_dialogs)
        m_demo_dialogs->closed.clear();
}

// Hands one live message to the open dialog. A dialog must be open, as its pointer is used
// unchecked. The input processor is taken away for the length of the call, so that the live input
// does not reach the recorded run through the widget manager.
void AppBase::apply_demo_dialog_message(const platform::os::Message& m)
{
    using platform::os::MessageType;
    DemoDialogs& d = *m_demo_dialogs;
    WidgetManager& wm = *m_widget_manager;
    Dialog* dialog = d.open.dialog.get();
    const auto processor = wm.input_processor_handle();
    wm.set_input_processor(nullptr);
    switch (m.type) {
    case MessageType::key_down:
        if (!m.system) {
            // Noted before the key is delivered, because the key itself may close the dialog, and
            // close_demo_dialog then has to find it among those held.
            d.keys_down.insert(m.key);
            wm.KeyDown(m.key);
        }
        break;
    case MessageType::key_up:
        // erase returns 0 for a key that did not go down on the dialog, such as the one that
        // opened it, and its release is then dropped.
        if (d.keys_down.erase(m.key))
            wm.KeyUp(m.key);
        break;
    case MessageType::character:
        wm.KeyChar(m.character);
        break;
    case MessageType::mouse_move: {
        const platform::os::Point p = wm.to_logical(m.client);
        wm.MouseMove(p.x, p.y);
        break;
    }
    case MessageType::button_down: {
        // A click beside the dialog is nobody's: the recorded run's pop-ups and focus stay.
        const platform::os::Point p = wm.to_logical(m.client);
        const int code = platform::os::click_code(m);
        // The right and bottom edges are exclusive: a dialog at x 100 and 360 wide takes clicks
        // from 100 to 459.
        if (code != 0 && p.x >= dialog->m_x && p.y >= dialog->m_y && p.x < dialog->m_x + dialog->m_width &&
            p.y < dialog->m_y + dialog->m_height) {
            // Counted before delivery, like the keys: if the click closes the dialog, the count is
            // reset there and must not be raised afterwards.
            ++d.buttons_down;
            wm.MouseDown(p.x, p.y, code);
        }
        break;
    }
    case MessageType::button_up: {
        const platform::os::Point p = wm.to_logical(m.client);
        const int code = platform::os::click_code(m);
        // A release counts only if a press was delivered to the dialog; it is passed on even when
        // the pointer has since left it.
        if (code != 0 && d.buttons_down > 0) {
            --d.buttons_down;
            wm.MouseUp(p.x, p.y, code == 2 ? 1 : code == -2 ? -1 : code);
        }
        break;
    }
    case MessageType::wheel:
        wm.MouseWheel(m.wheel_delta / 120);
        break;
    default:
        break;
    }
    wm.set_input_processor(processor);
}

// Stands in for the normal update step while a dialog is open: the dialog alone is updated and
// drawn, the run is not, and true is returned every time.
bool AppBase::process_demo_dialog(bool allow_sleep)
{
    DemoDialogs& d = *m_demo_dialogs;
    m_update_state = UPDATESTATE_DONE;
    const uint64_t now = now_ms();
    // No time builds up for the run while it stands.
    m_accumulator = 0;
    m_last_time = now;
    // At least 1 ms, so a frame time of zero or less still leaves a limit on the drawing rate.
    const uint64_t frame = uint64_t(std::max(1, m_frame_time));
    // The first frame after opening is drawn at once; later ones wait for a full frame length.
    if (!d.frame_drawn || now - d.last_frame >= frame) {
        d.frame_drawn = true;
        d.last_frame = now;
        d.open.dialog->UpdateAll();
        DrawDirtyStuff();
    } else if (allow_sleep) {
        // Sleeps for the rest of the frame: with 10 ms frames and 4 ms gone, 6 ms. If sleeping is
        // not allowed, the call returns without waiting.
        sleep_ms(int(frame - (now - d.last_frame)));
    }
    return true;
}

} // namespace fw
