#include "game/level/hud/interface.h"

#include "game/level/hud/bonus_task_interface.h"
#include "game/level/hud/task_list_interface.h"

#include "engine/a3d/animation_render.h"
#include "engine/gui/animation_data.h"
#include "engine/gui/animation_spot.h"
#include "engine/gui/control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "engine/gui/text_spot.h"
#include "engine/gui/tooltip.h"
#include "framework/graphics.h"
#include "game/flow/tip_button.h"
#include "data_access/config.h"
#include "game/gui/images_cache.h"
#include "game/lib/value_readers.h"
#include "game/logic/level/contour.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/tasklist/mission.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasks/task_element.h"
#include "imaging/images/image.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/substitute.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace korvo::game::level {

using flow::GameTipButton;

namespace {

using Point = math::Point2<int>;

const char* const tooltip_skin_path = "menu/tutor/tooltip_with_pointer";
const char* const tip_progress_image_path = "data\\Gui\\Buttons\\tip-progress";
const char* const upper_image_path = "data/Gui/backgrounds/interface1";
const char* const differences_frame_path = "data/Gui/backgrounds/frame";
const char* const opened_obj_frame_path = "data/gui/backgrounds/dyn_obj_frame";
// The fastest the clock runs, in seconds per second, while it catches up a jump.
float clock_speed_max()
{
    static engine::ConfigValueReadOnly<float> value("game_interface/@clock_speed_max", 5.0f);
    return value.get();
}

engine::Skin* app_skin() { return engine::skin(); }

HudRect rect_of(const Point& position, const math::Dimensions2<int>& size)
{
    return {position.x, position.y, position.x + size.x, position.y + size.y};
}

// The threshold at which a pixel of the panel counts as the HUD's: the game's
// visible-pixel alpha, never above an opaque pixel.
int visible_alpha_threshold()
{
    return std::min(255, int(logic::visible_pixel_alpha()));
}

} // namespace

struct Interface::Impl_ {
    Impl_(Interface& owner, InterfaceHost& host, logic::GamePacketSender* sender, std::string skin_path);

    void make_buttons();
    void set_button_tooltips();
    void read_skin();
    void read_coins_area();
    void load_tip_progress();
    void subscribe();

    bool active() const;
    bool tip_available() const;
    void update_controls();
    void draw_time(fw::Graphics& graphics, float dt);
    void draw_score(fw::Graphics& graphics);
    void draw_tip_progress(fw::Graphics& graphics, float dt);
    void draw_opened_obj(fw::Graphics& graphics);
    std::string current_element_dialog() const;

    void on_menu();
    void on_restart();
    void on_tip();
    void on_close();
    void on_dialog();

    template <class F>
    void for_each_control(F&& f) const
    {
        for (const engine::Control* control : controls)
            f(*const_cast<engine::Control*>(control));
    }

    Interface& owner;
    InterfaceHost& host;
    std::string skin_path;
    std::vector<engine::Control*> controls;
    std::unique_ptr<engine::ImageTextPushButton> menu_button;
    std::unique_ptr<engine::ImageTextPushButton> campaign_button;
    std::unique_ptr<engine::ImageTextPushButton> restart_button;
    std::unique_ptr<engine::ImageTextPushButton> close_dyn_obj_button;
    std::unique_ptr<engine::ImageTextPushButton> task_element_dialog_button;
    std::unique_ptr<engine::ImageTextPushButton> tip_button;

    engine::AnimationSpot tip_progress;
    engine::a3d::AnimationRender tip_progress_a3d;
    engine::a3d::AnimationRender tip_completion_a3d;
    engine::a3d::AnimationRender tip_completed_a3d;

    std::function<void()> on_menu_notify;
    std::function<void()> on_back_to_campaign_notify;

    engine::StringSpot time_spot;
    float shown_time = -1.0f;
    engine::StringSpot score_spot;
    bool shown = true;

    TaskListInterface task_list;
    BonusTaskInterface bonus_task;

