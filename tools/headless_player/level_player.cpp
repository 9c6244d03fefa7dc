/*
 * Plays one generated level to its end by driving the Game frame by frame and placing the cursor
 * where a click should go. play owns the loop and its limits, while Run holds what changes during
 * one play: the creator, the game, the planned clicks and the counters. Plans come from a shown
 * task element or from a tip, and click_next uses them up step by step. Half-way through, the game
 * can be saved, destroyed and restored, and play goes on in the new one. The outcome, with the
 * first reason for failure, is returned as a PlayResult.
 */
#include "level_player.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "game/logic/data/presentation_data.h"
#include "game/logic/map/objs_map.h"
#include "game/logic/modes/mode_search_differences.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/mission.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasklist/task_list_analysis.h"
#include "game/logic/tasks/task_element.h"
#include "choices/level_choices.h"
#include "headless_shape.h"
#include "k/exception.h"
#include "k/io/stream.h"

namespace korvo::game::headless {

using logic::Game;
using logic::MaterialObj;
using logic::TaskList;

namespace {

// Frames between two clicks: objects fly to the panel, the panel fills up.
constexpr int frames_per_click = 3;
// Play seconds between two bad clicks, well above the span in which three make a foul.
constexpr float bad_click_spacing = 3.0f;

std::string describe(MaterialObj& obj)
{
    std::ostringstream out;
    out << obj.obj_data_id() << " (" << obj.presentation_curr_name() << ") at " << obj.position().point.x << ";"
        << obj.position().point.y << " window " << obj.position().window << " plane " << obj.position().plane
        << (obj.position().active ? "" : " inactive");
    return out.str();
}

} // namespace

// The state of a single play. It refers to its LevelPlayer, which must outlive it. game is
// declared after creator and is therefore destroyed before it, the same order that
// save_and_restore follows by hand.
struct LevelPlayer::Run {
    using Step = PlanStep;

    Run(const LevelPlayer& owner, std::uint32_t seed) : owner(owner), random(seed) {}

    const LevelPlayer& owner;
    Random random;
    PlayResult result;
    std::unique_ptr<HeadlessGameCreator> creator;
    std::unique_ptr<Game> game;
    std::vector<Step> plan;
    // This and the next count planned clicks, missed ones included, since the last bad click and
    // the last tip that showed something.
    int good_since_bad = 0;
    int good_since_tip = 0;
    // Far enough back that the first bad click need not wait: at play time 0 the gap is already
    // 100 seconds, against the 3 required.
    float last_bad_click = -100.0f;
    // Objects the task still asks for at the start; the save comes when half are found
    // (counted in objects, so that a one-element list such as the differences' is saved too).
    int initial_objs = 0;
    bool saved = false;

    void fail(std::string why)
    {
        // The first reason is kept, since later ones are often its consequences.
        if (result.failure.empty())
            result.failure = std::move(why);
    }

    // Counts live in the creator and go with it, so they are added up before a creator is dropped
    // and once more at the end of play. A second call for the same creator would count it twice.
    void keep_counts()
    {
        if (!creator)
            return;
        result.fouls += creator->count(logic::game_action_foul);
        result.sounds += static_cast<int>(creator->sounds.size());
    }

    // Makes a new creator and game, either generated from the seed or, when saved_game is given,
    // read from that record. On false the reason has been noted through fail.
    bool start(std::uint32_t seed, io::IStream* saved_game)
    {
        creator = owner.make_creator();
        game = std::make_unique<Game>();
        try {
            // A restored game takes its state from the record, so the generator is seeded for a
            // new level only.
            if (!saved_game)
                korvo::srand(seed);
            game->create(*creator, saved_game);
        } catch (const std::exception& e) {
            fail(std::string(saved_game ? "restore" : "create") + " failed: " + e.what());
            return false;
        }
        creator->record_sounds(*game);
        if (game->load_failed()) {
            fail("the level cannot be played: nothing in its task can be completed");
            return false;
        }
        if (!game->task_list() || !game->mission()) {
            fail("the level has no task list or no mission");
            return false;
        }
        return true;
    }

