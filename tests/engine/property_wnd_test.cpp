// The property window's host with a recording window standing in for the module: the
// groups and holder counts the callback keeps in step with the managers, copying and
// deleting groups, the fan-outs to the registered providers, the remembered text, the
// registry's notices, and the preview store.
#include "engine/properties/property_holders.h"
#include "engine/properties/property_registry.h"
#include "engine/properties/property_tree.h"
#include "engine/properties/property_wnd.h"
#include "recording_property_wnd.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace korvo::engine;
using korvo::properties::Properties;
using korvo::properties::PropertyHolder;
using korvo::properties::PropertyManager;

// The module entry is a plain function that can capture nothing, so the window reaches it through
// this pointer. Null plays the part of a module that is not there.
korvo::test::RecordingPropertyWnd* g_window = nullptr;
korvo::prop_wnd::PropertyWndInterface* recording_entry() { return g_window; }

// Two managers registered on files of a fresh folder, the host made afresh around each
// test and destroyed after it.
struct Host : ::testing::Test {
    // Members are destroyed in reverse order, so the folder outlasts the selecter guard and is
    // still there for managers that save their files as they go.
    korvo::test::TempDir dir;
    PropertyManagerSelecterGuard selecter{std::make_shared<PropertyManagerSelecter>()};
    korvo::test::RecordingPropertyWnd window;

    Host()
    {
        // A host left from elsewhere is removed before the managers are registered, so that it
        // hears nothing of them and attach() begins with a new one.
        PropertyWnd::destroy_instance();
        auto s = PropertyManagerSelecter::instance();
        s->register_property_manager(lang_property_manager_id, (dir / "lang.xml").string());
        s->register_property_manager(common_property_manager_id, (dir / "common.xml").string());
    }
    ~Host() override
    {
        // The host has to go here, while window still exists: on its way out it makes a last call
        // to the window to clear the callback. The members are destroyed after this body.
        PropertyWnd::destroy_instance();
        g_window = nullptr;
    }
    PropertyWnd& attach()
    {
        // The pointer must be set before the entry is handed over, because the host calls the
        // entry right then; "callback set" is already recorded when attach() returns.
        g_window = &window;
        PropertyWnd::instance().set_module_entry(recording_entry);
        return PropertyWnd::instance();
    }
    PropertyWndCallback& callback() { return PropertyWnd::instance().callback(); }
    // Language groups are marked, so that groups of the same name in both managers can be told
    // apart in an expected list.
    std::vector<std::string> group_names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < callback().properties_count(); ++i)
            names.push_back(callback().properties_at(i)->name() + (callback().properties_at(i)->manager() ==
                                                                           lang_property_manager()
                                                                       ? " (lang)"
                                                                       : ""));
        return names;
    }
    // Take window.calls.size() before the action under test and pass it here to get just the calls
    // made since.
    std::vector<std::string> calls_since(std::size_t from)
    {
        return {window.calls.begin() + std::ptrdiff_t(from), window.calls.end()};
    }
};

TEST_F(Host, showing_lists_every_group_once_in_the_order_of_the_ids_and_follows_the_trees)
{
    common_property_manager()->create_properties("menu/b");
    lang_property_manager()->create_properties("menu/a");
    PropertyWnd& wnd = attach();
    EXPECT_EQ(std::vector<std::string>{"callback set"}, window.calls);
    EXPECT_EQ(&callback(), window.callback);

    // Showing fills the list from the managers and starts listening. The second show must replace
    // what the first one built, or groups and notices would come twice.
    wnd.show();
    wnd.hide();
    wnd.show();
    EXPECT_TRUE(wnd.is_shown());
    // "common_property_manager_id" sorts before "lang_property_manager_id".
    EXPECT_EQ((std::vector<std::string>{"menu/b", "menu/a (lang)"}), group_names()) << "rebuilt, not doubled";

    // A listener of each manager once: one change, one notice.
    const std::size_t before = window.calls.size();
    PropertyHolder holder(*common_property_manager(), "menu/b");
    // Creating x by reading it gives no notice. The expected calls hold the new holder, the later
    // change of the value and the new group, but nothing for this line.
    holder.value("x", "1");
    common_property_manager()->properties("menu/b")->property("x")->set_value("2");
    common_property_manager()->create_properties("menu/c");
    EXPECT_EQ((std::vector<std::string>{"holder added menu/b", "value menu/b/x", "added menu/c"}), calls_since(before));
    EXPECT_EQ((std::vector<std::string>{"menu/b", "menu/a (lang)", "menu/c"}), group_names());

    // A group named twice goes wholly with one removal, the others keep their order.
    Properties* b = common_property_manager()->properties("menu/b");
    // Called by hand, this lists menu/b a second time. The one removal that follows must clear
    // both entries, although the manager still has the group.
    callback().on_properties_added(*b);
    callback().on_properties_removed(*b);
    EXPECT_EQ((std::vector<std::string>{"menu/a (lang)", "menu/c"}), group_names());
    // Two groups are left at 0 and 1, so index 2 is the first one past the end and must throw.
    EXPECT_THROW(callback().properties_at(2), std::out_of_range);
}

