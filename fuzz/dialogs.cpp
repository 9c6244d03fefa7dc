// The story's dialogs file ("dialogs.xml"), read as the game reads it, then taken as the
// language file of its own texts; every dialog is paged through and every sub-quest's
// actions are run: nothing may crash, and the same file read again gives the same model.
#include <fstream>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "game/core/quests/quests.h"

namespace {

namespace quests = korvo::game::core::quests;

// Pages through every element as a screen does, nested answers included.
struct Pages : quests::QuestDialogEvents {
    // The trace of what was paged through, in order; model_of returns it, and two models are equal
    // when these strings are.
    std::string seen;
    // Puts down the text's length, not the text: talker "t", key "answer" and a text of size 1
    // give "t|answer|1;".
    void fill_phrase(const quests::QuestDialogPhrase& phrase, const std::string& key) override
    {
        seen += phrase.talker + "|" + key + "|" + std::to_string(phrase.text.size()) + ";";
    }
    // An answer without a dialog counts in the number but adds nothing more. One with a dialog is
    // paged through at once, so this method and page_through call each other as deep as the
    // answers nest.
    void fill_question(const quests::QuestDialogQuestion& question) override
    {
        seen += "?" + std::to_string(question.answers.size()) + ";";
        for (const auto& answer : question.answers)
            if (answer->dialog)
                page_through(*answer->dialog, "answer");
    }
    // The upper bound is included: when pages() is 2, fill is called for 0, 1 and 2.
    void page_through(const quests::QuestDialog& dialog, const std::string& root)
    {
        for (std::size_t i = 0; i <= dialog.pages(); ++i) {
            // A new copy for each page, so whatever fill may do to the key does not carry over to
            // the next.
            std::string key = root;
            dialog.fill(*this, i, key);
        }
    }
};

// Writes each quest as its name, the count of its enabled sub-quests and its dialogs in braces. A
// quest with two enabled and no dialogs gives "q{2;}" when named q.
std::string model_of(quests::QuestMap& map)
{
    Pages pages;
    for (auto& [name, quest] : map) {
        pages.seen += name + "{" + std::to_string(quest->enabled_as_read().size()) + ";";
        for (auto& [sub_name, sub_quest] : quest->sub_quests())
            if (const quests::QuestDialog* dialog = sub_quest->dialog())
                pages.page_through(*dialog, quests::dialog_key(*sub_quest));
        pages.seen += "}";
    }
    return pages.seen;
}

} // namespace

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    seeds.add_tree(korvo::fuzz::sample_data_dir() / "Logic" / "levels", {".xml"});
    seeds.add_tree(korvo::fuzz::source_dir() / "data-src" / "levels", {".xml"});
    // A small file of edge cases: empty items and a stray space in the enabled list, a dialog
    // nested in an answer, a phrase without attributes, a next sub-quest that is not defined, and
    // an action of an unknown name.
    seeds.add("quests", R"(<quests><q enabled_sub_quests="a;;b ;"><sub_quests><a><dialog>
        <phrase talker="t" text="x"/><question text="y"><answer text="z"><dialog><phrase/></dialog></answer></question>
        <diary_record lang_xml_path="p"/></dialog><actions><next_sub_quest name="b"/><set_quest_status status="done"/>
        <disable_sub_quest name=""/><other k="v"/></actions></a></sub_quests></q></quests>)");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvo::fuzz::init_once();
    korvo::fuzz::clear_scratch_dir();
    const std::string path = (korvo::fuzz::scratch_dir() / "dialogs.xml").string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // read_quests opens the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));

    quests::QuestMap first;
    if (!quests::read_quests(first, path))
        return 0;
    // The same file serves as the language file. The second map goes through the same two calls in
    // the same order, or the models could not be compared.
    quests::read_quest_texts(path, "", first);
    const std::string model = model_of(first);
    quests::QuestMap again;
    korvo::fuzz::check(quests::read_quests(again, path), "a dialogs file that read once does not read again");
    quests::read_quest_texts(path, "", again);
    korvo::fuzz::check(model_of(again) == model, "a dialogs file read again gives another model");

    // The actions run last, when both models have been taken, so nothing they change in the quests
    // can reach the comparison.
    quests::QuestsEvents events;
    for (auto& [name, quest] : first)
        for (auto& [sub_name, sub_quest] : quest->sub_quests())
            sub_quest->run_actions(events);
    return 0;
}
