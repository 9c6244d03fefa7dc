// The quest and dialog model: the dialogs file read into quests, sub-quests and dialogs,
// the texts taken from the language file, an element handed to a page with its text key,
// and a sub-quest's actions run against a receiver.
#include "game/core/quests/quests.h"

#include "base/log_capture.h"
#include "k/io/file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace quests = korvo::game::core::quests;

namespace {

// A dialog of a phrase, a question with two answers (the second leading on) and a
// phrase, with a diary record; a second sub-quest with actions; an enable list.
const char* const story_file = R"(<quests>
  <q header="Story" enabled_sub_quests="a; b ;a">
    <enable_condition><always/></enable_condition>
    <sub_quests>
      <intro holder="aunt" header="Arrival">
        <dialog>
          <phrase talker="aunt" text="Hello" background="bg/hall.png" voice_file_path="voice/1.ogg"/>
          <question talker="aunt" text="Tea?">
            <answer text="Yes"><actions><pour cups="2"/></actions></answer>
            <answer text="No"><active_if><tired/></active_if>
              <dialog><phrase talker="aunt" text="Pity"/></dialog></answer>
          </question>
          <phrase talker="niece" text="Bye"/>
          <diary_record lang_xml_path="data/lang/diary_en.xml" diary_chapter="2"/>
          <diary_record lang_xml_path="second.xml" diary_chapter="5"/>
        </dialog>
      </intro>
      <a><actions><set_quest_status status="done"/></actions></a>
      <b/>
    </sub_quests>
  </q>
</quests>)";

// GoogleTest builds a new fixture for each test, so directory and map start empty there. Within a
// test the map carries over from one read to the next, which some tests rely on and others undo
// with clear().
struct QuestsFixture : ::testing::Test {
    korvo::test::TempDir dir;
    quests::QuestMap map;

    bool read(const std::string& text)
    {
        // The same file name is used each time, so a later read replaces the text of the one
        // before it.
        dir.write_file("dialogs.xml", text);
        return quests::read_quests(map, (dir / "dialogs.xml").string());
    }
    // An unknown quest gives null instead of an exception. Several tests use the result without a
    // check, so the names they pass must be in the file they read.
    quests::SubQuest* sub_quest(const std::string& quest, const std::string& name)
    {
        auto found = map.find(quest);
        return found == map.end() ? nullptr : found->second->sub_quest(name);
    }
};

// Records what a dialog hands over.
struct Page : quests::QuestDialogEvents {
    std::vector<std::string> filled;
    // The key is recorded together with the text because a phrase is handed over with it. A
    // question comes without one, so the fill test looks at its key through the string it passed
    // in.
    void fill_phrase(const quests::QuestDialogPhrase& phrase, const std::string& key) override
    {
        filled.push_back("phrase " + korvo::narrow(phrase.text) + " " + key);
    }
    void fill_question(const quests::QuestDialogQuestion& question) override
    {
        filled.push_back("question " + korvo::narrow(question.phrase.text));
    }
};

// Records what actions report.
struct Events : quests::QuestsEvents {
    // Enabling, disabling and unhandled actions share one list, so a test sees their order as well
    // as their number.
    std::vector<std::string> seen;
    void on_sub_quest_enabled(quests::SubQuest& s) override { seen.push_back("+" + s.name()); }
    void on_sub_quest_disabled(quests::SubQuest& s) override { seen.push_back("-" + s.name()); }
    void on_unhandled_action(const quests::QuestAction& a) override
    {
        // The attributes are joined to the name, so an action with a file and a loop flag reads
        // "?play_music file=m.ogg loop=1".
        std::string line = "?" + a.name;
        for (const auto& [name, value] : a.attributes)
            line += " " + name + "=" + value;
        seen.push_back(line);
    }
};

