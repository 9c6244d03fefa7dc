#pragma once
// The story's conversations as data: quests, each with named sub-quests, and in a
// sub-quest one dialog (an ordered list of phrases and questions) and a list of actions.
// The dialogs file ("dialogs.xml" of the levels folder) holds the structure; the shown
// texts are read in a second pass from the language file, so that a translation never
// touches the dialogs file.
//
//   QuestMap quests;
//   read_quests(quests, "data/logic/levels/dialogs.xml");
//   read_quest_texts("data/lang/en.xml", "menu/dialogs", quests);
//   const SubQuest* intro = quests["q"]->sub_quest("intro");
//   std::string key = dialog_key("q", "intro");
//   intro->dialog()->fill(page, 0, key);   // page.fill_phrase(phrase, key + "/phrase_1/@text")
//
// Reading never throws: a file that cannot be read, a missing "quests" element and
// elements of unknown names are logged and skipped.
#include "game/core/campaign/campaign_progress.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korvo::game::core::quests {

class Quest;
class SubQuest;
class QuestDialog;
struct QuestDialogQuestion;

using QuestMap = std::map<std::string, std::shared_ptr<Quest>>;

// An action of a sub-quest or an answer, or a condition: an element name and its
// attributes, kept as they were written.
struct QuestAction {
    std::string name;
    std::map<std::string, std::string> attributes;

    // Copies the attribute's value and answers true; false, out untouched, when absent.
    bool value(const std::string& attribute, std::string& out) const;
};
using QuestActions = std::vector<QuestAction>;

struct QuestDialogPhrase {
    std::string talker;
    std::wstring text;
    std::string background;      // image path, may be empty
    std::string voice_file_path; // sound path, may be empty
};

struct QuestDialogAnswer {
    QuestDialogQuestion* owner = nullptr;
    std::wstring text;
    std::shared_ptr<QuestDialog> dialog; // null when the answer leads nowhere
    QuestActions actions;
    QuestActions active_if;
};

struct QuestDialogQuestion {
    SubQuest* owner = nullptr;
    QuestDialogPhrase phrase;
    std::vector<std::shared_ptr<QuestDialogAnswer>> answers;
};

// What a dialog hands one of its elements to: a screen's page.
class QuestDialogEvents {
public:
    virtual ~QuestDialogEvents() = default;
    // text_key: the language key of the phrase's text.
    virtual void fill_phrase(const QuestDialogPhrase&, const std::string& /*text_key*/) {}
    virtual void fill_question(const QuestDialogQuestion&) {}
};

// What a sub-quest's actions report; the defaults ignore everything.
class QuestsEvents {
public:
    virtual ~QuestsEvents() = default;
    virtual void on_sub_quest_enabled(SubQuest&) {}
    virtual void on_sub_quest_disabled(SubQuest&) {}
    virtual void on_unhandled_action(const QuestAction&) {}
};

class QuestDialog {
public:
    // One of the two is set: a phrase or a question. Indices count both together.
    using Element = std::pair<std::shared_ptr<QuestDialogPhrase>, std::shared_ptr<QuestDialogQuestion>>;

    std::size_t pages() const { return m_elements.size(); }
    // The element's phrase or question, null for the other kind; an index at or past
    // pages() throws std::out_of_range.
    const QuestDialogPhrase* phrase(std::size_t index) const;
    const QuestDialogQuestion* question(std::size_t index) const;
    // Hands the element to the receiver; nothing past the last one. A phrase replaces
    // text_key (the dialog key) by its text's key, a question appends its own.
    void fill(QuestDialogEvents& events, std::size_t index, std::string& text_key) const;

    std::vector<Element>& elements() { return m_elements; }
    const std::vector<Element>& elements() const { return m_elements; }
    // Empty when the dialog files nothing in the diary.
    const DiaryRecord& diary_record() const { return m_diary_record; }
    void set_diary_record(const DiaryRecord& record) { m_diary_record = record; }

private:
    std::vector<Element> m_elements;
    DiaryRecord m_diary_record;
};

class SubQuest {
public:
    SubQuest(Quest* owner, std::string name) : m_owner(owner), m_name(std::move(name)) {}

