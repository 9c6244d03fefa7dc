#pragma once
// Associations: a column of questions and a column of answers, all texts. The player
// pairs them: a question and an answer clicked in either order send the answer flying
// next to the question; a question that has an answer, or an attached answer and another
// answer, swap the two answers. The host's check button compares every question's answer
// with the right one, and the game is won when all are right at that moment.
// The texts are controls on the host screen's root control, so the host's control tree
// draws them; the game itself draws only its background.
#include "game/lib/movement.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/frame/mini_game_controls.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class Image;
}
namespace korvo::engine {
class BasicScreen;
class StaticText;
} // namespace korvo::engine

namespace korvo::associations {

class AssociationsSettings : public game::minigames::MiniGameSettingsBase {
public:
    // The host's screen, whose root control takes the texts, and its skin path, under
    // which the texts' looks lie; given before load.
    void set_owner(engine::BasicScreen* screen, const std::string& skin_path);
    // "/@graphics_dir", "/@lang_xml_path", the questions' and answers' places (empty or
    // 0 when absent), "/answers" (each movement key required) and the right answer of
    // every question in "/answers_right" up to the first missing one.
    void load(const engine::XmlReader& reader, const std::string& entry) override;

    engine::BasicScreen* owner_screen = nullptr;
    std::string skin_path;
    std::string graphics_dir;
    std::string lang_xml_path;
    math::Vector2I questions_pos{0, 0};
    math::Vector2I questions_interval{0, 0};
    math::Vector2I answer_shift{0, 0};
    math::Vector2I answers_pos{0, 0};
    math::Vector2I answers_interval{0, 0};
    game::lib::MovementParams answers_movement;
    // The index of the answer that belongs to each question.
    std::vector<std::int32_t> answers_right;
};

class Associations;

class AssociationElement {
public:
    // The element's three looks are text controls of the skin paths element_skin_path +
    // "_normal", "_active" and "_selected", each fitted to the text.
    AssociationElement(Associations& game, const std::string& element_skin_path, const std::wstring& text,
                       std::int32_t index, const math::Vector2I& position);
    virtual ~AssociationElement();
    AssociationElement(const AssociationElement&) = delete;
    AssociationElement& operator=(const AssociationElement&) = delete;

    // The look that fits, the flight one step on, the shown look at the position.
    virtual void update(float dt);
    // The outline of the element's place while the debug key asks for it.
    virtual void draw(fw::Graphics& graphics);

    // From where it is now to the target, with the answers' movement.
    void fly_to(const math::Vector2I& target);
    bool moving() const { return m_position != m_target; }
    // The cursor within the place of the normal look at the position (left and top
    // inclusive).
    bool contains(const math::Vector2I& point) const;
    bool active() const;
    bool selected() const;

    const math::Vector2I& position() const { return m_position; }
    const math::Vector2I& target() const { return m_target; }
    std::int32_t index() const { return m_index; }
    const engine::StaticText& normal_text() const { return *m_normal; }
    const engine::StaticText& active_text() const { return *m_active; }
    const engine::StaticText& selected_text() const { return *m_selected; }

private:
    void show_look();
    void advance_flight(float dt);

    Associations& m_game;
    std::unique_ptr<engine::StaticText> m_normal, m_active, m_selected;
    math::Vector2I m_position;
    math::Vector2I m_start;
    math::Vector2I m_target;
    // The distance flown so far, toward the whole distance of the flight.
    game::lib::Movement m_flight;
    std::int32_t m_index;
};

class AssociationQuestion : public AssociationElement {
public:
    using AssociationElement::AssociationElement;
};

class AssociationAnswer : public AssociationElement {
public:
    static constexpr std::int32_t not_attached = -1;
    using AssociationElement::AssociationElement;

    std::int32_t question_index() const { return m_question_index; }
    void set_question_index(std::int32_t index) { m_question_index = index; }
    bool attached() const { return m_question_index != not_attached; }

private:
    std::int32_t m_question_index = not_attached;
};

class Associations : public game::minigames::MiniGameBase, public game::minigames::MiniGameCheckButton {
public:
    using ElementPtr = std::shared_ptr<AssociationElement>;

    Associations();
    ~Associations() override;
    void create(const SettingsPtr& settings, const PrecomputePtr& precompute) override;
    void draw(fw::Graphics& graphics) override;
    // The result of the last check; false until one succeeds.
    bool complete() override { return m_checked_right; }
    virtual void reset();

    // Every question's answer against the right one: the game is won when all are
    // right and at rest.
    void check_answers();
    void on_check_button() override { check_answers(); }

    // The element under the cursor; one in flight goes before one at rest.
    AssociationElement* element_under_cursor() const;
    const std::vector<ElementPtr>& elements() const { return m_elements; }
    std::vector<AssociationQuestion*> questions() const;
    std::vector<AssociationAnswer*> answers() const;
    AssociationQuestion* selected_question() const;
    AssociationAnswer* selected_answer() const;
    const engine::StaticText* task_text() const { return m_task_text.get(); }
    const AssociationsSettings& settings() const { return *m_settings; }

protected:
    void on_update(float dt) override;
    void on_select_press() override;
    void on_select_release() override {}
    void on_context_press() override {}
    void on_context_release() override {}

private:
    void make_task_text();
    // One element for each language text key + n from n = 0 up to the first missing one.
    template <class Element>
    void make_elements(const std::string& text_key, const std::string& element_skin_path, const math::Vector2I& pos,
                       const math::Vector2I& interval);
    // The answer and the question of one press together: the answer goes to the question.
    void pair(AssociationQuestion& question, AssociationAnswer& answer);
    static void swap(AssociationAnswer& first, AssociationAnswer& second);
    void select(AssociationQuestion* question, AssociationAnswer* answer);

    std::shared_ptr<AssociationsSettings> m_settings;
    std::unique_ptr<engine::StaticText> m_task_text;
    std::vector<ElementPtr> m_elements;
    std::weak_ptr<AssociationElement> m_selected_answer, m_selected_question;
    std::shared_ptr<fw::Image> m_background;
    bool m_background_loaded = false;
    bool m_checked_right = false;
};

} // namespace korvo::associations