TEST_F(QuestsFixture, TheStoryFileGivesItsQuestsSubQuestsAndDialogs)
{
    ASSERT_TRUE(read(story_file));
    ASSERT_EQ(map.size(), 1u);
    const quests::Quest& q = *map.at("q");
    EXPECT_EQ(q.header(), L"Story");
    // The list in the file is "a; b ;a". The second "a" takes the place of the first, so "b" comes
    // out ahead of it, and the spaces around "b" are gone.
    EXPECT_EQ(q.enabled_as_read(), (std::vector<std::string>{"b", "a"})) << "each name once, at its last place";
    EXPECT_EQ(q.enabled_current(), q.enabled_as_read());
    ASSERT_EQ(q.enable_condition().size(), 1u);
    EXPECT_EQ(q.enable_condition()[0].name, "always");

    quests::SubQuest* intro = sub_quest("q", "intro");
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->owner(), &q);
    EXPECT_EQ(intro->holder(), "aunt");
    EXPECT_EQ(intro->header(), L"Arrival");
    EXPECT_EQ(sub_quest("q", "Intro"), nullptr) << "names are exact";
    // An element without a dialog inside gives a null pointer, not an empty dialog, so callers
    // have to check before they use it.
    EXPECT_EQ(sub_quest("q", "b")->dialog(), nullptr);

    const quests::QuestDialog& dialog = *intro->dialog();
    // Phrases and questions count as pages in the order of the file; the two diary records do not.
    ASSERT_EQ(dialog.pages(), 3u);
    const quests::QuestDialogPhrase* hello = dialog.phrase(0);
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(hello->talker, "aunt");
    EXPECT_EQ(hello->background, "bg/hall.png");
    EXPECT_EQ(hello->voice_file_path, "voice/1.ogg");
    // Asking for the wrong kind of page gives null, while an index past the last page throws, as
    // the checks at the end show. A caller can thus try both kinds on any index below pages().
    EXPECT_EQ(dialog.question(0), nullptr);
    const quests::QuestDialogQuestion* tea = dialog.question(1);
    ASSERT_NE(tea, nullptr);
    EXPECT_EQ(dialog.phrase(1), nullptr);
    // The owners form a chain upwards: an answer points to its question, the question to its
    // sub-quest, and the sub-quest to its quest.
    EXPECT_EQ(tea->owner, intro);
    ASSERT_EQ(tea->answers.size(), 2u);
    EXPECT_EQ(tea->answers[0]->owner, tea);
    EXPECT_EQ(tea->answers[0]->actions[0].attributes.at("cups"), "2");
    EXPECT_EQ(tea->answers[0]->dialog, nullptr);
    // The pointer is checked first because the phrase inside the answer's own dialog is read
    // through it below.
    ASSERT_NE(tea->answers[1]->dialog, nullptr);
    EXPECT_EQ(tea->answers[1]->active_if[0].name, "tired");
    EXPECT_EQ(tea->answers[1]->dialog->phrase(0)->text, L"Pity");
    EXPECT_EQ(dialog.diary_record().lang_xml_path, "data/lang/diary_en.xml") << "the first record counts";
    EXPECT_EQ(dialog.diary_record().diary_chapter, 2);
    EXPECT_THROW(dialog.phrase(3), std::out_of_range);
    EXPECT_THROW(dialog.question(3), std::out_of_range);
}

TEST_F(QuestsFixture, EnabledListsAreCutAtSeparatorsAndTrimmed)
{
    struct Case {
        const char* list;
        std::vector<std::string> names;
    };
    // An empty piece between two separators is kept as an empty name, but one after the last
    // separator is not: "a;;b" gives three names and "a;" gives one. An empty attribute gives no
    // names at all.
    const std::vector<Case> cases = {
        {"a; b ;a", {"b", "a"}}, {"a;", {"a"}}, {"", {}}, {"a;;b", {"a", "", "b"}}, {" x ", {"x"}},
    };
    for (const Case& c : cases) {
        // Clearing makes each list a first reading, with nothing left from the quest of the case
        // before.
        map.clear();
        ASSERT_TRUE(read(std::string("<quests><q enabled_sub_quests=\"") + c.list + "\"/></quests>"));
        EXPECT_EQ(map.at("q")->enabled_as_read(), c.names) << "\"" << c.list << "\"";
    }
}