TEST_F(Host, a_group_has_holders_while_one_lives)
{
    PropertyWnd& wnd = attach();
    Properties* group = common_property_manager()->create_properties("menu/g");
    // The first holder exists before the window listens, so just the refresh in show() can count
    // it. The second arrives by notice, and the count goes 1, 2, 1, 0.
    auto first = std::make_unique<PropertyHolder>(*common_property_manager(), "menu/g");
    wnd.show();
    EXPECT_TRUE(callback().has_holders(group)) << "counted by the refresh";
    auto second = std::make_unique<PropertyHolder>(*common_property_manager(), "menu/g");
    first.reset();
    EXPECT_TRUE(callback().has_holders(group));
    second.reset();
    EXPECT_FALSE(callback().has_holders(group));
    EXPECT_EQ("holder removed menu/g", window.calls.back());
}

TEST_F(Host, copying_a_path_takes_the_groups_below_it_and_keeps_language_groups_in_their_file)
{
    PropertyManager& common = *common_property_manager();
    PropertyManager& lang = *lang_property_manager();
    // Each holder here is a temporary that ends with its statement. What it created stays in the
    // manager, so the tree is complete before the host lists it.
    PropertyHolder(common, "menu/a").value("position", "1; 2");
    PropertyHolder(common, "menu/a/x").value("color", "1; 2; 3");
    PropertyHolder(common, "menu/ab").value("position", "9; 9");
    PropertyHolder(lang, "menu/a/text").value("font", "big");
    PropertyHolder(common, "menu/b").value("position", "5; 5");
    PropertyWnd& wnd = attach();
    wnd.show();

    callback().copy_properties("menu/a", "menu/b");

    struct Case {
        PropertyManager* manager;
        const char* group;
        const char* property;
        const char* value; // null: no such property
    };
    // Below the source path the rest of the name is kept: menu/a/x becomes menu/b/x. A group is
    // copied within its own manager, so the font appears in lang and must not appear in common.
    const Case cases[] = {
        {&common, "menu/b", "position", "1; 2"}, // an existing property takes the source's text
        {&common, "menu/b/x", "color", "1; 2; 3"},
        {&lang, "menu/b/text", "font", "big"},
        {&common, "menu/b/text", "font", nullptr},
        {&common, "menu/bb", "position", nullptr}, // menu/ab is not below menu/a
        {&common, "menu/a", "position", "1; 2"}, // the source stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        // A missing group and a missing property both end as a null property, so one check covers
        // both kinds of absence.
        Properties* group = c.manager->properties(c.group);
        auto* property = group ? group->property(c.property) : nullptr;
        if (!c.value) {
            EXPECT_EQ(nullptr, property);
            continue;
        }
        ASSERT_NE(nullptr, property);
        EXPECT_EQ(c.value, property->value());
    }

    callback().delete_properties("menu/a/x");
    EXPECT_EQ(nullptr, common.properties("menu/a/x"));
    // Deleting must reach the callback's list as well as the manager, or the list would go on
    // holding a pointer to a group that is gone.
    const auto names = group_names();
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "menu/a/x"));
}