    CoinsArea coins;
    Point origin;
    std::shared_ptr<fw::Image> background;
    std::shared_ptr<fw::Image> frame;
    std::shared_ptr<fw::Image> upper;
    int hovered = -1;
    gui::ImagesCache images;
    logic::GamePacketClient packets;
};

Interface::Impl_::Impl_(Interface& o, InterfaceHost& h, logic::GamePacketSender* sender, std::string path)
    : owner(o), host(h), skin_path(std::move(path)), task_list(h, o, sender, skin_path + "/tasks_list"), bonus_task(h, o, sender),
      packets(sender)
{
    make_buttons();
    load_tip_progress();
    set_button_tooltips();
    subscribe();
    read_skin();
    read_coins_area();
}

void Interface::Impl_::make_buttons()
{
    engine::Control* parent = &host.control();
    auto make = [&](const char* name) {
        return std::make_unique<engine::ImageTextPushButton>(parent, skin_path + name);
    };
    menu_button = make("/menu");
    campaign_button = make("/campaign");
    restart_button = make("/restart");
    close_dyn_obj_button = make("/close_dyn_obj");
    task_element_dialog_button = make("/task_element_dialog");
    const engine::Skin* common = engine::common_skin();
    if (common && common->value_exist(skin_path + "/tip", "position"))
        tip_button = std::make_unique<GameTipButton>(parent, skin_path + "/tip", [this] { return &host.game(); });

    controls = {menu_button.get(), campaign_button.get(), restart_button.get(), close_dyn_obj_button.get(),
                task_element_dialog_button.get()};
    if (tip_button)
        controls.push_back(tip_button.get());

    menu_button->set_on_click([this] { on_menu(); });
    campaign_button->set_on_click([this] { owner.back_to_campaign(); });
    restart_button->set_on_click([this] { on_restart(); });
    if (tip_button) // below full charge with tip buying on, the button offers a tip itself
        static_cast<GameTipButton&>(*tip_button).set_on_press([this] { on_tip(); });
    close_dyn_obj_button->set_on_click([this] { on_close(); });
    close_dyn_obj_button->hide();
    task_element_dialog_button->set_on_click([this] { on_dialog(); });
}

// A button's tooltip is the language text below its caption's key, when there is one.
void Interface::Impl_::set_button_tooltips()
{
    const engine::Skin* skin = app_skin();
    if (!skin)
        return;
    for (engine::ImageTextPushButton* button : {campaign_button.get(), restart_button.get(), menu_button.get()}) {
        const std::string text_path = skin->string(button->skin_path(), "text_path", "");
        const std::string key = (text_path.empty() ? std::string() : "menu/buttons/" + text_path) + "/tooltip";
        if (skin->text_exist(key))
            button->set_tooltip(std::make_shared<engine::TextTooltip>(tooltip_skin_path, skin->text(key)));
    }
}

void Interface::Impl_::read_skin()
{
    const engine::Skin* skin = app_skin();
    if (!skin)
        return;
    origin = skin->position(skin_path);
    const std::string background_path = skin->string(skin_path, "background", "");
    if (!background_path.empty())
        background = images.load_image(background_path, lib::no_check);
    for (auto [spot, node] : {std::pair{&score_spot, "/score"}, std::pair{&time_spot, "/time"}}) {
        spot->set_font(skin->font_by_node(skin_path + node + "/font"));
        spot->set_color(skin->color(skin_path + node));
        spot->set_position(skin->position(skin_path + node));
        spot->set_centered(true);
    }
}

// The coins' parallelogram from its three corners p0, p1 and p2 of the common skin; the
// fourth is p0 + p2 - p1. A level whose skin names none has no coins area.
void Interface::Impl_::read_coins_area()
{
    const engine::Skin* common = engine::common_skin();
    const std::string node = skin_path + "/rectangle_for_coins";
    if (!common || !common->value_exist(node, "p0"))
        return;
    const math::Point2<float> p0 = lib::skin_vector2f(*common, node, "p0");
    const math::Point2<float> p1 = lib::skin_vector2f(*common, node, "p1");
    const math::Point2<float> p2 = lib::skin_vector2f(*common, node, "p2");
    coins = {false, p0, p1, p2, p0 + p2 - p1};
}

