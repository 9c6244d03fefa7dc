/*
 * Exercises stored text properties from the in-memory tree up to the objects placed on screen. A
 * holder reads a named group through a manager, creating a property from the default when it is
 * missing, and an updater passed along hears the current text and later changes. The file tests
 * save, reload and compare that tree, so each writer sits in a scope that ends before the reader
 * opens the file. The registry tests install a selecter through a guard first, because free
 * functions such as common_property_manager() find their managers through it. The last tests turn
 * texts into colours, points and rectangles and follow them into bound controls and spots.
 */
#include "engine/gui/control.h"
#include "engine/gui/text_spot.h"
#include "engine/properties/engine_property_manager.h"
#include "engine/properties/property_holders.h"
#include "engine/properties/property_registry.h"
#include "engine/properties/property_tree.h"

#include "base/log_capture.h"
#include "k/io/file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using korvo::properties::make_updater;
using korvo::properties::PropertyHolder;
using korvo::properties::PropertyManager;

// Records every text an updater receives.
struct Calls {
    std::vector<std::string> texts;
    // The updater captures this, so a Calls object must neither move nor end while a holder can
    // still call it. The test declares its Calls before the holders, which are therefore destroyed
    // first.
    korvo::properties::PropertyValueUpdaterPtr updater()
    {
        return make_updater<std::string>([this](const std::string& t) { texts.push_back(t); });
    }
};

TEST(PropertyTree, ReadsCreateValuesAndUpdatersFollowChanges)
{
    PropertyManager manager;
    Calls a, b, other;
    auto holder = std::make_unique<PropertyHolder>(manager, "menu/game");
    // The first read finds nothing and stores its default. The next one brings the default "0; 0"
    // but still gets "10; 20", because a stored text wins over a default.
    EXPECT_EQ(holder->value("position", "10; 20"), "10; 20");
    EXPECT_EQ(holder->value("position", "0; 0", a.updater()), "10; 20");
    holder->value("position", "0; 0", b.updater());
    // A second holder on the same group shares its properties but keeps its own updaters, which
    // lets the test end one holder and watch the other carry on.
    PropertyHolder second(manager, "menu/game");
    second.value("position", "", other.updater());
    EXPECT_EQ(a.texts, std::vector<std::string>{"10; 20"}); // called at once

    auto* position = manager.properties("menu/game")->property("position");
    position->set_value("5; 5");
    EXPECT_EQ(a.texts.back(), "5; 5");
    EXPECT_EQ(b.texts.back(), "5; 5");
    EXPECT_EQ(other.texts.back(), "5; 5");

    manager.save(); // clears the modified flag (no file)
    // Setting the text already held is no change: a stays at two texts, the one from binding and
    // "5; 5", and the cleared flag stays clear.
    position->set_value("5; 5");
    EXPECT_EQ(a.texts.size(), 2u);
    EXPECT_FALSE(manager.is_modified());

    // Destroying a holder ends only its own updaters.
    holder.reset();
    position->set_value("6; 6");
    EXPECT_EQ(a.texts.size(), 2u);
    EXPECT_EQ(other.texts.back(), "6; 6");

    // A name erased and read again does not call the old updaters.
    manager.properties("menu/game")->erase_property("position");
    // The erased name is created again from this read's default. No updater is passed this time,
    // so other stays at "6; 6" when the new property becomes "2; 2".
    EXPECT_EQ(second.value("position", "1; 1"), "1; 1");
    manager.properties("menu/game")->property("position")->set_value("2; 2");
    EXPECT_EQ(other.texts.back(), "6; 6");

    // An erased group leaves its holders with their defaults, and is not made again.
    manager.erase_properties("menu/game");
    // second outlives its group: the read returns the default it was given, and the null group
    // afterwards shows that this read did not bring the group back.
    EXPECT_EQ(second.value("position", "9; 9"), "9; 9");
    EXPECT_EQ(manager.properties("menu/game"), nullptr);
    // A holder made after the erasure starts anew: it gets its own default "3; 3", not the "2; 2"
    // that the erased group last held.
    PropertyHolder fresh(manager, "menu/game");
    EXPECT_EQ(fresh.value("position", "3; 3"), "3; 3");
}

