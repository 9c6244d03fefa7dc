// The application object: start-up order, the per-frame logic step, the inactivity
// throttle, developer keys and the ordered shutdown.
#include "engine/app.h"

#include "framework/resource_image.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"
#include "k/io/file.h"
#include "k/log.h"
#include "k/profiler.h"
#include "k/stop_watch.h"
#include "k/ticks.h"
#include "engine/a3d_resource.h"
#include "data_access/config.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/logo_screen.h"
#include "engine/gui/screen_system.h"
#include "engine/gui/skin.h"
#include "engine/path_localizer.h"
#include "engine/properties/property_registry.h"
#include "engine/properties/property_wnd.h"
#include "engine/properties/visual_holders.h"
#include "engine/sound.h"
#include "data_access/user_paths.h"
#include "engine/window_pos.h"
#include "data_access/xml_document.h"
#include "data_access/pak_interface.h"
#include "platform/window/keys.h"
#include "platform/os/module.h"
#include "platform/os/paths.h"
#include "platform/os/registry.h"
#include "platform/window/system_info.h"
#include "resources/group_resource_manager.h"

#include <cctype>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace korvo::engine {

namespace {

LogChannel log_app("EngineWrapper.App", log_kind_info);
LogChannel log_app_error("EngineWrapper.App", log_kind_error);

DemoConfigValueReadOnly<float> cfg_dt("app/@dt", 0.032f);
DemoConfigValueReadOnly<bool> cfg_dt_fixed("app/@dt_fixed", false);
ConfigValueReadOnly<bool> cfg_allow_sleep("app/@allow_sleep", true);
ConfigValueReadOnly<bool> cfg_use_visual_holders("app/@use_visual_property_holders", false);
DemoConfigValueReadOnly<int> cfg_mouse_hover_time("app/@mouse_hover_time", -1);
ConfigValueReadOnly<bool> cfg_save_window_pos("app/@save_window_pos", false);
ConfigValueReadOnly<bool> cfg_grm_create("app/@grm_create", false);
ConfigValueReadOnly<bool> cfg_cheating("debug/@cheating", false);

// Set by the constructor and cleared by the destructor if it still names that object; app() and
// grm() return null while it is empty.
App* s_app = nullptr;

// How long the window may stay inactive before every update sleeps.
constexpr std::uint64_t idle_before_throttle_ms = 5000;
constexpr int throttle_sleep_ms = 10;


} // namespace

// ---- FrameRateCounter ----

FrameRateCounter::FrameRateCounter()
{
    set_frequency(ticks_frequency());
}

// The windows are kept in clock ticks, so tick() compares whole numbers: a frequency of 1000 gives
// 500 and 2000. A zero frequency becomes 1, since tick() and fps_min() use it in divisions.
void FrameRateCounter::set_frequency(std::uint64_t f)
{
    m_frequency = f ? f : 1;
    m_half_second = m_frequency / 2;
    m_two_seconds = m_frequency * 2;
}

// The shortest frame starts at a huge value so that the first measured frame replaces it, and a
// longest frame of 0 makes fps_min() answer 0. The start times stay as they are; restart() sets
// those.
void FrameRateCounter::reset()
{
    m_fps = 0;
    m_frames = 0;
    m_shortest = 10000000000000ull;
    m_longest = 0;
}

void FrameRateCounter::restart(std::uint64_t now)
{
    m_frame_start = m_rate_start = m_extremes_start = now;
}

void FrameRateCounter::tick()
{
    tick(ticks_now());
}

