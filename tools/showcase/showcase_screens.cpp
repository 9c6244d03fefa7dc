// The showcase's screens.
#include "showcase_screens.h"

#include "showcase_app.h"

#include "framework/app_base.h"
#include "framework/graphics.h"
#include "imaging/images/image.h"
#include "framework/video_image.h"
#include "game/gui/cursor_manager.h"
#include "k/log.h"
#include "engine/a3d/animation_render.h"
#include "engine/gui/animation_spot.h"
#include "engine/gui/check_button.h"
#include "engine/gui/edit_box.h"
#include "engine/gui/list_box.h"
#include "engine/gui/logo_screen.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/slidebar.h"
#include "engine/gui/static_image.h"
#include "engine/gui/static_text.h"
#include "engine/gui/text_button.h"
#include "engine/gui/text_spot.h"
#include "engine/gui/tooltip.h"
#include "engine/properties/property_registry.h"
#include "engine/resource_manager.h"
#include "engine/sound.h"
#include "resources/group_resource_manager.h"
#include "platform/window/keys.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace korvo::showcase {

namespace {

// Drives the showcase from logos to exit. The screen system shows the logos, then replaces them
// with the showcase screen, which names its resource group and supplies the loading screen that
// loads it. When the resources are ready the showcase screen builds its controls and scenes from
// skin nodes; until that is done its step and draw do little or nothing. Quitting, by button or
// Esc, pushes the confirmation screen, whose answer either quits the application or closes the
// dialog. The screens share the ShowcaseApp reference and take their animation time from one step
// length.
korvo::LogChannel log_showcase("showcase", korvo::log_kind_info);
korvo::LogChannel log_showcase_error("showcase", korvo::log_kind_error);

// Animation time comes from the application's step, not from a clock read here, so everything
// moved in one step moves by the same amount. With no application a step counts as 16 ms, that is
// 0.016 s.
float step_seconds()
{
    const engine::App* application = engine::app();
    return float(application ? application->step_ms() : 16) / 1000.0f;
}

// A line of text laid out by a skin node: its position and size, the font its
// "font" child names, the colour of its "text" child and the language text of the
// node's own path.
void load_label(engine::StringSpot& spot, const engine::Skin& skin, const std::string& node)
{
    spot.set_rect(skin.position(node), skin.dimensions(node));
    spot.set_font(skin.font_by_node(node + "/font"));
    spot.set_color(skin.color(node + "/text"));
    spot.set_text(skin.text(node));
}

// A scene animation at a skin node's "path", placed at its "position".
std::shared_ptr<engine::a3d::AnimationRender> load_scene(const engine::Skin& skin, const std::string& node,
                                                         bool with_sounds)
{
    auto render = std::make_shared<engine::a3d::AnimationRender>();
    auto animation = skin.get_a3d_animation(skin.path(node));
    // A missing animation is logged and gives null, not an exception, so callers keep the pointer
    // as it is and test it before each update or render.
    if (!animation) {
        log_showcase_error.entry() << "no scene animation at " << skin.path(node) << std::endl;
        return nullptr;
    }
    render->set_animation(std::move(animation));
    const auto at = skin.position(node);
    render->set_position(float(at.x), float(at.y));
    // Without a cue player the scene's sound cues are not sent to the sound layer; the bell asks
    // for one, the sun and the loading animation do not.
    if (with_sounds)
        render->set_cue_player(engine::a3d::CuePlayer::sound_layer());
    return render;
}

// The buttons' skin sounds, played through the sound layer as a button plays them on
// its own, and noted in the log.
void play_button_sound(const std::string& path)
{
    // Zero from the sound layer is taken as "nothing started", so the log still shows which sound
    // a button asked for on a machine without sound.
    if (engine::play_sound_file(path, false, true) != 0)
        log_showcase.entry() << "sound " << path << std::endl;
    else
        log_showcase.entry() << "sound " << path << " not played (no sound)" << std::endl;
}

// Plays a render round and round.
void advance(engine::a3d::AnimationRender& render, float seconds)
{
    // The end is tested after the update, so a finished scene is already back at its start when it
    // is next drawn. Time past the end is dropped: a step that overshoots by 5 ms restarts at 0,
    // not at 5 ms.
    render.update(seconds);
    if (render.is_finished())
        render.set_time(0.0f);
}

// What the loading screen and the showcase screen need, handed to the loader threads
// ahead: their scene animations, the background, the images of the showcase's group in
// the resource list, and what its group of the resource cache recorded in the last run.
// Each still loads where it is asked.
void prefetch_showcase_group(ShowcaseApp& app)
{
    const std::string node = ShowcaseScreen::node;
    // Either skin and the group resource manager may be null here; each is tested on its own, so
    // one that is absent doesn't stop the others from being prefetched.
    if (const engine::Skin* common = engine::common_skin())
        common->prefetch_a3d_animation(common->path("menu/loading/animation"));
    if (const engine::Skin* skin = engine::skin()) {
        skin->prefetch_image_by_node(node + "/background");
        skin->prefetch_a3d_animation(skin->path(node + "/sun"));
        skin->prefetch_a3d_animation(skin->path(node + "/bell"));
    }
    app.resource_list().prefetch_group(ShowcaseScreen::group);
    if (resources::GroupResourceManager* groups = engine::grm())
        groups->prefetch_group(ShowcaseScreen::group);
}

} // namespace

