/*
 * Builds a tree of quests, sub-quests, dialogs and actions from an XML file, lays the texts of a
 * language file over it, and runs the sub-quests' actions. read_quests fills the caller's map
 * through Reader; read_quest_texts then walks that map with TextPass, and has to run again after
 * each new read, since fresh quests carry the dialogs file's texts. The keys TextPass builds from
 * an element's position must equal those QuestDialog::fill hands out. Ownership runs downwards in
 * shared pointers, while the links back to an owner are raw pointers.
 */
#include "game/core/quests/quests.h"

#include "data_access/lang_texts.h"
#include "data_access/xml_attributes_reader.h"
#include "data_access/xml_document.h"
#include "k/io/file.h"
#include "k/log.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string_view>

namespace korvo::game::core::quests {

namespace xml = engine::xml;
using engine::LanguageText;
using engine::XmlAttribute;
using engine::XmlDocument;
using engine::XmlReader;

namespace {

LogChannel log_quests("game.quests", log_kind_warning);

// A missing attribute and an empty one give the same empty string, so callers cannot tell them
// apart.
std::string narrow_value(const xml::Node& node, std::string_view attribute)
{
    const XmlAttribute* found = node.attribute(attribute);
    return found ? korvo::narrow(found->value()) : std::string();
}

std::wstring wide_value(const xml::Node& node, std::string_view attribute)
{
    const XmlAttribute* found = node.attribute(attribute);
    return found ? found->value() : std::wstring();
}

// Children the format does not know are skipped; the author hears of each.
void report_unknown(const std::string& file, const xml::Node& parent, const xml::Node& child)
{
    log_quests.entry() << file << ": element \"" << child.name() << "\" inside \"" << parent.name()
                       << "\" is not part of the dialogs format, skipped" << std::endl;
}

// Only the element's name and attributes are kept; children of an action element are not looked
// at.
QuestAction read_action(const xml::Node& node)
{
    QuestAction action;
    action.name = node.name();
    for (const XmlAttribute& attribute : node.attributes())
        action.attributes[attribute.name()] = korvo::narrow(attribute.value());
    return action;
}

// Each child becomes an action whatever its name. A misspelt action is therefore not reported
// while reading; it shows up when run_action passes it to on_unhandled_action.
QuestActions read_actions(const xml::Node& list)
{
    QuestActions actions;
    for (const xml::NodePtr& child : list.children())
        actions.push_back(read_action(*child));
    return actions;
}

// Serves both "phrase" and "question" elements, as a question carries a phrase of its own. The
// text read here is what remains when the language file has none.
QuestDialogPhrase read_phrase(const xml::Node& node)
{
    QuestDialogPhrase phrase;
    phrase.talker = narrow_value(node, "talker");
    phrase.text = wide_value(node, "text");
    phrase.background = narrow_value(node, "background");
    phrase.voice_file_path = narrow_value(node, "voice_file_path");
    return phrase;
}

// The diary record goes through the progress's own reader, so that both halves of it
// are checked the same way wherever a record comes from.
DiaryRecord read_diary_record(const xml::Node& node)
{
    XmlReader attributes;
    // The paths are built under the same "diary_record" that load is given below; the two strings
    // have to stay alike.
    for (const XmlAttribute& attribute : node.attributes())
        attributes.set_value("diary_record/@" + attribute.name(), korvo::narrow(attribute.value()));
    DiaryRecord record;
    record.load(attributes, "diary_record");
    return record;
}

// Turns the XML nodes of one dialogs file into quest objects. The only state is the file's name,
// used in log messages, so one Reader serves all quests of the file.
class Reader {
public:
    explicit Reader(std::string file) : m_file(std::move(file)) {}

    std::shared_ptr<Quest> quest(QuestMap& map, const xml::Node& node) const
    {
        // The quest keeps the map's address, so the map has to stay where it is for as long as
        // owner() is used.
        auto quest = std::make_shared<Quest>(&map, node.name());
        quest->set_header(wide_value(node, "header"));
        for (const xml::NodePtr& child : node.children()) {
            if (child->name() == "enable_condition")
                quest->enable_condition() = read_actions(*child);
            else if (child->name() == "sub_quests")
                sub_quests(*quest, *child);
            else
                report_unknown(m_file, node, *child);
        }
        // The names are not checked against the sub-quests read above; a name without a sub-quest
        // stays in the list.
        if (const XmlAttribute* enabled = node.attribute("enabled_sub_quests"))
            for (const std::string& name : enabled_names(korvo::narrow(enabled->value())))
                quest->enable_as_read(name);
        // A fresh quest starts with both lists equal; read_quests may afterwards put back the list
        // the game had reached.
        quest->set_enabled_current(quest->enabled_as_read());
        return quest;
    }

private:
    // Cut at each ';', trimmed; an empty name between two separators stays, nothing
    // follows a final one.
    static std::vector<std::string> enabled_names(const std::string& list)
    {
        std::vector<std::string> names;
        std::size_t start = 0;
        // For "a; b;;c;" the pieces are "a", "b", "" and "c". After the last ';' start equals the
        // size and the loop ends; without a final ';' end is set to the size and start goes one
        // past it, which ends the loop too.
        while (start < list.size()) {
            std::size_t end = list.find(';', start);
            if (end == std::string::npos)
                end = list.size();
            names.push_back(trimmed(list.substr(start, end - start)));
            start = end + 1;
        }
        return names;
    }

