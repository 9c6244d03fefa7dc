// A person's description: which nodes describe a person, what is read for dialog and
// image persons, the task list it hands out, and its saved record.
#include <gtest/gtest.h>

#include <string>

#include "game/logic/persons/person_params.h"
#include "game/logic/tasklist/task_list.h"
#include "k/exception.h"
#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "data_access/xml_document.h"
#include "base/log_capture.h"

namespace korvo::game::logic {

// A list of no elements: what matters here is how it is made, sized and saved.
class FakePersonTaskList : public TaskList {
public:
    // The group 0 size starts at -1, a value no test here expects, so a 4, 0 or 5 found later must
    // have been set after construction.
    FakePersonTaskList() : TaskList(task_list_type_titles) { set_output_group_0_size(-1); }
    std::uint32_t elements_num() const override { return 0; }
    int element_objs_num(std::uint32_t) const override { return 0; }
    std::shared_ptr<TaskElementBase> element_data(std::uint32_t) const override { return {}; }
    ConditionsChecker* element_availability_stats(std::uint32_t) override { return nullptr; }
    std::vector<std::uint32_t> elements_for_obj(const MaterialObj&) const override { return {}; }
    int on_obj_taken(const MaterialObj&) override { return task_element_id_none; }
    StrDup element_id(std::uint32_t) const override { return {}; }
    PersonTaskListKind kind = PersonTaskListKind::titles;
    std::string node_path;
};
// The record round trip needs this: load has to build this very class again, or the cast back to
// FakePersonTaskList gives null.
KORVO_REGISTER_FACTORY(FakePersonTaskList);

namespace {

// Written without the root element. Log messages about missing values use it in this form, while
// the path handed to the list factory has "root/" in front of it.
const std::string key = "level/persons/person_0";

// The list factory is set through a free function and so would outlast a single test. The fixture
// puts its own in place before each test and an empty one afterwards.
class PersonParamsTest : public ::testing::Test {
protected:
    PersonParamsTest()
    {
        // The lambda captures this, so it must not stay installed once the fixture is gone; the
        // destructor sees to that. It notes kind and path in the list and keeps the same pointer
        // in made, so a test can compare what the person holds with what was built.
        set_person_task_list_factory([this](PersonTaskListKind kind, const engine::XmlDocument&, const std::string& path) {
            auto list = std::make_shared<FakePersonTaskList>();
            list->kind = kind;
            list->node_path = path;
            made = list;
            return list;
        });
    }
    ~PersonParamsTest() override { set_person_task_list_factory({}); }

    // Only the attribute reader gets the text. The document stays empty, which is enough because
    // the fake factory ignores it.
    bool read(const std::string& persons_xml, PersonParams& params)
    {
        engine::XmlAttributesReader reader;
        EXPECT_TRUE(reader.load_from_text("<root><level><persons>" + persons_xml + "</persons></level></root>"));
        return params.load_xml(reader, document, key);
    }

