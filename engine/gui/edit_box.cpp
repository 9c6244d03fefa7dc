// The skinned one-line text input.
#include "engine/gui/edit_box.h"

#include "framework/graphics.h"
#include "imaging/images/image.h"
#include "engine/gui/skin.h"
#include "engine/gui/widget_look.h"
#include "engine/gui/widget_registry.h"

namespace korvo::engine {

namespace {

// Dresses a framework edit widget from the skin and connects it to caller-supplied handlers. Each
// box registers for an id during construction, and one shared listener uses the id in a framework
// callback to find the box again: Enter goes to notify_enter, permission questions to allow_key,
// allow_char and allow_text. Text changes take another path, since Update compares the text with
// the last one it saw. The destructor ends the registration.
impl::EditBoxRegistry& registry() { return impl::EditBoxRegistry::instance(); }

} // namespace

struct EditBox::Impl {
    std::string skin_path;
    std::shared_ptr<fw::Image> background;
    std::function<void(const std::wstring&)> on_enter;
    std::function<void()> on_change;
    // Starts empty, so text set before the first Update counts as a change.
    std::wstring last_text;
    std::function<bool(wchar_t)> char_filter;
    fw::Widget* parent = nullptr;
    EditBox* owner = nullptr;
};

// The base constructor needs the id, so the box registers before its base and m exist; parent must
// be stored before configure, which uses it to attach the box.
EditBox::EditBox(fw::Widget* parent, const std::string& skin_path)
    : fw::EditWidget(registry().add(this), &registry().listener()), m(std::make_unique<Impl>())
{
    m->skin_path = skin_path;
    m->parent = parent;
    m->owner = this;
    configure(skin_path);
}

EditBox::EditBox(fw::Widget* parent)
    : fw::EditWidget(registry().add(this), &registry().listener()), m(std::make_unique<Impl>())
{
    m->parent = parent;
    m->owner = this;
    impl::add_to(parent, this);
}

EditBox::~EditBox()
{
    registry().remove(id());
    // A box already taken out of this parent, or moved to another, is not removed again.
    if (m->parent && parent() == m->parent)
        m->parent->RemoveWidget(this);
}

void EditBox::configure(const std::string& p)
{
    if (const Skin* s = impl::look_skin("edit box", p)) {
        const impl::LookRect r = impl::look_rect(*s, p);
        Resize(r.x, r.y, r.width, r.height);
        SetFont(s->font_no_throw(p + "/font"));
        m->background = s->image_no_throw(p);
        impl::look_box_colors<fw::EditWidget>(
            *this, *s, p, bool(m->background),
            {{"/text", COLOR_TEXT}, {"/hilite", COLOR_HILITE}, {"/hilite_text", COLOR_HILITE_TEXT}});
    }
    // Outside the skin check, so a box without a skin entry still joins its parent, only unstyled.
    impl::add_to(m->parent, this);
}

void EditBox::set_text(const std::wstring& text) { SetText(text, true); }

const std::string& EditBox::skin_path() const { return m->skin_path; }

void EditBox::set_on_change(std::function<void()> handler) { m->on_change = std::move(handler); }
void EditBox::set_on_enter(std::function<void(const std::wstring&)> handler) { m->on_enter = std::move(handler); }
void EditBox::set_char_filter(std::function<bool(wchar_t)> filter) { m->char_filter = std::move(filter); }

void EditBox::set_background(std::shared_ptr<fw::Image> image)
{
    m->background = std::move(image);
    MarkDirty();
}

const std::shared_ptr<fw::Image>& EditBox::background() const { return m->background; }

void EditBox::Update()
{
    fw::EditWidget::Update();
    if (GetText() == m->last_text)
        return;
    // Stored before the handler runs, so the handler's own edit is noticed: if it cuts "abc" to
    // "ab", the next Update compares "ab" with "abc" and reports again.
    m->last_text = GetText();
    if (m->on_change)
        m->on_change();
}

void EditBox::Draw(fw::Graphics* g)
{
    if (m->background)
        g->DrawImage(m->background.get(), 0.0f, 0.0f);
    fw::EditWidget::Draw(g);
}

void EditBox::KeyChar(uint16_t character) { fw::EditWidget::KeyChar(character); }

bool EditBox::allow_char(wchar_t c) { return m->char_filter ? m->char_filter(c) : true; }

void EditBox::notify_enter()
{
    if (m->on_enter)
        m->on_enter(GetText());
}

// ---- the shared listener ----

namespace impl {

void EBListener::EditWidgetText(int id, const std::wstring&)
{
    if (EditBox* box = registry().find(id))
        box->notify_enter();
}

bool EBListener::AllowKey(int id, int key)
{
    EditBox* box = registry().find(id);
    // An id with no registered box refuses the key.
    return box && box->allow_key(key);
}

bool EBListener::AllowChar(int id, wchar_t c)
{
    EditBox* box = registry().find(id);
    return box && box->allow_char(c);
}

bool EBListener::AllowText(int id, const std::wstring& text)
{
    EditBox* box = registry().find(id);
    return box && box->allow_text(text);
}

} // namespace impl

} // namespace korvo::engine