    static std::string trimmed(const std::string& text)
    {
        const char* blanks = " \t\r\n";
        const std::size_t first = text.find_first_not_of(blanks);
        if (first == std::string::npos)
            return {};
        // A character other than a blank exists at this point, so the second search cannot fail.
        // For "  ab " first is 2, the last is 3, and the length is 3 - 2 + 1 = 2.
        return text.substr(first, text.find_last_not_of(blanks) - first + 1);
    }

    void sub_quests(Quest& quest, const xml::Node& list) const
    {
        for (const xml::NodePtr& child : list.children()) {
            // The raw pointer to the quest stays good when the quest is put into the map, since
            // only the shared pointer moves and not the object.
            auto sub_quest = std::make_shared<SubQuest>(&quest, child->name());
            sub_quest->set_holder(narrow_value(*child, "holder"));
            sub_quest->set_header(wide_value(*child, "header"));
            for (const xml::NodePtr& part : child->children()) {
                // A repeated "dialog" or "actions" element replaces the one before it, unlike
                // "diary_record" in a dialog, where the first one counts.
                if (part->name() == "dialog")
                    sub_quest->set_dialog(dialog(*part, *sub_quest));
                else if (part->name() == "actions")
                    sub_quest->actions() = read_actions(*part);
                else
                    report_unknown(m_file, *child, *part);
            }
            // Sub-quests are filed by element name, so of two with the same name the later one
            // remains.
            quest.sub_quests()[child->name()] = std::move(sub_quest);
        }
    }

    // Calls itself through question(): an answer may hold a dialog, which may hold further
    // questions. The depth follows the nesting in the file, and the same sub-quest is handed down
    // as owner to each question on the way.
    std::shared_ptr<QuestDialog> dialog(const xml::Node& node, SubQuest& owner) const
    {
        auto dialog = std::make_shared<QuestDialog>();
        bool diary_read = false;
        for (const xml::NodePtr& child : node.children()) {
            if (child->name() == "phrase") {
                dialog->elements().emplace_back(std::make_shared<QuestDialogPhrase>(read_phrase(*child)), nullptr);
            } else if (child->name() == "question") {
                dialog->elements().emplace_back(nullptr, question(*child, owner));
            } else if (child->name() == "diary_record") {
                if (!diary_read)
                    dialog->set_diary_record(read_diary_record(*child));
                diary_read = true;
            } else {
                report_unknown(m_file, node, *child);
            }
        }
        return dialog;
    }

    std::shared_ptr<QuestDialogQuestion> question(const xml::Node& node, SubQuest& owner) const
    {
        auto question = std::make_shared<QuestDialogQuestion>();
        question->owner = &owner;
        question->phrase = read_phrase(node);
        for (const xml::NodePtr& child : node.children()) {
            if (child->name() != "answer") {
                report_unknown(m_file, node, *child);
                continue;
            }
            auto answer = std::make_shared<QuestDialogAnswer>();
            // A raw pointer back: the question already holds its answers by shared pointer, and a
            // shared one in this direction would make a cycle that is never freed.
            answer->owner = question.get();
            answer->text = wide_value(*child, "text");
            for (const xml::NodePtr& part : child->children()) {
                if (part->name() == "active_if")
                    answer->active_if = read_actions(*part);
                else if (part->name() == "dialog")
                    answer->dialog = dialog(*part, owner);
                else if (part->name() == "actions")
                    answer->actions = read_actions(*part);
                else
                    report_unknown(m_file, *child, *part);
            }
            question->answers.push_back(std::move(answer));
        }
        return question;
    }

    std::string m_file;
};

// ---- the text pass ----

class TextPass {
public:
    explicit TextPass(LanguageText& texts) : m_texts(texts) {}

    // A shown text the language file lacks keeps the dialogs file's one; the
    // translator hears of it.
    void read(std::wstring& field, const std::string& node) const
    {
        const std::string key = node + "/@text";
        if (m_texts.text_exist(key)) {
            field = m_texts.text(key);
            return;
        }
        log_quests.entry() << m_texts.file_name() << ": no text \"" << key << "\", the dialogs file's text is shown"
                           << std::endl;
    }