TEST_F(QuestsFixture, AQuestReadAgainKeepsItsStatus)
{
    ASSERT_TRUE(read(R"(<quests><q enabled_sub_quests="a"><sub_quests><a/></sub_quests></q></quests>)"));
    map.at("q")->set_status(quests::Quest::status_done);
    // The current list is set to something that is in neither file, so the next check can tell a
    // kept list from one read again.
    map.at("q")->set_enabled_current({"later"});
    // The enabled list is the same as before but the sub-quests are not, which separates the two
    // effects: the player's state stays, and the content comes from the new file.
    ASSERT_TRUE(read(R"(<quests><q enabled_sub_quests="a"><sub_quests><b/></sub_quests></q></quests>)"));
    EXPECT_EQ(map.at("q")->status(), quests::Quest::status_done);
    EXPECT_EQ(map.at("q")->enabled_current(), (std::vector<std::string>{"later"})) << "the same list read: kept";
    EXPECT_NE(sub_quest("q", "b"), nullptr) << "the second quest replaces the first";
    EXPECT_EQ(sub_quest("q", "a"), nullptr);
    // What counts is whether the list in the file changed, here from "a" to "b". The current list
    // was "later" in both readings and does not decide it.
    ASSERT_TRUE(read(R"(<quests><q enabled_sub_quests="b"/></quests>)"));
    EXPECT_EQ(map.at("q")->enabled_current(), (std::vector<std::string>{"b"})) << "another list: as read";
}

TEST_F(QuestsFixture, BadFilesAreLoggedAndGiveWhatCanBeRead)
{
    struct Case {
        const char* name;
        const char* text; // null: no file at all
        bool read;
        // The number of quests expected in the map afterwards. It can be 1 for a damaged file,
        // since quests complete before the damage are kept.
        std::size_t quests;
        const char* logged;
    };
    // A false answer is expected when there is no file or no "quests" element. A break after a
    // finished quest, an unknown element or an incomplete diary record still answers true, and the
    // trouble shows in the log alone.
    const std::vector<Case> cases = {
        {"missing file", nullptr, false, 0, "cannot be read"},
        {"no quests element", "<dialogs><q/></dialogs>", false, 0, "has no \"quests\" element"},
        {"broken after the first quest", "<quests><q><sub_quests><a/></sub_quests></q><r", true, 1, "malformed"},
        {"unknown element", "<quests><q><sub_quests><a><dialog><phrasse/></dialog></a></sub_quests></q></quests>", true,
         1, "\"phrasse\" inside \"dialog\""},
        {"half a diary record",
         "<quests><q><sub_quests><a><dialog><diary_record diary_chapter=\"1\"/>"
         "</dialog></a></sub_quests></q></quests>",
         true, 1, "!lang_xml_path_loaded && !diary_chapter_loaded"},
    };
    for (const Case& c : cases) {
        map.clear();
        korvo::test::LogCapture log;
        // No case writes none.xml, so this path stands for a file that does not exist.
        const bool answer = c.text ? read(c.text) : quests::read_quests(map, (dir / "none.xml").string());
        EXPECT_EQ(answer, c.read) << c.name;
        EXPECT_EQ(map.size(), c.quests) << c.name;
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << c.name << ": " << log.text();
    }
    // This looks at the map left by the last case, the one with the diary record, so that case has
    // to stay at the end of the table.
    EXPECT_TRUE(sub_quest("q", "a")->dialog()->diary_record().empty()) << "half a record files nothing";
}