void Interface::Impl_::load_tip_progress()
{
    const engine::Skin* skin = app_skin();
    if (auto strip = images.load_image(tip_progress_image_path, lib::no_check); strip && skin) {
        const int rows = int(skin->float_value(skin_path + "/tip", "animation_rows", 1.0f));
        auto frames = std::make_shared<engine::AnimationRegularData>(
            engine::FrameSize{strip->GetWidth(), strip->GetHeight()}, 1, rows);
        tip_progress.set_animation(strip, frames);
        tip_progress.set_play_time(1.0f);
        tip_progress.set_loop(true);
        tip_progress.set_position(skin->position(skin_path + "/tip"));
        tip_progress.play();
    }
    const engine::Skin* common = engine::common_skin();
    if (!common)
        return;
    for (auto [render, node] : {std::pair{&tip_progress_a3d, "/progress_a3d"},
                                std::pair{&tip_completion_a3d, "/progress_completion"},
                                std::pair{&tip_completed_a3d, "/progress_completed"}}) {
        const std::string file = common->string(skin_path + node, "file_path", "");
        if (file.empty())
            continue;
        render->set_animation(images.load_a3d(file, lib::check_existance));
        const Point at = common->position(skin_path + node);
        render->set_position(float(at.x), float(at.y));
    }
    // Kept finished until the charge first comes back to full.
    if (tip_completion_a3d.has_animation())
        tip_completion_a3d.set_time(tip_completion_a3d.play_time() + 1.0f);
}

void Interface::Impl_::subscribe()
{
    if (!packets.linked())
        return;
    packets.subscribe(logic::game_action_select_press, [this](const logic::GameAction&) {
        const Point at = host.cursor_pos();
        bonus_task.on_select_press(at);
        task_list.on_select_press(at);
        if (tip_button && tip_button->is_point_inside(at) && !host.game().tip_charged() && !tip_available())
            host.show_tip_not_available();
    });
    packets.subscribe(logic::game_action_context_press, [this](const logic::GameAction&) {
        const Point at = host.cursor_pos();
        bonus_task.debug_complete_item_at(at);
        task_list.on_context_press(at);
    });
    packets.subscribe(logic::game_action_task_list_set, [this](const logic::GameAction&) {
        bonus_task.clear_elements();
        task_list.on_task_list_set();
    });
    packets.subscribe(logic::game_action_level_action_loading, [this](const logic::GameAction&) {
        upper = images.load_image(upper_image_path, lib::no_check);
    });
}

bool Interface::Impl_::tip_available() const
{
    const engine::Skin* common = engine::common_skin();
    return host.game().tip_charged() || (common && common->boolean("menu/game", "tip_buy", false));
}

bool Interface::Impl_::active() const
{
    return shown && host.control().is_enabled() && host.game().mode() != logic::Game::editor &&
           !host.level_id().empty();
}

void Interface::Impl_::update_controls()
{
    for_each_control([](engine::Control& c) { c.set_enabled(true); });
    if (tip_button)
        tip_button->set_enabled(tip_available());
    if (host.has_ghosts()) {
        for_each_control([](engine::Control& c) { c.set_enabled(false); });
        menu_button->set_enabled(true);
    }
    if (!host.cursor_visible() || host.game_paused())
        for_each_control([](engine::Control& c) { c.set_enabled(false); });
    // Any subscriber may forbid going back to the campaign (the campaign screen does
    // while the level is its only way on).
    if (packets.linked()) {
        auto may_go_back = std::make_shared<logic::GameActionData_Value<bool>>(true);
        packets.send_packet(logic::GameAction(logic::game_action_dyn_obj_window_shown, may_go_back));
        if (!may_go_back->value)
            campaign_button->set_enabled(false);
    }
    if (current_element_dialog().empty())
        task_element_dialog_button->set_enabled(false);
}