    // Unlike read, this says nothing when the key is missing; the header from the dialogs file
    // simply stays.
    void header(std::wstring& field, const std::string& node) const
    {
        const std::string key = node + "/@header";
        if (m_texts.text_exist(key))
            field = m_texts.text(key);
    }

    // Phrases are numbered from 1 by their place among all elements, questions included: phrase,
    // question, phrase gives phrase_1, question, phrase_3. Answers are counted separately within
    // their question. An answer's dialog continues straight from the answer's node, with no
    // "/dialog" between, as in "question/answer_2/phrase_1/@text".
    void dialog_texts(QuestDialog& dialog, const std::string& node) const
    {
        const std::string question_node = node + "/question";
        for (std::size_t i = 0; i < dialog.elements().size(); ++i) {
            auto& [phrase, question] = dialog.elements()[i];
            if (phrase) {
                read(phrase->text, node + "/phrase_" + std::to_string(i + 1));
            } else if (question) {
                read(question->phrase.text, question_node);
                for (std::size_t k = 0; k < question->answers.size(); ++k) {
                    QuestDialogAnswer& answer = *question->answers[k];
                    const std::string answer_node = question_node + "/answer_" + std::to_string(k + 1);
                    read(answer.text, answer_node);
                    if (answer.dialog)
                        dialog_texts(*answer.dialog, answer_node);
                }
            }
        }
    }

private:
    LanguageText& m_texts;
};

} // namespace

// ---- QuestAction ----

bool QuestAction::value(const std::string& attribute, std::string& out) const
{
    auto found = attributes.find(attribute);
    if (found == attributes.end())
        return false;
    out = found->second;
    return true;
}

// ---- QuestDialog ----

const QuestDialogPhrase* QuestDialog::phrase(std::size_t index) const
{
    if (index >= m_elements.size())
        throw std::out_of_range("QuestDialog::phrase: index " + std::to_string(index) + " of " +
                                std::to_string(m_elements.size()));
    return m_elements[index].first.get();
}

const QuestDialogQuestion* QuestDialog::question(std::size_t index) const
{
    if (index >= m_elements.size())
        throw std::out_of_range("QuestDialog::question: index " + std::to_string(index) + " of " +
                                std::to_string(m_elements.size()));
    return m_elements[index].second.get();
}

// Appends to the caller's string, so each call needs a fresh dialog key; a reused one would grow a
// second suffix. Index 2 holding a phrase adds "/phrase_3/@text", the same count as in
// TextPass::dialog_texts. A question's key is not passed to the receiver, only left in text_key.
// Past the end neither the string nor the receiver is touched.
void QuestDialog::fill(QuestDialogEvents& events, std::size_t index, std::string& text_key) const
{
    if (index >= m_elements.size())
        return;
    const Element& element = m_elements[index];
    if (element.first) {
        text_key += "/phrase_" + std::to_string(index + 1) + "/@text";
        events.fill_phrase(*element.first, text_key);
    } else if (element.second) {
        text_key += "/question/@text";
        events.fill_question(*element.second);
    }
}

// ---- SubQuest ----

SubQuest* SubQuest::sibling(const std::string& name) const { return m_owner ? m_owner->sub_quest(name) : nullptr; }

void SubQuest::run_actions(QuestsEvents& events)
{
    // A copy: an action's receiver may not change the list under the loop.
    const QuestActions actions = m_actions;
    for (const QuestAction& action : actions)
        run_action(action, events);
}

// Enabling and disabling are only reported to the receiver; the quest's enabled lists are not
// changed here. The opened flag, the detail and the status are set directly. An action lacking its
// attribute, or naming a sub-quest the quest does not have, is passed over without a report.
void SubQuest::run_action(const QuestAction& action, QuestsEvents& events)
{
    std::string value;
    const std::string& name = action.name;
    if (name == "enable_sub_quest") {
        if (action.value("name", value))
            if (SubQuest* found = sibling(value))
                events.on_sub_quest_enabled(*found);
    } else if (name == "disable_sub_quest") {
        // An empty name stands for this sub-quest itself, whereas a missing name attribute does
        // nothing.
        if (action.value("name", value))
            if (SubQuest* found = value.empty() ? this : sibling(value))
                events.on_sub_quest_disabled(*found);
    } else if (name == "next_sub_quest" || name == "open_next_sub_quest") {
        // The next sub-quest is reported enabled before this one is reported disabled. This one is
        // disabled even if no sibling has the name, and a sub-quest that names itself is enabled
        // first and so ends with the disabled report.
        if (action.value("name", value)) {
            if (SubQuest* found = sibling(value)) {
                events.on_sub_quest_enabled(*found);
                if (name == "open_next_sub_quest")
                    found->set_opened(true);
            }
            events.on_sub_quest_disabled(*this);
        }
    } else if (name == "set_detail") {
        if (action.value("text", value) && m_owner)
            m_owner->set_detail(korvo::to_wide(value));
    } else if (name == "set_quest_status") {
        if (action.value("status", value) && m_owner) {
            // "done" also closes the sub-quest that ran the action, "none" only resets the status,
            // and other values change nothing.
            if (value == "done") {
                m_owner->set_status(Quest::status_done);
                events.on_sub_quest_disabled(*this);
            } else if (value == "none") {
                m_owner->set_status(Quest::status_none);
            }
        }
    } else {
        events.on_unhandled_action(action);
    }
}

// ---- Quest ----

SubQuest* Quest::sub_quest(const std::string& name) const
{
    auto found = m_sub_quests.find(name);
    return found == m_sub_quests.end() ? nullptr : found->second.get();
}

// Takes the name out before adding it, so repeats collapse to the last place: a, b, a leaves b, a.
// The name must not refer to an element of either list, since the erase would shift or destroy it
// under the loop.
void Quest::enable_as_read(const std::string& name)
{
    for (std::vector<std::string>* list : {&m_enabled_as_read, &m_enabled_current}) {
        list->erase(std::remove(list->begin(), list->end(), name), list->end());
        list->push_back(name);
    }
}

// ---- reading ----

bool read_quests(QuestMap& quests, const std::string& file_path)
{
    XmlDocument document;
    if (!document.load(file_path)) {
        log_quests.entry() << "the dialogs file '" << file_path << "' cannot be read: no dialogs" << std::endl;
        return false;
    }
    xml::NodePtr root;
    // Only the first "quests" element at the top level is used.
    for (const xml::NodePtr& node : document.nodes())
        if (node->name() == "quests") {
            root = node;
            break;
        }
    if (!root) {
        log_quests.entry() << "the dialogs file '" << file_path << "' has no \"quests\" element: no dialogs"
                           << std::endl;
        return false;
    }
    const Reader reader(file_path);
    for (const xml::NodePtr& node : root->children()) {
        std::shared_ptr<Quest> quest = reader.quest(quests, *node);
        // Looked up before the new quest takes the place, because status and progress come from
        // the old one. If the file still enables "intro" and the game has moved on to "ending",
        // "ending" stays current; if the file's own list has changed, the new list wins. The
        // detail and the opened flags are not carried over.
        auto old = quests.find(quest->name());
        if (old != quests.end()) {
            quest->set_status(old->second->status());
            if (old->second->enabled_as_read() == quest->enabled_as_read())
                quest->set_enabled_current(old->second->enabled_current());
        }
        // Drops the map's hold on the old quest, so raw Quest and SubQuest pointers taken before a
        // new read must not be used after it. Quests in the map that the file does not mention
        // stay.
        quests[quest->name()] = std::move(quest);
    }
    return true;
}

bool read_quest_texts(const std::string& language_file_path, const std::string& prefix, QuestMap& quests)
{
    LanguageText texts;
    try {
        // Thrown so that a missing file and a failed load share one handler. Both come before the
        // loop over the quests, so a false result means that none has been altered.
        if (!korvo::file_exists(language_file_path))
            throw std::runtime_error("no such file");
        texts.load(language_file_path);
    } catch (const std::exception& e) {
        log_quests.entry() << "the dialogs' texts cannot be read from '" << language_file_path << "': " << e.what()
                           << std::endl;
        return false;
    }
    const TextPass pass(texts);
    for (auto& [quest_name, quest] : quests) {
        // An empty prefix gives "quests/q" with no leading slash, while "menu/dialogs" gives
        // "menu/dialogs/quests/q".
        const std::string quest_node = prefix + (prefix.empty() ? "" : "/") + "quests/" + quest_name;
        std::wstring header = quest->header();
        pass.header(header, quest_node);
        quest->set_header(header);
        for (auto& [sub_name, sub_quest] : quest->sub_quests()) {
            const std::string sub_node = quest_node + "/sub_quests/" + sub_name;
            std::wstring sub_header = sub_quest->header();
            pass.header(sub_header, sub_node);
            sub_quest->set_header(sub_header);
            if (QuestDialog* dialog = sub_quest->dialog())
                pass.dialog_texts(*dialog, sub_node + "/dialog");
        }
    }
    return true;
}

// Matches the paths of read_quest_texts only if that was called with the prefix "menu/dialogs";
// the two have to change together.
std::string dialog_key(const std::string& quest_name, const std::string& sub_quest_name)
{
    return "menu/dialogs/quests/" + quest_name + "/sub_quests/" + sub_quest_name + "/dialog";
}

} // namespace korvo::game::core::quests