// ---- the screen system -----------------------------------------------------------------

ShowcaseScreenSystem::ShowcaseScreenSystem(fw::WidgetManager& widget_manager, ShowcaseApp& app)
    : engine::ScreenSystem(widget_manager), m_app(app)
{
}

namespace {

// The start-up logos, shorter than the game's: each fades in, stays and fades out
// within about three seconds; a click or a key ends them.
class ShowcaseLogoScreen : public engine::DefaultLogoScreen {
public:
    explicit ShowcaseLogoScreen(ShowcaseApp& app) : m_app(app)
    {
        // With 0.8 s for each fade and 1.5 s in between, a logo takes 0.8 + 1.5 + 0.8 = 3.1 s.
        set_fade_time(0.8f);
        set_default_time(1.5f);
    }

protected:
    void init() override
    {
        m_app.note_screen("logo");
        engine::DefaultLogoScreen::init();
        // The showcase screen comes next: its images start decoding on the loader
        // threads while the logos show.
        prefetch_showcase_group(m_app);
    }

private:
    ShowcaseApp& m_app;
};

} // namespace

// Pushes the logos and leaves the rest to their finish callback, so the showcase screen is not
// even constructed until the logos end.
void ShowcaseScreenSystem::start()
{
    auto logo = std::make_shared<ShowcaseLogoScreen>(m_app);
    // The callback is stored in the logo screen itself, so it captures a plain pointer: a captured
    // shared_ptr would make the screen own itself and never be freed.
    engine::LogoFaderScreen* raw = logo.get();
    logo->set_finish_callback([this, raw] {
        // The logos are popped before the showcase is pushed, so they aren't left lying under it.
        pop(raw);
        push(std::make_shared<ShowcaseScreen>(m_app));
    });
    push(logo);
}

void ShowcaseScreenSystem::after_calculate()
{
    // The base class's work comes first, so the cursors are updated after it, from the input as it
    // stands at the end of the step.
    engine::ScreenSystem::after_calculate();
    m_app.cursors().update(step_seconds(), input());
}

// ---- the loading screen ----------------------------------------------------------------

struct ShowcaseLoadingScreen::Impl {
    std::shared_ptr<engine::a3d::AnimationRender> animation;
    engine::StringSpot title;
    // Used when there is no skin to place the bar: 400 pixels wide from x 312, its middle is at
    // 312 + 200 = 512, the centre of a 1024-pixel screen.
    korvo::math::Point2<int> bar_at{312, 620};
    korvo::math::Dimensions2<int> bar_size{400, 16};
};

ShowcaseLoadingScreen::ShowcaseLoadingScreen(ShowcaseApp& app, std::string group)
    : m_app(app), m_group(std::move(group)), m(std::make_unique<Impl>())
{
}

