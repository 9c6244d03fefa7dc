#include "game/menu/player_screens.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <exception>

#include "data_access/config.h"
#include "engine/app.h"
#include "engine/gui/edit_box.h"
#include "engine/gui/list_box.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "engine/gui/text_spot.h"
#include "framework/app_base.h"
#include "framework/edit_widget.h"
#include "framework/font.h"
#include "framework/widget_manager.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/shell/game_app.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "k/io/file.h"
#include "k/log.h"

namespace korvo::game::menu {
namespace {

// Without a width of its own the name takes what its box shows.
constexpr int name_width_of_box = 0;
engine::ConfigValueReadOnly<int> cfg_name_max_width("new_player_screen/@name_max_width", name_width_of_box);

// However narrow the font, a name stays short enough for the lists and tables it shows in.
constexpr int name_max_chars = 24;
// How long the prompt tells of a refused character.
constexpr float refusal_seconds = 2.5f;

korvo::LogChannel log_players("Game.Players", korvo::log_kind_error);

core::Session* current_session()
{
    shell::SessionControllerBase* controller = shell::session_controller();
    return controller ? &controller->session() : nullptr;
}

std::wstring trimmed(const std::wstring& text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), [](wchar_t c) { return std::iswspace(c); });
    const auto last = std::find_if_not(text.rbegin(), text.rend(), [](wchar_t c) { return std::iswspace(c); }).base();
    return first < last ? std::wstring(first, last) : std::wstring();
}

std::string at_node(const char* screen_node, const char* child) { return std::string(screen_node) + child; }

int root_width(const engine::BasicScreen& screen)
{
    const int width = screen.control().dimensions().x;
    if (width > 0)
        return width;
    const fw::AppBase* base = fw::AppBase::instance();
    return base ? base->logical_width() : 1024;
}

// The player chosen last is kept on disk at once: a start after a crash or a kill logs
// in this one, not the one before.
void keep_chosen_player()
{
    if (shell::GameApp* app = shell::game_app())
        app->save_user_config();
}

void save_profiles(core::ProfilesList& profiles)
{
    if (!profiles.save())
        log_players.entry() << "the player profiles could not be saved" << std::endl;
}

// The font a skin node names; none (logged) when the resources lack it, and the text is
// then left undrawn rather than the dialog unbuilt.
std::shared_ptr<fw::Font> node_font(const engine::Skin& skin, const std::string& skin_node)
{
    try {
        return skin.font_by_node(skin_node);
    } catch (const std::exception& e) {
        log_players.entry() << "no font for " << skin_node << ": " << e.what() << std::endl;
        return nullptr;
    }
}

void set_enabled(engine::ImageTextPushButton* button, bool enabled)
{
    if (button && button->is_enabled() != enabled)
        button->set_enabled(enabled);
}

} // namespace

// ---- SelectPlayerScreen ----

SelectPlayerScreen::SelectPlayerScreen() : shell::ModalScreenWithText(node) { set_resource_group(resource_group_name); }

SelectPlayerScreen::~SelectPlayerScreen() = default;

void SelectPlayerScreen::on_resources_ready()
{
    // The list's font and images are listed in the resource list's group of that name:
    // loaded before the list is built, which takes them then.
    shell::load_resource_group_now(engine::skin(), resource_group_name);
    shell::ModalScreenWithText::on_resources_ready();
    m_ok = std::make_unique<engine::ImageTextPushButton>(&control(), at_node(node, "/ok"));
    m_ok->set_on_click([this] { on_forward(); });
    m_new_player = std::make_unique<engine::ImageTextPushButton>(&control(), at_node(node, "/new-player"));
    m_new_player->set_on_click([this] { open_new_player(); });
    m_remove_player = std::make_unique<engine::ImageTextPushButton>(&control(), at_node(node, "/remove-player"));
    m_remove_player->set_on_click([this] { open_remove_player(); });
    try {
        m_list = std::make_unique<engine::ListBox>(control().widget(), at_node(node, "/list-box"));
        m_list->set_on_double_click([this](int line) { choose(line); });
    } catch (const std::exception& e) {
        // Without its font the list cannot be built: the dialog still offers a new player.
        log_players.entry() << "the list of players cannot be shown: " << e.what() << std::endl;
    }
    refill();
}

void SelectPlayerScreen::on_activated()
{
    shell::ModalScreenWithText::on_activated();
    refill();
}