// One call per frame feeds two windows with separate starts: the average rate over half a second
// and the shortest and longest frame over two seconds. The caller passes the time, which must not
// run backwards because the differences are unsigned.
void FrameRateCounter::tick(std::uint64_t now)
{
    const std::uint64_t frame = now - m_frame_start;
    if (now - m_extremes_start <= m_two_seconds) {
        m_shortest = std::min(m_shortest, frame);
        m_longest = std::max(m_longest, frame);
    } else {
        // Once two seconds have passed, this frame alone opens the next window, so an old slow
        // frame stops holding down the minimum rate.
        m_shortest = m_longest = frame;
        m_extremes_start = now;
    }
    ++m_frames;
    const std::uint64_t window = now - m_rate_start;
    // The strict comparison also keeps the divisor above zero. At a frequency of 1000, 31 frames
    // in 512 ticks are 512 ms and give about 60.5 frames per second; until the next window closes,
    // fps() keeps that value.
    if (window > m_half_second) {
        const double ms = double(window) * 1000.0 / double(m_frequency);
        m_fps = float(double(m_frames) * 1000.0 / ms);
        m_frames = 0;
        m_rate_start = now;
    }
    m_frame_start = now;
}

float FrameRateCounter::fps_min() const
{
    // The lowest rate comes from the longest frame: at a frequency of 1000, a frame of 50 ticks
    // gives 20 frames per second.
    return m_longest ? float(double(m_frequency) / double(m_longest)) : 0.0f;
}

// ---- App_Impl_ ----

class DummyWidget : public fw::Widget {
public:
    // The link between the widget manager and the frame logic: App registers one such widget, and
    // its Update runs App_Impl_::update_frame().
    explicit DummyWidget(App_Impl_& impl) : m_impl(impl) {}
    void Update() override;

private:
    App_Impl_& m_impl;
};

// The state behind App. Its destructor takes back what Init() installed globally, each time only
// if the installed instance is still this one, so a replacement set by someone else stays in
// place.
struct App_Impl_ {
    explicit App_Impl_(App& a) : app(a) {}
    ~App_Impl_()
    {
        if (selecter) {
            selecter->unregister_property_manager(common_property_manager_id);
            selecter->unregister_property_manager(lang_property_manager_id);
            if (PropertyManagerSelecter::instance() == selecter)
                PropertyManagerSelecter::set_instance(previous_selecter);
        }
        // On the ordinary path ~App() has already dropped both, and these two resets do nothing.
        // They stand before the overlay is withdrawn because screens may still know it.
        root_widget.reset();
        screen_system.reset();
        if (EngineVisualHoldersManager::instance() == &visual_holders)
            EngineVisualHoldersManager::set_instance(nullptr);
        PropertyWnd::destroy_instance();
    }

    void update_frame();

    App& app;
    // The layout-editing overlay outlives the screens whose holders it knows.
    EngineVisualHoldersManager visual_holders;
    std::unique_ptr<screens::ScreenSystem> screen_system;
    std::unique_ptr<resources::GroupResourceManager> grm;
    // The application's cache before this one took its place, given back when it goes.
    resources::ResourceManager* previous_cache = nullptr;
    // Over the application's clock, so tests drive it.
    korvo::StopWatch idle_watch;
    std::int64_t step_ms = 10;
    float dt = 0.01f;
    bool fixed_step = true;
    bool configuration_loaded = false;
    FrameRateCounter frame_rate;
    std::string config_name = "config";
    std::string common_properties_file = "xml/properties.xml";
    std::string language_properties_file;
    std::string publisher;
    std::string program_folder;
    std::unique_ptr<DummyWidget> root_widget;
    std::shared_ptr<PropertyManagerSelecter> selecter;
    std::shared_ptr<PropertyManagerSelecter> previous_selecter;
    bool property_window_shown = false;
    std::unique_ptr<platform::os::Module> property_module;
    std::string module_folder;
    int throttle_sleeps = 0;
    // True while a hover or leave notice is requested from the window; window_proc() uses it to
    // avoid asking again on each mouse move.
    bool tracking = false;
};

void DummyWidget::Update()
{
    m_impl.update_frame();
}

// One frame of logic: the rate is counted, the step is read again from the application because it
// can vary, and the screens calculate. The quit test comes last, so the frame that asks to quit
// still finishes its calculation before Shutdown().
void App_Impl_::update_frame()
{
    frame_rate.tick();
    step_ms = app.current_step_ms();
    if (screen_system) {
        // The step in seconds: 32 ms becomes 0.032.
        dt = float(step_ms) / 1000.0f;
        screen_system->calculate();
    }
    if (app.should_quit())
        app.Shutdown();
}