// Defined here, where Impl is complete: the header only declares it, and unique_ptr needs the full
// type to delete it. The other screens with an Impl do the same for the same reason.
ShowcaseLoadingScreen::~ShowcaseLoadingScreen() = default;

// Everything the screen draws is prepared before the base class's init runs. The animation comes
// from the common skin and the title and bar from the showcase's own; if either skin is absent,
// its part keeps its defaults.
void ShowcaseLoadingScreen::init()
{
    m_app.note_screen("loading");
    if (const engine::Skin* common = engine::common_skin())
        m->animation = load_scene(*common, "menu/loading/animation", false);
    if (const engine::Skin* skin = engine::skin()) {
        load_label(m->title, *skin, "menu/loading/title");
        m->title.set_centered(skin->string("menu/loading/title", "align", "") == "center");
        // A centred title has its x moved from the left edge of its rectangle to the middle: a
        // node at x 312 that is 400 wide gives 312 + 200 = 512. The y stays as the skin gives it.
        if (m->title.is_centered())
            m->title.set_position({m->title.position().x + m->title.dimensions().x / 2, m->title.position().y});
        m->bar_at = skin->position("menu/loading/bar");
        m->bar_size = skin->dimensions("menu/loading/bar");
    }
    engine::GrmLoadingScreen::init();
}

void ShowcaseLoadingScreen::on_calculate()
{
    if (m->animation)
        advance(*m->animation, step_seconds());
    engine::GrmLoadingScreen::on_calculate();
}

// Prepares the list and reports how much there is to load; the entries themselves are loaded by
// yield_to_loaders. The set of groups passed in is not used, as the screen was made for the one
// group in m_group.
engine::GrmLoadingScreen::Preload ShowcaseLoadingScreen::start_loading(const std::set<std::string>&)
{
    Preload preload;
    engine::ResourceManager& list = m_app.resource_list();
    // Asked for before start_load, so the loader threads can be working ahead while the entries
    // are taken one by one.
    prefetch_showcase_group(m_app);
    try {
        list.start_load(m_group);
    } catch (const std::exception& e) {
        // A group that cannot be started counts as finished with nothing to do: the returned
        // Preload keeps its default values and the progress reads 1.
        log_showcase_error.entry() << "cannot load the group " << m_group << ": " << e.what() << std::endl;
        m_finished = true;
        return preload;
    }
    preload.count = list.total_count();
    preload.has_work = preload.count > 0;
    // About as long as an entry takes on a slow disk; the screen corrects it as it goes.
    preload.estimate_ms = std::uint64_t(preload.count) * 15;
    // An empty group is finished at once, since no later call would have an entry to load. For one
    // with 40 entries the estimate above is 40 * 15 = 600 ms.
    m_finished = !preload.has_work;
    return preload;
}

// The share of entries loaded, such as 30 of 40 for 0.75. The test for a finished or empty list
// comes first, which keeps the division away from zero and lets a failed load read as complete.
float ShowcaseLoadingScreen::actual_progress()
{
    const engine::ResourceManager& list = m_app.resource_list();
    if (m_finished || list.total_count() <= 0)
        return 1.0f;
    return float(list.loaded_count()) / float(list.total_count());
}

// Loads entries on the calling thread until the step's budget is spent. The clock is read only
// between entries, so each call loads at least one, and a single slow entry can run past the 12
// ms.
void ShowcaseLoadingScreen::yield_to_loaders()
{
    if (m_finished)
        return;
    engine::ResourceManager& list = m_app.resource_list();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(step_budget_ms);
    try {
        do {
            // False means that no entry is left. Setting m_finished makes loaders_idle report true
            // and later calls return at once, so the closing log line is written once.
            if (!list.load_next()) {
                m_finished = true;
                log_showcase.entry() << "loaded the group " << m_group << ": " << list.loaded_count() << " entries"
                                     << std::endl;
                break;
            }
        } while (std::chrono::steady_clock::now() < until);
    } catch (const std::exception& e) {
        // A failing entry ends the load of the whole group: the entries after it are not tried,
        // and the screen reports idle just as it does after a complete load.
        log_showcase_error.entry() << "cannot load the group " << m_group << ": " << e.what() << std::endl;
        m_finished = true;
    }
}

