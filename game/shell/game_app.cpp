// The game's application: construction, start-up, the close request, exit and shutdown.
#include "game_app.h"

#include "crash_report_screens.h"
#include "game_screen_system.h"
#include "game_screens.h"
#include "options.h"
#include "session_controller.h"
#include "save_failure_notice.h"
#include "stats_file.h"

#include "data_access/config.h"
#include "data_access/pak_interface.h"
#include "data_access/user_paths.h"
#include "data_access/xml_document.h"
#include "engine/crash_upload.h"
#include "engine/gui/logo_screen.h"
#include "engine/gui/skin.h"
#include "engine/music_player.h"
#include "engine/properties/property_registry.h"
#include "engine/resource_manager.h"
#include "engine/sound.h"
#include "framework/widget_manager.h"
#include "engine/usage_statistics.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/results.h"
#include "game/core/campaign/session.h"
#include "game/core/objs_data_reader.h"
#include "game/gui/cursor_manager.h"
#include "game/gui/engine_skins.h"
#include "game/lib/cursor_type.h"
#include "imaging/images/image_loader.h"
#include "k/io/file.h"
#include "k/io/plain_name.h"
#include "k/log.h"
#include "k/save_journal.h"
#include "k/ticks.h"
#include "platform/os/paths.h"
#include "platform/os/shell.h"
#include "platform/window/window.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace korvo::game::shell {

namespace {

korvo::LogChannel log_game_app("Pelvorn.GameApp", korvo::log_kind_info);
korvo::LogChannel log_game_app_error("Pelvorn.GameApp", korvo::log_kind_error);

engine::ConfigValueReadOnly<std::string> cfg_data_path("data/@path", "Data/");
engine::ConfigValueReadOnly<int> cfg_width("screen/@lx", 1024);
engine::ConfigValueReadOnly<int> cfg_height("screen/@ly", 768);
engine::ConfigValueReadOnly<std::string> cfg_playlist("data/@music_playlist", "Data/Music/playlist.txt");
engine::ConfigValueReadOnly<float> cfg_fadein_speed("music/@fadein_speed", 0.01f);
engine::ConfigValueReadOnly<float> cfg_fadeout_speed("music/@fadeout_speed", 0.01f);
engine::ConfigValueReadOnly<bool> cfg_skip_checking_playlists("debug/@skip_checking_playlists", false);
engine::ConfigValueReadOnly<bool> cfg_cheating("debug/@cheating", false);

constexpr const char* properties_file = "data/properties.xml";
constexpr const char* publisher_file = "Data/publisher.xml";
// Failed saves and damaged files, below the save folder.
constexpr const char* save_journal_file = "saves/save_errors.log";
constexpr int startup_action = core::packet_skins_ready;
constexpr int exit_action = logic::game_action_app_exit;

GameApp* the_app = nullptr;
std::string the_data_root = "Data/";
std::string the_publisher_folder;

// A value of "node/@attribute" in a small start-up file, found as the flat reader keys
// it: on the root element itself when it has that name, else on the element of that
// path below the root. Both "<app ProdName=.../>" and "<product><app ProdName=.../>
// </product>" name the product.
bool xml_value(const engine::XmlDocument& doc, const std::string& key, std::string& out)
{
    const auto [node, attribute] = engine::split_config_key(key);
    std::wstring value;
    bool found = doc.get_attribute(node, attribute, value);
    for (const engine::xml::NodePtr& root : doc.nodes()) {
        std::wstring below;
        if (root && doc.get_attribute(root->name() + "/" + std::string(node), attribute, below)) {
            value = std::move(below);
            found = true;
        }
    }
    if (found)
        out = korvo::narrow(value);
    return found;
}

// The start-up files below name the folder of the player's saves. One that is there but
// holds no element (no bytes at all, as a disk-full write or a cut copy leaves it, or no
// XML) ends the start: a start without its names would look for the saves elsewhere and
// begin the player anew.
void require_elements(const engine::XmlDocument& doc, const char* file, const char* what)
{
    if (doc.nodes().empty())
        throw std::runtime_error(std::string("Cannot read ") + file + ": it names no " + what);
}

std::string product_value(const char* key)
{
    engine::XmlDocument doc;
    if (!doc.load(properties_file))
        throw std::runtime_error(std::string("Cannot open ") + properties_file);
    require_elements(doc, properties_file, "product");
    std::string value;
    soft_check(xml_value(doc, key, value), "xml_reader.exists(xml_key)");
    return value;
}

// A name from the data that becomes a folder of the save path: one that would climb out of
// the user's data folder or go below it is refused (logged) and the fallback is taken.
std::string save_folder_name(const std::string& name, const char* key, const std::string& fallback)
{
    if (name.empty() || is_plain_name(name))
        return name.empty() ? fallback : name;
    default_error_channel.entry() << key << " = \"" << name << "\" cannot name a save folder; \"" << fallback
                                  << "\" is used" << std::endl;
    return fallback;
}

// The player's notice of a failed save; the failures it tells of are the process's.
SaveFailureNotice& save_failure_notice()
{
    static SaveFailureNotice notice;
    return notice;
}

std::string with_slash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

} // namespace