// ---- App ----

App::App(std::string program_folder) : m(std::make_unique<App_Impl_>(*this))
{
    // Published first, so that app() already answers for whatever the rest of the constructor
    // calls.
    s_app = this;
    if (program_folder.empty()) {
        const std::string exe = platform::executable_path();
        if (!exe.empty())
            program_folder = std::filesystem::path(exe).parent_path().string();
    }
    if (!program_folder.empty()) {
        // Made absolute before the folder becomes the current one: a relative folder
        // ("--data build/default") would otherwise be looked for below itself.
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(program_folder, ec);
        if (!ec)
            program_folder = absolute.lexically_normal().string();
        // Paths are built by plain joining, so the folder must end in a slash: "/opt/game/" with
        // the default name gives "/opt/game/config/config.cfg.xml".
        if (program_folder.back() != '/')
            program_folder += '/';
        m->program_folder = program_folder;
        std::filesystem::current_path(m->program_folder, ec);
    }
    m->module_folder = m->program_folder;
    set_company_name("Korvo77");
    // Started and stopped at once, so the watch begins in the stopped state that UpdateApp() tests
    // for before starting it.
    m->idle_watch.start(now_ms());
    m->idle_watch.stop(now_ms());
    m->root_widget = std::make_unique<DummyWidget>(*m);
    widget_manager()->AddWidget(m->root_widget.get());
}

// The order matters: screens go first, while the widgets, configuration and resource cache still
// exist, and the private state goes last because each step before it reads it. The application
// pointer is cleared after that, so app() still answers during the shutdown.
App::~App()
{
    {
        ProfileScope scope("engine::~App");
        log_app.entry() << "engine::~App()" << std::endl;
    }
    if (m->screen_system) {
        m->screen_system->reset();
        m->screen_system.reset();
    }
    if (m->root_widget) {
        // The widget manager holds a plain pointer to the widget, so the widget is taken out
        // before it is destroyed.
        widget_manager()->RemoveWidget(m->root_widget.get());
        m->root_widget.reset();
    }
    if (save_window_pos_enabled() && m->property_window_shown && windowed())
        save_window_pos();
    // The host forgets the module's entry point before the module goes.
    PropertyWnd::destroy_instance();
    m->property_module.reset();
    widget_manager()->RemoveAllWidgets();
    // Without a loaded configuration nothing is saved, otherwise the user's file would be replaced
    // by options that were never read from it.
    if (m->configuration_loaded) {
        const std::string user_file = user_config_file();
        create_directories_for(user_file);
        user_config().save(user_file);
    }
    destroy_resource_manager();
    m.reset();
    if (s_app == this)
        s_app = nullptr;
}

App* app() { return s_app; }
resources::GroupResourceManager* grm() { return s_app ? s_app->group_resource_manager() : nullptr; }

// The name is used whenever a path is built, in load_configuration() and again in ~App(). Set it
// before Init(): a change afterwards sends the final save to a different user file.
void App::set_config_name(std::string name) { m->config_name = std::move(name); }
void App::set_common_properties_file(std::string file) { m->common_properties_file = std::move(file); }
void App::set_language_properties_file(std::string file) { m->language_properties_file = std::move(file); }
const std::string& App::config_name() const { return m->config_name; }
const std::string& App::program_folder() const { return m->program_folder; }
void App::set_module_folder(std::string folder) { m->module_folder = std::move(folder); }

screens::ScreenSystem* App::screen_system() const { return m->screen_system.get(); }
resources::GroupResourceManager* App::group_resource_manager() const { return m->grm.get(); }
std::int64_t App::step_ms() const { return m->step_ms; }
float App::fps() const { return m->frame_rate.fps(); }
float App::fps_min() const { return m->frame_rate.fps_min(); }
FrameRateCounter& App::frame_rate() { return m->frame_rate; }
const std::string& App::publisher() const { return m->publisher; }
const std::string& App::language() const { return engine::language(); }
int App::throttle_sleeps() const { return m->throttle_sleeps; }
bool App::property_window_shown() const { return m->property_window_shown; }

