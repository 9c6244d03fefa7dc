// Associations: the lists made from the language texts, what a press does to the
// selection, the flights and the attachments, and what a check counts as right.
#include "game/minigames/associations/associations.h"

#include "base/log_capture.h"
#include "data_access/xml_attributes_reader.h"
#include "engine/button_fixture.h"
#include "engine/gui/static_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace as = korvo::associations;
using korvo::math::Vector2I;

namespace {

// Three questions and three answers unless a test says otherwise: the right answer of
// question 0 is answer 1, of question 1 answer 0, of question 2 answer 2.
struct Entry {
    std::vector<std::string> questions = {"Quill", "Candle", "Globe"};
    std::vector<std::string> answers = {"light", "writing", "maps"};
    // Pasted by start() as attributes into the answers_right tag, so a test can lengthen the list
    // by appending another attribute with a space before it.
    std::string answers_right = "question_0='1' question_1='0' question_2='2'";
};

// The width the tests count per character: "Quill" has 5 letters and so must measure 30.
constexpr int letter_width = 6;
// The same numbers stand as text in the questions and answers tags that start() builds. Change
// both together, or the places expected by the tests no longer match the settings the game loads.
const Vector2I questions_pos{100, 100}, questions_step{0, 50}, answer_shift{150, 0};
const Vector2I answers_pos{600, 100}, answers_step{0, 50};

std::string look(const std::string& name)
{
    // The 300 is wider than any text used here (the task text is 28 characters, 168 wide), so a
    // control that measures less than 300 has been fitted to its text.
    return "<" + name + " dimensions='300,10'><font id='box'/></" + name + ">";
}

// A game on the fixture's screen, its cursor where the test puts it.
class AssociationsGame : public korvo::test::ButtonScreen {
protected:
    AssociationsGame()
    {
        // The looks in the skin below name their font 'box', so the font is registered under that
        // name first.
        manifest.add_font("box", std::make_shared<korvo::test::BoxFont>(letter_width, 10, 8));
        // The looks lie under menu/assoc, the path start() hands to set_owner. Each element needs
        // three of them: normal, active and selected.
        make_skin("<menu><assoc>" + look("task_text") + look("question_normal") + look("question_active") +
                      look("question_selected") + look("answer_normal") + look("answer_active") +
                      look("answer_selected") + "</assoc></menu>",
                  "<menu><title>Associations</title></menu>");
    }

    // Each start reads its texts from a language node of its own, so that the texts of
    // an earlier case are not there to be found.
    void set_texts(const std::string& node, const std::string& key, const std::vector<std::string>& texts)
    {
        // An empty text is skipped but its number is used up, which makes the gaps: {"Quill",
        // "Candle", "", "Map"} sets question_0, question_1 and question_3. The texts are widened
        // character by character, so they must stay plain ASCII.
        for (std::size_t n = 0; n < texts.size(); ++n)
            if (!texts[n].empty())
                korvo::engine::skin()->set_text(node + "/" + key + std::to_string(n),
                                                std::wstring(texts[n].begin(), texts[n].end()));
    }
    void start(const Entry& entry = {}, bool with_owner = true)
    {
        // Counted up before use, so the first start reads menu/assoc_texts_1, the second
        // menu/assoc_texts_2, and so on within one test. Reusing a node would leave an old
        // question_2 behind and lengthen a list that should end earlier.
        const std::string node = "menu/assoc_texts_" + std::to_string(++starts);
        korvo::engine::skin()->set_text(node + "/task_text", L"Match each object to its use");
        set_texts(node, "question_", entry.questions);
        set_texts(node, "answer_", entry.answers);
        korvo::engine::XmlReader reader;
        reader.load_from_text("<root><assoc_0 graphics_dir='assoc' lang_xml_path='" + node + "'>"
                              "<questions pos='100;100' interval='0;50' answer_shift='150;0'/>"
                              "<answers pos='600;100' interval='0;50' accel_abs='4000' speed_max_abs='800' "
                              "back_accel_abs='4000'/><answers_right " +
                              entry.answers_right + "/></assoc_0></root>");
        // Each start takes a new settings object, so nothing loaded for an earlier case carries
        // over into the next one.
        settings = std::make_shared<as::AssociationsSettings>();
        settings->set_owner(with_owner ? screen.get() : nullptr, "menu/assoc");
        settings->load(reader, "assoc_0");
        // The hooks work on the fixture at the time of the call, so a test moves the cursor just
        // by assigning the member. The second hook counts its calls in packets_20; the third is
        // not observed here. They are set before create, so the game has them from its start.
        settings->set_host_hooks([this] { return cursor; }, [this] { ++packets_20; }, [] {});
        game.create(settings, nullptr);
    }

