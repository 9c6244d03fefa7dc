/*
 * Checks two things: which places of a level marking objs_to_create offers to the generator, and
 * which position a Place reports while its parent object changes state. In the first group the
 * fixture wires a campaign, play parameters and a RecordingGenerator into a game double;
 * objs_to_create filters the places, flags the taken ones and calls the generator, whose recorded
 * arguments the tests then read. In the second group a place asks the game for its parent's state
 * through a callback, and a replaceable hook answers the question about an unknown parent. That
 * hook is shared beyond the fixture, so the fixture removes it when it is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/level/necessary_objects.h"
#include "game/logic/level/level_marking_data.h"
#include "base/log_capture.h"
#include "support/objects_game_double.h"

namespace korvo::game::logic {
namespace {

// A generator that records what it was offered and makes one block per free place
// that is not taken.
class RecordingGenerator : public NecessaryObjects {
public:
    bool check_marking(LevelContext&, const Places&) override { return true; }
    // The recorded arguments are replaced on each call, so after several calls they describe the
    // last one, while calls keeps adding up. Objects are appended to result.
    void generate_objs(GeneratedObjs& result, LevelContext& game, const Places& places, const IndexedFlags& taken,
                       float random_filling, float not_everpresent) override
    {
        ++calls;
        offered = places;
        flags.clear();
        // The flags are indexed by position in the offered list, not by place id: when places 1
        // and 3 are offered, taken[1] belongs to place 3.
        for (std::size_t i = 0; i < places.size(); ++i)
            flags.push_back(taken[i]);
        percentages = {random_filling, not_everpresent};
        game_seen = &game;
        for (std::size_t i = 0; i < places.size(); ++i)
            if (!taken[i])
                result.objs.push_back(places[i].m_obj_creation_data);
    }
    bool is_data_correct(const ObjsDataManager&) override { return true; }

    int calls = 0;
    Places offered;
    std::vector<bool> flags;
    // The negative start values match no percentage used here, so a call that never came cannot
    // pass for one with the right numbers.
    std::pair<float, float> percentages{-1.0f, -1.0f};
    // Kept only to compare addresses; it is neither owned nor dereferenced.
    const LevelContext* game_seen = nullptr;
};

// The list is read when level_taken_objs is called, so a test can change taken between calls
// without handing the campaign to the game again.
class TakenCampaign : public test::FakeCampaign {
public:
    std::vector<TakenObjInfo> level_taken_objs() const override { return taken; }
    std::vector<TakenObjInfo> taken;
};

// The id is used twice, as the id of the place and as the fourth argument of its Position. The
// first argument, 0, has to agree with the one in taken_record, or no record would match a place.
Place make_place(std::int32_t id, const std::string& obj, math::Point2F at, int plane = 0)
{
    Place p(id, Position(0, plane, at, id, true));
    p.m_obj_creation_data.obj_name = Name(obj);
    return p;
}

TakenObjInfo taken_record(const std::string& obj, math::Point2F at, int plane = 0)
{
    TakenObjInfo info;
    info.name = Name(obj);
    info.positions.push_back({0, plane, at});
    return info;
}

class ObjsToCreateTest : public testing::Test {
protected:
    ObjsToCreateTest()
    {
        m_game.game.set_campaign_data(&m_campaign);
        auto params = std::make_shared<PlayParams>();
        params->random_filling_percentage = 35.0f;
        params->not_everpresent_objects_percentage = 60.0f;
        params->tasks_list_title_key = "tasks/kitchen";
        params->set_necessary_objects(m_generator);
        // Kept as a pointer to const, so a test that needs other parameters copies them and
        // changes the copy.
        m_params = params;
        m_game.game.set_play_params(params);

        // Places 1 and 3 are free; place 2 is shown by the cupboard's second state.
        m_marking.places() = {make_place(1, "Cup", {10, 10}), make_place(2, "Vase", {20, 20}),
                              make_place(3, "Spoon", {30, 30})};
        DynObjInfo cupboard;
        cupboard.id = "cupboard";
        cupboard.states.resize(2);
        // Index 1 is the second state, while 2 is the id of the Vase place. This link alone takes
        // the Vase out of the free places.
        cupboard.states[1].place_id = 2;
        m_marking.dyn_objs().push_back(cupboard);
    }

    test::GameDouble m_game;
    TakenCampaign m_campaign;
    std::shared_ptr<RecordingGenerator> m_generator = std::make_shared<RecordingGenerator>();
    std::shared_ptr<const PlayParams> m_params;
    LevelMarkingData m_marking;
};

TEST_F(ObjsToCreateTest, OffersTheFreePlacesWithThePlayParametersOfTheGame)
{
    const ObjsToCreate result = objs_to_create(m_game.game, m_marking);

    // This has to hold before the recorded arguments mean anything; it also shows that the
    // generator is asked once for the whole marking, not once per place.
    ASSERT_EQ(1, m_generator->calls);
    ASSERT_EQ(2u, m_generator->offered.size()) << "the place of the cupboard's state is not free";
    EXPECT_EQ(1, m_generator->offered[0].id);
    EXPECT_EQ(3, m_generator->offered[1].id);
    EXPECT_EQ((std::vector<bool>{false, false}), m_generator->flags);
    EXPECT_EQ(35.0f, m_generator->percentages.first);
    EXPECT_EQ(60.0f, m_generator->percentages.second);
    EXPECT_EQ(&m_game.game, m_generator->game_seen);
    EXPECT_EQ("tasks/kitchen", result.tasks_list_title_key);
    ASSERT_EQ(2u, result.objs.size());
    EXPECT_EQ(Name("Cup"), result.objs[0].obj_name);
    EXPECT_EQ(Name("Spoon"), result.objs[1].obj_name);
    EXPECT_EQ(3u, m_marking.places().size()) << "the marking's own places are left alone";
}

TEST_F(ObjsToCreateTest, FlagsTheFreePlacesWhoseObjectWasTaken)
{
    struct Case {
        const char* what;
        std::vector<TakenObjInfo> taken;
        // Expected flags for the offered places in order, Cup and then Spoon. The Vase has no
        // entry because its place is not offered. A flag is set only when name, plane and point
        // all agree: (10, 11) instead of (10, 10) is enough to miss.
        std::vector<bool> flags;
    };
    const Case cases[] = {
        {"same kind at the same point", {taken_record("Spoon", {30, 30})}, {false, true}},
        {"both taken", {taken_record("Spoon", {30, 30}), taken_record("Cup", {10, 10})}, {true, true}},
        {"another kind at the point", {taken_record("Fork", {30, 30})}, {false, false}},
        {"the kind at another point", {taken_record("Cup", {10, 11})}, {false, false}},
        {"the kind on another plane", {taken_record("Cup", {10, 10}, 1)}, {false, false}},
        {"the place that is not free", {taken_record("Vase", {20, 20})}, {false, false}},
    };
    for (const Case& c : cases) {
        m_campaign.taken = c.taken;
        const ObjsToCreate result = objs_to_create(m_game.game, m_marking);
        EXPECT_EQ(c.flags, m_generator->flags) << c.what;
        // The generator makes one object per unflagged place, so the number of false flags is the
        // number of objects: {false, true} gives 1.
        EXPECT_EQ(static_cast<std::size_t>(std::count(c.flags.begin(), c.flags.end(), false)), result.objs.size())
            << c.what;
    }
}

TEST_F(ObjsToCreateTest, WithoutCampaignNothingCountsAsTaken)
{
    m_game.game.set_campaign_data(nullptr);
    test::LogCapture log;
    objs_to_create(m_game.game, m_marking);
    // A missing campaign is logged but does not stop the work: both free places are still offered,
    // with flags of the full length.
    EXPECT_EQ((std::vector<bool>{false, false}), m_generator->flags);
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: m_campaign_data")) << log.text();
}

TEST_F(ObjsToCreateTest, MissingPlayParametersOrGeneratorGiveAnEmptyResult)
{
    {
        m_game.game.set_play_params(nullptr);
        test::LogCapture log;
        const ObjsToCreate result = objs_to_create(m_game.game, m_marking);
        EXPECT_TRUE(result.objs.empty());
        // Without play parameters there is no generator to reach, so the call ends before anything
        // is offered.
        EXPECT_EQ(0, m_generator->calls);
        EXPECT_NE(std::string::npos, log.text().find("EXPECT: game.play_params()")) << log.text();
    }
    {
        auto params = std::make_shared<PlayParams>(*m_params);
        params->set_necessary_objects(nullptr);
        m_game.game.set_play_params(params);
        test::LogCapture log;
        const ObjsToCreate result = objs_to_create(m_game.game, m_marking);
        EXPECT_TRUE(result.objs.empty());
        // The title comes from the play parameters and is filled in even though no generator
        // exists, so an empty object list does not mean an empty result.
        EXPECT_EQ("tasks/kitchen", result.tasks_list_title_key);
        EXPECT_NE(std::string::npos, log.text().find("EXPECT: play_params.necessary_objects()")) << log.text();
    }
}

// ---- the position of a place in a running level ----------------------------------

class PlacePositionTest : public testing::Test {
protected:
    PlacePositionTest()
    {
        m_game.add_dynamic_kind("Drawer", false);
        m_drawer = m_game.add_dynamic("Drawer", "drawer", 3);

        DynObjInfo info;
        // The id has to equal the one given to add_dynamic above, since the place finds its parent
        // in the game by this id.
        info.id = "drawer";
        // Three states give the place three positions, one per state; the loop below relies on
        // that count. It sets each x to the index of its position, so the x a query returns tells
        // which position was chosen.
        info.states.resize(3);
        m_place = Place(7, info, Position(0, 0, {1, 1}, 0, true));
        for (std::size_t i = 0; i < 3; ++i)
            m_place.m_obj_creation_data.positions[i].point = {static_cast<float>(i), 0.0f};

        LevelMarkingHooks hooks;
        hooks.ask_yes_no = [this](const std::string& caption, const std::string& text) {
            m_questions.push_back(caption + "|" + text);
            return m_answer;
        };
        set_level_marking_hooks(hooks);
    }
    // The hook captures this fixture, so leaving it installed would let a later question call into
    // a destroyed object.
    ~PlacePositionTest() override { set_level_marking_hooks({}); }

    test::GameDouble m_game;
    // The game's answer to a place that asks for its parent's current state.
    auto states()
    {
        // The state is looked up when the place asks, not when the callback is made, so a change
        // of the drawer in between is seen.
        return [this](const std::string& id) { return m_game.game.dyn_obj_state(id); };
    }

    std::shared_ptr<DynamicObj> m_drawer;
    Place m_place;
    std::vector<std::string> m_questions;
    // Read at the moment of the question, so a test can switch from No to Yes between two calls.
    bool m_answer = false;
};

TEST_F(PlacePositionTest, FollowsTheCurrentStateOfTheParent)
{
    m_drawer->start_state_change(); // no movement: it arrives at once
    const int state = m_drawer->dyn_state_index();
    ASSERT_EQ(1, state) << "the drawer should have moved to its second state";

    EXPECT_EQ(1.0f, m_place.position_index_for(states()).point.x);
    EXPECT_EQ(1.0f, m_place.position_for(states()).point.x);
    EXPECT_TRUE(m_questions.empty());

    // A place without a parent has a single position, and both queries return it.
    Place plain(8, Position(0, 0, {5, 5}, 0, true));
    EXPECT_EQ(5.0f, plain.position_for(states()).point.x);
    EXPECT_EQ(5.0f, plain.position_index_for(states()).point.x);
}

TEST_F(PlacePositionTest, AnUnknownParentIsClearedOnlyWhenTheDeveloperSaysYes)
{
    m_place.m_obj_creation_data.parent_id = "wardrobe";
    // The point (4, 4) differs from the x values 0, 1 and 2 of the fixture, so a result of 4 can
    // only be the first position, the fallback for an unknown parent.
    m_place.m_obj_creation_data.positions[0].point = {4, 4};

    EXPECT_EQ(4.0f, m_place.position_index_for(states()).point.x);
    EXPECT_TRUE(m_questions.empty()) << "the plain query never asks";

    m_answer = false;
    EXPECT_EQ(4.0f, m_place.position_for(states()).point.x);
    ASSERT_EQ(1u, m_questions.size());
    // The caption and the text are joined by the bar that the hook inserts; the 7 is the id of the
    // place.
    EXPECT_EQ("Подтверждение|Точке с id = 7 выставлен parent_id = wardrobe\nDynamicObj с таким id нет.\n"
              "Обнулить точке parent_id ?",
              m_questions[0]);
    EXPECT_EQ("wardrobe", m_place.m_obj_creation_data.parent_id) << "No keeps the parent";
    EXPECT_EQ(3u, m_place.m_obj_creation_data.positions.size());

    m_answer = true;
    EXPECT_EQ(4.0f, m_place.position_for(states()).point.x);
    // The earlier No is not remembered, so this call asks a second time.
    EXPECT_EQ(2u, m_questions.size());
    EXPECT_EQ("", m_place.m_obj_creation_data.parent_id) << "Yes clears the parent";
    // Clearing the parent also cuts the list to its first position, which is why the point
    // returned above is still 4.
    EXPECT_EQ(1u, m_place.m_obj_creation_data.positions.size());

    m_place.position_for(states());
    EXPECT_EQ(2u, m_questions.size()) << "a cleared place asks no more";
}

TEST_F(PlacePositionTest, WithoutAQuestionBoxTheParentStays)
{
    // Replaces the fixture's hooks with empty ones. With nobody to ask, position_for behaves as
    // after a No and leaves the parent id alone.
    set_level_marking_hooks({});
    m_place.m_obj_creation_data.parent_id = "wardrobe";
    m_place.position_for(states());
    EXPECT_EQ("wardrobe", m_place.m_obj_creation_data.parent_id);
}

} // namespace
} // namespace korvo::game::logic