float App::dt() const { return cfg_dt.get(); }
bool App::dt_fixed() const { return cfg_dt_fixed.get(); }
bool App::allow_sleep() const { return cfg_allow_sleep.get(); }
bool App::use_visual_property_holders() const { return cfg_use_visual_holders.get(); }
int App::mouse_hover_time() const { return cfg_mouse_hover_time.get(); }
bool App::save_window_pos_enabled() const { return cfg_save_window_pos.get(); }

std::shared_ptr<PropertyManagerSelecter> App::create_property_manager_selecter()
{
    return std::make_shared<PropertyManagerSelecter>();
}

fw::AppBase::DialogLook App::dialog_look()
{
    DialogLook look;
    static const std::string node = "framework/demo_dialog";
    // The skin is asked first and the common skin fills only the fields that are still empty. An
    // exception ends the reading of one skin, but keeps what was already found and lets the next
    // skin have its turn.
    for (const Skin* s : {skin(), common_skin()}) {
        if (!s)
            continue;
        try {
            if (const std::string id = s->string(node, "font", ""); !look.font && !id.empty())
                look.font = s->font_no_throw(id);
            if (const std::string id = s->string(node, "image", ""); !look.image && !id.empty())
                look.image = s->image_no_throw(id);
            if (const std::string id = s->string(node, "button_image", ""); !look.button_image && !id.empty())
                look.button_image = s->image_no_throw(id);
        } catch (const std::exception& e) {
            log_app.entry() << "the dialog look of the skin cannot be read: " << e.what() << std::endl;
        }
    }
    return look;
}

// ---- configuration ----

std::string App::application_config_file() const
{
    if (m->program_folder.empty())
        return "_korvo.cfg.xml";
    return m->program_folder + "config/" + m->config_name + ".cfg.xml";
}

std::string App::user_config_file() const
{
    return user_path("config/" + m->config_name + "_user.cfg.xml");
}

// The user options delivered beside the program. load_configuration() reads them when the user's
// own file cannot be loaded, and writes the result to the user's file, not back here.
std::string App::user_seed_file() const
{
    if (m->program_folder.empty())
        return "_korvo.cfg.xml";
    return m->program_folder + "config/" + m->config_name + "_user.cfg.xml";
}

// The publisher and language are read first because the publisher is part of the root path, which
// is set before the path of the user file is asked for. That first part runs on each call, the
// rest only once.
void App::load_configuration()
{
    read_publisher_info();
    set_root_path(company_name() + "/" + product_name() + "/" + m->publisher);
    if (m->configuration_loaded)
        return;
    // Also tells ~App() that there are user options to save.
    m->configuration_loaded = true;
    Config& application = app_config();
    const std::string app_file = application_config_file();
    if (!application.load(app_file))
        log_app.entry() << "Cannot load application configuration file" << std::endl;
    // The application file is rewritten only when sync_values() reports true, whereas the user
    // file below is written on each start.
    if (application.sync_values()) {
        create_directories_for(app_file);
        application.save(app_file);
    }
    Config& user = user_config();
    const std::string user_file = user_config_file();
    if (user.load(user_file)) {
        // The file is written again below: a damaged one would be gone with the options
        // after the damage, so it goes aside first.
        if (!user.load_damage().empty()) {
            const std::string aside = keep_aside(user_file);
            log_app_error.entry() << "The user configuration '" << user_file << "' is damaged (" << user.load_damage()
                                  << "); the options read before the damage are kept, the others take their defaults"
                                  << (aside.empty() ? std::string() : ", and the file is kept as '" + aside + "'")
                                  << "." << std::endl;
        }
    } else if (!user.load(user_seed_file())) {
        log_app.entry() << "Cannot load user configuration file" << std::endl;
    }
    user.sync_values();
    create_directories_for(user_file);
    user.save(user_file);
    // Called last, so code run from here finds both configurations read and synchronised.
    on_started();
}