TEST_F(Host, the_providers_answer_in_the_order_they_were_added)
{
    PropertyWnd& wnd = attach();
    std::vector<std::string> heard;
    // A listener is a pair of functions: the first adds its commands to a shared list, the second
    // runs a command. The returned number is the handle for removing the pair.
    const int first = wnd.add_listener(
        [](const std::string& a, const std::string& b, std::vector<std::string>& out) { out.push_back("Recalc " + a + b); },
        [&](const std::string& a, const std::string&, const std::string&, const std::string&) { heard.push_back("1 " + a); });
    wnd.add_listener([](const std::string&, const std::string&, std::vector<std::string>& out) { out.push_back("Other"); },
                     [&](const std::string& a, const std::string&, const std::string&, const std::string&) {
                         heard.push_back("2 " + a);
                     });
    EXPECT_EQ((std::vector<std::string>{"Recalc gp", "Other"}), callback().query_commands("g", "p"));
    EXPECT_EQ((std::vector<std::string>{"Recalc gp", "Other"}), callback().query_commands("g", "p"))
        << "the answers of one query only";
    // A command goes to all registered listeners, not to the first that takes it, and they hear it
    // in the order they were added.
    callback().run_command("go", "", "", "");
    EXPECT_EQ((std::vector<std::string>{"1 go", "2 go"}), heard);

    wnd.remove_listener(first);
    EXPECT_EQ(std::vector<std::string>{"Other"}, callback().query_commands("g", "p"));
    EXPECT_TRUE(callback().query_texts("anything").empty()) << "the program adds no single listener";

    // A single listener answers for texts and not for a group and property. query_texts() reaches
    // its first function and send_texts() its second.
    const int single = wnd.add_single_listener(
        [](const std::string& t, std::vector<std::string>& out) { out.push_back(t + "!"); },
        [&](const std::string& a, const std::string& b) { heard.push_back(a + b); });
    EXPECT_NE(first, single) << "one counter for both kinds";
    EXPECT_EQ(std::vector<std::string>{"x!"}, callback().query_texts("x"));
    callback().send_texts("a", "b");
    EXPECT_EQ("ab", heard.back());
}

TEST_F(Host, a_remembered_text_reaches_the_module_when_it_comes_and_at_once_after)
{
    // No module is attached yet, so the host has to keep this text. It is delivered directly after
    // the callback has been set, ahead of the later "after".
    PropertyWnd::instance().remember_text("before");
    PropertyWnd& wnd = attach();
    wnd.remember_text("");
    wnd.remember_text("after");
    EXPECT_EQ((std::vector<std::string>{"callback set", "text before", "text after"}), window.calls);

    // Without a module nothing is asked of anyone.
    PropertyWnd::destroy_instance();
    EXPECT_EQ("callback cleared", window.calls.back());
    // With the pointer null the entry returns no window. show() must then leave the host not
    // shown, and selection() must report false.
    g_window = nullptr;
    PropertyWnd& bare = PropertyWnd::instance();
    bare.set_module_entry(recording_entry);
    bare.show();
    EXPECT_FALSE(bare.is_shown());
    std::vector<Properties*> selected;
    EXPECT_FALSE(bare.selection(selected));
}

TEST_F(Host, the_registry_tells_the_module_of_managers_and_their_groups_go_with_them)
{
    auto selecter = PropertyManagerSelecter::instance();
    selecter->unregister_property_manager(lang_property_manager_id); // before any host: no notice
    PropertyWnd& wnd = attach();
    const std::string lang_file = (dir / "lang.xml").string();
    selecter->register_property_manager(lang_property_manager_id, lang_file);
    // This is the one group in both managers, since common has none, so the count of 1 below
    // stands for it alone.
    lang_property_manager()->create_properties("menu/t");
    wnd.show();
    ASSERT_EQ(1, callback().properties_count());

    const std::size_t before = window.calls.size();
    selecter->unregister_property_manager(lang_property_manager_id);
    // The notice names the file and not the id. It is also the only call: the groups leave the
    // list without a removal notice for each.
    EXPECT_EQ(std::vector<std::string>{"manager unregistered " + lang_file}, calls_since(before));
    EXPECT_EQ(0, callback().properties_count()) << "no group of a gone manager stays listed";
    // Counting back two from the end means that exactly one call was recorded between the
    // registration and the removal.
    EXPECT_EQ("manager registered " + lang_file, window.calls[before - 2]);
}