    // The checked at() throws on an index past the list, so a test that expects more elements than
    // were made fails there instead of reading beyond the end.
    as::AssociationQuestion& question(int n) { return *game.questions().at(std::size_t(n)); }
    as::AssociationAnswer& answer(int n) { return *game.answers().at(std::size_t(n)); }
    void click(const as::AssociationElement& element)
    {
        // One pixel inside the top-left corner of where the element is now, so an attached answer
        // is clicked beside its question and not at its home. No update runs between the press and
        // the release.
        cursor = element.position() + Vector2I{1, 1};
        game.select_press();
        game.select_release();
    }
    bool any_moving() const
    {
        for (const auto& element : game.elements())
            if (element->moving())
                return true;
        return false;
    }
    void settle()
    {
        // Steps of 0.02 until nothing moves, at most 10000 of them, or 200 seconds of game time. A
        // flight that never ends then fails the check below instead of hanging the test. With
        // nothing in flight no update is made at all.
        for (int updates = 0; any_moving() && updates < 10000; ++updates)
            game.update(0.02f);
        EXPECT_FALSE(any_moving());
    }

    // Only a placeholder until start() puts the loaded settings here.
    std::shared_ptr<as::AssociationsSettings> settings = std::make_shared<as::AssociationsSettings>();
    as::Associations game;
    Vector2I cursor{0, 0};
    int packets_20 = 0;
    int starts = 0;
};

Vector2I question_place(int n) { return questions_pos + Vector2I{questions_step.x * n, questions_step.y * n}; }
// An attached answer rests beside its question: for question 2 that is {100, 200} + {150, 0} =
// {250, 200}.
Vector2I attached_place(int question) { return question_place(question) + answer_shift; }
Vector2I home_place(int answer) { return answers_pos + Vector2I{answers_step.x * answer, answers_step.y * answer}; }

} // namespace