void ShowcaseLoadingScreen::on_screen_control_draw(fw::Graphics& g)
{
    const fw::AppBase* base = fw::AppBase::instance();
    const int w = base ? base->logical_width() : 1024, h = base ? base->logical_height() : 768;
    // The caller's drawing colour is kept and put back at the end, because the fills below change
    // it.
    const fw::Color old = g.GetColor();
    g.SetColor(fw::Color(16, 20, 28, 255));
    g.FillRect(0, 0, w, h);
    if (m->animation)
        m->animation->render(g);
    m->title.draw(g);
    // The bar: its frame, then the shown part of it.
    const auto& at = m->bar_at;
    const auto& size = m->bar_size;
    g.SetColor(fw::Color(90, 80, 60, 255));
    // The frame is a larger rectangle that the next fill covers except for a 2-pixel border: a 400
    // by 16 bar at (312, 620) gets a 404 by 20 frame at (310, 618).
    g.FillRect(at.x - 2, at.y - 2, size.x + 4, size.y + 4);
    g.SetColor(fw::Color(30, 26, 20, 255));
    g.FillRect(at.x, at.y, size.x, size.y);
    g.SetColor(fw::Color(230, 190, 90, 255));
    // Uses progress(), the value meant for show, not the raw count from actual_progress(). The
    // clamp keeps the fill inside the bar, and rounding gives whole pixels: 0.75 of 400 is 300.
    g.FillRect(at.x, at.y, int(std::lround(float(size.x) * std::clamp(progress(), 0.0f, 1.0f))), size.y);
    g.SetColor(old);
}

// ---- the showcase screen ---------------------------------------------------------------

struct ShowcaseScreen::Impl {
    std::shared_ptr<fw::Image> background;
    // Owns the screen's controls for its whole life. The plain pointers below (story, buttons,
    // music_on) point into it, so a control must not be removed while one of them is still used.
    std::vector<std::unique_ptr<engine::Control>> controls;
    engine::StaticText* story = nullptr;
    std::vector<engine::ImageTextPushButton*> buttons;
    engine::ImageCheckButton* music_on = nullptr;
    std::unique_ptr<engine::EditBox> name;
    std::unique_ptr<engine::ListBox> levels;
    std::unique_ptr<engine::Slidebar> volume;
    engine::AnimationSpot juggler;
    std::shared_ptr<engine::a3d::AnimationRender> sun, bell;
    std::shared_ptr<fw::VideoImage> clip;
    korvo::math::Point2<int> clip_at;
    // Seconds added up step by step since the screen became ready. It is not wrapped here; the
    // clip is opened as looping.
    float clip_time = 0.0f;
    // Set once everything above is built. Until then the step does only the base class's work and
    // the draw returns at once, so neither meets a half-built screen.
    bool ready = false;
};

ShowcaseScreen::ShowcaseScreen(ShowcaseApp& app) : engine::BasicScreen(node), m_app(app), m(std::make_unique<Impl>())
{
    const fw::AppBase* base = fw::AppBase::instance();
    // The root control covers the whole logical screen, taken as 1024 by 768 when there is no
    // application base.
    control().set_dimensions({base ? base->logical_width() : 1024, base ? base->logical_height() : 768});
}

ShowcaseScreen::~ShowcaseScreen() = default;

void ShowcaseScreen::resource_groups(std::set<std::string>& groups) { groups.insert(group); }

// Gives the loading screen the same group that resource_groups names, so what is loaded is what
// this screen waits for.
std::shared_ptr<engine::GrmLoadingScreen> ShowcaseScreen::create_loading_screen()
{
    return std::make_shared<ShowcaseLoadingScreen>(m_app, group);
}