namespace {
// Each byte becomes one wide character without any decoding, which is enough for the plain ASCII
// defaults passed to it.
std::wstring widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }
// Characters outside ASCII turn into a question mark, which the plain-name test in
// read_publisher_info() refuses. A publisher "münchen" becomes "m?nchen" and so ends as the
// fallback.
std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}
} // namespace

// Fills in the language and publisher where they are still empty; values set earlier win. The file
// path is relative, so it relies on the constructor having made the program folder the current
// one.
void App::read_publisher_info()
{
    static const std::string file = "./publisher/app.xml";
    if (!engine::language().empty() && !m->publisher.empty())
        return;
    // An empty document is saved first, so that the load below has a file to open and the defaults
    // have a place to go.
    if (!paklib::p_FileExists(file)) {
        create_directories_for(file);
        XmlDocument().save(file);
    }
    XmlDocument doc;
    if (!doc.load(file))
        return;
    // A missing attribute is written with its default, so the file lists both.
    auto read = [&doc](const char* name, const char* default_value) {
        std::wstring value;
        if (!doc.get_attribute("app", name, value)) {
            value = widen(default_value);
            doc.set_attribute("app", name, value);
        }
        return narrow(value);
    };
    // Both become parts of folder names: anything but a plain name falls back.
    auto plain = [](const std::string& name, const char* fallback, const char* what) {
        // A slash, a space or a name made only of one or two dots would change the folder path, so
        // "en-US" passes while "a/b" and ".." fall back. The cast is needed because isalnum is
        // undefined for negative char values.
        bool ok = !name.empty() && name != "." && name != "..";
        for (char c : name)
            ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.');
        if (!ok)
            log_app.entry() << "./publisher/app.xml: the " << what << " \"" << name << "\" is not a plain name; "
                            << fallback << " is used" << std::endl;
        return ok ? name : std::string(fallback);
    };
    if (engine::language().empty())
        set_language(plain(read("language", "en"), "en", "language"));
    if (m->publisher.empty())
        m->publisher = plain(read("publisher", "korvo77"), "korvo77", "publisher");
    // A refused name stays in the file as it was written; only the value in use falls back.
    doc.save(file);
}

// ---- start-up ----

bool App::Init()
{
    // The selecter in place before is remembered, so that the destructor of App_Impl_ can put it
    // back.
    m->previous_selecter = PropertyManagerSelecter::instance();
    m->selecter = create_property_manager_selecter();
    PropertyManagerSelecter::set_instance(m->selecter);

    // Must precede the settings read below, which come from the configuration files.
    load_configuration();
    if (use_visual_property_holders())
        EngineVisualHoldersManager::set_instance(&m->visual_holders);

    // A recording to play is read before the step settings, which it carries.
    if (!PrepareDemo())
        return false;
    // Seconds to whole milliseconds, rounded: 0.032 gives 32. A value such as 0.0004 rounds to 0
    // and is raised to 1 below, so the step is at least one millisecond.
    m->step_ms = std::int64_t(dt() * 1000.0f + 0.5f);
    m->fixed_step = dt_fixed();
    set_sleep_allowed(allow_sleep());
    if (m->step_ms <= 0)
        m->step_ms = 1;
    set_frame_time(std::int32_t(m->step_ms));
    set_current_step_ms(frame_time());
    set_variable_step(!m->fixed_step);
    set_registry_key("Software\\" + company_name() + "\\" + product_name());

    if (!AppBase::Init())
        return false;

    // Made only after the base start-up has succeeded. A null result leaves the application
    // without screens, and update_frame() then skips their calculation.
    if (auto system = create_screen_system(); system && system.get() != m->screen_system.get())
        m->screen_system = std::move(system);

    for (const auto& [id, file] : {std::pair<const char*, std::string>{common_property_manager_id, m->common_properties_file},
                                   std::pair<const char*, std::string>{lang_property_manager_id, m->language_properties_file}}) {
        // Each file has its own try block, so an unreadable one is logged and neither stops the
        // start-up nor keeps the other from being registered.
        try {
            m->selecter->register_property_manager(id, file);
        } catch (const std::exception& e) {
            log_app.entry() << "cannot read the property file " << file << ": " << e.what() << std::endl;
        }
    }
    // Has to follow the registration, since it acts on the property managers that exist by then.
    guard_property_files();
    // Restarted at the very end, so the time spent starting up is not counted as the first frame.
    m->frame_rate.restart(ticks_now());
    return true;
}