void Interface::Impl_::draw_time(fw::Graphics& graphics, float dt)
{
    const float actual = host.play_time();
    const float step = dt * clock_speed_max();
    if (shown_time < 0.0f || actual <= shown_time + step)
        shown_time = actual;
    else
        shown_time += step;
    time_spot.set_text(Interface::time_text(shown_time));
    time_spot.set_dimensions(time_spot.text_size());
    time_spot.draw(graphics);
}

void Interface::Impl_::draw_score(fw::Graphics& graphics)
{
    const auto& mission = host.game().mission();
    const engine::Skin* skin = app_skin();
    if (mission && mission->state() == logic::Mission::in_progress && skin) {
        TextSubstitutions subs;
        subs.set(std::wstring(L"%value%"), host.level_score());
        score_spot.set_text(skin->text_format(skin_path + "/score", subs));
        score_spot.set_dimensions(score_spot.text_size());
    }
    score_spot.draw(graphics);
}

void Interface::Impl_::draw_tip_progress(fw::Graphics& graphics, float dt)
{
    const float charge = host.game().tip_progress();
    const bool has_strip = tip_progress.image() != nullptr;
    const bool has_progress_a3d = tip_progress_a3d.has_animation();
    if (charge != 0.0f && charge != 1.0f && !has_strip && !has_progress_a3d)
        soft_check_failed("game_desktop.game().tip_progress() == 0 || game_desktop.game().tip_progress() == 1 || "
                          "tip_progress.image() || tip_progress_a3d.animation()");
    const bool completion_done = !tip_completion_a3d.has_animation() || tip_completion_a3d.is_finished();
    const bool full = charge == 1.0f;
    if (!full || (!tip_completed_a3d.has_animation() && completion_done)) {
        if (has_strip) {
            tip_progress.set_time(charge);
            tip_progress.draw(graphics);
        }
        if (has_progress_a3d) {
            tip_progress_a3d.set_time(tip_progress_a3d.play_time() * charge);
            tip_progress_a3d.render(graphics);
        }
    }
    if (full && tip_completion_a3d.has_animation()) {
        tip_completion_a3d.update(dt);
        tip_completion_a3d.render(graphics);
    } else {
        tip_completion_a3d.set_time(0.0f);
    }
    if (full && tip_completed_a3d.has_animation() && completion_done) {
        tip_completed_a3d.update(dt);
        tip_completed_a3d.render(graphics);
    } else {
        tip_completed_a3d.set_time(0.0f);
    }
}

void Interface::Impl_::draw_opened_obj(fw::Graphics& graphics)
{
    const auto opened = host.opened_obj();
    if (!opened) {
        close_dyn_obj_button->hide();
        return;
    }
    const HudRect& r = opened->rect;
    if (opened->framed) {
        if (auto frame_image = images.load_image(opened_obj_frame_path, lib::check_existance))
            graphics.DrawImage(frame_image, r.left, r.top, r.right - r.left, r.bottom - r.top);
        else
            soft_check_failed("frame_src");
    }
    const engine::Skin* skin = app_skin();
    const Point offset = skin ? skin->offset(close_dyn_obj_button->skin_path()) : Point{};
    close_dyn_obj_button->set_position(
        {r.right - offset.x - close_dyn_obj_button->dimensions().x, r.top + offset.y});
    close_dyn_obj_button->set_visible(true);
}

std::string Interface::Impl_::current_element_dialog() const
{
    const auto list = task_list.shown_task_list();
    if (!list)
        return {};
    const auto& current = list->output_group(0);
    if (current.size() != 1)
        return {};
    const auto element = list->element_data(*current.begin());
    return element ? element->dialog_by_request : std::string();
}

void Interface::Impl_::on_menu()
{
    if (on_menu_notify)
        on_menu_notify();
}

