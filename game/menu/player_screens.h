#pragma once
// The screens of the session's players, each a dialog over the menu: the list of the
// players, which logs the chosen one in; the new player's name, which makes that player
// and logs it in; and the question before a player is removed.
//
// The list is the menu's Players: it opens the other two, and it is filled again each
// time it comes back on top, so a player made or removed above it shows at once. The
// menu opens the new player's name by itself when there is no player at all; that one
// cannot be cancelled (its Esc asks before quitting the game).
#include <memory>
#include <string>
#include <vector>

#include "game/shell/game_screens.h"

namespace korvo::engine {
class EditBox;
class ImageTextPushButton;
class ListBox;
class StringSpot;
class TextSpot;
} // namespace korvo::engine

namespace korvo::game::menu {

// The players in their list's order, the last one logged in selected (else the first);
// OK, Enter or a double click on a line logs that player in and closes the list, New
// player asks for a name, Remove asks before removing the selected player. OK and
// Remove are enabled only while a line is selected; Esc closes the list, changing
// nothing, or asks before quitting while nobody is logged in.
class SelectPlayerScreen : public shell::ModalScreenWithText {
public:
    static constexpr const char* node = "menu/select-player";
    static constexpr const char* resource_group_name = "select_player";
    SelectPlayerScreen();
    ~SelectPlayerScreen() override;
    void on_resources_ready() override;
    void on_escape() override;
    void on_forward() override { choose(selected_line()); }

    // Closes the list and logs in the player of that line, logging out the one before
    // (even when it is the same player); -1, or a second choice before the list has
    // closed, does nothing.
    void choose(int line);
    void open_new_player();
    // Asks before removing the player of the selected line; nothing without one.
    void open_remove_player();

    // The names as listed (whole, however they are shown) and the selected line (-1: none).
    std::vector<std::wstring> lines() const;
    int selected_line() const;
    // The lines as shown, a name too wide for the list shortened.
    std::vector<std::wstring> shown_lines() const;
    void select_line(int line);
    engine::ImageTextPushButton* ok_button() const { return m_ok.get(); }
    engine::ImageTextPushButton* new_player_button() const { return m_new_player.get(); }
    engine::ImageTextPushButton* remove_player_button() const { return m_remove_player.get(); }
    engine::ListBox* list_box() const { return m_list.get(); }

protected:
    void on_activated() override;
    void on_calculate() override;

private:
    // The lines again from the players, the last one logged in selected.
    void refill();
    void update_buttons();

    std::unique_ptr<engine::ImageTextPushButton> m_ok;
    std::unique_ptr<engine::ImageTextPushButton> m_new_player;
    std::unique_ptr<engine::ImageTextPushButton> m_remove_player;
    std::unique_ptr<engine::ListBox> m_list;
    bool m_closing = false;
};

// A name and OK: the player of that name is made, logged in and kept on disk at once.
// OK (and Enter) is enabled only for a name that is not empty, nor of spaces only, and
// that no player has yet (the same letters in another case make another player); the
// box takes no name wider than it shows, or than "new_player_screen/@name_max_width"
// pixels where the configuration gives them. One that may
// be cancelled has a Cancel button and Esc goes back; one that may not, the first
// player's, has OK alone in the middle and its Esc asks before quitting the game.
class NewPlayerScreen : public shell::ModalScreenWithText {
public:
    static constexpr const char* node = "menu/new-player";
    explicit NewPlayerScreen(bool may_cancel);
    ~NewPlayerScreen() override;
    void on_resources_ready() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;
    void on_forward() override { accept(); }
    void on_escape() override;
    // Makes the player when the name may be taken; true when it was. A second OK before
    // the dialog has closed makes no second player.
    bool accept();
    void set_name(const std::wstring& name);
    // The name as it stands in the box.
    std::wstring name() const;
    // Whether the name in the box would make a new player.
    bool name_acceptable() const;
    bool may_cancel() const { return m_may_cancel; }
    engine::EditBox* edit_box() const { return m_edit.get(); }
    engine::ImageTextPushButton* ok_button() const { return m_ok.get(); }
    engine::ImageTextPushButton* cancel_button() const { return m_cancel.get(); }
    // The prompt over the box (empty before the resources are ready). For a while after
    // a character the box's font cannot draw was refused, it says so instead.
    std::wstring prompt_text() const;
    // Whether the box takes the character: its font draws it. A refused one is told over
    // the box rather than dropped without a word.
    bool takes_char(wchar_t c);

protected:
    void on_activated() override;
    void on_calculate() override;
    // A dialog over this one (the quit question) takes the keys: what is typed there
    // does not go into the name.
    void on_deactivated() override;

private:
    void make_prompt();
    // The widest name the box takes, in pixels of its font.
    int name_max_width() const;
    void place_buttons();
    void update_ok();
    // The box is the dialog's one input: it takes the keys back from whatever a click
    // gave them to.
    void keep_name_focused();

    std::unique_ptr<engine::EditBox> m_edit;
    std::unique_ptr<engine::ImageTextPushButton> m_ok;
    std::unique_ptr<engine::ImageTextPushButton> m_cancel;
    std::shared_ptr<engine::TextSpot> m_prompt;
    std::wstring m_typed;
    float m_refusal_seconds_left = 0;
    bool m_may_cancel;
    bool m_done = false;
};

// "Remove this player?" with the player's name: OK (Enter) removes the player of that
// name from the list, Cancel (Esc) keeps it; either closes the question. The player's
// saved games stay where they are; a player who is logged in is logged out.
class ConfirmRemovePlayerScreen : public shell::ModalScreenWithText {
public:
    static constexpr const char* node = "menu/confirm-remove-player";
    explicit ConfirmRemovePlayerScreen(std::string name);
    ~ConfirmRemovePlayerScreen() override;
    void on_resources_ready() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;
    void on_forward() override { remove(); }
    void on_escape() override;
    // Removes the player (nothing when it is no longer listed) and closes the question.
    void remove();
    const std::string& name() const { return m_name; }
    // The name as the question shows it (empty before the resources are ready).
    std::wstring shown_name() const;
    engine::ImageTextPushButton* ok_button() const { return m_ok.get(); }
    engine::ImageTextPushButton* cancel_button() const { return m_cancel.get(); }

private:
    void make_name_spot();

    std::unique_ptr<engine::ImageTextPushButton> m_ok;
    std::unique_ptr<engine::ImageTextPushButton> m_cancel;
    std::shared_ptr<engine::StringSpot> m_name_spot;
    std::string m_name;
    bool m_answered = false;
};

} // namespace korvo::game::menu