    // Saves, drops the Game and goes on in one restored from the record.
    bool save_and_restore(std::uint32_t seed)
    {
        game->remove_expired_objs();
        io::MemStream stream;
        game->save(stream);
        // Taken from the old game while it still exists, to be compared with the restored one. The
        // time is compared exactly, so the record must bring it back without rounding.
        const std::uint32_t left = game->task_list()->num_not_expired_elements();
        const int mode = game->play_mode();
        const float time = game->play_time();
        // The steps refer to objects of the old game, which are about to go.
        plan.clear();
        keep_counts();
        // The old game goes first: its task list must not hear the new one's packets.
        game.reset();
        creator.reset();
        if (!start(seed, &stream))
            return false;
        ++result.saves;
        if (game->task_list()->num_not_expired_elements() != left || game->play_mode() != mode ||
            game->play_time() != time) {
            std::ostringstream out;
            out << "the restored game differs: elements " << left << " -> "
                << game->task_list()->num_not_expired_elements() << ", mode " << mode << " -> " << game->play_mode()
                << ", time " << time << " -> " << game->play_time();
            fail(out.str());
            return false;
        }
        return true;
    }

    std::vector<std::uint32_t> shown_elements() const { return headless::shown_elements(*game->task_list()); }

    // The steps of one way to complete a shown element, the elements in random order.
    bool make_plan()
    {
        // Adds to the plan without clearing it; play calls this after click_next has emptied it.
        for (const PlanStep& step : plan_for_shown_element(*game, random))
            plan.emplace_back(step);
        return !plan.empty();
    }

    bool follow_tip()
    {
        const logic::TipActions actions = game->use_tip_random();
        // An empty tip leaves good_since_tip as it is, so another is asked for at the next chance
        // instead of after a full round of clicks.
        if (actions.empty())
            return false;
        ++result.tips;
        good_since_tip = 0;
        // The tip's steps take the place of the current plan, so the next click follows the tip.
        plan.clear();
        for (const auto& [obj, kind] : actions)
            plan.emplace_back(obj, kind);
        return true;
    }

    // A click where nothing takeable is under the cursor.
    void bad_click()
    {
        good_since_bad = 0;
        // No free spot: try again after the next good clicks.
        const std::optional<math::Point2F> p = free_point(*game, random);
        if (!p)
            return;
        creator->cursor = *p;
        // True means that something was taken after all, so this counts as an ordinary click.
        if (game->on_click())
            ++result.clicks;
        else
            ++result.bad_clicks;
        last_bad_click = game->play_time();
    }

    // One click of the plan; false when the plan is used up.
    bool click_next()
    {
        while (!plan.empty()) {
            // Copied before the erase, which destroys the element at the front.
            const Step step = plan.front();
            plan.erase(plan.begin());
            std::shared_ptr<MaterialObj> obj = step.first.lock();
            // The object may have gone since the plan was made. Such a step is dropped and the
            // next one tried in the same frame.
            if (!obj || game->is_removed(*obj))
                continue;
            // play tells this false from a used-up plan by the failure text that goes with it.
            if (step.second == logic::move_obj_action) {
                fail("a move of " + describe(*obj) + " is the only way: the player does not drag");
                return false;
            }
            const std::optional<math::Point2F> at = click_point(*game, obj);
            if (!at)
                continue;
            creator->cursor = *at;
            ++result.clicks;
            ++good_since_bad;
            ++good_since_tip;
            // A miss still returns true: the click was made and the frame's turn is used. Several
            // misses in a row without progress end in the stuck limit.
            const bool took = game->on_click();
            if (!took)
                ++result.missed_clicks;
            return true;
        }
        return false;
    }