// ---- the close table ----

CloseAnswer close_answer(const screens::Screen* present_top, const screens::Screen* coming_top,
                         const screens::Screen* promo)
{
    if (dynamic_cast<const engine::DefaultLogoScreen*>(present_top))
        return CloseAnswer::close_now;
    if (dynamic_cast<const LoadingScreen*>(coming_top))
        return CloseAnswer::close_now;
    if (promo && promo == coming_top)
        return CloseAnswer::close_now;
    if (dynamic_cast<const ConfirmCloseGameScreen*>(coming_top))
        return CloseAnswer::ignore;
    return CloseAnswer::ask;
}

// ---- start-up files ----

std::string publisher_folder()
{
    if (the_publisher_folder.empty()) {
        // Without the file the game has no publisher folder.
        engine::XmlDocument doc;
        if (doc.load(publisher_file)) {
            require_elements(doc, publisher_file, "publisher folder");
            xml_value(doc, "path/@folder", the_publisher_folder);
        }
    }
    return the_publisher_folder;
}

void forget_publisher_folder() { the_publisher_folder.clear(); }

bool exit_promo_image_exists()
{
    const engine::Skin* skin = engine::skin();
    return skin && skin->get_image("ondrel", true) != nullptr;
}

namespace {

// Drops "segment/.." pairs ("a/b/../c/" gives "a/c/"), left to right, searching again
// from just before each removal; a ".." after another ".." or after a leading "." is
// kept, one at the very beginning ("/../x/") goes with the "/" kept.
void collapse_parent_segments(std::string& path)
{
    std::size_t from = 0;
    for (std::size_t at; (at = path.find("/..", from)) != std::string::npos;) {
        const std::size_t end = at + 3;
        if (end < path.size() && path[end] != '/') {
            from = at + 1;
            continue;
        }
        const std::size_t removed_end = end < path.size() ? end + 1 : end;
        if (at == 0) {
            path.erase(1, removed_end - 1);
            continue;
        }
        const std::size_t slash = path.rfind('/', at - 1);
        const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
        const std::string_view segment(path.data() + begin, at - begin);
        if (segment == ".." || (slash == std::string::npos && segment == ".")) {
            from = at + 1;
            continue;
        }
        path.erase(begin, removed_end - begin);
        from = begin > 0 ? begin - 1 : 0;
    }
}

} // namespace