void SelectPlayerScreen::on_calculate()
{
    shell::ModalScreenWithText::on_calculate();
    update_buttons();
}

void SelectPlayerScreen::update_buttons()
{
    const bool selected = selected_line() != -1;
    set_enabled(m_ok.get(), selected);
    set_enabled(m_remove_player.get(), selected);
}

void SelectPlayerScreen::refill()
{
    core::Session* session = current_session();
    if (!m_list || !session)
        return;
    m_list->clear();
    const core::ProfilesList& profiles = session->profiles();
    for (const core::ProfilePtr& profile : profiles.profiles())
        m_list->add_line(korvo::to_wide(profile->name()));
    // The last player stays selected; a name shortened to fit the list equals no line.
    int selected = profiles.size() > 0 ? 0 : -1;
    const std::string last = session->last_logged_profile_name();
    if (profiles.contains(last)) {
        selected = -1;
        const std::wstring wanted = korvo::to_wide(last);
        for (int line = 0; line < m_list->line_count(); ++line)
            if (m_list->GetStringAt(line) == wanted)
                selected = line;
    }
    select_line(selected);
    update_buttons();
}

std::vector<std::wstring> SelectPlayerScreen::lines() const
{
    std::vector<std::wstring> names;
    for (int line = 0; m_list && line < m_list->line_count(); ++line)
        names.push_back(m_list->full_text(line));
    return names;
}

std::vector<std::wstring> SelectPlayerScreen::shown_lines() const
{
    std::vector<std::wstring> shown;
    for (int line = 0; m_list && line < m_list->line_count(); ++line)
        shown.push_back(m_list->GetStringAt(line));
    return shown;
}

int SelectPlayerScreen::selected_line() const { return m_list ? m_list->selected_index() : -1; }

void SelectPlayerScreen::select_line(int line)
{
    if (!m_list)
        return;
    m_list->SetSelect(line >= 0 && line < m_list->line_count() ? line : -1);
    update_buttons();
}

void SelectPlayerScreen::choose(int line)
{
    core::Session* session = current_session();
    if (line < 0 || m_closing || !is_top() || !session)
        return;
    const core::ProfilePtr profile = session->profiles().at(unsigned(line));
    if (!profile)
        return;
    m_closing = true;
    close();
    // Out and in again, also for the player already logged in: the game starts anew
    // from what that player has kept.
    session->log_out();
    session->set_current_profile(profile);
    keep_chosen_player();
}

void SelectPlayerScreen::open_new_player()
{
    if (is_top() && !m_closing)
        shell::push_modal_screen(std::make_shared<NewPlayerScreen>(true));
}

void SelectPlayerScreen::open_remove_player()
{
    core::Session* session = current_session();
    const int line = selected_line();
    if (!is_top() || m_closing || line < 0 || !session)
        return;
    if (const core::ProfilePtr profile = session->profiles().at(unsigned(line)))
        shell::push_modal_screen(std::make_shared<ConfirmRemovePlayerScreen>(profile->name()));
}

void SelectPlayerScreen::on_escape()
{
    if (!is_top() || m_closing)
        return;
    // Without a player logged in the menu has nobody to play: it would only open the list
    // again. Esc asks before quitting, as the first player's name does.
    core::Session* session = current_session();
    if (session && !session->has_current_profile()) {
        if (shell::GameApp* app = shell::game_app())
            app->on_close_request();
        return;
    }
    m_closing = true;
    start_hide(true);
}

// ---- NewPlayerScreen ----

NewPlayerScreen::NewPlayerScreen(bool may_cancel) : shell::ModalScreenWithText(node), m_may_cancel(may_cancel) {}
NewPlayerScreen::~NewPlayerScreen() = default;

void NewPlayerScreen::on_resources_ready()
{
    shell::ModalScreenWithText::on_resources_ready();
    m_edit = std::make_unique<engine::EditBox>(control().widget(), at_node(node, "/edit"));
    m_edit->set_max_chars(name_max_chars);
    m_edit->set_max_width(name_max_width());
    m_edit->set_on_change([this] { update_ok(); });
    m_edit->set_char_filter([this](wchar_t c) { return takes_char(c); });
    // The box keeps the keys under a dialog over this one (the quit question): its Enter
    // is that dialog's.
    m_edit->set_on_enter([this](const std::wstring&) {
        if (is_top())
            accept();
    });
    m_edit->set_text(m_typed);
    m_ok = std::make_unique<engine::ImageTextPushButton>(&control(), at_node(node, "/ok"));
    m_ok->set_on_click([this] { accept(); });
    m_cancel = std::make_unique<engine::ImageTextPushButton>(&control(), at_node(node, "/cancel"));
    m_cancel->set_on_click([this] { on_escape(); });
    place_buttons();
    update_ok();
    make_prompt();
}

