// The trophy room's shop panel and the purchase question it asks.
#include "game/menu/trophy_screen.h"

#include "engine/gui/button.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "engine/sound.h"
#include "framework/graphics.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/gui/drawing_utils.h"
#include "game/lib/value_parse.h"
#include "game/shell/session_controller.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/substitute.h"

#include <cmath>
#include <exception>
#include <ostream>

namespace korvo::game::menu {

using shell::ModalScreenWithText;
using shell::push_modal_screen;

namespace {

korvo::LogChannel log_shop("Game.TrophyShop", korvo::log_kind_error);

// These strings are built from one another when the program starts, in the order written here, so
// a path must stay below the one it extends.
const std::string root = TrophyScreen::node;
const std::string panel_node = root + "/BuyInterface";
const std::string slot_look_node = panel_node + "/Slot";
const std::string scrolling_node = slot_look_node + "/items_scrolling";

// The panel slides and its slots glide at this pace.
constexpr lib::MovementParams glide{100.f, 100.f, 100.f};
constexpr lib::MovementParams slide_out{100.f, 100.f, 0.f};

void play_once(const char* sound) { engine::play_sound_file(sound, false, false); }

// Null stands for every failure: no skin, a node with neither "id" nor "path", or a lookup that
// throws, which is also logged. Callers need only test the pointer.
std::shared_ptr<fw::Font> font_of(const std::string& node)
{
    const engine::Skin* skin = engine::skin();
    try {
        if (skin && (skin->value_exist(node, "id") || skin->value_exist(node, "path")))
            return skin->font_by_node(node);
    } catch (const std::exception& e) {
        log_shop.entry() << "the trophy shop's font " << node << ": " << e.what() << std::endl;
    }
    return nullptr;
}

// Without the common skin or a "color" value the text falls back to opaque white.
fw::Color colour_of(const std::string& node)
{
    const engine::Skin* common = engine::common_skin();
    return common && common->value_exist(node, "color") ? common->color(node) : fw::Color(255, 255, 255, 255);
}

// "x;y" of the common skin; a value of another form is logged when it is required.
math::Point2<int> point_of(const std::string& node, const char* attr, bool required = true)
{
    const engine::Skin* common = engine::common_skin();
    // An absent optional value ends here as 0;0 without being parsed. An absent required one goes
    // on as an empty string, with the check of its form switched on.
    if (!common || (!required && !common->value_exist(node, attr)))
        return {0, 0};
    return lib::to_vector2i(lib::vector2i_from_string(common->string(node, attr, ""), required));
}

// The image drawn with its centre at the point; integer places unless it moves.
void draw_centred(fw::Graphics& graphics, fw::Image* image, float x, float y, bool moving)
{
    if (!image)
        return;
    // At rest the halves are cut to whole pixels, in motion they are kept. An image 5 wide centred
    // at x = 10 is drawn at 7.5 while moving and at 10 - 2 = 8 when still.
    const float left = x - float(image->GetWidth()) / 2, top = y - float(image->GetHeight()) / 2;
    if (moving)
        graphics.DrawImage(image, left, top);
    else
        graphics.DrawImage(image, float(int(x) - image->GetWidth() / 2), float(int(y) - image->GetHeight() / 2));
}

} // namespace

// ---- Slot ----

TrophyScreen::BuyInterface::Slot::Slot(const BuyInterface& panel, int index, const Rect& rect)
    : panel(panel), index(index), rect(rect), home{rect.left, rect.top}, target{rect.left, rect.top}
{
}

// An index outside the list counts as not bought, and without a player nothing is bought. The
// walks in current_index and find_unbought rely on this to stop at either end.
bool TrophyScreen::BuyInterface::Slot::bought(int i) const
{
    const core::CampaignPlayer* player = panel.player();
    return player && i >= 0 && std::size_t(i) < trophies.size() && player->has_trophy(trophies[std::size_t(i)].key());
}

// Although const, this moves the mutable kept index on to the trophy it finds, so a purchase is
// noticed at the next call and needs no notice to the slot. With four trophies, 1 to 3 bought and
// kept at 1, it runs forward to 4, restarts at 1 and walks back to 0.
unsigned TrophyScreen::BuyInterface::Slot::current_index() const
{
    const int count = int(trophies.size());
    int i = int(kept);
    while (i < count && bought(i))
        ++i;
    if (i >= count) {
        // Past the end: the nearest unbought one before the kept index, -1 when none.
        i = std::min(int(kept), count - 1);
        while (i >= 0 && bought(i))
            --i;
    }
    // With everything bought, or no trophies at all, i is -1 and becomes the largest unsigned
    // value. That is above any trophy count, so has_current is false, and converted back to int it
    // is -1 again at the next call.
    kept = unsigned(i);
    return kept;
}

// The start itself is a candidate, so callers pass the neighbour of the current index. With five
// trophies and 2 and 3 bought, start 2 and step 1 give 4; if 4 is bought too the result is 5, the
// count.
int TrophyScreen::BuyInterface::Slot::find_unbought(int start, int step) const
{
    int i = start;
    while (i >= 0 && i < int(trophies.size()) && bought(i))
        i += step;
    return i;
}

void TrophyScreen::BuyInterface::Slot::select_prev()
{
    // Calling current_index first steps off a trophy that has just been bought. The choice does
    // not wrap round: with nothing unbought before it, kept stays as it is. A sold-out slot starts
    // from -2 here and also changes nothing.
    const int before = find_unbought(int(current_index()) - 1, -1);
    if (before >= 0)
        kept = unsigned(before);
}

void TrophyScreen::BuyInterface::Slot::select_next()
{
    // For a sold-out slot current_index is -1 as an int, so the search starts at 0 and runs to the
    // count, which the test below rejects.
    const int after = find_unbought(int(current_index()) + 1, 1);
    if (after < int(trophies.size()))
        kept = unsigned(after);
}

// ---- BuyInterface ----

TrophyScreen::BuyInterface::BuyInterface(TrophyScreen& owner, std::shared_ptr<core::CampaignPlayer> player,
                                         engine::ImageTextPushButton* toggle_button)
    : m_owner(owner), m_player(std::move(player)), m_toggle(toggle_button)
{
    // The picture has to be loaded before the hidden position is worked out, since its width is
    // the fallback for that position.
    m_panel_image = image("data/Gui/trophy/buy_interface");
    soft_check(m_panel_image != nullptr, "image");
    if (m_toggle) {
        // The button's skin position is remembered before the panel moves it. Later places are
        // this home plus the panel's offset, so repeated toggling does not add up.
        m_toggle_home = m_toggle->position();
        // The handler captures the panel and the panel keeps a plain pointer to the button, so the
        // button must outlive the panel and must not be clicked once the panel is gone.
        m_toggle->set_on_click([this] { toggle(); });
    }
    const engine::Skin* common = engine::common_skin();
    const bool hideable = !common || common->boolean(panel_node, "hideable", true);
    if (hideable) {
        const bool placed = common && common->value_exist(panel_node, "position_hide_x");
        soft_check(placed, "common_skin().value_exist(screen_skin_path + \"/BuyInterface\", \"position_hide_x\")");
        // Without a skin value the panel goes left by its own width: a picture 320 wide hides at x
        // = -320, just past the edge when it is shown at 0.
        const float fallback = m_panel_image ? -float(m_panel_image->GetWidth()) : 0.f;
        m_hidden_at.x = placed ? int(common->float_value(panel_node, "position_hide_x", fallback)) : int(fallback);
    } else {
        // A panel that may not be hidden loses its toggle and keeps a hidden offset of 0;0. The
        // set_shown call below then leaves it standing open.
        disable_toggle();
    }
    soft_check(common && !common->string(slot_look_node, "text_position_center", "").empty(),
               "!common_skin().string(screen_skin_path + \"/BuyInterface/Slot\", \"text_position_center\").empty()");
    m_price_centre = point_of(slot_look_node, "text_position_center");
    m_title_centre = point_of(slot_look_node + "/title", "position_center", false);
    m_price_colour = colour_of(slot_look_node + "/price");
    m_title_colour = colour_of(slot_look_node + "/title");
    // No slots exist yet, so this settles just the state, the place and the toggle. The slots
    // follow in update_chapter.
    set_shown();
    update_chapter();
}

TrophyScreen::BuyInterface::~BuyInterface() = default;

// A failed load is stored as null too, so a missing picture is not looked for again at every draw.
// It gets another try after clear_images.
std::shared_ptr<fw::Image> TrophyScreen::BuyInterface::image(const std::string& path)
{
    if (const auto found = m_icons.find(path); found != m_icons.end())
        return found->second;
    std::shared_ptr<fw::Image> loaded = m_images.load_image(path, lib::no_check);
    m_icons.emplace(path, loaded);
    return loaded;
}

void TrophyScreen::BuyInterface::disable_toggle()
{
    // Hiding the button is not enough: show_controls and set_hidden would bring it back, so both
    // consult this flag.
    m_toggle_disabled = true;
    if (m_toggle) {
        m_toggle->set_enabled(false);
        m_toggle->hide();
    }
}

// Called again after a change of chapter, this swaps the slots; without a player, progress or
// chapter it empties the panel but leaves m_chapter as it was.
void TrophyScreen::BuyInterface::update_chapter()
{
    core::CampaignProgressBase* progress = m_player ? m_player->campaign_progress().get() : nullptr;
    const core::ChapterDescriptor* chapter = progress ? progress->chapter_curr() : nullptr;
    if (!chapter) {
        m_slots.clear();
        return;
    }
    const engine::Skin* common = engine::common_skin();
    // The chapter's "background" value decides whether it has a shop of its own. Chapters without
    // one share the general shop, loaded as chapter -1, and so share its purchases as well.
    const bool own_shop =
        common && common->value_exist(root + "/chapter" + std::to_string(chapter->index), "background");
    load_slots(own_shop ? chapter->index : -1);
}

void TrophyScreen::BuyInterface::load_slots(int chapter)
{
    // Loading the same chapter again would throw away the trophy scrolled to in each slot and the
    // places the slots have glided to. An empty list is always read again.
    if (!m_slots.empty() && chapter == m_chapter)
        return;
    m_chapter = chapter;
    m_slots.clear();
    const std::string base =
        chapter < 0 ? root + "/items_sell" : root + "/chapter" + std::to_string(chapter) + "/items_sell";
    // Slots are numbered from 0 without gaps: if slot2 is missing, slot3 is not reached. A slot's
    // place in m_slots therefore equals its number, which bought_trophies depends on.
    for (int k = 0;; ++k) {
        std::shared_ptr<Slot> slot = load_slot(base, chapter, k);
        if (!slot)
            break;
        m_slots.push_back(std::move(slot));
    }
    for (const auto& slot : m_slots) {
        // The scroll buttons are placed within their slot.
        const math::Point2<int> corner{int(slot->rect.left), int(slot->rect.top)};
        // All slots read the same scrolling node, so the buttons start at an offset common to them
        // all. An offset of 5;40 in a slot at 20;100 becomes 25;140. Slots without scrolling hold
        // null here.
        for (engine::ImageTextPushButton* button : {slot->left.get(), slot->right.get()})
            if (button)
                button->set_position(button->position() + corner);
        // Settles the kept index on an unbought trophy at once, because update_slot looks for
        // neighbours from kept before it asks for the current trophy.
        slot->current_index();
    }
}

std::shared_ptr<TrophyScreen::BuyInterface::Slot> TrophyScreen::BuyInterface::load_slot(const std::string& base,
                                                                                       int chapter, int k)
{
    const engine::Skin* common = engine::common_skin();
    const std::string node = base + "/slot" + std::to_string(k);
    // Null tells load_slots that the list has ended, so a slot lacking either "pos" or "size" also
    // cuts off those after it.
    if (!common || !common->value_exist(node, "pos") || !common->value_exist(node, "size"))
        return nullptr;
    const math::Point2<int> pos = point_of(node, "pos");
    const math::Point2<int> size = point_of(node, "size");
    auto slot = std::make_shared<Slot>(
        *this, k, Rect{float(pos.x), float(pos.y), float(pos.x + size.x), float(pos.y + size.y)});
    const std::shared_ptr<fw::Font> price_font = font_of(panel_node + "/price/font");
    soft_check(price_font != nullptr, "font");
    // Trophies too are numbered from 0 without gaps. Their chapter, slot and index are how a
    // purchase is found again in bought_trophies, so reordering slots or trophies in the skin
    // changes what an earlier purchase refers to.
    for (int j = 0;; ++j) {
        core::Trophy trophy;
        if (!trophy.load(*common, node + "/trophy" + std::to_string(j)))
            break;
        trophy.chapter = chapter;
        trophy.slot = k;
        trophy.index = j;
        slot->trophies.push_back(trophy);
        // The price pictures run parallel to the trophies, one per index. Without a font none are
        // made, and draw_slot then leaves the price out.
        if (price_font)
            slot->price_images.push_back(
                gui::text_image(std::to_wstring(trophy.price), price_font, m_price_colour, size.x, false));
    }
    soft_check(slot->trophies.size() == slot->price_images.size(),
               "slot->trophies.size() == slot->trophies_prices_images.size()");
    const engine::Skin* skin = engine::skin();
    if (skin && skin->text_exist(node + "/title")) {
        const std::shared_ptr<fw::Font> title_font = font_of(slot_look_node + "/title");
        if (soft_check(title_font != nullptr, "font"))
            slot->title = gui::text_image(skin->text(node + "/title"), title_font, m_title_colour, size.x, false);
    }
    if (common->boolean(scrolling_node, "enable", false)) {
        // The slot owns the button that holds this handler. A shared pointer captured here would
        // make the two keep each other alive, so a plain one is used.
        Slot* raw = slot.get();
        slot->left = std::make_unique<engine::ImageTextPushButton>(&m_owner.control(), scrolling_node + "/left");
        slot->left->set_on_click([raw] { raw->select_prev(); });
        slot->right = std::make_unique<engine::ImageTextPushButton>(&m_owner.control(), scrolling_node + "/right");
        slot->right->set_on_click([raw] { raw->select_next(); });
    }
    return slot;
}

void TrophyScreen::BuyInterface::update(float dt)
{
    // Counts the slots above that still sell something, which is the place the next slot belongs
    // in. With slots 0, 1 and 2 and slot 0 sold out, slot 1 is sent to home 0 and slot 2 to home
    // 1. The count never passes the slot's own index, so the lookup stays within the list.
    std::size_t home = 0;
    for (const auto& slot : m_slots) {
        update_slot(*slot, *m_slots[home], dt);
        if (slot->has_current())
            ++home;
    }
    // The slots above go on gliding whatever the state of the panel; the rest concerns the panel's
    // own slide.
    if (!is_moving())
        return;
    m_slide.update(dt);
    m_x = m_slide.value();
    // The end of the slide goes through set_shown or set_hidden, which put the panel exactly in
    // place and bring back the controls that toggle had hidden.
    if (m_slide.complete()) {
        if (m_state == State::appearing)
            set_shown();
        else
            set_hidden();
    }
}

void TrophyScreen::BuyInterface::update_slot(Slot& slot, const Slot& home_slot, float dt)
{
    const int count = int(slot.trophies.size());
    if (slot.left)
        slot.left->set_enabled(slot.find_unbought(int(slot.kept) - 1, -1) >= 0);
    if (slot.right)
        slot.right->set_enabled(slot.find_unbought(int(slot.kept) + 1, 1) < count);
    const bool has_current = slot.has_current();
    // home is where the skin put a slot and does not change, target is where it is heading, and
    // rect is where it stands now. Comparing with target starts the glide once per new place, not
    // at every frame.
    if (home_slot.home.x != slot.target.x || home_slot.home.y != slot.target.y) {
        // The shift has to be taken before target is overwritten. Going from a target of 320 to a
        // home of 220 gives -100, and the scroll buttons are sent by the same amount.
        const math::Point2<int> shift{int(home_slot.home.x - slot.target.x), int(home_slot.home.y - slot.target.y)};
        slot.target = home_slot.home;
        slot.movement.start(slot.rect.top, slot.target.y, glide);
        const auto send_button = [&](engine::ImageTextPushButton* button, PictureMover& mover) {
            if (!button)
                return;
            mover.setup(button, button->position() + shift, glide, false);
            mover.move_next();
        };
        send_button(slot.left.get(), slot.left_mover);
        send_button(slot.right.get(), slot.right_mover);
    }
    if (slot.rect.top != slot.target.y) {
        // The bottom edge follows the top so the height is kept, and trophy_at finds the slot
        // where it is drawn even halfway through a glide.
        const float height = slot.rect.bottom - slot.rect.top;
        slot.movement.update(dt);
        slot.rect.top = slot.movement.value();
        slot.rect.bottom = slot.rect.top + height;
    }
    slot.left_mover.update(dt);
    slot.right_mover.update(dt);
    // The buttons of a sold-out slot are put away here as soon as its last trophy goes.
    // show_controls applies the same rule when the panel comes back.
    if (!has_current) {
        if (slot.left)
            slot.left->hide();
        if (slot.right)
            slot.right->hide();
    }
}

// A panel still appearing counts as shown, so a call during a slide turns it round. Either way the
// slide starts from the present m_x, which avoids a jump.
void TrophyScreen::BuyInterface::toggle()
{
    if (m_state == State::shown || m_state == State::appearing) {
        m_state = State::disappearing;
        m_slide.start(m_x, float(m_hidden_at.x), slide_out);
        hide_controls();
        play_once("data/sound/game/TrophyScreen/BuyInterface_start_disappear");
    } else {
        m_state = State::appearing;
        m_slide.start(m_x, float(m_shown_at.x), glide);
        hide_controls();
        play_once("data/sound/game/TrophyScreen/BuyInterface_start_appear");
    }
}

// A state whose picture is missing keeps the picture it had. draw takes the normal one for the
// sliding toggle, so during a slide the look set at the last rest is seen.
void TrophyScreen::BuyInterface::set_toggle_look(const char* look)
{
    const engine::Skin* skin = engine::skin();
    if (!m_toggle || !skin)
        return;
    const std::string base = root + "/" + look;
    const std::pair<const char*, int> states[] = {{"/normal", engine::BasicButton::state_normal},
                                                  {"/active", engine::BasicButton::state_active},
                                                  {"/selected", engine::BasicButton::state_selected}};
    for (const auto& [name, state] : states)
        if (std::shared_ptr<fw::Image> picture = skin->image_no_throw(base + name))
            m_toggle->set_state_image(picture, state);
}

void TrophyScreen::BuyInterface::set_shown()
{
    m_state = State::shown;
    m_x = float(m_shown_at.x);
    m_y = float(m_shown_at.y);
    show_controls();
    if (m_toggle)
        m_toggle->set_position(m_toggle_home + m_shown_at);
    set_toggle_look("hide_buy_interface");
}

// Also called when the slide out is complete, to replace the last slide value by the exact hidden
// position.
void TrophyScreen::BuyInterface::set_hidden()
{
    m_state = State::hidden;
    m_x = float(m_hidden_at.x);
    m_y = float(m_hidden_at.y);
    hide_controls();
    if (m_toggle) {
        // This must come after hide_controls, which hides the toggle along with the scroll
        // buttons. In the other order the player would have no button to bring the panel back.
        m_toggle->set_visible(!m_toggle_disabled);
        m_toggle->set_position(m_toggle_home + m_hidden_at);
    }
    set_toggle_look("show_buy_interface");
}

void TrophyScreen::BuyInterface::show_controls()
{
    if (m_toggle && !m_toggle_disabled)
        m_toggle->set_visible(true);
    for (const auto& slot : m_slots) {
        const bool has_current = slot->has_current();
        for (engine::ImageTextPushButton* button : {slot->left.get(), slot->right.get()})
            if (button)
                button->set_visible(has_current);
    }
}

void TrophyScreen::BuyInterface::hide_controls()
{
    if (m_toggle)
        m_toggle->hide();
    for (const auto& slot : m_slots) {
        // A mover still gliding its button is stopped before the button is hidden for the slide.
        for (PictureMover* mover : {&slot->left_mover, &slot->right_mover})
            if (mover->is_moving())
                mover->stop();
        for (engine::ImageTextPushButton* button : {slot->left.get(), slot->right.get()})
            if (button)
                button->hide();
    }
}

void TrophyScreen::BuyInterface::draw(fw::Graphics& graphics)
{
    const bool sliding = is_moving();
    if (m_panel_image) {
        if (sliding)
            graphics.DrawImage(m_panel_image.get(), m_x, m_y);
        else
            graphics.DrawImage(m_panel_image.get(), float(int(m_x)), float(int(m_y)));
    }
    // The toggle itself is hidden while the panel slides: its picture rides along, at the
    // button's size.
    if (sliding && m_toggle)
        if (std::shared_ptr<fw::Image> look = m_toggle->state_image(engine::BasicButton::state_normal)) {
            // The place is the toggle's home plus the panel's present x, as set_shown and
            // set_hidden compute it for the real button. With the home at 300 and the panel at
            // -150 the picture is drawn at 150.
            const math::Dimensions2<int> size = m_toggle->dimensions();
            graphics.DrawImage(look, int(m_x) + m_toggle_home.x, m_toggle_home.y, size.x, size.y);
        }
    // draw_slot uses the current index without checking it, so sold-out slots must be kept out
    // here.
    for (const auto& slot : m_slots)
        if (slot->has_current())
            draw_slot(graphics, *slot);
}

void TrophyScreen::BuyInterface::draw_slot(fw::Graphics& graphics, const Slot& slot)
{
    const bool sliding = is_moving();
    // Either the panel's slide or the slot's own glide calls for fractional positions.
    const bool moving = sliding || slot.rect.top != slot.target.y;
    const float centre_x = (slot.rect.left + slot.rect.right) / 2, centre_y = (slot.rect.top + slot.rect.bottom) / 2;
    const std::shared_ptr<fw::Image> background = image("data/gui/trophy/slot_background");
    draw_centred(graphics, background.get(), centre_x + m_x, centre_y + m_y, moving);
    const unsigned current = slot.current_index();
    const core::Trophy& trophy = slot.trophies[current];
    const std::string icon_path = TrophyScreen::icons_folder + trophy.fname;
    const std::shared_ptr<fw::Image> icon = image(icon_path);
    // A missing icon leaves just the slot's background: the title and the price are skipped as
    // well.
    if (!icon) {
        soft_check_failed("Could not load image: ", icon_path);
        return;
    }
    if (m_state != State::hidden) {
        draw_centred(graphics, icon.get(), centre_x + m_x, centre_y + m_y, moving);
        // hide_controls hides the scroll buttons for the length of a slide, so their movers are
        // drawn only while the panel rests.
        if (!sliding) {
            slot.left_mover.draw(graphics);
            slot.right_mover.draw(graphics);
        }
    }
    // The title and price centres count from the slot's top left corner, unlike the icon, which
    // goes in its middle. A slot at 20;100 with a price centre of 60;90 shows the price at 80;190
    // when the panel is at 0;0.
    const float corner_x = m_x + slot.rect.left, corner_y = m_y + slot.rect.top;
    if (slot.title)
        draw_centred(graphics, slot.title.get(), corner_x + float(m_title_centre.x), corner_y + float(m_title_centre.y),
                     moving);
    if (!soft_check(slot.price_images.size() == slot.trophies.size(),
                    "slot.trophies_prices_images.size() == slot.trophies.size()"))
        return;
    draw_centred(graphics, slot.price_images[current].get(), corner_x + float(m_price_centre.x),
                 corner_y + float(m_price_centre.y), moving);
}

std::optional<core::Trophy> TrophyScreen::BuyInterface::trophy_at(const math::Point2<int>& point) const
{
    // The point is moved into the panel's coordinates, so the test follows the panel as it slides.
    // With the panel at -320 a cursor at x = 50 is tested as 370.
    const float x = float(point.x - int(m_x)), y = float(point.y - int(m_y));
    // The right and bottom edges are excluded, so slots that touch do not both match. A sold-out
    // slot keeps its rect and may lie under one that has glided up; has_current passes over it.
    for (const auto& slot : m_slots)
        if (slot->rect.left <= x && x < slot->rect.right && slot->rect.top <= y && y < slot->rect.bottom &&
            slot->has_current())
            return slot->trophies[slot->current_index()];
    return std::nullopt;
}

void TrophyScreen::BuyInterface::on_select(const math::Point2<int>& point, Notify notify)
{
    const std::optional<core::Trophy> trophy = trophy_at(point);
    if (!trophy)
        return;
    // The question gets its own copy of the trophy and a share in the player, because the answer
    // comes after this call has returned.
    auto question = std::make_shared<TrophyBuyScreen>(*trophy, m_player);
    question->set_notify(std::move(notify));
    push_modal_screen(question);
}

// The loop moves on because a purchase made by notify changes the slot's current trophy. Prices of
// 0, 0 and 50 hand over the first two and stop at the third, then the next slot is tried. notify
// must not reload the slots, as both the loop and the reference passed to it point into them.
void TrophyScreen::BuyInterface::take_free_trophies(const Notify& notify)
{
    for (const auto& slot : m_slots)
        while (slot->has_current()) {
            const core::Trophy& trophy = slot->trophies[slot->current_index()];
            if (trophy.price != 0 || !m_player)
                break;
            const std::size_t before = m_player->trophies().size();
            notify(trophy);
            // A free trophy the purchase refused (the coins below nought) stays current:
            // it is not offered again and again.
            if (m_player->trophies().size() == before)
                break;
        }
}

// Bought trophies are included, slot by slot in skin order.
std::vector<core::Trophy> TrophyScreen::BuyInterface::all_trophies() const
{
    std::vector<core::Trophy> all;
    for (const auto& slot : m_slots)
        all.insert(all.end(), slot->trophies.begin(), slot->trophies.end());
    return all;
}

std::vector<core::Trophy> TrophyScreen::BuyInterface::bought_trophies() const
{
    std::vector<core::Trophy> bought;
    if (!m_player)
        return bought;
    for (const core::TrophyId& key : m_player->trophies()) {
        // Purchases of other chapters are passed over. For the general shop m_chapter is -1, and
        // the keys are compared with that.
        if (key.chapter != m_chapter)
            continue;
        // A recorded purchase may name a slot or trophy the skin does not have. It is reported and
        // left out, so that the lookup below stays within both lists.
        const bool known = key.slot >= 0 && std::size_t(key.slot) < m_slots.size() && key.item >= 0 &&
                           std::size_t(key.item) < m_slots[std::size_t(key.slot)]->trophies.size();
        if (!soft_check(known, "slot_index < m_slots.size() && item_index < slot(slot_index).trophies.size()"))
            continue;
        bought.push_back(m_slots[std::size_t(key.slot)]->trophies[std::size_t(key.item)]);
    }
    return bought;
}

TrophyScreen::BuyInterface::Slot& TrophyScreen::BuyInterface::slot(int index)
{
    for (const auto& slot : m_slots)
        if (slot->index == index)
            return *slot;
    soft_check_failed("Нет слота с id = ", index);
    static Slot none(*this, -1, Rect{});
    none.trophies.clear();
    return none;
}

// ---- TrophyBuyScreen ----

TrophyBuyScreen::TrophyBuyScreen(const core::Trophy& trophy, std::shared_ptr<core::CampaignPlayer> player)
    : ModalScreenWithText(node), m_player(std::move(player)), m_trophy(trophy)
{
}

TrophyBuyScreen::~TrophyBuyScreen() = default;

void TrophyBuyScreen::on_resources_ready()
{
    ModalScreenWithText::on_resources_ready();
    m_ok = std::make_unique<engine::ImageTextPushButton>(&control(), std::string(node) + "/ok");
    // The buttons go through on_forward and on_escape, so a click meets the same m_answered guard
    // as any other call of those two.
    m_ok->set_on_click([this] { on_forward(); });
    m_cancel = std::make_unique<engine::ImageTextPushButton>(&control(), std::string(node) + "/cancel");
    m_cancel->set_on_click([this] { on_escape(); });
    const engine::Skin* skin = engine::skin();
    if (skin) {
        korvo::TextSubstitutions subs;
        subs.set(L"%cost%", m_trophy.price);
        std::wstring cost = skin->text(std::string(node) + "/@text");
        subs.apply(cost);
        // The trophy's own text comes first and the cost line below it, with "%cost%" replaced by
        // the price.
        set_text(skin->text("menu/trophies/@" + m_trophy.fname) + L"\n" + cost);
    }
    core::CampaignProgressBase* progress = m_player ? m_player->campaign_progress().get() : nullptr;
    // The exact amount is enough: a price of 50 enables OK with 50 coins and not with 49. Without
    // a player or progress it stays disabled. The test is made once, when the question opens.
    m_ok->set_enabled(progress && progress->score(1) >= m_trophy.price);
}

void TrophyBuyScreen::on_forward()
{
    if (m_answered)
        return;
    // Set before anything else runs, so a second call while notify or the closing is under way
    // cannot hand the trophy over twice.
    m_answered = true;
    ModalScreenWithText::on_forward();
    if (m_notify)
        m_notify(m_trophy);
    close();
}

// Closes without calling notify. After a confirmation it does nothing, so the screen is not closed
// a second time.
void TrophyBuyScreen::on_escape()
{
    if (m_answered)
        return;
    m_answered = true;
    close();
}

void TrophyBuyScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    ModalScreenWithText::on_screen_control_draw(graphics);
    const std::string path = TrophyScreen::icons_folder + m_trophy.fname;
    // A null icon alone cannot tell "not loaded yet" from "missing". The flag limits the load and
    // its error message to the first draw.
    if (!m_icon_tried) {
        m_icon_tried = true;
        m_icon = m_images.load_image(path, lib::no_check);
        if (!m_icon)
            soft_check_failed("Could not load image: ", path);
    }
    const engine::Skin* skin = engine::skin();
    if (m_icon && skin) {
        const math::Point2<int> at = skin->position(std::string(node) + "/icon");
        graphics.DrawImage(m_icon.get(), float(at.x), float(at.y));
    }
}

} // namespace korvo::game::menu
