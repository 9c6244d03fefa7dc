#pragma once
// The crash report a crashed run kept, offered through the game's own windows once the
// screens exist (the crashed run itself could show none):
//   "Fatal Error!"       the report's text, "Send Report" (only when a crash service is
//                        set) and "Close Now";
//   "Error Details"      the player types what happened, "Continue" or "Abort";
//   "Submitting Report"  "Please Wait" and "Abort" while the report is posted on a thread
//                        of its own, which the window polls each step;
//   "Connection Failed"  after a failed post: "Retry" posts again, "Cancel" gives up.
// One window is up at a time; "Close Now", "Abort", "Cancel" and a taken report close it
// and end the offer. The kept report is removed when the offer ends, whatever the choice.
//
//   auto offer = korvo::game::shell::CrashReportOffer::make(folder, *report, settings);
//   screens.set_start_dialog(offer->first_screen());
#include "engine/crash_upload.h"
#include "game/shell/game_screens.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace korvo::engine {
class EditBox;
}

namespace korvo::game::shell {

// Posts a report; abort turns true once the player stops waiting. Runs on a thread of
// its own.
using CrashReportPoster =
    std::function<engine::WebPostResult(const engine::CrashReport& report, const std::atomic<bool>& abort)>;

struct CrashReportHooks {
    // Empty: the report goes to the crash service of the settings.
    CrashReportPoster post;
    // Whether a person answers the windows; empty: unless message boxes are answered
    // automatically (a headless run), which never sends and so is not asked.
    std::function<bool()> person_answers;
};
// Replaces the hooks of later offers; returns the ones replaced.
CrashReportHooks set_crash_report_hooks(CrashReportHooks hooks);
// Whether a person would answer the crash report's windows now.
bool crash_report_person_answers();

// The report's text as the first window shows it: at most max_lines lines, the rest
// cut off with a line that says so.
std::wstring crash_text_to_fit(const std::string& text, int max_lines);

enum class CrashOfferEnd { open, closed, sent, aborted, not_sent };

class CrashReportOffer : public std::enable_shared_from_this<CrashReportOffer> {
public:
    static constexpr const char* fatal_node = "menu/crash-report";
    static constexpr const char* details_node = "menu/crash-details";
    static constexpr const char* submit_node = "menu/crash-submit";
    static constexpr const char* failed_node = "menu/crash-failed";

    static std::shared_ptr<CrashReportOffer> make(std::string folder, engine::CrashReport report,
                                                  engine::UploadSettings settings);
    // Waits for a post still running (it was told to stop); an offer dropped while open
    // (the game closed over it) removes the kept report too: the player has seen it.
    ~CrashReportOffer();

    std::shared_ptr<ScreenWithTextAndButtons> first_screen();
    bool can_send() const { return m_can_send; }
    const engine::CrashReport& report() const { return m_report; }
    CrashOfferEnd end() const { return m_end; }
    // The posts started so far.
    int posts() const { return m_posts; }

    // The windows' answers.
    void choose_send();
    void continue_with(const std::wstring& user_text);
    void retry();
    void abort_post();
    void finish(CrashOfferEnd end);
    // The post's answer once it is there: taken, failed, or still running (false).
    bool poll(engine::WebPostResult& result);

private:
    CrashReportOffer(std::string folder, engine::CrashReport report, engine::UploadSettings settings);
    void start_post();
    void show(const std::shared_ptr<screens::Screen>& screen);

    struct Post {
        std::atomic<bool> abort{false};
        std::atomic<bool> done{false};
        engine::WebPostResult result;
    };

    std::string m_folder;
    engine::CrashReport m_report;
    engine::UploadSettings m_settings;
    CrashReportPoster m_post;
    bool m_can_send = false;
    CrashOfferEnd m_end = CrashOfferEnd::open;
    int m_posts = 0;
    std::shared_ptr<Post> m_current;
    std::thread m_thread;
};

// The windows themselves, each holding the offer.
class CrashFatalErrorScreen : public ScreenWithTextAndButtons {
public:
    explicit CrashFatalErrorScreen(std::shared_ptr<CrashReportOffer> offer);
    void on_resources_ready() override;
    void on_escape() override;

private:
    std::shared_ptr<CrashReportOffer> m_offer;
};

class CrashDetailsScreen : public ScreenWithTextAndButtons {
public:
    explicit CrashDetailsScreen(std::shared_ptr<CrashReportOffer> offer);
    ~CrashDetailsScreen() override;
    void on_resources_ready() override;
    void on_escape() override;
    // The text box, once the screen's resources are ready.
    engine::EditBox* text_box() const { return m_edit.get(); }
    std::wstring typed() const;

protected:
    void on_activated() override;
    void on_deactivated() override;

private:
    std::shared_ptr<CrashReportOffer> m_offer;
    std::unique_ptr<engine::EditBox> m_edit;
};

class CrashSubmitScreen : public ScreenWithTextAndButtons {
public:
    explicit CrashSubmitScreen(std::shared_ptr<CrashReportOffer> offer);
    void on_resources_ready() override;
    void on_escape() override;

protected:
    void on_calculate() override;

private:
    std::shared_ptr<CrashReportOffer> m_offer;
    bool m_answered = false;
};

class CrashFailedScreen : public ScreenWithTextAndButtons {
public:
    explicit CrashFailedScreen(std::shared_ptr<CrashReportOffer> offer);
    void on_resources_ready() override;
    void on_escape() override;

private:
    std::shared_ptr<CrashReportOffer> m_offer;
};

} // namespace korvo::game::shell