    Quest* owner() const { return m_owner; }
    const std::string& name() const { return m_name; }
    const std::wstring& header() const { return m_header; }
    void set_header(std::wstring header) { m_header = std::move(header); }
    const std::string& holder() const { return m_holder; }
    void set_holder(std::string holder) { m_holder = std::move(holder); }
    bool opened() const { return m_opened; }
    void set_opened(bool opened) { m_opened = opened; }
    // Null when the sub-quest has no dialog.
    QuestDialog* dialog() const { return m_dialog.get(); }
    void set_dialog(std::shared_ptr<QuestDialog> dialog) { m_dialog = std::move(dialog); }
    QuestActions& actions() { return m_actions; }
    const QuestActions& actions() const { return m_actions; }

    // Runs the actions in order; names it does not know go to on_unhandled_action.
    void run_actions(QuestsEvents& events);

private:
    void run_action(const QuestAction& action, QuestsEvents& events);
    // The sibling of that name in the owner quest, or null.
    SubQuest* sibling(const std::string& name) const;

    Quest* m_owner;
    std::string m_name;
    std::wstring m_header;
    std::string m_holder;
    bool m_opened = false;
    std::shared_ptr<QuestDialog> m_dialog;
    QuestActions m_actions;
};

class Quest {
public:
    enum Status : std::int32_t { status_none = 0, status_done = 1 };

    Quest(QuestMap* owner, std::string name) : m_owner(owner), m_name(std::move(name)) {}

    QuestMap* owner() const { return m_owner; }
    const std::string& name() const { return m_name; }
    const std::wstring& header() const { return m_header; }
    void set_header(std::wstring header) { m_header = std::move(header); }
    const std::wstring& detail() const { return m_detail; }
    void set_detail(std::wstring detail) { m_detail = std::move(detail); }
    std::int32_t status() const { return m_status; }
    void set_status(std::int32_t status) { m_status = status; }
    QuestActions& enable_condition() { return m_enable_condition; }
    const QuestActions& enable_condition() const { return m_enable_condition; }

    // The sub-quest of that exact name, or null.
    SubQuest* sub_quest(const std::string& name) const;
    std::map<std::string, std::shared_ptr<SubQuest>>& sub_quests() { return m_sub_quests; }
    const std::map<std::string, std::shared_ptr<SubQuest>>& sub_quests() const { return m_sub_quests; }

    // The enabled sub-quests as the file names them, and as the game has them now.
    const std::vector<std::string>& enabled_as_read() const { return m_enabled_as_read; }
    const std::vector<std::string>& enabled_current() const { return m_enabled_current; }
    // Moves the name to the end of both lists (each name stays once).
    void enable_as_read(const std::string& name);
    void set_enabled_current(std::vector<std::string> names) { m_enabled_current = std::move(names); }

private:
    QuestMap* m_owner;
    std::string m_name;
    std::wstring m_header;
    std::wstring m_detail;
    std::int32_t m_status = status_none;
    QuestActions m_enable_condition;
    std::map<std::string, std::shared_ptr<SubQuest>> m_sub_quests;
    std::vector<std::string> m_enabled_as_read;
    std::vector<std::string> m_enabled_current;
};

// Reads every quest of the file's "quests" element into the map (a quest read again
// keeps the status it had). False, the map untouched, when the file cannot be read or
// has no "quests" element; both are logged.
bool read_quests(QuestMap& quests, const std::string& file_path);

// Takes the texts of every quest from the language file under the prefix ("menu/dialogs":
// a phrase's text at "menu/dialogs/quests/<quest>/sub_quests/<sub-quest>/dialog/phrase_<n>/@text").
// A text the file lacks keeps the dialogs file's one. False, nothing changed, when the
// language file cannot be read (logged).
bool read_quest_texts(const std::string& language_file_path, const std::string& prefix, QuestMap& quests);

// "menu/dialogs/quests/" + quest + "/sub_quests/" + sub-quest + "/dialog": the language
// key under which a sub-quest's dialog texts stand.
std::string dialog_key(const std::string& quest_name, const std::string& sub_quest_name);
inline std::string dialog_key(const SubQuest& sub_quest)
{
    return dialog_key(sub_quest.owner() ? sub_quest.owner()->name() : std::string(), sub_quest.name());
}

} // namespace korvo::game::core::quests