void Interface::Impl_::on_restart()
{
    if (host.may_leave_level())
        host.confirm_restart();
}

void Interface::Impl_::on_tip()
{
    host.show_tip_on_objs(host.game().use_tip_random());
}

void Interface::Impl_::on_close()
{
    if (auto obj = host.game().dyn_obj_in_separate_window())
        host.game().reset_dyn_obj_in_separate_window(*obj);
}

void Interface::Impl_::on_dialog()
{
    const std::string dialog = current_element_dialog();
    if (dialog.empty() || !host.owner_screen_on_top())
        return;
    host.send_packet(logic::GameAction(logic::game_action_start_dialog,
                                       std::make_shared<logic::GameActionData_StartDialog>(dialog, nullptr)));
}

// ---------------------------------------------------------------------------------------

Interface::Interface(InterfaceHost& host, logic::GamePacketSender* packets, const std::string& skin_path)
    : m(std::make_unique<Impl_>(*this, host, packets, skin_path))
{
}

Interface::~Interface() = default;

void Interface::draw(fw::Graphics& graphics, float dt)
{
    if (!m->active()) {
        m->for_each_control([](engine::Control& c) { c.set_visible(false); });
        return;
    }
    m->for_each_control([](engine::Control& c) { c.set_visible(true); });
    if (m->host.game().play_mode() == logic::Game::search_differences) {
        if (!m->frame)
            m->frame = m->images.load_image(differences_frame_path, lib::no_check);
        if (m->frame)
            graphics.DrawImage(m->frame.get(), 0.0f, 0.0f);
        else
            soft_check_failed("Could not load: ", differences_frame_path);
    }
    if (m->background)
        graphics.DrawImage(m->background.get(), float(m->origin.x), float(m->origin.y));
    m->host.draw_after_background(graphics, dt);
    m->draw_time(graphics, dt);
    m->draw_tip_progress(graphics, dt);
    m->draw_score(graphics);
    m->draw_opened_obj(graphics);
    m->update_controls();
    // The panels and the upper frame in the order of their drawing levels: the bonus
    // panel (at most 700,000,000) slides in under the frame.
    m->bonus_task.draw(graphics);
    // Two pictures side by side have their own frame, which carries the task list: the
    // board at the right edge would hide a corner of the right picture.
    if (m->upper && m->host.game().play_mode() != logic::Game::search_differences)
        graphics.DrawImage(m->upper.get(), 0.0f, 0.0f);
    m->task_list.draw(graphics);
}

bool Interface::contains_point(const math::Point2<int>& point) const
{
    if (!m->background) {
        soft_check_failed("image_bits");
        return false;
    }
    const int x = point.x - m->origin.x;
    const int y = point.y - m->origin.y;
    if (x < 0 || y < 0 || x >= m->background->GetWidth() || y >= m->background->GetHeight())
        return false;
    // The image answers its own pixel, wherever it keeps it (memory or texture).
    return m->background->do_get_pixel(x, y).m_alpha >= visible_alpha_threshold();
}

int Interface::hovered() const { return m->hovered; }
void Interface::set_hovered(int element) { m->hovered = element; }
bool Interface::shown() const { return m->shown; }
void Interface::set_shown(bool shown) { m->shown = shown; }
bool Interface::is_task_list_active() const { return m->active(); }

void Interface::update_panels(float dt)
{
    m->bonus_task.update(dt);
    m->task_list.update(dt);
}

int Interface::task_list_size() const { return m->task_list.element_count(); }

int Interface::task_list_element_alpha(int index) const
{
    const auto& cells = m->task_list.elements();
    if (index < 0 || index >= static_cast<int>(cells.size()))
        return 0;
    return static_cast<int>(cells[static_cast<std::size_t>(index)]->alpha() + 0.5f);
}
TaskListInterface& Interface::task_list_interface() { return m->task_list; }
BonusTaskInterface& Interface::bonus_task_interface() { return m->bonus_task; }
engine::ImageTextPushButton& Interface::campaign_button() { return *m->campaign_button; }
const std::vector<engine::Control*>& Interface::controls() const { return m->controls; }
engine::ImageTextPushButton* Interface::tip_button() { return m->tip_button.get(); }
bool Interface::tip_available() const { return m->tip_available(); }