// Builds the whole screen from the skin. It needs a current skin, and it runs once the group is
// loaded, since the images and scenes are looked up here.
void ShowcaseScreen::on_resources_ready()
{
    const engine::Skin& skin = *engine::skin();
    const std::string n = node;
    engine::Control& root = control();
    // Takes ownership of a control. The caller's unique_ptr is empty afterwards, so a pointer that
    // is needed later must be taken before the call, as is done for the story, the buttons and the
    // check button.
    auto add = [&](std::unique_ptr<engine::Control> c) -> engine::Control& {
        m->controls.push_back(std::move(c));
        return *m->controls.back();
    };
    m->background = skin.image_by_node(n + "/background");
    add(std::make_unique<engine::StaticImage>(&root, n + "/story", engine::lang_property_manager_id));
    for (const char* label : {"/title", "/hint", "/music_on_label", "/volume_label", "/name_label"})
        add(std::make_unique<engine::StaticText>(&root, n + label));

    // The story: revealed a few characters at a time.
    auto story = std::make_unique<engine::StaticText>(&root, n + "/story_text");
    m->story = story.get();
    // One character per interval: at 40 characters a second the interval is 1 / 40 = 0.025 s. The
    // lower limit of 1 keeps a zero or negative rate in the skin from dividing by zero or giving a
    // negative interval.
    m->story->set_typewriter(1, 1.0f / std::max(1.0f, skin.float_value(n + "/story_text", "chars_per_second", 40.0f)));
    add(std::move(story));

    // The buttons with their sounds and tooltips; "locked" shows the disabled look.
    const std::pair<const char*, const char*> buttons[] = {
        {"/play", "menu/showcase/tips/play"}, {"/options", "menu/showcase/tips/options"},
        {"/quit", "menu/showcase/tips/quit"}, {"/locked", "menu/showcase/tips/locked"}};
    for (const auto& [name, tip] : buttons) {
        auto button = std::make_unique<engine::ImageTextPushButton>(&root, n + name);
        button->set_tooltip(std::make_shared<engine::TextTooltip>(n + "/tooltip", korvo::to_wide(tip)));
        const std::string which = name;
        // All four buttons log their click without the leading slash, "/play" as "play", but only
        // "/quit" does more. It goes through on_escape, so the button and the Esc key obey the
        // same conditions.
        button->set_on_click([this, which] {
            log_showcase.entry() << "clicked " << which.substr(1) << std::endl;
            if (which == "/quit")
                on_escape();
        });
        button->set_sound_player(play_button_sound);
        m->buttons.push_back(button.get());
        add(std::move(button));
    }
    // Relies on "/locked" being the last entry of the table above: a button added after it would
    // be disabled in its place.
    m->buttons.back()->set_enabled(false);

    auto music_on = std::make_unique<engine::ImageCheckButton>(&root, n + "/music_on");
    music_on->set_checked(m_app.music_on());
    music_on->set_tooltip(std::make_shared<engine::TextTooltip>(n + "/tooltip", L"menu/showcase/tips/music_on"));
    music_on->set_sound_player(play_button_sound);
    m->music_on = music_on.get();
    // Reads the state through m->music_on because the local unique_ptr is emptied by the add that
    // follows.
    music_on->set_on_click([this] { m_app.set_music_on(m->music_on->is_checked()); });
    add(std::move(music_on));

    // The framework's widgets in their skinned forms, children of the screen's widget.
    m->volume = std::make_unique<engine::Slidebar>(root.widget(), n + "/volume");
    // The starting value is set before the change handler is attached, so it cannot be reported
    // back to the application as a change by the user. The handler reads percent() again, the same
    // scale as the value set here.
    m->volume->set_percent(m_app.music_volume());
    m->volume->set_on_change([this](double) { m_app.set_music_volume(m->volume->percent()); });
    m->name = std::make_unique<engine::EditBox>(root.widget(), n + "/name");
    m->name->set_max_chars(skin.int_value(n + "/name", "max_chars", 24));
    m->name->set_on_change([this] { log_showcase.entry() << "name " << korvo::narrow(m->name->text()) << std::endl; });
    m->levels = std::make_unique<engine::ListBox>(root.widget(), n + "/levels");
    // Levels are numbered from 1 and the first missing text ends the list: with level1, level2 and
    // level4 in the language texts, only two lines are added.
    for (int i = 1; skin.text_exist(n + "/levels/level" + std::to_string(i)); ++i)
        m->levels->add_line(skin.text(n + "/levels/level" + std::to_string(i)));
    // Done after the loop, when the number of lines is final.
    m->levels->update_scroll_bar();

    // The sheet comes from the resource list under the node's own id, where its grid of
    // cells is given; the node names no file of its own, only its place and timing.
    const std::string juggler = n + "/juggler";
    m->juggler.load_from_properties(juggler);
    // The skin's image is only the fallback for when the properties gave no sheet; it may be
    // missing too, as the lookup doesn't throw.
    if (!m->juggler.image())
        m->juggler.set_animation(skin.image_no_throw(juggler));
    m->juggler.play();

    m->sun = load_scene(skin, n + "/sun", false);
    m->bell = load_scene(skin, n + "/bell", true);
    const std::string clip = n + "/clip";
    m->clip = fw::open_video_image(skin.path(clip), fw::VideoImage::play_looping, false);
    m->clip_at = skin.position(clip);

    // Set only after every part exists, and before the base class is told, so whatever that starts
    // finds a complete screen.
    m->ready = true;
    m_app.note_screen("showcase");
    engine::BasicScreen::on_resources_ready();
}