int NewPlayerScreen::name_max_width() const
{
    // A narrower limit than the box left most of it empty, and a name typed on past it
    // lost its wide letters but kept the narrow ones after them.
    const int configured = cfg_name_max_width.get();
    if (configured > name_width_of_box || !m_edit)
        return configured;
    return std::max(0, m_edit->m_width - 2 * fw::EditWidget::padding);
}

void NewPlayerScreen::place_buttons()
{
    if (m_may_cancel)
        return;
    // OK alone stands in the middle of the dialog.
    const auto at = m_ok->position();
    m_ok->set_position({(root_width(*this) - m_ok->dimensions().x) / 2, at.y});
    m_cancel->hide();
}

void NewPlayerScreen::make_prompt()
{
    const engine::Skin* skin = engine::skin();
    if (!skin)
        return;
    const std::string prompt_node = at_node(node, "/text");
    m_prompt = std::make_shared<engine::TextSpot>();
    m_prompt->set_font(node_font(*skin, prompt_node));
    m_prompt->set_color(skin->color(prompt_node));
    m_prompt->set_text(skin->text(prompt_node));
    const fw::AppBase* base = fw::AppBase::instance();
    m_prompt->set_dimensions({base ? base->logical_width() : 1024, base ? base->logical_height() : 768});
    m_prompt->fit_size();
    m_prompt->set_position(
        {(root_width(*this) - m_prompt->dimensions().x) / 2, skin->int_value(prompt_node, "position_y", 0)});
}

void NewPlayerScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    shell::ModalScreenWithText::on_screen_control_draw(graphics);
    if (m_prompt)
        m_prompt->draw(graphics);
}

std::wstring NewPlayerScreen::prompt_text() const { return m_prompt ? m_prompt->text() : std::wstring(); }

bool NewPlayerScreen::takes_char(wchar_t c)
{
    const std::shared_ptr<fw::Font> font = m_edit ? m_edit->font() : nullptr;
    if (!font || font->has_char(c))
        return true;
    const engine::Skin* skin = engine::skin();
    const std::string refused_node = at_node(node, "/refused");
    std::wstring text = skin && skin->text_exist(refused_node) ? skin->text(refused_node)
                                                               : std::wstring(L"That letter cannot be written: %code%");
    wchar_t code[16];
    std::swprintf(code, std::size(code), L"U+%04X", unsigned(c));
    if (const std::size_t at = text.find(L"%code%"); at != std::wstring::npos)
        text.replace(at, 6, code);
    if (m_prompt) {
        m_prompt->set_text(text);
        m_prompt->fit_size();
        m_prompt->set_position({(root_width(*this) - m_prompt->dimensions().x) / 2, m_prompt->position().y});
    }
    m_refusal_seconds_left = refusal_seconds;
    return false;
}

void NewPlayerScreen::on_activated()
{
    shell::ModalScreenWithText::on_activated();
    // The name is typed at once, without a click into the box first.
    keep_name_focused();
}

void NewPlayerScreen::on_calculate()
{
    shell::ModalScreenWithText::on_calculate();
    if (m_refusal_seconds_left > 0) {
        const engine::App* application = engine::app();
        m_refusal_seconds_left -= float(application ? application->step_ms() : 10) / 1000.0f;
        if (m_refusal_seconds_left <= 0)
            make_prompt();
    }
    // A click beside the box (the one that skipped the logos, say) gives the keys to the
    // panel under it, and the name typed next would go nowhere.
    if (is_top())
        keep_name_focused();
}

void NewPlayerScreen::on_deactivated()
{
    shell::ModalScreenWithText::on_deactivated();
    if (!m_edit)
        return;
    if (fw::WidgetManager* manager = m_edit->widget_manager())
        if (manager->focus() == m_edit.get())
            manager->SetFocus(nullptr);
}

