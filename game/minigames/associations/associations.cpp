/*
 * Builds the questions and answers from numbered language texts, turns presses into pairings and
 * scores the result. The settings must have their owner and their loaded values before create,
 * which copies places and paths into the elements. From then on a press goes through
 * element_under_cursor to on_select_press, which changes the selection or has pair and swap give
 * answers new targets; later updates carry the answers there. The vector of elements owns them,
 * the selection holds weak references into it, and an answer's question index records the pairing
 * as soon as a flight starts. check_answers reads those indices but counts an answer once it has
 * landed.
 */
#include "game/minigames/associations/associations.h"

#include "data_access/config.h"
#include "data_access/xml_attributes_reader.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/static_text.h"
#include "framework/graphics.h"
#include "game/gui/images_cache.h"
#include "game/logic/data/xml_values.h"
#include "game/lib/value_readers.h"
#include "k/log.h"
#include "k/profiler.h"

#include <cmath>
#include <utility>

namespace korvo::associations {

namespace {

const engine::ConfigValueReadOnly<bool>& draw_control_rect()
{
    // Built on the first call and shared by all elements after that; drawing is off when the key
    // is absent.
    static engine::ConfigValueReadOnly<bool> value("debug/@draw_control_rect", false);
    return value;
}

// The size of the list so far is the number of the next key, so an entry's place in the result is
// its question's index. A gap ends the list: with question_0 and question_2 but no question_1, the
// result has one entry.
std::vector<std::int32_t> right_answers(const engine::XmlReader& reader, const std::string& entry)
{
    std::vector<std::int32_t> right;
    for (;;) {
        const std::string key = entry + "/answers_right/@question_" + std::to_string(right.size());
        if (!reader.exists(key))
            return right;
        right.push_back(reader.get_int(key, 0));
    }
}

// Without a skin this reports a missing text instead of failing, which makes make_elements stop at
// once. The exists pointer is written unconditionally and must not be null.
std::wstring language_text(const std::string& key, bool* exists)
{
    const engine::Skin* skin = engine::skin();
    *exists = skin && skin->text_exist(key);
    return *exists ? skin->text(key) : std::wstring();
}

math::Vector2I times(const math::Vector2I& step, int n) { return {step.x * n, step.y * n}; }

// Null when there is no screen; the texts are then made with a null parent.
engine::Control* root_of(const AssociationsSettings& settings)
{
    return settings.owner_screen ? &settings.owner_screen->control() : nullptr;
}

std::unique_ptr<engine::StaticText> text_control(engine::Control* parent, const std::string& skin_path,
                                                 const std::wstring& text)
{
    auto control = std::make_unique<engine::StaticText>(parent, skin_path, text);
    // The clicks go past the texts to the host, which hands them to the game.
    control->set_mouse_transparent(true);
    control->fit_to_text();
    return control;
}

} // namespace

// The screen is kept as a plain pointer and is not owned. load leaves both of these fields alone.
void AssociationsSettings::set_owner(engine::BasicScreen* screen, const std::string& path)
{
    owner_screen = screen;
    skin_path = path;
}

void AssociationsSettings::load(const engine::XmlReader& reader, const std::string& entry)
{
    graphics_dir = reader.value(entry + "/@graphics_dir", "");
    lang_xml_path = reader.value(entry + "/@lang_xml_path", "");
    questions_pos = game::logic::xml_read_vector2i(reader, entry + "/questions/@pos", "0;0", false);
    questions_interval = game::logic::xml_read_vector2i(reader, entry + "/questions/@interval", "0;0", false);
    answer_shift = game::logic::xml_read_vector2i(reader, entry + "/questions/@answer_shift", "0;0", false);
    answers_pos = game::logic::xml_read_vector2i(reader, entry + "/answers/@pos", "0;0", false);
    answers_interval = game::logic::xml_read_vector2i(reader, entry + "/answers/@interval", "0;0", false);
    answers_movement.read(reader, entry + "/answers");
    answers_right = right_answers(reader, entry);
}

// Start, target and position begin equal, so a new element is at rest. The game's settings must
// already be set, since the root control comes from them. The element is not yet in the game's
// list here, so show_look finds it neither selected nor under the cursor and shows the normal
// look; the first update gives that look its position.
AssociationElement::AssociationElement(Associations& game, const std::string& element_skin_path,
                                       const std::wstring& text, std::int32_t index, const math::Vector2I& position)
    : m_game(game), m_position(position), m_start(position), m_target(position), m_index(index)
{
    engine::Control* root = root_of(game.settings());
    m_normal = text_control(root, element_skin_path + "_normal", text);
    m_active = text_control(root, element_skin_path + "_active", text);
    m_selected = text_control(root, element_skin_path + "_selected", text);
    show_look();
}

// Defined here because the header merely declares StaticText, and destroying the unique_ptr
// members needs the full type.
AssociationElement::~AssociationElement() = default;

// The size is that of the normal look whichever look is shown, so the clickable place does not
// change with the look. At position (10, 20) with size 100 by 30 it covers x 10 to 109 and y 20 to
// 49.
bool AssociationElement::contains(const math::Vector2I& point) const
{
    const auto size = m_normal->dimensions();
    return point.x >= m_position.x && point.y >= m_position.y && point.x < m_position.x + size.x &&
           point.y < m_position.y + size.y;
}

// An element in flight is not active, so a press on it picks nothing.
bool AssociationElement::active() const { return !moving() && m_game.element_under_cursor() == this; }

bool AssociationElement::selected() const
{
    return m_game.selected_answer() == this || m_game.selected_question() == this;
}

void AssociationElement::fly_to(const math::Vector2I& target)
{
    // Starting from the current position lets an answer that is sent elsewhere in mid-flight turn
    // without a jump.
    m_start = m_position;
    m_target = target;
    const float dx = float(m_target.x - m_start.x), dy = float(m_target.y - m_start.y);
    // The flight runs over the straight-line distance, not over x and y apart: from (0, 0) to (30,
    // 40) it goes from 0 to 50.
    m_flight.start(0, std::sqrt(dx * dx + dy * dy), m_game.settings().answers_movement);
    m_game.settings().send_packet_20();
}

// Selected wins over active, and exactly one of the three looks is left visible.
void AssociationElement::show_look()
{
    engine::StaticText* shown = selected() ? m_selected.get() : active() ? m_active.get() : m_normal.get();
    for (engine::StaticText* look : {m_normal.get(), m_active.get(), m_selected.get()})
        look->set_visible(look == shown);
}

void AssociationElement::advance_flight(float dt)
{
    // Equal start and target mean that there is no flight to advance; the landing below restores
    // this state.
    if (m_start == m_target)
        return;
    m_flight.update(dt);
    const float distance = m_flight.target();
    if (distance > 0) {
        // The share flown is applied to both axes: 25 of 50 on the way from (0, 0) to (30, 40)
        // gives 0.5 and the position (15, 20).
        const float share = m_flight.value() / distance;
        m_position = {static_cast<int>(float(m_start.x) + float(m_target.x - m_start.x) * share),
                      static_cast<int>(float(m_start.y) + float(m_target.y - m_start.y) * share)};
    }
    // The casts above drop fractions, so landing sets the exact target; otherwise moving() could
    // stay true. A distance that is not positive lands at once and is never divided by.
    if (m_flight.complete() || !(distance > 0))
        m_position = m_start = m_target;
}

void AssociationElement::update(float dt)
{
    // The look is chosen before the positions are set, because hidden looks keep their old place:
    // one that becomes visible now is moved to the element in the same update.
    show_look();
    advance_flight(dt);
    for (engine::StaticText* look : {m_normal.get(), m_active.get(), m_selected.get()})
        if (look->is_visible())
            look->set_position({m_position.x, m_position.y});
}

void AssociationElement::draw(fw::Graphics& graphics)
{
    if (!draw_control_rect().get())
        return;
    const auto size = m_normal->dimensions();
    graphics.DrawRect(m_position.x, m_position.y, size.x, size.y);
}

Associations::Associations() = default;

Associations::~Associations() = default;

// Also clears the result of the last check and lets the next draw load the background again.
// Afterwards settings() must not be called until create has run, as it dereferences the pointer
// dropped here.
void Associations::reset()
{
    m_settings.reset();
    m_checked_right = false;
    m_elements.clear();
    m_task_text.reset();
    m_selected_answer.reset();
    m_selected_question.reset();
    m_background.reset();
    m_background_loaded = false;
}

void Associations::create(const SettingsPtr& settings, const PrecomputePtr& precompute)
{
    check_settings(settings, precompute);
    // Has to come before the new settings are stored, since it drops m_settings.
    reset();
    m_settings = std::dynamic_pointer_cast<AssociationsSettings>(settings);
    // Settings of another type are replaced by default ones, so m_settings is not null for the
    // steps below, which all dereference it.
    if (!soft_check(m_settings != nullptr, "dynamic_pointer_cast<AssociationsSettings>(settings)"))
        m_settings = std::make_shared<AssociationsSettings>();
    // Without a screen the texts are made all the same, shown nowhere, so that the
    // game still plays by its rules.
    soft_check(m_settings->owner_screen != nullptr, "m->settings->owner_screen");
    make_task_text();
    const AssociationsSettings& s = *m_settings;
    // Questions go in before answers. element_under_cursor searches from the back, so an answer at
    // rest over a question is the one found.
    make_elements<AssociationQuestion>("/question_", s.skin_path + "/question", s.questions_pos, s.questions_interval);
    make_elements<AssociationAnswer>("/answer_", s.skin_path + "/answer", s.answers_pos, s.answers_interval);
}

void Associations::make_task_text()
{
    bool exists = false;
    // The exists result is not used: a missing task text still gives a control, with an empty
    // text.
    const std::wstring text = language_text(m_settings->lang_xml_path + "/task_text", &exists);
    m_task_text = text_control(root_of(*m_settings), m_settings->skin_path + "/task_text", text);
}

// The number n serves as key suffix, element index and step count. With pos (100, 50) and interval
// (0, 40), element 2 stands at (100, 130).
template <class Element>
void Associations::make_elements(const std::string& text_key, const std::string& element_skin_path,
                                 const math::Vector2I& pos, const math::Vector2I& interval)
{
    for (int n = 0;; ++n) {
        bool exists = false;
        const std::wstring text = language_text(m_settings->lang_xml_path + text_key + std::to_string(n), &exists);
        if (!exists)
            return;
        m_elements.push_back(std::make_shared<Element>(*this, element_skin_path, text, n, pos + times(interval, n)));
    }
}

// The order is that of creation, so the place in the result equals the question's index. The
// pointers are not owning and end with the next reset or create.
std::vector<AssociationQuestion*> Associations::questions() const
{
    std::vector<AssociationQuestion*> found;
    for (const ElementPtr& element : m_elements)
        if (auto* question = dynamic_cast<AssociationQuestion*>(element.get()))
            found.push_back(question);
    return found;
}

std::vector<AssociationAnswer*> Associations::answers() const
{
    std::vector<AssociationAnswer*> found;
    for (const ElementPtr& element : m_elements)
        if (auto* answer = dynamic_cast<AssociationAnswer*>(element.get()))
            found.push_back(answer);
    return found;
}

AssociationQuestion* Associations::selected_question() const
{
    // The locked pointer is gone after this line; the raw one stays valid because m_elements owns
    // the element. An empty or expired selection gives null.
    return dynamic_cast<AssociationQuestion*>(m_selected_question.lock().get());
}

AssociationAnswer* Associations::selected_answer() const
{
    return dynamic_cast<AssociationAnswer*>(m_selected_answer.lock().get());
}

AssociationElement* Associations::element_under_cursor() const
{
    if (!m_settings)
        return nullptr;
    const math::Vector2I cursor = m_settings->cursor_in_game();
    AssociationElement* found = nullptr;
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        AssociationElement& element = **it;
        if (!element.contains(cursor))
            continue;
        // The first hit from the back is kept as the fallback while the search goes on for an
        // element in flight.
        if (!found)
            found = &element;
        // An answer flying over another is what the player sees and reaches first.
        if (element.moving()) {
            found = &element;
            break;
        }
    }
    return found;
}