TEST_F(QuestsFixture, TextsComeFromTheLanguageFileByElementNumber)
{
    ASSERT_TRUE(read(story_file));
    // Elements are numbered by their place in the dialog, and the question takes a place without
    // showing its number: phrase_1, question, phrase_3. The phrases that follow an answer stand
    // directly inside answer_2, with no dialog element between.
    dir.write_file("en.xml", R"(<menu><dialogs><quests><q header="The story"><sub_quests><intro header="Hall">
        <dialog><phrase_1 text="Good day"/><phrase_3 text="Farewell"/>
          <question text="Some tea?"><answer_1 text="Gladly"/>
            <answer_2 text="Not now"><phrase_1 text="What a pity"/></answer_2></question>
        </dialog></intro></sub_quests></q></quests></dialogs></menu>)");
    korvo::test::LogCapture log;
    // The second argument is the path of elements that leads to "quests" in the language file.
    ASSERT_TRUE(quests::read_quest_texts((dir / "en.xml").string(), "menu/dialogs", map));
    const quests::SubQuest& intro = *sub_quest("q", "intro");
    const quests::QuestDialog& dialog = *intro.dialog();
    EXPECT_EQ(map.at("q")->header(), L"The story");
    EXPECT_EQ(intro.header(), L"Hall");
    EXPECT_EQ(dialog.phrase(0)->text, L"Good day");
    EXPECT_EQ(dialog.question(1)->phrase.text, L"Some tea?");
    EXPECT_EQ(dialog.phrase(2)->text, L"Farewell") << "phrases count the question between them";
    EXPECT_EQ(dialog.question(1)->answers[0]->text, L"Gladly");
    EXPECT_EQ(dialog.question(1)->answers[1]->text, L"Not now");
    EXPECT_EQ(dialog.question(1)->answers[1]->dialog->phrase(0)->text, L"What a pity");
    // Each header, phrase, question and answer of the story has a text here, so none may be
    // reported as missing.
    EXPECT_EQ(log.text().find("no text"), std::string::npos) << log.text();
}

TEST_F(QuestsFixture, AMissingTextKeepsTheDialogsFilesOneAndAnUnreadableFileChangesNothing)
{
    ASSERT_TRUE(read(story_file));
    // Only the first phrase has a text, which leaves the third to be reported and to keep the
    // "Bye" of the dialogs file.
    dir.write_file("en.xml", "<menu><dialogs><quests><q><sub_quests><intro><dialog><phrase_1 text=\"Good day\"/>"
                             "</dialog></intro></sub_quests></q></quests></dialogs></menu>");
    {
        korvo::test::LogCapture log;
        ASSERT_TRUE(quests::read_quest_texts((dir / "en.xml").string(), "menu/dialogs", map));
        // The log names the missing text by its full path down to the attribute, the form in which
        // fill hands out its keys.
        EXPECT_NE(log.text().find("no text \"menu/dialogs/quests/q/sub_quests/intro/dialog/phrase_3/@text\""),
                  std::string::npos)
            << log.text();
    }
    EXPECT_EQ(sub_quest("q", "intro")->dialog()->phrase(0)->text, L"Good day");
    EXPECT_EQ(sub_quest("q", "intro")->dialog()->phrase(2)->text, L"Bye");

    // The file breaks off after a complete phrase with the text "X". Unlike the dialogs file, a
    // damaged language file is refused as a whole, so "X" must not reach the dialog.
    dir.write_file("broken.xml", "<menu><dialogs><quests><q><sub_quests><intro><dialog><phrase_1 text=\"X\"/><");
    for (const std::string& file : {(dir / "none.xml").string(), (dir / "broken.xml").string()}) {
        korvo::test::LogCapture log;
        EXPECT_FALSE(quests::read_quest_texts(file, "menu/dialogs", map)) << file;
        EXPECT_NE(log.text().find("cannot be read"), std::string::npos) << file;
        EXPECT_EQ(sub_quest("q", "intro")->dialog()->phrase(0)->text, L"Good day") << file;
    }
}