void NewPlayerScreen::keep_name_focused()
{
    if (!m_edit)
        return;
    if (fw::WidgetManager* manager = m_edit->widget_manager())
        if (manager->focus() != m_edit.get())
            manager->SetFocus(m_edit.get());
}

void NewPlayerScreen::on_escape()
{
    if (!is_top() || m_done)
        return;
    if (m_may_cancel) {
        m_done = true;
        start_hide(true);
        return;
    }
    // There is no game to go back to before the first player: Esc asks before quitting,
    // as the menu's does, and going back leaves the name as it was typed.
    if (shell::GameApp* app = shell::game_app())
        app->on_close_request();
}

std::wstring NewPlayerScreen::name() const { return m_edit ? m_edit->text() : m_typed; }

void NewPlayerScreen::set_name(const std::wstring& name)
{
    m_typed = name;
    if (m_edit)
        m_edit->set_text(name);
    update_ok();
}

bool NewPlayerScreen::name_acceptable() const
{
    const std::wstring typed = trimmed(name());
    core::Session* session = current_session();
    return !typed.empty() && session && !session->profiles().contains(korvo::narrow(typed));
}

void NewPlayerScreen::update_ok() { set_enabled(m_ok.get(), name_acceptable()); }

bool NewPlayerScreen::accept()
{
    if (m_done || !name_acceptable())
        return false;
    m_done = true;
    start_hide(true);
    core::Session* session = current_session();
    const std::string narrow = korvo::narrow(trimmed(name()));
    core::ProfilesList& profiles = session->profiles();
    profiles.add(std::make_shared<core::Profile>(narrow));
    session->set_current_profile(profiles.find(narrow));
    save_profiles(profiles);
    keep_chosen_player();
    return true;
}

// ---- ConfirmRemovePlayerScreen ----

ConfirmRemovePlayerScreen::ConfirmRemovePlayerScreen(std::string name)
    : shell::ModalScreenWithText(node), m_name(std::move(name))
{
}

ConfirmRemovePlayerScreen::~ConfirmRemovePlayerScreen() = default;

void ConfirmRemovePlayerScreen::on_resources_ready()
{
    shell::ModalScreenWithText::on_resources_ready();
    m_ok = std::make_unique<engine::ImageTextPushButton>(&control(), at_node(node, "/ok"));
    m_ok->set_on_click([this] { remove(); });
    m_cancel = std::make_unique<engine::ImageTextPushButton>(&control(), at_node(node, "/cancel"));
    m_cancel->set_on_click([this] { on_escape(); });
    make_name_spot();
}

void ConfirmRemovePlayerScreen::make_name_spot()
{
    const engine::Skin* skin = engine::skin();
    if (!skin)
        return;
    const std::string name_node = at_node(node, "/name");
    m_name_spot = std::make_shared<engine::StringSpot>();
    m_name_spot->set_font(node_font(*skin, name_node + "/font"));
    m_name_spot->set_color(skin->color(name_node));
    m_name_spot->set_text(korvo::to_wide(m_name));
    m_name_spot->set_dimensions(m_name_spot->text_size());
    m_name_spot->set_position({(root_width(*this) - m_name_spot->dimensions().x) / 2, skin->position(name_node).y});
}

void ConfirmRemovePlayerScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    shell::ModalScreenWithText::on_screen_control_draw(graphics);
    if (m_name_spot)
        m_name_spot->draw(graphics);
}

std::wstring ConfirmRemovePlayerScreen::shown_name() const
{
    return m_name_spot ? m_name_spot->text() : std::wstring();
}

void ConfirmRemovePlayerScreen::remove()
{
    if (m_answered || !is_top())
        return;
    m_answered = true;
    start_hide(true);
    core::Session* session = current_session();
    if (!session || !session->profiles().contains(m_name))
        return;
    // The file follows at once, as it does for a new player: a start after a crash does
    // not bring the player back. A removed player logged in is logged out: what it played
    // on would be kept nowhere, and the menu would name a player no list has. The list
    // then asks who plays.
    const core::ProfilePtr current = session->has_current_profile() ? session->current_profile() : nullptr;
    if (current && current->name() == m_name)
        session->log_out();
    session->profiles().remove(m_name);
    save_profiles(session->profiles());
}

void ConfirmRemovePlayerScreen::on_escape()
{
    if (m_answered || !is_top())
        return;
    m_answered = true;
    start_hide(true);
}

} // namespace korvo::game::menu