// Replaces both selections at once; a null argument clears its side. The loop finds the owning
// shared pointer, from which the weak reference has to be made.
void Associations::select(AssociationQuestion* question, AssociationAnswer* answer)
{
    m_selected_question.reset();
    m_selected_answer.reset();
    for (const ElementPtr& element : m_elements) {
        if (element.get() == question)
            m_selected_question = element;
        if (element.get() == answer)
            m_selected_answer = element;
    }
}

void Associations::swap(AssociationAnswer& first, AssociationAnswer& second)
{
    // A copy, because target() returns a reference and fly_to on the next line overwrites what it
    // refers to. Targets are traded rather than positions, so an answer still in flight passes on
    // its destination.
    const math::Vector2I first_target = first.target();
    first.fly_to(second.target());
    second.fly_to(first_target);
    const std::int32_t first_question = first.question_index();
    // The unattached value is traded like any other: if first belongs to question 2 and second to
    // none, second gets 2 and first becomes free.
    first.set_question_index(second.question_index());
    second.set_question_index(first_question);
}

// Keeps at most one answer per question. If the question is taken, the two answers trade places,
// even when the new one comes from another question. If it is free, overwriting the index also
// frees the question the answer had before.
void Associations::pair(AssociationQuestion& question, AssociationAnswer& answer)
{
    for (AssociationAnswer* attached : answers())
        if (attached->question_index() == question.index()) {
            swap(answer, *attached);
            return;
        }
    answer.fly_to(question.position() + m_settings->answer_shift);
    answer.set_question_index(question.index());
}