    engine::XmlDocument document;
    // Null until the factory has run, then the list it built last; a second read replaces it.
    std::shared_ptr<FakePersonTaskList> made;
};

TEST_F(PersonParamsTest, OnlyNodesWithAPersonAndSomethingToHandOutAreRead)
{
    // Each row that must be refused lacks just one thing: the node itself, something to hand out,
    // or the image and dialog that make a person. The rows before and after show that the rest of
    // such a description is acceptable.
    struct Case {
        const char* xml;
        bool want;
        const char* why;
    } cases[] = {
        {"<person_1 dialog_before_task_id='d'><bonus_task size='2'/></person_1>", false,
         "person 0 is missing even though person 1 exists"},
        {"<person_0 dialog_before_task_id='d'><bonus_task size='3'/></person_0>", true, "a dialog and a bonus task"},
        {"<person_0 dialog_before_task_id='d'/>", false, "nothing to hand out"},
        {"<person_0 image_path='p.png' lang_xml_path='t' tooltip_position='1;2'><move_params accel_abs='1' "
         "speed_max_abs='2' back_accel_abs='3'/></person_0>",
         false, "an image person without a task"},
        {"<person_0 bonus_task_size='3'><bonus_task size='3'/></person_0>", false, "neither image nor dialog"},
        {"<person_0 dialog_before_task_id='d'><task_list type='groups' output_group='2'/></person_0>", true,
         "a groups task list"},
    };
    for (const Case& c : cases) {
        // A new object per row, so that a dialog id or task read for one row cannot make a later
        // one pass.
        PersonParams params;
        EXPECT_EQ(c.want, read(c.xml, params)) << c.why;
    }
}

TEST_F(PersonParamsTest, DialogPersonSkipsTheImageFields)
{
    PersonParams p;
    // The language path and tooltip position are given on purpose, with values unlike the
    // defaults; otherwise the last two checks could not tell skipped fields from fields that were
    // read.
    ASSERT_TRUE(read("<person_0 dialog_before_task_id='intro' dialog_after_task_success_id='yes' "
                     "dialog_after_task_fail_id='no' disable_dyn_obj_id='door' lang_xml_path='ignored' "
                     "tooltip_position='5;6'><bonus_task size='3'/></person_0>",
                     p));
    EXPECT_TRUE(p.is_dialog_person());
    EXPECT_EQ("intro", p.dialog_before_task_id);
    EXPECT_EQ("yes", p.dialog_after_task_success_id);
    EXPECT_EQ("no", p.dialog_after_task_fail_id);
    EXPECT_EQ(StrDup("door"), p.disable_dyn_obj_id);
    EXPECT_EQ(3, p.bonus_task_size);
    // A bonus task is only a size, so it satisfies load_xml without the list factory being asked
    // for anything.
    EXPECT_EQ(nullptr, p.task_list);
    EXPECT_EQ("", p.lang_xml_path) << "image fields are read only for an image person";
    EXPECT_EQ(math::Vector2I(0, 0), p.tooltip_position);
}

TEST_F(PersonParamsTest, ImagePersonReadsItsLookAndLogsMissingRequiredValues)
{
    // The capture has to begin before the read, because missing values are reported while loading.
    test::LogCapture log;
    PersonParams p;
    // Two values are left out here, the language path and back_accel_abs. Neither makes the read
    // fail: each is logged with its full path, and the missing acceleration ends up as 0.
    ASSERT_TRUE(read("<person_0 image_path='skin/cat.png' tooltip_position='12;-4'>"
                     "<move_params accel_abs='100' speed_max_abs='250.5'/><bonus_task size='1'/></person_0>",
                     p));
    EXPECT_FALSE(p.is_dialog_person());
    EXPECT_EQ("skin/cat.png", p.image_path);
    EXPECT_EQ(math::Vector2I(12, -4), p.tooltip_position);
    EXPECT_EQ((MovementParams{100.0f, 250.5f, 0.0f}), p.move_params);
    const std::string text = log.text();
    EXPECT_NE(std::string::npos, text.find("Not exists value for: " + key + "/@lang_xml_path")) << text;
    EXPECT_NE(std::string::npos, text.find("Not exists value for: " + key + "/move_params/@back_accel_abs")) << text;
}

TEST_F(PersonParamsTest, TaskListsComeFromTheFactoryWithTheirOutputGroup)
{
    PersonParams p;
    ASSERT_TRUE(read("<person_0 dialog_before_task_id='d'><task_list type='titles' output_group='4' "
                     "title_key='person/list'/></person_0>",
                     p));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(made, p.task_list);
    EXPECT_EQ(PersonTaskListKind::titles, made->kind);
    EXPECT_EQ("root/" + key + "/task_list", made->node_path);
    // The factory above never sets the size, so this 4 shows that loading copies output_group into
    // the list it was given, over the initial -1.
    EXPECT_EQ(4, made->output_group_0_size());
    EXPECT_EQ("person/list", p.title_key);

    test::LogCapture log;
    PersonParams q;
    // From here on made points to the second list. Without output_group the list is still
    // accepted, but its size becomes 0 instead of keeping -1.
    ASSERT_TRUE(read("<person_0 dialog_before_task_id='d'><task_list type='titles'/></person_0>", q));
    EXPECT_EQ(0, made->output_group_0_size());
    EXPECT_NE(std::string::npos, log.text().find("Not exists value for: " + key + "/task_list/@output_group"))
        << log.text();

    PersonParams r;
    // An unsupported kind is not reported by a false result but by an exception. ADD_FAILURE is
    // reached only if read returns normally.
    try {
        read("<person_0 dialog_before_task_id='d'><task_list type='pairs'/></person_0>", r);
        ADD_FAILURE() << "a pairs list must fail the level";
    } catch (const korvo::Exception& e) {
        EXPECT_STREQ("NOT IMPLEMENTED", e.what());
    }
}

TEST_F(PersonParamsTest, RecordRoundTripsAndVersionZeroHasNoDisabledObject)
{
    // Image and dialog values are filled together, although reading XML gives a dialog person no
    // image fields. The record does not depend on the kind of person, so both sets must come back.
    PersonParams p;
    p.image_path = "cat.png";
    p.lang_xml_path = "persons/cat";
    p.move_params = {1.5f, 2.5f, 3.5f};
    p.tooltip_position = {7, -8};
    p.dialog_before_task_id = "a";
    p.dialog_after_task_success_id = "b";
    p.dialog_after_task_fail_id = "c";
    auto list = std::make_shared<FakePersonTaskList>();
    list->set_output_group_0_size(5);
    p.task_list = list;
    p.title_key = "t";
    p.bonus_task_size = 2;
    p.disable_dyn_obj_id = StrDup("door");

    std::string bytes;
    {
        io::MemStream out;
        p.save(out);
        bytes = out.str();
    }
    // The version stands at the front of the record; the older form below is made by changing this
    // byte.
    EXPECT_EQ(1, bytes[0]);
    {
        io::MemStream in(bytes);
        PersonParams back;
        back.load(in);
        EXPECT_FALSE(in.fail());
        EXPECT_EQ(p.image_path, back.image_path);
        EXPECT_EQ(p.lang_xml_path, back.lang_xml_path);
        EXPECT_EQ(p.move_params, back.move_params);
        EXPECT_EQ(p.tooltip_position, back.tooltip_position);
        EXPECT_EQ(p.dialog_before_task_id, back.dialog_before_task_id);
        EXPECT_EQ(p.dialog_after_task_success_id, back.dialog_after_task_success_id);
        EXPECT_EQ(p.dialog_after_task_fail_id, back.dialog_after_task_fail_id);
        EXPECT_EQ(p.title_key, back.title_key);
        EXPECT_EQ(2, back.bonus_task_size);
        EXPECT_EQ(StrDup("door"), back.disable_dyn_obj_id);
        // The loaded list is a new object, so its type and group size are compared rather than the
        // pointers.
        auto back_list = std::dynamic_pointer_cast<FakePersonTaskList>(back.task_list);
        ASSERT_NE(nullptr, back_list);
        EXPECT_EQ(5, back_list->output_group_0_size());
    }
    // Version 0: the same record without its last text.
    std::string old = bytes.substr(0, bytes.size() - (4 + 4));
    // The version must drop together with the eight bytes cut off above, the four letters of
    // "door" and four stored with them. Left at 1, load would look for a text that is no longer
    // there.
    old[0] = 0;
    io::MemStream in(old);
    PersonParams back;
    // Filled beforehand so that load has to clear it. A loader that merely skipped the field for
    // version 0 would leave "stale" behind and fail the last check.
    back.disable_dyn_obj_id = StrDup("stale");
    back.load(in);
    EXPECT_FALSE(in.fail());
    EXPECT_EQ("c", back.dialog_after_task_fail_id);
    EXPECT_EQ(StrDup(), back.disable_dyn_obj_id);
}

}  // namespace
}  // namespace korvo::game::logic