// Asks for confirmation instead of leaving. The dialog is pushed only when this screen is on top
// and no screen change is waiting; otherwise a click on Quit and an Esc in the same step could
// stack two dialogs.
void ShowcaseScreen::on_escape()
{
    if (!is_top() || !korvo::screens::Screen::screen_system()->changes_empty())
        return;
    korvo::screens::Screen::screen_system()->push_modal(std::make_shared<ConfirmScreen>(m_app));
}

// Moves everything the screen owns by one step. The scenes and the clip are optional, so each is
// tested; a missing one simply doesn't move.
void ShowcaseScreen::on_calculate()
{
    engine::BasicScreen::on_calculate();
    if (!m->ready)
        return;
    const float dt = step_seconds();
    if (m->story)
        m->story->update_typewriter(dt);
    m->juggler.update(dt);
    if (m->sun)
        advance(*m->sun, dt);
    if (m->bell)
        advance(*m->bell, dt);
    if (m->clip) {
        m->clip_time += dt;
        m->clip->set_time(m->clip_time);
    }
    // The moving pictures change at each step, so the control is marked for redrawing without
    // checking what moved.
    control().mark_dirty();
}

void ShowcaseScreen::on_screen_control_draw(fw::Graphics& g)
{
    // The controls draw themselves over this: the spots and renders the screen owns
    // go under them.
    if (!m->ready)
        return;
    // The order is the depth: the background lies lowest, then the sun, the bell and the clip,
    // with the juggler over them all.
    if (m->background)
        g.DrawImage(m->background.get(), 0.0f, 0.0f);
    if (m->sun)
        m->sun->render(g);
    if (m->bell)
        m->bell->render(g);
    if (m->clip)
        g.DrawImage(m->clip.get(), float(m->clip_at.x), float(m->clip_at.y));
    m->juggler.draw(g);
}

// ---- the confirmation ------------------------------------------------------------------

struct ConfirmScreen::Impl {
    std::unique_ptr<fw::Dialog> dialog;
    // Turns true at the first accepted answer and is never reset, so one screen gives at most one
    // answer.
    bool answered = false;
};

// The root control takes its size from the skin node here, and init reads it back to size the
// dialog.
ConfirmScreen::ConfirmScreen(ShowcaseApp& app) : engine::BasicScreen(node), m_app(app), m(std::make_unique<Impl>())
{
    set_lets_lower_run(true);
    if (const engine::Skin* skin = engine::skin())
        control().set_dimensions(skin->dimensions(node));
}

ConfirmScreen::~ConfirmScreen() = default;

// Null until the end of init, when the finished dialog is handed over.
fw::Dialog* ConfirmScreen::dialog() const { return m->dialog.get(); }

