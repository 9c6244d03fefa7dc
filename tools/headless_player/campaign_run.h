#pragma once
// The campaign as a fresh player goes through it: log in with a new profile, play each
// open level (new generation, clicks, a save and restore half-way), record the result
// and the completed action, and go on with what that opened, until the campaign is
// finished; then many generations of one level of each play mode.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "level_player.h"

namespace korvo::game::headless {

struct RunOptions {
    // The folder holding "data".
    std::string data_root = ".";
    int seeds = 1000;
    // Seconds of play for a tip to recharge when the common skin gives no time.
    float tip_restore_time = 20.0f;
    PlayOptions play;
};

struct TableRow {
    std::string level;
    int play_mode = -1;
    int seeds = 0;
    int completed = 0;
    long clicks = 0;
    long bad_clicks = 0;
    long missed_clicks = 0;
    long tips = 0;
    long saves = 0;
    double seconds = 0.0;
    std::vector<std::string> failures;
};

class CampaignRunner {
public:
    explicit CampaignRunner(RunOptions options) : m_options(std::move(options)) {}
    // Prints the table; true when every level was completed and the campaign finished.
    bool run(std::ostream& out);

private:
    RunOptions m_options;
};

const char* play_mode_name(int mode);

} // namespace korvo::game::headless