TEST(PropertyTree, TypedReadsReadTheTextsAsTheCLibraryDoes)
{
    PropertyManager manager;
    PropertyHolder h(manager, "g");
    struct Case {
        const char* text;
        bool as_bool;
        int as_int;
        float as_float;
    };
    // Of these texts just the exact "true" reads as true; "True" and "1" do not. Numbers take the
    // longest readable start, so "12abc" gives 12 and " -7.25x" gives -7 or -7.25, while "abc"
    // gives 0.
    const Case cases[] = {
        {"true", true, 0, 0.0f}, {"True", false, 0, 0.0f}, {"1", false, 1, 1.0f},
        {"12abc", false, 12, 12.0f}, {"abc", false, 0, 0.0f}, {" -7.25x", false, -7, -7.25f},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Every case needs a property name of its own. With a shared name the text stored by the
        // first case would win over the later ones.
        const std::string name = "p" + std::to_string(i++);
        h.value(name, c.text);
        EXPECT_EQ(h.get_bool(name, true), c.as_bool) << c.text;
        // The default 99 is in none of the expected columns, so a read falling back on it would
        // fail here. A stored text that is no number therefore reads as 0, not as the default.
        EXPECT_EQ(h.get_int(name, 99), c.as_int) << c.text;
        EXPECT_FLOAT_EQ(h.get_float(name, 99.0f), c.as_float) << c.text;
    }
    // A typed read of a missing name also creates the property, with the default written as text.
    EXPECT_EQ(h.get_int("new_int", 42), 42);
    EXPECT_EQ(manager.properties("g")->property("new_int")->value(), "42");
    // The comparison is exact, and the stored text is the short "0.1" rather than the longer
    // decimal expansion of the float.
    EXPECT_EQ(h.get_float("new_float", 0.1f), 0.1f);
    EXPECT_EQ(manager.properties("g")->property("new_float")->value(), "0.1");
}