// A filled rectangle of one colour.
struct Box : PropertyWndPreview {
    Box(int x_, int y_, int w, int h, std::uint8_t shade_) : at_x(x_), at_y(y_), w(w), h(h), shade(shade_) {}
    int x() const override { return at_x; }
    int y() const override { return at_y; }
    int width() const override { return w; }
    int height() const override { return h; }
    // Pixels are four bytes wide, and just the first byte of each is set. The box's own position
    // is not added, so x0 and y0 must include it already, and nothing is clipped to the buffer.
    void draw(std::uint8_t* pixels, int, int, int row_bytes, int x0, int y0) const override
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[(y0 + y) * row_bytes + (x0 + x) * 4] = shade;
    }
    int at_x, at_y, w, h;
    std::uint8_t shade;
};

TEST_F(Host, previews_are_measured_and_drawn_by_the_entries_their_mask_picks)
{
    attach();
    EXPECT_EQ(0, callback().render_preview("logo", nullptr, 0, ~0u)) << "no store";
    PropertyWndInfoHolder::create();
    // The store is a single shared instance. The guard destroys it even when an ASSERT leaves the
    // test early, so the next test starts without one.
    struct StoreGuard {
        ~StoreGuard() { PropertyWndInfoHolder::destroy(); }
    } guard;
    PropertyWndInfoHolder& store = *PropertyWndInfoHolder::instance();
    store.add_preview("logo", 1, std::make_shared<Box>(1, 0, 2, 2, 10));
    store.add_preview("logo", 2, std::make_shared<Box>(0, 1, 4, 2, 20));
    store.add_preview_of("menu/a", "position", common_property_manager_id, 1, std::make_shared<Box>(0, 0, 3, 1, 30));

    struct Case {
        std::uint32_t mask;
        int width, height; // -1: outputs untouched
    };
    // The size runs from 0 to the farthest edge of the picked boxes. Mask 1 gives 1 + 2 = 3 by 2,
    // mask 2 gives 4 by 1 + 2 = 3, and mask 3 takes the larger of each, 4 by 3. Mask 4 picks
    // nothing.
    for (const Case& c : {Case{1, 3, 2}, Case{2, 4, 3}, Case{3, 4, 3}, Case{4, -1, -1}}) {
        SCOPED_TRACE(c.mask);
        // No real result is negative, so an output still at -1 shows that it was not written.
        int w = -1, h = -1, row = -1, format = -1;
        callback().preview_size("logo", &w, &h, &row, &format, c.mask);
        EXPECT_EQ(c.width, w);
        EXPECT_EQ(c.height, h);
        EXPECT_EQ(c.width < 0 ? -1 : c.width * 4, row);
        EXPECT_EQ(c.width < 0 ? -1 : PropertyWndInfoHolder::preview_format, format);
    }

    // 4 pixels of 4 bytes in 3 rows make 48 bytes. They start as 0xff, so the 0 found later at the
    // first byte proves that rendering clears the buffer before drawing.
    std::vector<std::uint8_t> pixels(4 * 4 * 3, 0xff);
    // A buffer one byte short is refused with 0. With room enough the result is the number of
    // bytes used, 48.
    EXPECT_EQ(0, callback().render_preview("logo", pixels.data(), int(pixels.size()) - 1, 3)) << "too small";
    ASSERT_EQ(48, callback().render_preview("logo", pixels.data(), int(pixels.size()), 3));
    EXPECT_EQ(0, pixels[0]) << "nothing drawn there";
    // Byte 4 is the pixel at x 1, y 0, which just the first box covers. Byte 20 is x 1, y 1, where
    // both boxes lie and the one added later wins.
    EXPECT_EQ(10, pixels[4]) << "the first box";
    EXPECT_EQ(20, pixels[1 * 16 + 4]) << "the second box over it";

    // The keyed entries are found through the file of their manager.
    int w = -1;
    // The caller gives a file path, while the entry was added under a manager id, so the registry
    // has to match the two. Outputs that are not wanted may be null.
    callback().preview_size_of("menu/a", "position", (dir / "common.xml").c_str(), &w, nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(3, w);
    store.remove_preview_of("menu/a", "position", common_property_manager_id);
    EXPECT_EQ(nullptr, store.entries_of("menu/a", "position", common_property_manager_id));
    store.remove_preview("logo");
    // The buffer that was large enough before now gives 0, so the result comes from the removed
    // entry and not from the size.
    EXPECT_EQ(0, callback().render_preview("logo", pixels.data(), int(pixels.size()), 3));
}

} // namespace