// Between presses at most one of the two selections is set, as a question and an answer together
// are paired at once and both cleared. A press on empty space falls through to the last branch,
// which selects again what was selected.
void Associations::on_select_press()
{
    if (!m_settings)
        return;
    AssociationElement* under = element_under_cursor();
    // An element in flight hides those at rest beneath it, so a press there counts as one on empty
    // space.
    AssociationElement* clicked = under && under->active() ? under : nullptr;
    auto* clicked_question = dynamic_cast<AssociationQuestion*>(clicked);
    auto* clicked_answer = dynamic_cast<AssociationAnswer*>(clicked);
    AssociationQuestion* selected_q = selected_question();
    AssociationAnswer* selected_a = selected_answer();

    if (selected_q && clicked_question) {
        select(clicked_question, selected_a);
        return;
    }
    if (selected_a && clicked_answer) {
        // Two free answers have no pairing to trade, so the selection just moves to the clicked
        // one. If either is attached they swap; pressing a selected attached answer again swaps it
        // with itself, which leaves it in place and deselects it.
        if (!selected_a->attached() && !clicked_answer->attached()) {
            select(selected_q, clicked_answer);
        } else {
            swap(*selected_a, *clicked_answer);
            select(selected_q, nullptr);
        }
        return;
    }
    AssociationQuestion* question = selected_q ? selected_q : clicked_question;
    AssociationAnswer* answer = selected_a ? selected_a : clicked_answer;
    if (question && answer) {
        pair(*question, *answer);
        select(nullptr, nullptr);
    } else {
        select(question, answer);
    }
}

