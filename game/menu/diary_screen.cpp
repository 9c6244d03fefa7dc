/*
 * Shows a chapter's records as pages whose borders are found by trial: records are put on the page
 * one at a time and the text is measured until it no longer fits. The shared state is the
 * half-open range of records on the page, which show_records sets; next_page continues from its
 * end, prev_page fills backwards from its begin, and the page buttons are enabled from it. Opening
 * a chapter copies its records out of the player's progress and pages forward to the end. The page
 * text and page buttons are made before the chapter buttons, because making those already opens a
 * chapter.
 */
#include "game/menu/diary_screen.h"

#include "engine/gui/engine_screen_system.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "engine/gui/text_spot.h"
#include "engine/gui/text_spot_prop.h"
#include "engine/properties/property_registry.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/session.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "k/log.h"

#include <exception>
#include <ostream>
#include <set>

namespace korvo::game::menu {
using shell::BasicScreen;
using shell::SessionControllerBase;
using shell::load_resource_group_now;
using shell::session_controller;

namespace {

korvo::LogChannel log_diary("Game.Diary", korvo::log_kind_error);

const std::string root = DiaryScreen::node;

// Chapter 2 gives "menu/DiaryScreen/chapter_2_button".
std::string chapter_button_node(int chapter) { return root + "/chapter_" + std::to_string(chapter) + "_button"; }

// The record's language text; a missing one is logged once per key and left out.
std::wstring record_text(const core::DiaryRecord& record)
{
    const engine::Skin* skin = engine::skin();
    if (skin && skin->text_exist(record.lang_xml_path))
        return skin->text(record.lang_xml_path);
    static std::set<std::string> reported;
    // The same record is asked for many times while a page is being fitted, so without the set one
    // missing text would fill the log.
    if (reported.insert(record.lang_xml_path).second)
        log_diary.entry() << "the diary's record has no text: \"" << record.lang_xml_path << "\"" << std::endl;
    return {};
}

} // namespace

DiaryScreen::DiaryScreen() : BasicScreen(node) { set_resource_group(resource_group_name); }

DiaryScreen::~DiaryScreen() = default;

std::vector<core::DiaryRecord> DiaryScreen::diary_records(int chapter) const
{
    SessionControllerBase* controller = session_controller();
    core::CampaignProgressBase* progress = core::current_progress_of(controller ? &controller->session() : nullptr);
    if (!progress) {
        soft_check_failed("player()");
        return {};
    }
    return progress->diary_records(chapter);
}

void DiaryScreen::on_resources_ready()
{
    // The page's font is listed in the resource list's group of the diary.
    load_resource_group_now(engine::skin(), resource_group_name);
    BasicScreen::on_resources_ready();
    m_back = std::make_shared<engine::ImageTextPushButton>(&control(), root + "/back");
    m_back->set_on_click([this] { on_escape(); });
    m_next_page = std::make_shared<engine::ImageTextPushButton>(&control(), root + "/next_page");
    m_next_page->set_on_click([this] { next_page(); });
    m_prev_page = std::make_shared<engine::ImageTextPushButton>(&control(), root + "/prev_page");
    m_prev_page->set_on_click([this] { prev_page(); });
    // Must come before make_chapter_buttons, which opens a chapter: its text has to be measured on
    // a page that already has its size and font.
    make_page_text();
    make_chapter_buttons();
}

void DiaryScreen::make_page_text()
{
    const std::string page_node = root + "/page_text";
    // The skin's layout is read before the language's properties are made for the node,
    // which would otherwise answer with their own defaults.
    const engine::Skin* skin = engine::skin();
    const math::Point2<int> at = skin ? skin->position(page_node) : math::Point2<int>{0, 0};
    const math::Dimensions2<int> size = skin ? skin->dimensions(page_node) : math::Dimensions2<int>{0, 0};
    const bool coloured = skin && skin->value_exist(page_node, "color");
    const fw::Color colour = coloured ? skin->color(page_node) : fw::Color();
    std::shared_ptr<fw::Font> font;
    try {
        font = skin ? skin->font_by_node(page_node + "/font") : nullptr;
    } catch (const std::exception& e) {
        log_diary.entry() << "the diary's page has no font: " << e.what() << std::endl;
    }
    // Kept in the language's properties, the page's look can be edited in place.
    if (engine::lang_property_manager()) {
        m_page_prop = std::make_unique<engine::TextSpotProp>(
            &control(), page_node, std::string(), engine::lang_property_manager_id, engine::lang_property_manager_id);
        // The spot is shared with the property object, so text set through m_page appears on the
        // spot whose look is edited there.
        m_page = m_page_prop->spot();
    } else {
        m_page = std::make_shared<engine::TextSpot>();
    }
    // page_fits compares the text with this size, so it has to be set before records are shown.
    m_page->set_rect(at, size);
    // Font and colour are set only when the skin gave them; otherwise the spot keeps its own.
    if (font)
        m_page->set_font(std::move(font));
    if (coloured)
        m_page->set_color(colour);
}

void DiaryScreen::make_chapter_buttons()
{
    m_chapter_buttons.clear();
    const engine::Skin* skin = engine::skin();
    int newest = -1;
    for (int chapter = 0; skin && skin->value_exist(chapter_button_node(chapter), "position"); ++chapter) {
        auto button = std::make_shared<engine::ImageTextPushButton>(&control(), chapter_button_node(chapter));
        // The number is captured by value, so each button keeps its own chapter while the loop
        // counts on.
        button->set_on_click([this, chapter] { open_chapter(chapter); });
        const bool has_records = !diary_records(chapter).empty();
        button->set_enabled(has_records);
        // Chapters are visited in rising order, so the last one written wins: with records in
        // chapters 0 and 2 the diary opens on 2.
        if (has_records)
            newest = chapter;
        m_chapter_buttons.push_back(std::move(button));
    }
    if (m_chapter_buttons.empty()) {
        soft_check_failed("нет chapters_buttons");
        return;
    }
    // Without records anywhere chapter 0 opens as an empty page with both page buttons disabled.
    open_chapter(newest >= 0 ? newest : 0);
}

std::wstring DiaryScreen::page_text() const { return m_page ? m_page->text() : std::wstring(); }

void DiaryScreen::show_records(int begin, int end)
{
    if (!soft_check(begin >= 0 && end <= record_count(),
                    "record_begin >= 0 && record_end <= (int)diary_records().size()"))
        return;
    std::wstring page;
    for (int i = begin; i < end; ++i) {
        const std::wstring text = record_text(m_records[std::size_t(i)]);
        // A record without text adds nothing to the page but still counts in the range, so paging
        // passes over it.
        if (text.empty())
            continue;
        // The blank line goes only between texts, so a skipped first record leaves no gap at the
        // top.
        if (!page.empty())
            page += L"\n\n";
        page += text;
    }
    if (m_page)
        m_page->set_text(page);
    m_record_begin = begin;
    m_record_end = end;
}

// Only the height is compared, and a text exactly as tall as the page fits. Without a page
// everything fits.
bool DiaryScreen::page_fits() const { return !m_page || m_page->text_extent().y <= m_page->dimensions().y; }

void DiaryScreen::next_page()
{
    const int start = m_record_end;
    // Grows the page by one record until it overflows, then steps back by one. From a page ending
    // at 3 of 6 records it tries [3, 4), [3, 5) and [3, 6); if the last is too tall, [3, 5) stays.
    // On the last page the loop does not run and the page is left as it is.
    for (int end = start + 1; end <= record_count(); ++end) {
        show_records(start, end);
        if (!page_fits()) {
            // A record taller than the page still gets a page of its own, so that
            // paging always moves on.
            if (end - 1 > start)
                show_records(start, end - 1);
            break;
        }
    }
    update_buttons();
}

void DiaryScreen::prev_page()
{
    const int end = m_record_begin;
    // The end stays fixed at the old page's begin while the begin moves back: from [3, 5) it tries
    // [2, 3), [1, 3) and [0, 3), and returns to [1, 3) if the last is too tall. The borders can
    // therefore differ from those met when paging forward.
    for (int begin = end - 1; begin >= 0; --begin) {
        show_records(begin, end);
        if (!page_fits()) {
            // A single record that is too tall stays alone on the page, as in next_page.
            if (begin + 1 < end)
                show_records(begin + 1, end);
            break;
        }
    }
    update_buttons();
}

void DiaryScreen::update_buttons()
{
    if (m_next_page)
        m_next_page->set_enabled(m_record_end < record_count());
    if (m_prev_page)
        m_prev_page->set_enabled(m_record_begin > 0);
}

void DiaryScreen::open_chapter(int chapter)
{
    m_chapter = chapter;
    m_records = diary_records(chapter);
    // next_page starts at m_record_end, so the range of the chapter shown before must be cleared
    // first.
    m_record_begin = m_record_end = 0;
    // Empties the page: for a chapter without records next_page shows nothing, and the old
    // chapter's text would remain.
    show_records(0, 0);
    next_page();
    // Ends because each call takes at least one more record. Seven records at three to a page give
    // [0, 3), [3, 6) and [6, 7), so the last page may be only partly filled.
    while (m_record_end < record_count())
        next_page();
}

void DiaryScreen::on_escape()
{
    if (m_closing || !is_top())
        return;
    const engine::ScreenSystem* screens = screen_system();
    if (screens && !screens->changes_empty())
        return;
    // Set only after the checks above have passed, so an Esc they turned down can be tried again,
    // while a second one after closing began does nothing.
    m_closing = true;
    close();
}

void DiaryScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    BasicScreen::on_screen_control_draw(graphics);
    if (m_page)
        m_page->draw(graphics);
}

} // namespace korvo::game::menu
