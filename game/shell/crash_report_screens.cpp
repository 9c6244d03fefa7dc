// The kept crash report's windows and the offer they share.
#include "crash_report_screens.h"

#include "session_controller.h"

#include "engine/gui/edit_box.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "framework/widget_manager.h"
#include "k/io/file.h"
#include "k/log.h"
#include "platform/os/codepage.h"
#include "platform/os/message_box.h"

#include <exception>
#include <string_view>
#include <utility>

namespace korvo::game::shell {

namespace {

// Walks the player through one kept crash report, from reading it to sending or dropping it, with
// a shared offer object as the hub of a chain of modal windows. The windows hold the offer by
// shared pointer and pass button clicks to it; the offer opens the next window, or records how it
// ended and removes the kept report. A post runs on a separate thread that shares only a small
// result record with the offer, and the submit window polls that record from its own step. The
// first recorded end wins, so later calls, the destructor's included, change nothing.
korvo::LogChannel log_crash_offer("Pelvorn.CrashReport", korvo::log_kind_info);

CrashReportHooks& hooks()
{
    static CrashReportHooks the_hooks;
    return the_hooks;
}

constexpr int default_report_lines = 12;

// The new button is the last one, hence the index count - 1. The order of these calls fixes the
// indices that the escape and Enter handlers click.
void add_captioned(ScreenWithTextAndButtons& screen, const std::string& name, const wchar_t* caption,
                   std::function<void()> notify)
{
    screen.add_button(name, std::move(notify), true);
    screen.button(screen.button_count() - 1)->set_caption(caption);
}

const char* end_name(CrashOfferEnd end)
{
    switch (end) {
    case CrashOfferEnd::closed:
        return "closed";
    case CrashOfferEnd::sent:
        return "sent";
    case CrashOfferEnd::aborted:
        return "aborted";
    case CrashOfferEnd::not_sent:
        return "not sent";
    case CrashOfferEnd::open:
        break;
    }
    return "open";
}

} // namespace

// Hand the returned hooks back to this function to restore them. An offer already made keeps the
// poster it copied when it was constructed.
CrashReportHooks set_crash_report_hooks(CrashReportHooks replacement)
{
    CrashReportHooks old = std::move(hooks());
    hooks() = std::move(replacement);
    return old;
}

bool crash_report_person_answers()
{
    const CrashReportHooks& current = hooks();
    return current.person_answers ? current.person_answers() : !platform::message_boxes_automatic();
}

// The last permitted line gives way to the dots when more text follows: "a\nb\nc" with max_lines 2
// gives "a\n...", while "a\nb\n" comes back whole, since line breaks alone at the end do not count
// as more.
std::wstring crash_text_to_fit(const std::string& text, int max_lines)
{
    const std::wstring wide = korvo::to_wide(text);
    std::wstring out;
    int lines = 0;
    std::size_t at = 0;
    while (at < wide.size()) {
        std::size_t end = wide.find(L'\n', at);
        if (end == std::wstring::npos)
            end = wide.size();
        // The last line that fits says that there is more.
        if (lines + 1 >= max_lines && end < wide.size() && wide.find_first_not_of(L"\r\n", end) != std::wstring::npos) {
            out += L"...";
            return out;
        }
        out.append(wide, at, end - at);
        if (end < wide.size())
            out += L'\n';
        ++lines;
        at = end + 1;
    }
    return out;
}

// ---- CrashReportOffer ----

CrashReportOffer::CrashReportOffer(std::string folder, engine::CrashReport report, engine::UploadSettings settings)
    : m_folder(std::move(folder)), m_report(std::move(report)), m_settings(std::move(settings)), m_post(hooks().post),
      m_can_send(engine::can_send_crash_report(m_settings))
{
    // The settings are captured by value, so the poster needs nothing of the offer while it runs
    // on the post's thread.
    if (!m_post)
        m_post = [settings = m_settings](const engine::CrashReport& report, const std::atomic<bool>& abort) {
            return engine::send_crash_report(report, settings, {}, &abort);
        };
}

// The constructor is private, which rules out make_shared. The offer must be owned by a
// shared_ptr, because the windows are given shared_from_this().
std::shared_ptr<CrashReportOffer> CrashReportOffer::make(std::string folder, engine::CrashReport report,
                                                         engine::UploadSettings settings)
{
    return std::shared_ptr<CrashReportOffer>(
        new CrashReportOffer(std::move(folder), std::move(report), std::move(settings)));
}

CrashReportOffer::~CrashReportOffer()
{
    // The flag comes before the join so that a running post can stop early. The join cannot be
    // left out: destroying a joinable std::thread terminates the process.
    if (m_current)
        m_current->abort = true;
    if (m_thread.joinable())
        m_thread.join();
    finish(CrashOfferEnd::closed);
}

std::shared_ptr<ScreenWithTextAndButtons> CrashReportOffer::first_screen()
{
    return std::make_shared<CrashFatalErrorScreen>(shared_from_this());
}

void CrashReportOffer::show(const std::shared_ptr<screens::Screen>& screen) { push_modal_screen(screen); }

void CrashReportOffer::choose_send()
{
    if (m_end != CrashOfferEnd::open || !m_can_send)
        return;
    show(std::make_shared<CrashDetailsScreen>(shared_from_this()));
}

void CrashReportOffer::continue_with(const std::wstring& user_text)
{
    if (m_end != CrashOfferEnd::open || !m_can_send)
        return;
    // The cut counts wide characters, before the conversion to UTF-8. The text must be in the
    // report before start_post, which copies the report for the thread; a retry posts the same
    // text again.
    m_report.user_text = platform::wide_to_utf8(std::wstring_view(user_text).substr(0, engine::max_user_text));
    start_post();
    show(std::make_shared<CrashSubmitScreen>(shared_from_this()));
}

void CrashReportOffer::retry()
{
    if (m_end != CrashOfferEnd::open)
        return;
    start_post();
    show(std::make_shared<CrashSubmitScreen>(shared_from_this()));
}

void CrashReportOffer::abort_post()
{
    // The transfer sees the flag and ends; the thread is waited for when the offer goes.
    if (m_current)
        m_current->abort = true;
    finish(CrashOfferEnd::aborted);
}

void CrashReportOffer::finish(CrashOfferEnd end)
{
    // Only the first end counts: after a sent report, the destructor's finish(closed) returns
    // here, so the end stays "sent" and the removal is not repeated.
    if (m_end != CrashOfferEnd::open)
        return;
    m_end = end;
    log_crash_offer.entry() << "The kept crash report: " << end_name(end) << std::endl;
    engine::remove_pending_crash_report(m_folder);
}

bool CrashReportOffer::poll(engine::WebPostResult& result)
{
    // False also before the first post. The result may be read only once done is true, since until
    // then the thread may be writing it.
    if (!m_current || !m_current->done)
        return false;
    result = m_current->result;
    return true;
}

void CrashReportOffer::start_post()
{
    // A retry comes after the last post has answered: its thread has ended.
    if (m_thread.joinable())
        m_thread.join();
    // A fresh record for each attempt, so that the done flag and result of a failed post cannot be
    // taken for the retry's answer.
    auto post = std::make_shared<Post>();
    m_current = post;
    ++m_posts;
    // The thread works on copies of the poster and the report and shares ownership of the record,
    // so it touches no member of the offer.
    m_thread = std::thread([post, poster = m_post, report = m_report] {
        // An exception leaving a thread function would terminate the process, so it becomes an
        // error text that the submit window logs.
        try {
            post->result = poster(report, post->abort);
        } catch (const std::exception& e) {
            post->result = {};
            post->result.error = e.what();
        } catch (...) {
            post->result = {};
            post->result.error = "the post failed";
        }
        // Set last: this atomic store publishes the result to poll.
        post->done = true;
    });
}

// ---- the windows ----

CrashFatalErrorScreen::CrashFatalErrorScreen(std::shared_ptr<CrashReportOffer> offer)
    : ScreenWithTextAndButtons(CrashReportOffer::fatal_node), m_offer(std::move(offer))
{
    // The raw pointer stays valid for the button callbacks because m_offer keeps the offer alive
    // as long as this window.
    CrashReportOffer* o = m_offer.get();
    if (o->can_send())
        add_captioned(*this, "send", L"Send Report", [o] { o->choose_send(); });
    add_captioned(*this, "close", L"Close Now", [o] { o->finish(CrashOfferEnd::closed); });
}

void CrashFatalErrorScreen::on_resources_ready()
{
    ScreenWithTextAndButtons::on_resources_ready();
    const engine::Skin* skin = engine::skin();
    const int lines = skin ? skin->int_value(CrashReportOffer::fatal_node, "lines", default_report_lines)
                           : default_report_lines;
    set_title(L"Fatal Error!");
    // A line count of zero or less from the skin falls back to the default of 12.
    set_text(crash_text_to_fit(m_offer->report().error_text, lines > 0 ? lines : default_report_lines));
}

// Escape acts as "Close Now", the last button: index 1 beside "Send Report", index 0 when it
// stands alone.
void CrashFatalErrorScreen::on_escape() { on_button_click(button_count() - 1); }

CrashDetailsScreen::CrashDetailsScreen(std::shared_ptr<CrashReportOffer> offer)
    : ScreenWithTextAndButtons(CrashReportOffer::details_node), m_offer(std::move(offer))
{
    CrashReportOffer* o = m_offer.get();
    add_captioned(*this, "continue", L"Continue", [this, o] { o->continue_with(typed()); });
    add_captioned(*this, "abort", L"Abort", [o] { o->finish(CrashOfferEnd::aborted); });
}

// Defined here, where EditBox is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
CrashDetailsScreen::~CrashDetailsScreen() = default;

void CrashDetailsScreen::on_resources_ready()
{
    ScreenWithTextAndButtons::on_resources_ready();
    set_title(L"Error Details");
    set_text(L"Please tell what you were doing when the error happened.");
    m_edit = std::make_unique<engine::EditBox>(control().widget(), std::string(CrashReportOffer::details_node) + "/edit");
    // The same limit at which continue_with cuts the text.
    m_edit->set_max_chars(int(engine::max_user_text));
    // Enter goes on as "Continue" does, unless a dialog over this one has the keys.
    m_edit->set_on_enter([this](const std::wstring&) {
        if (is_top())
            on_button_click(0);
    });
}

std::wstring CrashDetailsScreen::typed() const { return m_edit ? m_edit->text() : std::wstring(); }

void CrashDetailsScreen::on_activated()
{
    ScreenWithTextAndButtons::on_activated();
    if (m_edit)
        if (fw::WidgetManager* manager = m_edit->widget_manager())
            manager->SetFocus(m_edit.get());
}

void CrashDetailsScreen::on_deactivated()
{
    ScreenWithTextAndButtons::on_deactivated();
    // Focus is given up only if this box holds it, so another widget's focus is left alone.
    if (m_edit)
        if (fw::WidgetManager* manager = m_edit->widget_manager(); manager && manager->focus() == m_edit.get())
            manager->SetFocus(nullptr);
}

void CrashDetailsScreen::on_escape() { on_button_click(1); }

CrashSubmitScreen::CrashSubmitScreen(std::shared_ptr<CrashReportOffer> offer)
    : ScreenWithTextAndButtons(CrashReportOffer::submit_node), m_offer(std::move(offer))
{
    CrashReportOffer* o = m_offer.get();
    add_captioned(*this, "abort", L"Abort", [this, o] {
        // Set first, so that on_calculate ignores an answer still arriving and a second Escape
        // does nothing.
        m_answered = true;
        o->abort_post();
    });
}

void CrashSubmitScreen::on_resources_ready()
{
    ScreenWithTextAndButtons::on_resources_ready();
    set_title(L"Submitting Report");
    set_text(L"Please Wait");
}

void CrashSubmitScreen::on_calculate()
{
    ScreenWithTextAndButtons::on_calculate();
    engine::WebPostResult result;
    // While another window is on top the answer stays in the offer's record, and is taken up in a
    // later step.
    if (m_answered || !is_top() || !m_offer->poll(result))
        return;
    m_answered = true;
    // Closed before the failure window is pushed, so that one replaces the other.
    close();
    if (engine::crash_report_taken(result)) {
        m_offer->finish(CrashOfferEnd::sent);
        return;
    }
    log_crash_offer.entry() << "The crash report could not be sent ("
                            << (result.delivered ? "status " + std::to_string(result.status) : result.error) << ")"
                            << std::endl;
    // The offer is still open here, so the kept report survives until the player retries or
    // cancels.
    push_modal_screen(std::make_shared<CrashFailedScreen>(m_offer));
}

void CrashSubmitScreen::on_escape()
{
    if (!m_answered)
        on_button_click(0);
}

CrashFailedScreen::CrashFailedScreen(std::shared_ptr<CrashReportOffer> offer)
    : ScreenWithTextAndButtons(CrashReportOffer::failed_node), m_offer(std::move(offer))
{
    CrashReportOffer* o = m_offer.get();
    add_captioned(*this, "retry", L"Retry", [o] { o->retry(); });
    add_captioned(*this, "cancel", L"Cancel", [o] { o->finish(CrashOfferEnd::not_sent); });
}

void CrashFailedScreen::on_resources_ready()
{
    ScreenWithTextAndButtons::on_resources_ready();
    set_title(L"Connection Failed");
    set_text(L"The report could not be sent.");
}

// Escape acts as "Cancel", which ends the offer and so removes the kept report.
void CrashFailedScreen::on_escape() { on_button_click(1); }

} // namespace korvo::game::shell