    // Describes why play stopped: for each shown element the ways to complete it, with the objects
    // that have no point to click.
    std::string stuck_report()
    {
        std::ostringstream out;
        const TaskList& list = *game->task_list();
        out << "no progress: " << list.num_not_expired_elements() << " element(s) left, shown:";
        for (std::uint32_t index : shown_elements()) {
            out << " [" << index;
            if (std::shared_ptr<logic::TaskElementBase> data = list.element_data(index))
                out << " " << data->dump();
            const logic::ActionsVariants variants = logic::objs_for_task_element(*game, list, index, false);
            out << ": " << variants.size() << " way(s)";
            for (const logic::ActionsVariant& v : variants)
                for (const logic::TaskElementAction& a : v)
                    out << "; " << a.second << " " << describe(*a.first)
                        << (click_point(*game, a.first) ? "" : " (no click point)");
            out << "]";
        }
        // A restore brings a new creator, so these counts begin again there, unlike the totals in
        // the result.
        out << " (actions since the last start: before take " << creator->count(logic::game_action_before_take_obj)
            << ", take " << creator->count(logic::game_action_take_obj) << ", bad click "
            << creator->count(logic::game_action_bad_click) << ")";
        if (list.necessary_action_pending())
            out << " necessary action pending: " << list.necessary_action().dyn_obj_id;
        return out.str();
    }
};

std::unique_ptr<HeadlessGameCreator> LevelPlayer::make_creator() const
{
    auto creator = std::make_unique<HeadlessGameCreator>(m_setup.sender);
    creator->keep_actions = false;
    creator->path = m_setup.level_path;
    creator->catalogue = m_setup.catalogue;
    creator->campaign = m_setup.campaign;
    creator->register_obj_data = m_setup.register_obj_data;
    creator->register_presentation = m_setup.register_presentation;
    if (ImageCatalogue* images = m_setup.images) {
        // The catalogue is copied into the callback, while the images are reached by pointer and
        // must outlive the creator. Without images the creator's own shapes and parameters stay in
        // place.
        const logic::ObjsDataManager catalogue = m_setup.catalogue;
        creator->shapes = [images](MaterialObj& obj) { return std::make_shared<HeadlessShape>(obj, *images); };
        creator->image_params = [images, catalogue](const std::string& presentation) {
            std::shared_ptr<logic::PresentationData> look = catalogue.presentation_data(logic::Name(presentation));
            // A presentation the catalogue does not know gets default parameters.
            return look ? images->params(*look) : logic::ImageParams{};
        };
    }
    return creator;
}

PlayResult LevelPlayer::play(std::uint32_t seed)
{
    Run run(*this, seed);
    if (!run.start(seed, nullptr))
        return run.result;
    // Set before the first frame, so the mode is known even when the level is not completed; the
    // campaign's probes rely on this.
    run.result.play_mode = run.game->play_mode();
    run.initial_objs = objs_asked(*run.game->task_list());
    std::uint64_t progress_mark = ~std::uint64_t(0);
    int still = 0;
    for (int frame = 0;; ++frame) {
        // Taken anew on each frame because save_and_restore replaces the Game; the continue after
        // a restore keeps the old reference from being used again.
        Game& game = *run.game;
        game.update(m_options.frame_time);
        game.task_list()->fill_output_group_0();
        const int state = game.mission()->state();
        if (state == logic::Mission::complete) {
            run.result.complete = true;
            break;
        }
        if (state == logic::Mission::failed) {
            run.fail("the mission failed");
            break;
        }
        if (game.task_list()->broken()) {
            run.fail("the task list is broken: " + run.stuck_report());
            break;
        }
        const std::uint32_t left = game.task_list()->num_not_expired_elements();
        // Elements left fill the upper half and objects removed the lower: 3 left and 5 removed
        // give 3 * 2^32 + 5. A change in either number counts as progress and sets still back to
        // 0.
        const std::uint64_t mark = (std::uint64_t(left) << 32) | static_cast<std::uint32_t>(run.creator->removed.size());
        still = mark == progress_mark ? still + 1 : 0;
        progress_mark = mark;
        if (still > m_options.stuck_frames) {
            run.fail(run.stuck_report());
            break;
        }
        // The half is a whole number: of 9 objects, the save comes when 4 or fewer are left. A
        // level that asks for a single object is not saved.
        if (m_options.save_midway && !run.saved && run.initial_objs > 1 &&
            objs_asked(*game.task_list()) <= run.initial_objs / 2) {
            run.saved = true;
            if (!run.save_and_restore(seed))
                break;
            continue;
        }
        // Every frame updates the game, but clicks fall on frames 0, 3, 6 and so on.
        if (frame % frames_per_click != 0)
            continue;
        // Both conditions must hold: enough planned clicks since the last bad one, and enough play
        // time. The bad click then takes the place of this frame's planned one.
        if (m_options.bad_click_every > 0 && run.good_since_bad >= m_options.bad_click_every &&
            game.play_time() - run.last_bad_click >= bad_click_spacing) {
            run.bad_click();
            continue;
        }
        // No continue here: the tip's first step is clicked in this same frame.
        if (m_options.tip_every > 0 && run.good_since_tip >= m_options.tip_every && game.tip_charged())
            run.follow_tip();
        if (run.click_next())
            continue;
        // click_next gives false for an impossible step as well as for an empty plan, and a
        // failure text means the former.
        if (!run.result.failure.empty())
            break;
        // When no plan can be made the loop simply goes on, as objects may still be moving; if
        // nothing changes, the stuck limit ends it.
        if (run.make_plan())
            run.click_next();
    }
    if (run.game) {
        run.result.points = run.game->points();
        run.result.play_time = run.game->play_time();
    }
    // Adds the counts of the last creator; those from before a restore were added when it was
    // dropped.
    run.keep_counts();
    return run.result;
}

} // namespace korvo::game::headless