std::string normalised_data_root(std::string root)
{
    if (root.empty())
        return root;
    if (root[0] == '.') {
        std::error_code ec;
        root = std::filesystem::current_path(ec).string() + "/" + root;
    }
    std::transform(root.begin(), root.end(), root.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    std::replace(root.begin(), root.end(), '\\', '/');
    if (root.back() != '/')
        root += '/';
    // A drive letter stays in front of what is collapsed.
    std::string drive;
    if (root.size() > 2 && root[0] != '/' && root[1] == ':') {
        drive = root.substr(0, 2);
        root.erase(0, 2);
    }
    collapse_parent_segments(root);
    root = drive + root;
    return root.empty() ? std::string(".") : root;
}

void set_data_root(const std::string& root) { the_data_root = normalised_data_root(root); }

bool show_best_results_screen()
{
    constexpr const char* node = "menu/game/campaign_complete";
    constexpr const char* attribute = "show_best_results_screen";
    const engine::Skin* common = engine::common_skin();
    if (!common || !common->value_exist(node, attribute))
        return true;
    return common->boolean(node, attribute, false);
}
std::optional<int> tip_data_0()
{
    const engine::Skin* skin = engine::common_skin();
    const std::string type = skin ? skin->string("menu/game/tip/tip_data_0", "type", "") : "";
    return type.empty() ? tip_stars_by_contour : core::tip_type_from_str(type);
}

std::optional<int> tip_data_1()
{
    const engine::Skin* skin = engine::common_skin();
    const std::string type = skin ? skin->string("menu/game/tip/tip_data_1", "type", "") : "";
    if (type.empty())
        return std::nullopt;
    return core::tip_type_from_str(type);
}

const std::string& data_root() { return the_data_root; }
std::string data_path(const std::string& name) { return the_data_root + name; }
GameApp* game_app() { return the_app; }

// ---- construction ----

GameApp::GameApp(std::string program_folder)
    : engine::App(std::move(program_folder)), m_profiles(std::make_unique<core::ProfilesList>()),
      m_music(std::make_unique<engine::MusicPlayer>()), m_resource_list(std::make_unique<engine::ResourceManager>()),
      m_clock_start(ticks_now())
{
    set_company_name(company);
    // The product's names and the publisher's folder are read from the data, which may
    // all be in the pak: it is mounted before them (the start-up's mount keeps it).
    mount_main_pak();
    set_product_name(product_value("app/@ProdName"));
    set_product_version(product_value("app/@ProductVersion"));
    const std::string product = save_folder_name(product_name(), "app/@ProdName", "game");
    const std::string publisher = save_folder_name(publisher_folder(), "path/@folder", "");
    set_registry_key(company_name() + "\\" + product);
    std::string product_folder = company_name() + "/" + product + "/";
    if (!publisher.empty())
        product_folder += publisher + "/";
    engine::set_root_path(company_name() + "/" + product + "/" + publisher);
    m_save_root = with_slash(platform::app_data_folder()) + product_folder;
    // Failed saves and damaged files are written down whatever the log's settings.
    set_save_journal_path(m_save_root + save_journal_file);
    set_config_name("config");
    note_file(properties_file);
    m_profiles->load(m_save_root + profiles_file);
    the_app = this;
}

GameApp::~GameApp()
{
    save_stats();
    if (m_screen_system) {
        m_screen_system->clear();
        m_screen_system->calculate();
    }
    m_music->stop();
    gui::install_engine_skins(nullptr, nullptr);
    engine::destroy_skin();
    engine::destroy_common_skin();
    // The exit promotion's link: only a web link is ever opened, and never through a shell.
    engine::XmlDocument ondrel;
    if (file_exists("ondrel.xml") && ondrel.load("ondrel.xml") && !ondrel.nodes().empty() && ondrel.nodes().front()) {
        const auto* link = ondrel.nodes().front()->attribute("link");
        if (!link)
            soft_check_failed("У xml_node (name = \"", ondrel.nodes().front()->name(),
                              "\") нет атрибута с attr_name = \"link\"");
        else if (!link->value().empty())
            platform::os::open_link(korvo::narrow(link->value()));
    }
    engine::web_statistics().finish();
    if (the_app == this)
        the_app = nullptr;
}

void GameApp::note_file(const std::string& file)
{
    m_startup_files.push_back(file);
    log_game_app.entry() << "start-up reads " << file << std::endl;
}

std::unique_ptr<screens::ScreenSystem> GameApp::create_screen_system()
{
    auto system = std::make_unique<ScreenSystem>(*widget_manager(), *m_profiles, this, m_save_root);
    m_screen_system = system.get();
    load_stats();
    return system;
}

void GameApp::on_started()
{
    engine::WebStatistics& statistics = engine::web_statistics();
    statistics.set_publisher(publisher());
    statistics.set_title(product_name());
    statistics.set_version("1.0");
    statistics.set_language(language());
    statistics.start(engine::user_path("ws.dat"));
}

void GameApp::configure_skins(const std::string& language)
{
    engine::set_skin_file(data_path("skin_" + language + ".xml"));
    engine::set_data_path(data_root());
    engine::set_language(language);
    // Before the start-up action reads the campaign: its translated copy is the language's.
    core::set_campaign_language(language);
    engine::set_language_text_file(data_path(language + ".xml"));
    engine::set_resources_file(data_path("resources.xml"));
    engine::set_base_resolution(cfg_width.get(), cfg_height.get());
    note_file(engine::skin_file());
    note_file(engine::language_text_file());
    note_file(engine::resources_file());
    engine::create_skin(m_resource_list.get());
    if (m_resource_list->had_error())
        log_game_app_error.entry() << "the resource list: " << m_resource_list->error_text() << std::endl;
    try {
        engine::skin()->load_resources("Init");
    } catch (const std::exception& e) {
        log_game_app_error.entry() << "the resource group Init: " << e.what() << std::endl;
    }
    engine::set_common_skin_file(data_path("common_skin.xml"));
    note_file(engine::common_skin_file());
    engine::create_common_skin(m_resource_list.get());
    // The campaign's settings (the fouls, the starting purse, the default best results)
    // are read from these skins; they stay the application's, which takes them back
    // from the campaign before it destroys them.
    const auto borrowed = [](const engine::Skin* skin) {
        return skin ? std::shared_ptr<const engine::Skin>(skin, [](const engine::Skin*) {}) : nullptr;
    };
    gui::install_engine_skins(borrowed(engine::common_skin()), borrowed(engine::skin()));
}

bool GameApp::MakeWindow()
{
    if (!engine::App::MakeWindow())
        return false;
    apply_window_icon();
    return true;
}

void GameApp::apply_window_icon()
{
    if (!m_icon_read) {
        m_icon_read = true;
        // The data root is set after the first window: its setting is read here.
        if (ImageLib::ImagePtr image = fw::load_image_file(cfg_data_path.get() + icon_name, true);
            image && image->width > 0 && image->height > 0) {
            m_icon.assign(image->bits.get(), image->bits.get() + image->pixel_count());
            m_icon_width = image->width;
            m_icon_height = image->height;
        } else {
            log_game_app.entry() << "no window icon " << cfg_data_path.get() << icon_name << std::endl;
        }
    }
    if (platform::os::Window* w = window(); w && !m_icon.empty())
        w->set_icon(m_icon.data(), m_icon_width, m_icon_height);
}

void GameApp::PreDisplayHook()
{
    engine::App::PreDisplayHook();
    // The logo's images load while the player reads the box.
    offer_kept_crash_report();
    // The options read before the screens exist; Init reads them again with the screens.
    const OptionsSettings options(nullptr);
    bool windowed = !options.full_screen();
    if (force_fullscreen())
        windowed = false;
    if (force_windowed())
        windowed = true;
    set_windowed(windowed);
}

void GameApp::offer_kept_crash_report()
{
    // The crashed run could show no dialog: its report was written by a copy of the crashed
    // process that has no window. The report it kept is offered at this start instead, as
    // early as the configuration names the crash service and before the game's window
    // opens. A recording played back is no run of the player's: the report waits for one.
    if (playing())
        return;
    // A person answers in the game's windows, where the report can be read and what
    // happened typed in; they exist once Init has made the screens. A headless run
    // answers the plain box at once, which never sends.
    if (crash_report_person_answers()) {
        m_crash_offer_waits = engine::has_pending_crash_report(m_save_root);
        if (m_crash_offer_waits)
            return;
    }
    engine::offer_pending_crash_report(m_save_root, engine::crash_upload_settings());
}

void GameApp::offer_crash_report_on_screen(bool screens_run)
{
    if (!m_crash_offer_waits)
        return;
    m_crash_offer_waits = false;
    if (!screens_run || !m_screen_system) {
        engine::offer_pending_crash_report(m_save_root, engine::crash_upload_settings());
        return;
    }
    if (std::optional<engine::CrashReport> report = engine::read_pending_crash_report(m_save_root))
        m_screen_system->set_start_dialog(
            CrashReportOffer::make(m_save_root, std::move(*report), engine::crash_upload_settings())->first_screen());
}

bool GameApp::Init()
{
    if (!engine::App::Init()) {
        // No screens to ask in: the box asks.
        offer_crash_report_on_screen(false);
        return false;
    }
    soft_check(m_screen_system != nullptr, "m_screen_system");
    OptionsSettings options(m_screen_system);
    SwitchScreenMode(!options.full_screen(), options.acceleration_3d(), false);
    set_data_root(cfg_data_path.get());

    const std::string language = this->language().empty() ? std::string("en") : this->language();
    const auto selecter = engine::PropertyManagerSelecter::instance();
    const std::string lang_file = data_path("properties_" + language + ".xml");
    const std::string common_file = data_path("properties.xml");
    set_language_properties_file(lang_file);
    set_common_properties_file(common_file);
    for (const auto& [id, file] :
         {std::pair<const char*, std::string>{engine::lang_property_manager_id, lang_file},
          std::pair<const char*, std::string>{engine::common_property_manager_id, common_file}}) {
        note_file(file);
        if (!selecter)
            continue;
        selecter->unregister_property_manager(id);
        try {
            selecter->register_property_manager(id, file);
        } catch (const std::exception& e) {
            log_game_app_error.entry() << "cannot read the property file " << file << ": " << e.what() << std::endl;
        }
    }
    guard_property_files();
    set_logical_size(cfg_width.get(), cfg_height.get());
    configure_skins(language);
    offer_crash_report_on_screen(true);

    if (core::Session* s = session()) {
        // A campaign or catalogue that cannot be read leaves the menus without levels;
        // the game still starts, with the reason in the log.
        try {
            s->packet_sender().send(logic::GameAction(startup_action));
        } catch (const std::exception& e) {
            log_game_app_error.entry() << "the campaign: " << e.what() << std::endl;
        }
        try {
            s->objs_data_reader().reread(true);
        } catch (const std::exception& e) {
            log_game_app_error.entry() << "the object catalogue: " << e.what() << std::endl;
        }
    }
    if (m_screen_system) {
        m_screen_system->set_cursor_number(lib::cursor_type_pointer);
        m_screen_system->enable_custom_cursors(false);
    }
    engine::set_sfx_volume(options.sound_volume());
    engine::set_music_volume(options.music_volume());
    m_music->set_fade_speed_a(cfg_fadein_speed.get());
    m_music->set_fade_speed_b(cfg_fadeout_speed.get());
    play_music(cfg_playlist.get(), false);

    if (const engine::Skin* skin = engine::skin())
        set_title(korvo::narrow(skin->text("menu/window_name")));
    if (window())
        window()->set_title(title());
    return true;
}

core::Session* GameApp::session() const
{
    if (!m_screen_system || !m_screen_system->session_controller())
        return nullptr;
    return &m_screen_system->session_controller()->session();
}

// ---- running ----

bool GameApp::UpdateApp()
{
    const bool running = engine::App::UpdateApp();
    m_music->update();
    // A developer holding S gets the list of the sounds loaded now, written every step.
    if (cfg_cheating.get())
        if (const fw::WidgetManager* widgets = widget_manager(); widgets && widgets->is_key_down('S'))
            engine::dump_sounds("sounds.txt");
    if (m_low_cpu)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    engine::web_statistics().update();
    save_failure_notice().update(time());
    return running;
}

void GameApp::FrameDrawn(fw::Graphics& g)
{
    // The cursor goes over everything the widgets drew.
    if (m_screen_system)
        m_screen_system->cursor_manager().draw(g);
    // Over everything, the cursor too: the player must see that progress was lost.
    save_failure_notice().draw(g, logical_width());
}

void GameApp::window_proc(const platform::os::Message& message) { engine::App::window_proc(message); }

bool GameApp::property_window_allowed() const
{
    return cfg_cheating.get() || engine::user_config().get_bool(OptionsSettings::key_cheat, false);
}

bool GameApp::should_quit()
{
    if (m_exiting)
        return true;
    return m_screen_system && m_screen_system->started() && m_screen_system->stack_empty() &&
           m_screen_system->changes_empty();
}

void GameApp::play_music(const std::string& playlist, bool random)
{
    if (!cfg_skip_checking_playlists.get() && !playlist.empty() && !paklib::p_FileExists(playlist))
        soft_check_failed("Отсутствует плейлист: \"", playlist, "\"");
    log_game_app.entry() << "GameApp::play_music(" << playlist << ")" << std::endl;
    // Compared with what actually plays: a switch that failed leaves nothing playing,
    // so the next request for the old playlist starts it again.
    bool loaded = false;
    if (playlist != m_playing_playlist || !m_music->is_on()) {
        m_music->stop();
        m_playing_playlist.clear();
        loaded = !playlist.empty() && m_music->load_playlist(playlist);
        if (loaded)
            m_playing_playlist = playlist;
    }
    const int mode = random ? 1 : 0;
    if (m_music->mode() != mode)
        m_music->set_mode(mode);
    if (loaded)
        m_music->start();
}

void GameApp::stop_music()
{
    m_music->stop();
    m_playing_playlist.clear();
}

float GameApp::time() const { return float(ticks_to_ms(ticks_now() - m_clock_start)) / 1000.0f; }

// ---- the statistics file ----

void GameApp::save_stats()
{
    if (core::Session* s = session())
        shell::save_stats(*s, m_save_root + stats_file);
}

void GameApp::load_stats()
{
    if (core::Session* s = session())
        shell::load_stats(*s, m_save_root + stats_file);
}

// ---- closing ----

bool GameApp::on_close_request()
{
    if (!m_screen_system)
        return true;
    const auto coming = m_screen_system->future_stack();
    const screens::Screen* coming_top = coming.empty() ? nullptr : coming.back().get();
    if (!coming.empty())
        soft_check(coming_top != nullptr, "screens.back()");
    const auto promo = m_ondrel_screen.lock();
    switch (close_answer(m_screen_system->top().get(), coming_top, promo.get())) {
    case CloseAnswer::close_now:
        return true;
    case CloseAnswer::ignore:
        return false;
    case CloseAnswer::ask:
        break;
    }
    auto confirm = create_confirm_close_game_screen();
    confirm->set_notify([this] { do_exit(true); });
    if (m_screen_system->session_controller())
        m_screen_system->session_controller()->push_modal(confirm);
    return false;
}

void GameApp::on_quit_request()
{
    log_game_app.entry() << "GameApp::on_quit_request()" << std::endl;
    if (m_exiting)
        return;
    if (!m_screen_system) {
        // Nothing was loaded yet that a quit would write back.
        m_exiting = true;
        return;
    }
    do_exit(false);
}

void GameApp::do_exit(bool promo)
{
    if (promo && exit_promo_image_exists()) {
        show_exit_promo();
        return;
    }
    log_game_app.entry() << "GameApp::do_exit()" << std::endl;
    m_exiting = true;
    if (core::Session* s = session())
        s->packet_sender().send(logic::GameAction(exit_action));
    if (!soft_check(m_screen_system != nullptr, "m_screen_system"))
        return;
    OptionsSettings options(m_screen_system);
    options.set_full_screen(!windowed());
    options.apply_and_save();
    save_user_config();
}

bool GameApp::save_user_config()
{
    const std::string file = user_config_file();
    if (engine::user_config().save(file))
        return true;
    log_game_app_error.entry() << "cannot write the options to " << file << std::endl;
    return false;
}

void GameApp::show_exit_promo()
{
    const engine::Skin* skin = engine::skin();
    auto image = skin ? skin->get_image("ondrel", true) : nullptr;
    if (!soft_check(image != nullptr, "image"))
        return;
    soft_check(m_ondrel_screen.expired(), "m.ondrel_screen.expired()");
    auto screen = make_screen_with_image(image, [this] { do_exit(false); });
    m_ondrel_screen = screen;
    push_screen(screen);
}

void GameApp::prepare_main_menu()
{
    if (!soft_check(m_screen_system != nullptr, "m_screen_system"))
        return;
    m_screen_system->cursor_manager().init();
    m_screen_system->cursor_manager().set_custom_cursor(true);
    OptionsSettings options(m_screen_system);
    m_screen_system->enable_custom_cursors(options.custom_cursors());
    if (core::Session* s = session(); s && s->best_results(1).empty())
        s->load_default_best_results();
}

} // namespace korvo::game::shell