void App::create_resource_manager()
{
    m->grm = std::make_unique<resources::GroupResourceManager>();
    // The framework's image, font and animation getters ask the application's cache.
    m->previous_cache = resources::set_application_cache(m->grm.get());
    // The thread count is given before start().
    m->grm->set_thread_count(4);
    if (cfg_grm_create.get())
        m->grm->start("data/grm.dat", "", 0);
    else
        m->grm->start(user_path("grm.dat"), "data/grm.dat", 0);
}

void App::PreDisplayHook()
{
    AppBase::PreDisplayHook();
    // The logo screen asks for its group's preload when it is made, after the window;
    // the same resources are taken up here, earlier. A run that showed no logos
    // recorded none. Only the images: the sound starts after the window, and an
    // animation made now would lose its sound cues.
    if (m->grm)
        m->grm->prefetch_group(DefaultLogoScreen::group_name, fw::image_type());
}

// Called with no cache it does nothing. The path localizer is set only when a language is known,
// which is why the configuration has to be read earlier.
void App::register_resource_loaders()
{
    if (!m->grm)
        return;
    m->grm->register_loader(sound_type(), std::make_shared<ResourceSoundLoader>());
    m->grm->register_loader(a3d_type(), std::make_shared<ResourceA3dLoader>());
    if (!engine::language().empty())
        m->grm->set_path_localizer(new PathLocalizer(engine::language()));
    // The framework's images and fonts, on the application's cache: this one.
    AppBase::register_resource_loaders();
}

// May be called again: the second call finds no cache and returns. Statistics and the saved cache
// are taken before stop(), while the manager still runs, and the earlier application cache returns
// only if this one is still installed.
void App::destroy_resource_manager()
{
    if (!m || !m->grm)
        return;
    m->grm->report_statistics();
    m->grm->save_cache();
    m->grm->stop();
    if (resources::application_cache() == m->grm.get())
        resources::set_application_cache(m->previous_cache);
    m->grm.reset();
}

// ---- the loop ----

bool App::UpdateApp()
{
    ProfileScope scope("App::UpdateApp()");
    {
        ProfileScope base("Base::UpdateApp()");
        AppBase::UpdateApp();
    }
    const std::uint64_t now = now_ms();
    // The watch starts on the first inactive update only; starting it on each one would keep the
    // idle time from growing.
    if (!active() && m->idle_watch.stopped()) {
        m->idle_watch.start(now);
    }
    if (active()) {
        m->idle_watch.stop(now);
        return true;
    }
    // At exactly 5000 ms nothing sleeps yet; above that each update sleeps 10 ms until the window
    // is active again.
    if (m->idle_watch.elapsed_ms(now) > idle_before_throttle_ms) {
        ProfileScope sleep("sleep");
        ++m->throttle_sleeps;
        sleep_ms(throttle_sleep_ms);
    }
    return true;
}

bool App::MakeWindow()
{
    if (!AppBase::MakeWindow() || is_shutdown())
        return false;
    // A new window may bring a new logical size (the narrowed view): screens place
    // their controls again.
    if (auto* screens = dynamic_cast<ScreenSystem*>(m->screen_system.get()))
        screens->relayout();
    if (platform::os::Window* w = window()) {
        const int hover = mouse_hover_time();
        // The default of -1, like 0, leaves the hover time of the window untouched.
        if (hover > 0)
            w->set_hover_time(hover);
        // A mouse already over the new window may not move, so the notices are asked for now;
        // otherwise the first mouse move in window_proc() asks.
        m->tracking = w->mouse_in_client();
        if (m->tracking)
            w->track_mouse(true, true);
        if (windowed()) {
            if (save_window_pos_enabled() && m->property_window_shown)
                restore_window_pos();
            else
                fit_window_to_work_area();
        }
    }
    return true;
}