TEST_F(QuestsFixture, FillHandsAnElementWithItsTextKey)
{
    ASSERT_TRUE(read(story_file));
    const quests::QuestDialog& dialog = *sub_quest("q", "intro")->dialog();
    // The key names the dialog's place in the language file, under the same "menu/dialogs" that
    // the tests above pass to read_quest_texts.
    const std::string root = quests::dialog_key(*sub_quest("q", "intro"));
    EXPECT_EQ(root, "menu/dialogs/quests/q/sub_quests/intro/dialog");
    Page page;
    std::vector<std::string> keys;
    // Four passes over three pages, so the last one asks for an element that is not there;
    // phrase() would throw for that index, fill does not.
    for (std::size_t i = 0; i < 4; ++i) {
        // fill extends the string it is given, so each pass starts from a new copy of the root.
        // With one shared string the second key would be built on the end of the first.
        std::string key = root;
        dialog.fill(page, i, key);
        keys.push_back(key);
    }
    EXPECT_EQ(page.filled, (std::vector<std::string>{"phrase Hello " + root + "/phrase_1/@text", "question Tea?",
                                                     "phrase Bye " + root + "/phrase_3/@text"}));
    // The question's key has no number even though it is the second element, matching the name of
    // its element in the language file.
    EXPECT_EQ(keys[1], root + "/question/@text");
    EXPECT_EQ(keys[3], root) << "past the last element nothing is filled";
}

TEST_F(QuestsFixture, ActionsReportToTheReceiverAndChangeTheirQuest)
{
    struct Case {
        const char* actions;
        std::vector<std::string> seen;
        std::int32_t status;
        const wchar_t* detail;
        bool b_opened;
    };
    // The actions run from sub-quest "a". An empty name to disable means "a" itself, while a
    // missing name does nothing. Going on to an unknown sub-quest still disables "a", which is why
    // the third case has "-a" twice. Setting the status to done gives 1 and disables "a"; "none"
    // puts it back to 0 without a report, and "Done" is not recognised.
    const std::vector<Case> cases = {
        {R"(<enable_sub_quest name="b"/><enable_sub_quest name="zz"/><enable_sub_quest/>)", {"+b"}, 0, L"", false},
        {R"(<disable_sub_quest name=""/><disable_sub_quest name="b"/><disable_sub_quest/>)",
         {"-a", "-b"},
         0,
         L"",
         false},
        {R"(<next_sub_quest name="b"/><next_sub_quest name="missing"/>)", {"+b", "-a", "-a"}, 0, L"", false},
        {R"(<open_next_sub_quest name="b"/>)", {"+b", "-a"}, 0, L"", true},
        {R"(<set_detail text="Found the key"/><set_detail/>)", {}, 0, L"Found the key", false},
        {R"(<set_quest_status status="done"/>)", {"-a"}, 1, L"", false},
        {R"(<set_quest_status status="done"/><set_quest_status status="none"/>)", {"-a"}, 0, L"", false},
        {R"(<set_quest_status status="Done"/><set_quest_status/>)", {}, 0, L"", false},
        {R"(<play_music file="m.ogg" loop="1"/>)", {"?play_music file=m.ogg loop=1"}, 0, L"", false},
    };
    for (const Case& c : cases) {
        // A quest read again keeps its status, so without this the 1 left by a "done" case would
        // show up in the cases after it.
        map.clear();
        // The quest has no enabled list, so the reports expected for disabling do not depend on a
        // sub-quest having been enabled first.
        ASSERT_TRUE(read(std::string("<quests><q><sub_quests><a><actions>") + c.actions +
                         "</actions></a><b/></sub_quests></q></quests>"));
        Events events;
        sub_quest("q", "a")->run_actions(events);
        EXPECT_EQ(events.seen, c.seen) << c.actions;
        EXPECT_EQ(map.at("q")->status(), c.status) << c.actions;
        EXPECT_EQ(map.at("q")->detail(), c.detail) << c.actions;
        // Enabling "b" or moving on to it leaves it closed; among these cases it is open after
        // open_next_sub_quest alone.
        EXPECT_EQ(sub_quest("q", "b")->opened(), c.b_opened) << c.actions;
    }
}

} // namespace