TEST(PropertyFiles, SavedTreesReadBackWithNumberedElementsAndABackup)
{
    korvo::test::TempDir dir;
    const std::string file = (dir / "props/common.xml").string();
    {
        // The inner scope ends the holders and then their manager before the file is examined, so
        // the checks below see what was saved and nothing still held in memory.
        korvo::engine::EnginePropertyManager m;
        m.load(file); // missing: an empty tree
        EXPECT_TRUE(m.groups().empty());
        PropertyHolder a(m, "a");
        a.value("x", "1");
        PropertyHolder ab(m, "a/b");
        ab.value("position", "10; 20");
        ab.value("color", "1; 2; 3; 4");
        ab.value("secret", "s");
        // A transient property can be read like the others while the manager lives but is left out
        // of the file, which the search for "secret" below confirms.
        m.properties("a/b")->property("secret")->set_transient(true);
        PropertyHolder item(m, "list/item.00003");
        item.value("value", "third");
        // The doubled slash leaves an empty element name in the path. Such a group can hold values
        // in memory, but saving skips it.
        PropertyHolder broken(m, "a//b");
        broken.value("v", "never written");
        // This group never gets a property, and a group without properties leaves no element in
        // the file.
        PropertyHolder empty(m, "nothing");
        m.save();
    }
    std::string text;
    ASSERT_TRUE(korvo::read_file(file, text));
    // Path parts become nested elements and properties become attributes. The tag of a stays open
    // because b lies inside it, and the attributes of b keep the order in which they were created.
    EXPECT_NE(text.find("<a x=\"1\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<b position=\"10; 20\" color=\"1; 2; 3; 4\" />"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_EQ(text.find("never written"), std::string::npos);
    EXPECT_EQ(text.find("nothing"), std::string::npos);

    korvo::engine::EnginePropertyManager back;
    back.load(file);
    std::vector<std::string> names;
    for (const auto& g : back.groups())
        names.push_back(g->name());
    // The element list holds no attributes of its own, so reading back makes no group for it; just
    // its numbered child returns, under the same name with all five digits.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a/b", "list/item.00003"}));
    EXPECT_EQ(back.properties("list/item.00003")->property("value")->value(), "third");
    EXPECT_EQ(back.properties("a/b")->property_list().front()->name(), "position");
    EXPECT_FALSE(back.is_modified());

    // Unmodified: nothing written. Modified: the old file becomes the backup.
    back.save();
    EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
    // Changing "1" to "2" sets the modified flag. Without a real change the next save would write
    // nothing and make no backup.
    back.properties("a")->property("x")->set_value("2");
    back.save();
    EXPECT_TRUE(std::filesystem::exists(file + ".bak"));
    // A third manager reads the file afresh, so the "2" must come from disk and not from the tree
    // that was just changed.
    korvo::engine::EnginePropertyManager again;
    again.load(file);
    EXPECT_EQ(again.properties("a")->property("x")->value(), "2");
}

// Only a dot with five digits after it numbers an element ("item.00003"); any other
// dotted name is saved under itself and reads back as it was.
TEST(PropertyFiles, DottedNamesThatAreNoNumbersSaveUnderThemselves)
{
    // Each name has exactly five characters after its dot, as a number would, but not five digits:
    // "0012y" has four and a letter. A check of the length alone would take all four for numbered
    // elements.
    for (const char* name : {"sound.music", "menu/list.item5", "a.b-cde", "x.0012y"}) {
        SCOPED_TRACE(name);
        korvo::test::TempDir dir;
        const std::string file = (dir / "dotted.xml").string();
        {
            korvo::engine::EnginePropertyManager m;
            m.load(file);
            PropertyHolder group(m, name);
            group.value("volume", "0.5");
            ASSERT_TRUE(m.save());
        }
        korvo::engine::EnginePropertyManager back;
        back.load(file);
        const auto* group = back.properties(name);
        // The group must be found under the full dotted name. On failure the file's text is
        // printed, which shows how the name was written.
        ASSERT_NE(nullptr, group) << dir.read_file("dotted.xml");
        EXPECT_EQ("0.5", group->property("volume")->value());
    }
}

// An attribute given twice in a file (or a property added twice by name) keeps one
// property, the later one, in the first one's place; saving then writes it once.
TEST(PropertyFiles, AnAttributeGivenTwiceIsOnePropertyTheLaterOne)
{
    korvo::test::TempDir dir;
    const std::string file = (dir / "twice.xml").string();
    // x comes first with "1" and again after y with "3". The result must be two properties in the
    // order x, y, with x holding "3".
    dir.write_file("twice.xml", "<root><a x=\"1\" y=\"2\" x=\"3\"/></root>");
    korvo::engine::EnginePropertyManager manager;
    manager.load(file);
    const auto* group = manager.properties("root/a");
    ASSERT_NE(nullptr, group);
    ASSERT_EQ(2u, group->property_list().size());
    EXPECT_EQ("x", group->property_list().front()->name());
    EXPECT_EQ("3", group->property_list().front()->value());
    // The lookup by name and the ordered list must agree on the surviving property; a duplicate
    // handled in just one of them would show here.
    EXPECT_EQ("3", group->property("x")->value());
    // An unmodified manager writes nothing when saved, so the flag is set by hand to have the file
    // rewritten.
    manager.set_modified();
    ASSERT_TRUE(manager.save());
    const std::string text = dir.read_file("twice.xml");
    // The first and the last match being the same means there is at most one "x=". The next check
    // rules out that there is none.
    EXPECT_EQ(text.find("x="), text.rfind("x=")) << text;
    EXPECT_NE(std::string::npos, text.find("x=\"3\"")) << text;
}

// A property file left with no bytes at all (a disk-full write or a cut copy) is damage,
// unlike a missing file or the file an empty tree saves: it is logged, its values read as
// their defaults, and it stays as it is however the values change.
TEST(PropertyFiles, AFileOfNoBytesIsLoggedAndKeptAndItsValuesAreTheDefaults)
{
    struct Case {
        const char* what;
        const char* bytes; // null: no file
        bool damaged;
    };
    const Case cases[] = {
        {"no bytes", "", true},
        {"no file", nullptr, false},
        {"a document without elements", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::TempDir dir;
        const std::string file = (dir / "common.xml").string();
        // A null pointer leaves the folder without the file, which keeps the missing file apart
        // from one that exists with no bytes.
        if (c.bytes)
            dir.write_file("common.xml", c.bytes);
        // The capture starts before the load, so that a message logged while loading is caught.
        korvo::test::LogCapture log;
        {
            korvo::engine::EnginePropertyManager manager;
            manager.load(file);
            PropertyHolder group(manager, "menu");
            // Reading x creates it from its default in all three cases, so the tree has a value to
            // write. Whether the save below writes it depends on how the load went.
            EXPECT_EQ("7", group.value("x", "7")) << "the default";
            manager.save();
        }
        // Both sides are bools: the message must appear for the damaged file and must be absent
        // for the other two.
        EXPECT_EQ(c.damaged, log.text().find("common.xml is empty (no bytes at all)") != std::string::npos)
            << log.text();
        if (c.damaged)
            EXPECT_EQ("", dir.read_file("common.xml")) << "kept for inspection";
        else
            EXPECT_NE(std::string::npos, dir.read_file("common.xml").find("x=\"7\"")) << "the values are saved";
    }
}

TEST(PropertyRegistry, ReadsMoveValuesIntoTheManagerTheyAreReadThrough)
{
    korvo::test::TempDir dir;
    dir.write_file("lang.xml", "<menu><game position=\"1; 2\" title=\"T\"/><list only=\"lang\"/></menu>");
    dir.write_file("common.xml", "<menu><game color=\"1; 1; 1\"/></menu>");
    auto selecter = std::make_shared<korvo::engine::PropertyManagerSelecter>();
    // The guard makes this selecter the current one, which common_property_manager() and
    // lang_property_manager() below depend on.
    korvo::engine::PropertyManagerSelecterGuard guard(selecter);
    selecter->register_property_manager(korvo::engine::lang_property_manager_id, (dir / "lang.xml").string());
    selecter->register_property_manager(korvo::engine::common_property_manager_id, (dir / "common.xml").string());
    auto* common = korvo::engine::common_property_manager();
    auto* lang = korvo::engine::lang_property_manager();
    ASSERT_TRUE(common && lang);

    // The flag true reads through the common manager. Position exists just in the language file,
    // so the read returns "1; 2" and also moves the property across, which changes both managers.
    korvo::engine::EnginePropertyHolder game("menu/game", true);
    EXPECT_EQ(korvo::engine::get_point_property(game, "position", {0, 0}), (korvo::math::Point2<int>{1, 2}));
    EXPECT_EQ(lang->properties("menu/game")->property("position"), nullptr);
    EXPECT_EQ(common->properties("menu/game")->property("position")->value(), "1; 2");
    EXPECT_TRUE(common->is_modified() && lang->is_modified());
    korvo::engine::EnginePropertyHolder title("menu/game", true);
    // Title was the last property left in the language group after position had moved. Moving it
    // too empties the group, and the emptied group is erased.
    title.value("title", "");
    EXPECT_EQ(lang->properties("menu/game"), nullptr); // emptied, so erased

    // With the flag false the holder reads through the language manager, where the value already
    // lies, so nothing is moved.
    korvo::engine::EnginePropertyHolder list("menu/list", false);
    EXPECT_EQ(list.value("only", "x"), "lang");
    EXPECT_EQ(lang->properties("menu/list")->property_list().size(), 1u);

    EXPECT_EQ(selecter->find(""), selecter->find(""));
    EXPECT_TRUE(selecter->find("")->is_read_only());
    EXPECT_EQ(selecter->find("never"), nullptr);
    EXPECT_EQ(selecter->id_of_file((dir / "lang.xml").string()), korvo::engine::lang_property_manager_id);
    // Unregistering saves the language file and ends the manager while list still refers to it.
    // From here on the id, the file lookup and the free function no longer find it.
    selecter->unregister_property_manager(korvo::engine::lang_property_manager_id);
    EXPECT_EQ(selecter->id_of_file((dir / "lang.xml").string()), "");
    EXPECT_EQ(korvo::engine::lang_property_manager(), nullptr);
    // The language manager is gone (its file saved); its holder reads defaults.
    EXPECT_EQ(list.value("only", "x"), "x");
    std::string saved;
    ASSERT_TRUE(korvo::read_file((dir / "lang.xml").string(), saved));
    // The saved file reflects the earlier moves: position has left for the common manager, while
    // the property read in place is still there.
    EXPECT_EQ(saved.find("position"), std::string::npos);
    EXPECT_NE(saved.find("only=\"lang\""), std::string::npos);
}

TEST(PropertyHolders, ColoursPointsAndTheirUpdaters)
{
    korvo::properties::PropertyManager manager;
    PropertyHolder h(manager, "g");
    EXPECT_EQ(korvo::engine::get_color_property(h, "white", fw::Color(255, 255, 255, 255)), fw::Color(255, 255, 255, 255));
    EXPECT_EQ(manager.properties("g")->property("white")->value(), "255; 255; 255; 255");
    // Three components are enough for a colour, and alpha is then 255. With just two, as in "bad",
    // the result is opaque black and not the default passed in.
    h.value("rgb", "10; 20; 30");
    EXPECT_EQ(korvo::engine::get_color_property(h, "rgb", {}), fw::Color(10, 20, 30, 255));
    h.value("bad", "10; 20");
    EXPECT_EQ(korvo::engine::get_color_property(h, "bad", fw::Color(1, 2, 3, 4)), fw::Color(0, 0, 0, 255));

    std::vector<fw::Color> colours;
    std::vector<korvo::math::Point2<int>> points;
    auto colour_updater = make_updater<fw::Color>([&](const fw::Color& c) { colours.push_back(c); });
    auto point_updater = make_updater<korvo::math::Point2<int>>([&](const auto& p) { points.push_back(p); });
    struct Case {
        const char* text;
        std::size_t colours, points;
    };
    // The counts say which updater accepts each text. Three or four parts reach the colour
    // updater, two parts reach the point updater with a comma or a blank between them, and a lone
    // "7" reaches neither.
    const Case cases[] = {{"300; 20; 30; 40", 1, 0}, {"1; 2; 3", 1, 0}, {"10,20", 0, 1}, {"10 20", 0, 1}, {"7", 0, 0}};
    for (const Case& c : cases) {
        // The lists are cleared for each text, so that the sizes below count the calls made for
        // this text alone.
        colours.clear();
        points.clear();
        colour_updater->update(c.text);
        point_updater->update(c.text);
        EXPECT_EQ(colours.size(), c.colours) << c.text;
        EXPECT_EQ(points.size(), c.points) << c.text;
    }
    colour_updater->update("300; 20; 30; 40");
    // The updater reduces a component to eight bits, so 300 arrives as 300 - 256 = 44. The direct
    // read of the same text below keeps 300 in m_red.
    EXPECT_EQ(colours.back(), fw::Color(44, 20, 30, 40));
    h.value("big", "300; 20; 30; 40");
    EXPECT_EQ(korvo::engine::get_color_property(h, "big", {}).m_red, 300);
    point_updater->update("10 20");
    EXPECT_EQ(points.back(), (korvo::math::Point2<int>{10, 0})); // the "2" was the separator
}

TEST(PropertyHolders, RectanglesStoreBothPropertiesAndMoveWhatIsBound)
{
    auto selecter = std::make_shared<korvo::engine::PropertyManagerSelecter>();
    korvo::engine::PropertyManagerSelecterGuard guard(selecter);
    selecter->register_property_manager(korvo::engine::common_property_manager_id, "");
    selecter->register_property_manager(korvo::engine::lang_property_manager_id, "");
    korvo::engine::RectanglePropertyHolder r("menu/box", true, {3, 4}, {0, 30});
    // A width of 0 counts as not given and becomes 50, while the height of 30 stays although it is
    // smaller. So 50 replaces a zero here and is not a lower limit.
    EXPECT_EQ(r.dimensions(), (korvo::math::Dimensions2<int>{50, 30}));
    korvo::math::Point2<int> moved{};
    // Binding reports the position at once, so moved already holds 3, 4 before anything is
    // changed.
    korvo::engine::get_point_property(r, "position", {}, make_updater<korvo::math::Point2<int>>([&](const auto& p) { moved = p; }));
    EXPECT_EQ(moved, (korvo::math::Point2<int>{3, 4}));
    // The new position goes into the stored property, and from there to the updater bound above.
    // That is how things bound to the group follow the rectangle.
    r.set_position({5, 7});
    EXPECT_EQ(moved, (korvo::math::Point2<int>{5, 7}));
    EXPECT_EQ(r.position(), (korvo::math::Point2<int>{5, 7}));
}

// What each kind of rectangle holder does to the control or spot it places, with and
// without values stored in its group.
TEST(PropertyHolders, ControlAndSpotHoldersPlaceWhatTheyHoldByTheirKind)
{
    using P = korvo::math::Point2<int>;
    using namespace korvo::engine;
    auto selecter = std::make_shared<PropertyManagerSelecter>();
    PropertyManagerSelecterGuard guard(selecter);
    selecter->register_property_manager(common_property_manager_id, "");
    selecter->register_property_manager(lang_property_manager_id, "");

    enum Kind { control_keeping_its_place, control_laid_out_by_group, spot, spot_position_only };
    struct Case {
        const char* name;
        Kind kind;
        bool stored; // the group holds position 1; 2 and dimensions 3; 4
        P position, size;
    };
    // The numbers tell where a result came from: 7, 8 and 20, 10 are what the object had before,
    // 1, 2 and 3, 4 are the stored values, and 0, 0 and 50, 50 are what the holder supplies when
    // the group has nothing.
    const Case cases[] = {
        {"a control keeps its place", control_keeping_its_place, false, {7, 8}, {20, 10}},
        {"a control takes the stored place", control_keeping_its_place, true, {1, 2}, {3, 4}},
        {"a control laid out by its group goes to the corner", control_laid_out_by_group, false, {0, 0}, {50, 50}},
        {"a control laid out by its group", control_laid_out_by_group, true, {1, 2}, {3, 4}},
        {"a spot goes to the corner", spot, false, {0, 0}, {50, 50}},
        {"a spot takes the stored place", spot, true, {1, 2}, {3, 4}},
        {"a spot bound by position only keeps its size", spot_position_only, true, {1, 2}, {20, 10}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A group per case keeps them apart, since the holder of one case leaves values that the
        // next would otherwise read as stored.
        const std::string group = "menu/holder" + std::to_string(n++);
        if (c.stored) {
            // This holder lives just for the block, but the properties it creates stay in the
            // manager. They must be there before the holder under test is built, because it places
            // its object on construction.
            PropertyHolder values(*common_property_manager(), group);
            values.value("position", "1; 2");
            values.value("dimensions", "3; 4");
        }
        // The owner stands away from the corner so that an origin that includes the owner's
        // position differs from the spot's own position.
        Control owner;
        owner.set_position({100, 200});
        Control control;
        control.set_position({7, 8});
        control.set_dimensions({20, 10});
        TextSpot text;
        text.set_position({7, 8});
        text.set_dimensions({20, 10});
        // Declared after the control, the spot and the owner, the holder is destroyed before the
        // objects it was given pointers to.
        std::unique_ptr<RectanglePropertyHolder> holder;
        switch (c.kind) {
        case control_keeping_its_place: holder = std::make_unique<PropertyControlHolder>(&control, group, true); break;
        case control_laid_out_by_group:
            holder = std::make_unique<ControlPropertyHolder>(&control, group, common_property_manager_id);
            break;
        case spot: holder = std::make_unique<PropertySpotHolder>(&text, &owner, group, false, common_property_manager_id); break;
        case spot_position_only:
            holder = std::make_unique<PropertySpotHolder>(&text, &owner, group, true, common_property_manager_id);
            break;
        }
        const bool is_spot = c.kind == spot || c.kind == spot_position_only;
        auto placed = [&] { return is_spot ? text.position() : control.position(); };
        auto sized = [&] { return is_spot ? text.dimensions() : control.dimensions(); };
        EXPECT_EQ(c.position, placed());
        EXPECT_EQ(c.size, sized());
        // The group must hold the same position as the object, also where nothing was stored: the
        // holder then writes the starting place into the group.
        EXPECT_EQ(korvo::properties::pair_to_string(c.position.x, c.position.y),
                  holder->properties()->property("position")->value());

        holder->set_position({5, 7});
        EXPECT_EQ((P{5, 7}), placed()) << "the overlay's moves reach what is bound";
        // A spot's position is relative to its owner, so its origin is 100 + 5 and 200 + 7. The
        // control here has no owner, and its origin is its position.
        EXPECT_EQ((is_spot ? P{105, 207} : P{5, 7}), holder->origin());
        EXPECT_FALSE(holder->is_editable()) << "nothing is picked off the top screen";
    }

    // A control sized by its content has no size until it draws: its own binding keeps
    // that, while a holder made on the common flag gives it the least size.
    for (const bool own_binding : {true, false}) {
        SCOPED_TRACE(own_binding ? "own binding" : "common flag");
        const std::string group = own_binding ? "menu/sized_by_content" : "menu/least_size";
        Control control;
        // The third argument picks the constructor: an id as std::string or the bool flag.
        // Wrapping the id in std::string keeps it from being converted to bool.
        std::unique_ptr<PropertyControlHolder> holder =
            own_binding ? std::make_unique<PropertyControlHolder>(&control, group, std::string(common_property_manager_id))
                        : std::make_unique<PropertyControlHolder>(&control, group, true);
        // The control starts without a size. Bound by id it keeps 0, 0, bound by the flag it gets
        // 50, 50, and the stored dimensions must match the control either way.
        const P size = own_binding ? P{0, 0} : P{50, 50};
        EXPECT_EQ(size, control.dimensions());
        EXPECT_EQ(korvo::properties::pair_to_string(size.x, size.y),
                  holder->properties()->property("dimensions")->value());
    }
}

} // namespace