void App::SwitchScreenMode(bool windowed, bool accelerated, bool force)
{
    // The position is saved before the switch, while the window still has it. The parameter hides
    // the method of the same name, so the current mode is asked for through AppBase.
    if (save_window_pos_enabled() && AppBase::windowed() && m->property_window_shown)
        save_window_pos();
    AppBase::SwitchScreenMode(windowed, accelerated, force);
}

void App::window_proc(const platform::os::Message& message)
{
    using platform::os::MessageType;
    // A close message ends here unless the application is ready and agrees; on_close_request() is
    // not asked before it is ready.
    if (message.type == MessageType::close && (!is_ready() || !on_close_request()))
        return;
    if (message.type == MessageType::quit)
        on_quit_request();
    // The base class handles the message first, then the screens, then the developer keys. Any of
    // them may leave no window behind, hence the test before the tracking below.
    AppBase::window_proc(message);
    if (auto* screens = dynamic_cast<ScreenSystem*>(m->screen_system.get()))
        screens->on_window_message_hook(message);
    if (message.type == MessageType::key_down)
        handle_key(message.key);
    // Hover and leave notices come once per request: a hover is asked for again at once,
    // a leave when the mouse is back over the window.
    if (!window())
        return;
    // The flag limits the requests: of fifty moves after the mouse enters, only the first asks for
    // notices.
    if (message.type == MessageType::leave)
        m->tracking = false;
    else if (message.type == MessageType::hover || (message.type == MessageType::mouse_move && !m->tracking)) {
        m->tracking = true;
        window()->track_mouse(true, true);
    }
}

void App::handle_key(int key)
{
    namespace vk = platform::os::vk;
    const bool ctrl = ctrl_down();
    // Counts from the code of A, so 'G' is letter_a + 6.
    auto letter = [](char c) { return vk::letter_a + (c - 'A'); };
    if (ctrl && key == letter('G')) {
        if (m->grm)
            m->grm->report_statistics();
    } else if (ctrl && key == letter('M')) {
        if (m->grm) {
            const auto totals = m->grm->total_memory();
            log_app.entry() << "Total resources memory: " << totals.total << std::endl;
            log_app.entry() << "Using resources memory: " << totals.in_use << std::endl;
        }
    } else if (ctrl && key == letter('P')) {
        // The reset follows the report, so the next report covers only the time since this one.
        Profiler::write_report(0.0f);
        Profiler::reset();
        log_app.entry() << "profile.log updated" << std::endl;
    } else if (ctrl && key == letter('R')) {
        if (m->grm)
            m->grm->check_and_reload();
    } else if (ctrl && key == letter('H')) {
        // There is an overlay only when Init() installed it for the visual property holders;
        // otherwise the key does nothing.
        if (EngineVisualHoldersManager* overlay = EngineVisualHoldersManager::instance())
            overlay->is_editing() ? overlay->hide() : overlay->show();
    } else if (ctrl && key == vk::add) {
        // Repeated presses double the multiplier each time: 1, 2, 4, 8.
        set_update_multiplier(update_multiplier() * 2);
    } else if (ctrl && key == vk::subtract) {
        // Counted on from F1, this is F9, and it works with or without Ctrl.
        set_update_multiplier(update_multiplier() / 2);
    } else if (key == vk::f1 + 8) {
        toggle_property_window();
    }
}

// ---- the property window ----

bool App::property_window_allowed() const { return cfg_cheating.get(); }

// Without cheating both property managers become read-only; toggle_property_window() makes them
// writable when the window opens. Either manager may be absent.
void App::guard_property_files()
{
    if (property_window_allowed())
        return;
    for (korvo::properties::PropertyManager* manager : {common_property_manager(), lang_property_manager()})
        if (manager)
            manager->make_read_only();
}