TEST_F(AssociationsGame, CreateMakesTheListsUpToTheFirstMissingText)
{
    struct Case {
        const char* what;
        std::vector<std::string> questions, answers; // an empty text is a missing one
        std::size_t question_count, answer_count;
    };
    // A list ends at the first number without a text, whatever follows: "Map" at number 3 is not
    // reached after the gap at 2, and a missing question_0 gives no questions even though
    // question_1 is there. The two lists end independently of each other.
    const std::vector<Case> cases = {
        {"all texts", {"Quill", "Candle", "Globe"}, {"light", "writing", "maps"}, 3, 3},
        {"a gap ends the questions", {"Quill", "Candle", "", "Map"}, {"light", "writing"}, 2, 2},
        {"a gap ends the answers", {"Quill"}, {"light", "", "maps"}, 1, 1},
        {"no first question", {"", "Candle"}, {"light"}, 0, 1},
        {"no texts at all", {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entry entry;
        entry.questions = c.questions;
        entry.answers = c.answers;
        start(entry);
        ASSERT_EQ(game.questions().size(), c.question_count);
        ASSERT_EQ(game.answers().size(), c.answer_count);
        // The questions first, then the answers, each at its place in its column.
        ASSERT_EQ(game.elements().size(), c.question_count + c.answer_count);
        for (std::size_t n = 0; n < c.question_count; ++n) {
            // Compares addresses: elements() and questions() must hold the same objects, not equal
            // copies, since a click changes an element that both lists show.
            EXPECT_EQ(game.elements()[n].get(), game.questions()[n]);
            EXPECT_EQ(question(int(n)).index(), int(n));
            EXPECT_EQ(question(int(n)).position(), question_place(int(n)));
            EXPECT_EQ(question(int(n)).normal_text().text(), std::wstring(c.questions[n].begin(), c.questions[n].end()));
        }
        for (std::size_t n = 0; n < c.answer_count; ++n) {
            EXPECT_EQ(answer(int(n)).position(), home_place(int(n)));
            EXPECT_FALSE(answer(int(n)).attached());
            EXPECT_EQ(answer(int(n)).selected_text().text(), std::wstring(c.answers[n].begin(), c.answers[n].end()));
        }
        ASSERT_NE(game.task_text(), nullptr);
        EXPECT_EQ(game.task_text()->text(), L"Match each object to its use");
        EXPECT_FALSE(game.complete());
    }
}

TEST_F(AssociationsGame, TheTextsAreFittedControlsOfTheHostsRootWithOneLookShown)
{
    start();
    const as::AssociationQuestion& quill = question(0);
    for (const korvo::engine::StaticText* look : {&quill.normal_text(), &quill.active_text(), &quill.selected_text()}) {
        EXPECT_EQ(look->parent(), &root());
        // "Quill" is 5 letters of 6, so 30 and not the 300 its look asks for.
        EXPECT_EQ(look->dimensions().x, 5 * letter_width);
    }
    EXPECT_EQ(game.task_text()->parent(), &root());

    // The visibility of the three looks in the order normal, active, selected; a correct element
    // has exactly one true.
    auto shown = [](const as::AssociationElement& e) {
        return std::vector<bool>{e.normal_text().is_visible(), e.active_text().is_visible(),
                                 e.selected_text().is_visible()};
    };
    // The cursor still stands at {0, 0}, away from every element, so the normal look is expected.
    // Each step below updates once before looking, so that the looks follow the new cursor or
    // selection.
    game.update(0.02f);
    EXPECT_EQ(shown(quill), (std::vector<bool>{true, false, false}));
    cursor = quill.position() + Vector2I{1, 1};
    game.update(0.02f);
    EXPECT_EQ(shown(quill), (std::vector<bool>{false, true, false}));
    // The click leaves the cursor on the question, so it is both under the cursor and selected;
    // the selected look has to win over the active one.
    click(quill);
    game.update(0.02f);
    EXPECT_EQ(shown(quill), (std::vector<bool>{false, false, true}));
}

TEST_F(AssociationsGame, WithoutAnOwnerScreenTheLackIsLoggedAndTheGameStillPlays)
{
    // Opened before start(), because the message about the missing owner is expected from the
    // set-up and a later capture would not hold it.
    korvo::test::LogCapture log;
    start({}, false);
    EXPECT_NE(log.text().find("m->settings->owner_screen"), std::string::npos);
    // Without a screen there is no root to hang the text on, yet the clicks below must still find
    // the elements by their position and size.
    EXPECT_EQ(question(0).normal_text().parent(), nullptr);
    click(question(0));
    click(answer(1));
    EXPECT_EQ(answer(1).question_index(), 0);
}

TEST_F(AssociationsGame, TheCursorReachesAnElementWithinItsNormalLook)
{
    // The area is half open: the left and top edges belong to the element, the right and bottom
    // ones do not. "Candle" is 6 * 6 = 36 wide at x 100, so x 135 still reaches it and x 136 does
    // not.
    start();
    const Vector2I at = question(1).position();
    const int width = question(1).normal_text().dimensions().x;
    const int height = question(1).normal_text().dimensions().y;
    // With a height of zero the second point below would lie above the element and the table would
    // prove nothing.
    ASSERT_GT(height, 0);
    for (const auto& [point, reached] : std::vector<std::pair<Vector2I, bool>>{
             {at, true},
             {at + Vector2I{width - 1, height - 1}, true},
             {at + Vector2I{width, 0}, false},
             {at + Vector2I{0, height}, false},
             {at + Vector2I{-1, 0}, false}}) {
        cursor = point;
        // True only for this very question; no element and a different element both count as not
        // reached.
        EXPECT_EQ(game.element_under_cursor() == &question(1), reached) << point.x << "," << point.y;
    }
}

TEST_F(AssociationsGame, SelectPressesSelectAttachAndSwap)
{
    struct Click {
        char kind; // 'q' a question, 'a' an answer
        int n;
        // False leaves the flight this click started running, so that the next click meets an
        // answer in the air. The last click of a case is not settled in either case.
        bool settle_after = true;
    };
    struct Case {
        const char* what;
        std::vector<Click> clicks;
        std::vector<int> attached_to;   // each answer's question, -1 when free
        std::vector<bool> flying;       // each answer right after the last click
        std::vector<Vector2I> resting;  // each answer once the flights end
        // -1 stands for no selection, which is what a completed pairing leaves, so only the cases
        // that end with something selected give these two.
        int selected_question = -1, selected_answer = -1;
    };
    const Vector2I h0 = home_place(0), h1 = home_place(1), h2 = home_place(2);
    // In a swap the answers exchange their resting places, homes included. After question 0 took
    // answer 1, choosing answer 2 for it sends answer 2 to {250, 100} and answer 1 to {600, 200},
    // the home answer 2 left, not back to its own {600, 100}. In the case of the answer in flight
    // no update runs between the clicks, so answer 1 is clicked while still at its home but
    // already counted as moving, and answer 0 keeps the selection.
    const std::vector<Case> cases = {
        {"a question then an answer attaches the answer",
         {{'q', 0}, {'a', 1}},
         {-1, 0, -1},
         {false, true, false},
         {h0, attached_place(0), h2}},
        {"an answer then a question attaches it too",
         {{'a', 1}, {'q', 2}},
         {-1, 2, -1},
         {false, true, false},
         {h0, attached_place(2), h2}},
        {"another question moves the question's selection",
         {{'q', 0}, {'q', 2}},
         {-1, -1, -1},
         {false, false, false},
         {h0, h1, h2},
         2},
        {"a question with an answer and a free answer swap, the old one flies back detached",
         {{'q', 0}, {'a', 1}, {'q', 0}, {'a', 2}},
         {-1, -1, 0},
         {false, true, true},
         {h0, h2, attached_place(0)}},
        {"two free answers move the answer's selection without a flight",
         {{'a', 0}, {'a', 1}},
         {-1, -1, -1},
         {false, false, false},
         {h0, h1, h2},
         -1,
         1},
        {"a free answer and an attached one swap places and attachments",
         {{'q', 0}, {'a', 1}, {'a', 2}, {'a', 1}},
         {-1, -1, 0},
         {false, true, true},
         {h0, h2, attached_place(0)}},
        {"an attached answer and a free one swap the same way",
         {{'q', 0}, {'a', 1}, {'a', 1}, {'a', 2}},
         {-1, -1, 0},
         {false, true, true},
         {h0, h2, attached_place(0)}},
        {"two attached answers swap their questions",
         {{'q', 0}, {'a', 0}, {'q', 1}, {'a', 1}, {'a', 0}, {'a', 1}},
         {1, 0, -1},
         {true, true, false},
         {attached_place(1), attached_place(0), h2}},
        {"a click on an answer in flight does nothing",
         {{'q', 0}, {'a', 1, false}, {'a', 0, false}, {'a', 1}},
         {-1, 0, -1},
         {false, true, false},
         {h0, attached_place(0), h2},
         -1,
         0},
        {"a click on empty space keeps the selection",
         {{'q', 1}, {'e', 0}},
         {-1, -1, -1},
         {false, false, false},
         {h0, h1, h2},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        for (const Click& k : c.clicks) {
            if (k.kind == 'e') {
                // Left of and above every question and answer, whose columns begin at 100, so the
                // press meets no element.
                cursor = {5, 5};
                game.select_press();
                game.select_release();
            } else if (k.kind == 'q') {
                click(question(k.n));
            } else {
                click(answer(k.n));
            }
            // k refers into c.clicks, so comparing addresses finds the last click even when an
            // equal one came earlier. It stays unsettled because the flying flags below are read
            // straight after it.
            if (k.settle_after && &k != &c.clicks.back())
                settle();
        }
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(answer(n).question_index(), c.attached_to[std::size_t(n)]) << "answer " << n;
            EXPECT_EQ(answer(n).moving(), c.flying[std::size_t(n)]) << "answer " << n;
        }
        const as::AssociationQuestion* sq = game.selected_question();
        const as::AssociationAnswer* sa = game.selected_answer();
        EXPECT_EQ(sq ? sq->index() : -1, c.selected_question);
        EXPECT_EQ(sa ? sa->index() : -1, c.selected_answer);
        // The attachments and flags above are those at take-off; the positions are final only once
        // the flights have ended.
        settle();
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(answer(n).position(), c.resting[std::size_t(n)]) << "answer " << n;
            EXPECT_FALSE(answer(n).normal_text().is_visible() && answer(n).selected_text().is_visible());
        }
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(question(n).position(), question_place(n)) << "questions never move";
    }
}

TEST_F(AssociationsGame, AFlightGoesStraightAndStopsOnItsTarget)
{
    start();
    click(question(2));
    click(answer(0));
    // Two clicks but one call of the hook: the pairing is told, not each press.
    EXPECT_EQ(packets_20, 1);
    const Vector2I from = home_place(0), to = attached_place(2);
    int updates = 0;
    while (answer(0).moving() && updates < 10000) {
        game.update(0.02f);
        ++updates;
        // The cross product is zero on the exact line from {600, 100} to {250, 200}. Positions are
        // whole pixels, and an error of up to one pixel in x and y moves it by at most 350 + 100 =
        // 450, which is the bound. At {425, 150} it is 0, at {425, 151} it is 350 and passes, at
        // {425, 152} it is 700 and fails.
        const Vector2I at = answer(0).position();
        // On the line from the start to the target, never past it.
        EXPECT_LE(std::abs((at.x - from.x) * (to.y - from.y) - (at.y - from.y) * (to.x - from.x)),
                  std::abs(to.x - from.x) + std::abs(to.y - from.y));
        EXPECT_LE(at.x, from.x);
        EXPECT_GE(at.x, to.x);
        EXPECT_GE(at.y, from.y);
        EXPECT_LE(at.y, to.y);
        // In flight it is neither active nor selected: its normal look flies with it.
        EXPECT_EQ(answer(0).normal_text().position().x, at.x);
        EXPECT_EQ(answer(0).normal_text().position().y, at.y);
    }
    // Rules out an answer that jumps to its target, which would satisfy every check in the loop.
    EXPECT_GT(updates, 2);
    EXPECT_EQ(answer(0).position(), to);
}

TEST_F(AssociationsGame, ACheckCountsOnlyRightAnswersAtRest)
{
    struct Pairing {
        int question, answer;
    };
    struct Case {
        const char* what;
        Entry entry;
        std::vector<Pairing> pairs;
        bool settle_last;
        bool complete;
        bool logs_count_mismatch;
    };
    // Four right answers against three questions, so the counts cannot agree however the player
    // pairs them.
    Entry four_right;
    four_right.answers_right += " question_3='0'";
    // Only the questions and the right answers are emptied; the three answers stay, which shows
    // that unused answers do not prevent a win.
    Entry none;
    none.questions = {};
    none.answers_right = "";
    Entry no_questions_but_right = none;
    no_questions_but_right.answers_right = "question_0='0'";
    const std::vector<Case> cases = {
        {"all right", {}, {{0, 1}, {1, 0}, {2, 2}}, true, true, false},
        {"one question without an answer", {}, {{0, 1}, {1, 0}}, true, false, false},
        {"two answers crossed", {}, {{0, 0}, {1, 1}, {2, 2}}, true, false, false},
        {"a right answer still flying does not count", {}, {{0, 1}, {1, 0}, {2, 2}}, false, false, false},
        {"more right answers than questions", four_right, {{0, 1}, {1, 0}, {2, 2}}, true, false, true},
        {"no questions and no right answers", none, {}, true, true, false},
        {"no questions but a right answer", no_questions_but_right, {}, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.entry);
        for (const Pairing& p : c.pairs) {
            click(question(p.question));
            click(answer(p.answer));
            // Without the last settle the third answer is already attached to its right question
            // but still moving when the check comes, and that alone must make the check fail.
            if (c.settle_last || &p != &c.pairs.back())
                settle();
        }
        EXPECT_FALSE(game.complete()) << "nothing is won before a check";
        // Opened only now, so that the text searched below comes from the check and not from
        // loading or play.
        korvo::test::LogCapture log;
        game.on_check_button();
        EXPECT_EQ(game.complete(), c.complete);
        // The failed condition appears in the log by its own text. It concerns the counts alone:
        // crossed or missing answers are wrong without being logged, and zero questions with zero
        // right answers agree and win.
        EXPECT_EQ(log.text().find("questions.size() == settings().answers_right.size()") != std::string::npos,
                  c.logs_count_mismatch);
    }
}

TEST_F(AssociationsGame, AFailedCheckTakesBackAnEarlierSuccessAndResetForgetsIt)
{
    start();
    for (const auto& [q, a] : std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {2, 2}}) {
        click(question(q));
        click(answer(a));
        settle();
    }
    game.check_answers();
    EXPECT_TRUE(game.complete());
    // Answer 0 is on question 1 and answer 2 on question 2, so these two clicks swap them and make
    // both wrong. The same two clicks further down swap them back.
    click(answer(0));
    click(answer(2));
    settle();
    game.check_answers();
    EXPECT_FALSE(game.complete());
    click(answer(0));
    click(answer(2));
    settle();
    game.check_answers();
    EXPECT_TRUE(game.complete());
    game.reset();
    EXPECT_FALSE(game.complete());
}

TEST_F(AssociationsGame, DrawShowsTheBackgroundOnlyWhenThereIsOne)
{
    start();
    // Has no image to draw into, so the call only has to return.
    fw::Graphics graphics;
    game.draw(graphics); // no image at "assoc/background": nothing, no crash
}