void Associations::on_update(float dt)
{
    ProfileScope scope("Associations::on_update()");
    for (const ElementPtr& element : m_elements)
        element->update(dt);
}

void Associations::check_answers()
{
    if (!m_settings)
        return;
    const std::vector<AssociationQuestion*> all_questions = questions();
    const std::vector<std::int32_t>& right = m_settings->answers_right;
    soft_check(all_questions.size() == right.size(), "questions.size() == settings().answers_right.size()");
    std::size_t right_count = 0;
    // The attached test comes first because -1 cast to size_t would be a huge number; the size
    // test then guards the lookup. With right answers 2, 0, 1, question 0 counts when the answer
    // with index 2 rests at it.
    for (const AssociationAnswer* answer : answers())
        if (answer->attached() && !answer->moving() && std::size_t(answer->question_index()) < right.size() &&
            answer->index() == right[std::size_t(answer->question_index())])
            ++right_count;
    // Each check overwrites the last result, so a later one can turn it back to false. Moving
    // answers alone does not change it.
    m_checked_right = right_count == right.size();
}

void Associations::draw(fw::Graphics& graphics)
{
    if (m_settings && !m_background_loaded) {
        // Set before loading, so an image that fails to load is not asked for again on each draw.
        m_background_loaded = true;
        m_background = images_cache().load_image(m_settings->graphics_dir + "/background", game::lib::no_check);
    }
    if (m_background)
        graphics.DrawImage(m_background.get(), 0, 0);
    for (const ElementPtr& element : m_elements)
        element->draw(graphics);
}

} // namespace korvo::associations