// Closing comes first and needs no permission. Opening can stop at the cheating test or for want
// of a module, and the shown flag is set only once the window is really shown.
void App::toggle_property_window()
{
    if (m->property_window_shown) {
        m->property_window_shown = false;
        PropertyWnd::instance().hide();
        if (save_window_pos_enabled() && windowed()) {
            // Saved before the fit moves the window, so the stored position is the one used beside
            // the property window.
            save_window_pos();
            fit_window_to_work_area();
        }
        // What was edited in the window goes to the property files.
        for (korvo::properties::PropertyManager* manager : {common_property_manager(), lang_property_manager()})
            if (manager && !manager->save())
                log_app.entry() << "the property file " << manager->file_name() << " cannot be written" << std::endl;
        return;
    }
    // The property window runs an external module: a developer tool, loaded only while
    // cheating is switched on, never for a player.
    if (!property_window_allowed()) {
        log_app.entry() << "the property window needs cheating switched on" << std::endl;
        return;
    }
    if (!windowed())
        SwitchScreenMode(true, true, false);
    if (save_window_pos_enabled())
        restore_window_pos();
    // The module is loaded on the first opening and kept until ~App(), so hiding and showing again
    // does not reload it.
    if (!m->property_module) {
        m->property_module = platform::os::Module::load_from(m->module_folder, "property_wnd.dll");
        korvo::prop_wnd::PropertyWndEntry entry = nullptr;
        if (m->property_module)
            entry = m->property_module->function<korvo::prop_wnd::PropertyWndEntry>("property_wnd_interface");
        if (m->property_module && !entry) {
            log_app.entry() << "the property-window module has no property_wnd_interface" << std::endl;
            // Dropped, so the next press of the key tries to load it afresh.
            m->property_module.reset();
        }
        // The overlay's selection and right-clicks reach the module through the host.
        PropertyWnd::instance().set_module_entry(entry);
        PropertyWnd::instance().load_module();
    }
    if (!m->property_module) {
        log_app.entry() << "no property-window module" << std::endl;
        return;
    }
    PropertyWnd::instance().show();
    m->property_window_shown = true;
    // What is edited in the window is kept when it closes.
    for (korvo::properties::PropertyManager* manager : {common_property_manager(), lang_property_manager()})
        if (manager)
            manager->make_writable();
}

// ---- window position ----

std::string App::window_pos_key() const
{
    // The wide and the narrow view have separate keys, so saving the position in one does not
    // overwrite the other.
    return std::string("Software\\Korvo77\\CommonParam\\AppPos\\") + (is_widescreen() ? "widescreen" : "3x4");
}

void App::save_window_pos()
{
    if (platform::os::Window* w = window())
        save_window_position(platform::os::Registry::user(), window_pos_key(), w->outer_rect());
}

// Only the corner of the window is restored, not its size. With no usable stored place the window
// stays where it is.
void App::restore_window_pos()
{
    platform::os::Window* w = window();
    if (!w)
        return;
    if (auto place = restored_window_position(platform::os::Registry::user(), window_pos_key(), w->outer_rect()))
        w->move_outer(place->x, place->y);
}

void App::fit_window_to_work_area()
{
    platform::os::Window* w = window();
    if (!w)
        return;
    const platform::os::Rect outer = w->outer_rect();
    const platform::os::Point client = w->client_size();
    const platform::os::Rect fitted = fit_to_work_area(platform::os::work_area(), outer, client);
    if (fitted.width <= 0 || fitted.height <= 0)
        return;
    // The frame is the outer size less the client size, and set_client_size() wants the size
    // without it. An outer 1040x800 around a client 1024x768 has a frame of 16x32, so a fitted
    // 1000x700 asks for a client of 984x668.
    const int fx = outer.width - client.x, fy = outer.height - client.y;
    if (fitted.width != outer.width || fitted.height != outer.height)
        w->set_client_size(fitted.width - fx, fitted.height - fy);
    // Moved after resizing, so the window ends at the fitted corner whatever the resize did to its
    // position.
    w->move_outer(fitted.x, fitted.y);
}

} // namespace korvo::engine