void ConfirmScreen::init()
{
    const engine::Skin& skin = *engine::skin();
    const std::string n = node;
    // The listener base is private, so the conversion from this has to happen inside the class;
    // make_unique could not do it if it were given this.
    fw::DialogListener* listener = this;
    auto dialog = std::make_unique<fw::Dialog>(skin.image_no_throw(n), nullptr, dialog_id, true, skin.text(n + "/title"),
                                               skin.text(n + "/question"), L"", fw::Dialog::BUTTONS_YES_NO, listener);
    dialog->SetHeaderFont(skin.font_by_node(n + "/title/font"));
    dialog->SetLinesFont(skin.font_by_node(n + "/question/font"));
    dialog->m_header_color = skin.color(n + "/title/text");
    dialog->m_lines_color = skin.color(n + "/question/text");
    dialog->m_margin = skin.position(n + "/title").y;
    const auto size = control().dimensions();
    // The parent widget gets a plain pointer while ownership stays here, passing to m->dialog at
    // the end of init. The dialog then fills its parent from (0, 0).
    control().widget()->AddWidget(dialog.get());
    dialog->Resize(0, 0, size.x, size.y);
    // Comes before the loop below, so that the button places given by the skin are the ones that
    // remain.
    dialog->Layout();

    // The buttons in the skin's places, with the looks, caption colours and font of
    // their shared style; the caption is the language text the node names.
    const std::pair<fw::DialogButton*, const char*> buttons[] = {{dialog->yes_button(), "/yes"},
                                                                  {dialog->no_button(), "/no"}};
    for (const auto& [button, name] : buttons) {
        const std::string own = n + name;
        // The position comes from the button's own node but the size, images and font from its
        // style: a node without a "type" uses "menu/buttons/small".
        const std::string style = "menu/buttons/" + skin.string(own, "type", "small");
        const auto at = skin.position(own);
        const auto button_size = skin.dimensions(style);
        button->Resize(at.x, at.y, button_size.x, button_size.y);
        button->m_button_image = skin.image_no_throw(style + "/normal");
        button->m_over_image = skin.image_no_throw(style + "/active");
        button->m_down_image = skin.image_no_throw(style + "/selected");
        button->m_disabled_image = skin.image_no_throw(style + "/disabled");
        button->SetFont(skin.font_no_throw(style + "/font"));
        button->m_text_color = skin.color(style + "/normal");
        button->m_text_hilite_color = skin.color(style + "/active");
        // Without a "text_path" the node's name serves, with name + 1 skipping the slash: "/yes"
        // reads the text "menu/buttons/yes".
        button->m_label = skin.text("menu/buttons/" + skin.string(own, "text_path", name + 1));
        button->m_hand_cursor = true;
    }
    m->dialog = std::move(dialog);
    m_app.note_screen("confirm");
    engine::BasicScreen::init();
}

// Handed on as a key press, so the dialog decides what Esc means and the answer returns through
// DialogButtonDepress. Before init has stored the dialog, the key does nothing.
void ConfirmScreen::on_escape()
{
    if (m->dialog)
        m->dialog->KeyDown(platform::os::vk::escape);
}

// Enter takes the same way, leaving the choice of button to the dialog.
void ConfirmScreen::on_forward()
{
    if (m->dialog)
        m->dialog->KeyDown(platform::os::vk::enter);
}

void ConfirmScreen::DialogButtonDepress(int, int button_id)
{
    // A click on a button that has the keyboard reaches the dialog, and the screen
    // hears the same key: the first answer counts.
    if (m->answered || !is_top() || !korvo::screens::Screen::screen_system()->changes_empty())
        return;
    // Set before acting, so a further press that arrives while the program is quitting or the
    // screen closing is ignored.
    m->answered = true;
    log_showcase.entry() << "confirm " << (button_id == fw::Dialog::ID_YES ? "yes" : "no") << std::endl;
    // Only Yes quits; any other button id counts as no and just closes this screen.
    if (button_id == fw::Dialog::ID_YES)
        m_app.quit();
    else
        close();
}

} // namespace korvo::showcase