HudRect Interface::tip_button_rect() const
{
    if (!m->tip_button)
        return {};
    return rect_of(m->tip_button->position(), m->tip_button->dimensions());
}

HudRect Interface::bonus_task_rect() const { return m->bonus_task.rect(); }
bool Interface::bonus_task_visible() const { return m->bonus_task.state() == BonusTaskInterface::state_shown; }
const std::wstring& Interface::clock_text() const { return m->time_spot.text(); }
const std::wstring& Interface::score_text() const { return m->score_spot.text(); }
// The score and the clock are drawn centred on their position, so their boxes are too.
static HudRect centred_rect_of(const engine::StringSpot& spot)
{
    const math::Dimensions2<int> size = spot.dimensions();
    return rect_of({spot.position().x - size.x / 2, spot.position().y}, size);
}

HudRect Interface::score_rect() const { return centred_rect_of(m->score_spot); }
HudRect Interface::ghosts_rect() const { return m->active() ? m->host.ghosts_rect() : HudRect{}; }
HudRect Interface::time_rect() const { return centred_rect_of(m->time_spot); }

HudRect Interface::background_rect() const
{
    if (!m->background)
        return rect_of(m->origin, {0, 0});
    return rect_of(m->origin, {m->background->GetWidth(), m->background->GetHeight()});
}

math::Point2<int> Interface::origin() const { return m->origin; }
const CoinsArea& Interface::coins_area() const { return m->coins; }
std::shared_ptr<fw::Image> Interface::upper_image() const { return m->upper; }

bool Interface::back_to_campaign()
{
    if (!m->host.may_leave_level())
        return false;
    m->host.save_if_in_progress();
    if (!m->on_back_to_campaign_notify) {
        soft_check_failed("on_back_to_campaign_notify");
        return false;
    }
    m->on_back_to_campaign_notify();
    return true;
}

void Interface::clear_panels()
{
    m->task_list.clear();
    m->bonus_task.clear_elements();
}

void Interface::disconnect_packets() { m->packets.clear(); }
void Interface::set_on_menu_notify(std::function<void()> notify) { m->on_menu_notify = std::move(notify); }

void Interface::set_on_back_to_campaign_notify(std::function<void()> notify)
{
    m->on_back_to_campaign_notify = std::move(notify);
}

namespace {

std::string box_text(const HudRect& r)
{
    return std::to_string(r.left) + "; " + std::to_string(r.top) + "; " + std::to_string(r.right) + "; " +
           std::to_string(r.bottom);
}

bool lies_inside(const HudRect& inner, const HudRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

std::shared_ptr<fw::MemoryImage> Interface::render_to_image()
{
    const HudRect extent = background_rect();
    if (!m->background || extent.right <= 0 || extent.bottom <= 0)
        return nullptr;
    auto image = std::make_shared<fw::MemoryImage>(extent.right, extent.bottom);
    image->Fill(0x00000000u);
    fw::Graphics graphics(image.get());
    draw(graphics, 0.0f);
    const HudRect image_box{0, 0, extent.right, extent.bottom};
    for (engine::Control* control : m->controls) {
        const HudRect box = rect_of(control->position(), control->dimensions());
        if (!lies_inside(box, image_box))
            soft_check_failed("Control (skin_path = \"", control->skin_path(), "\" box = \"", box_text(box),
                              "\") не помещается на целевую картинку (box = \"", box_text(image_box), "\")");
        control->draw_to(graphics, box.left, box.top);
    }
    return image;
}

std::wstring Interface::time_text(float seconds)
{
    const long long s = static_cast<long long>(seconds);
    wchar_t text[64];
    std::swprintf(text, 64, L"%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    return text;
}

} // namespace korvo::game::level
