/*
 * Moves a list of task elements between the level's XML, the saved stream and memory, and tests it
 * against the object catalogue. Bare title keys, from XML or from older saves, go through
 * title_element, so they end up as the same kind of element. The readers return early on a missing
 * node or a failed stream. The score-group step works on the places, not on the list, so the
 * places must already have their object names when it runs.
 */
#include "game/logic/tasks/titles_data.h"

#include "game/logic/data/xml_values.h"
#include "game/logic/level/record_io.h"
#include "k/log.h"
#include "k/io/file.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/profiler.h"
#include "data_access/xml_document.h"

namespace korvo::game::logic {

namespace {

TaskElementPtr title_element(std::string title_key)
{
    auto element = std::make_shared<TaskElementObjByTitle>();
    element->set_title_key(std::move(title_key));
    return element;
}

std::string attribute_text(const engine::xml::Node& node, std::string_view name, bool& found)
{
    // The flag tells a missing attribute from an empty one, since both give an empty string; an
    // empty "title_key" therefore still makes an element.
    const engine::XmlAttribute* a = node.attribute(name);
    found = a != nullptr;
    return a ? korvo::narrow(a->value()) : std::string();
}

} // namespace

void fill_task_elements(const engine::XmlDocument& document, const std::string& node_path, TaskElements& elements)
{
    elements.clear();
    engine::xml::NodePtr node = document.find_node(node_path);
    if (!node)
        return;
    // The numbering must have no gap: with "obj0", "obj1" and "obj3" the loop stops at 2 and
    // "obj3" is not read.
    for (int i = 0;; ++i) {
        engine::xml::NodePtr numbered_child = node->find_child(numbered("obj", i));
        if (!numbered_child)
            break;
        elements.push_back(title_element(korvo::narrow(numbered_child->text())));
    }
    // The name is compared whole, so the numbered children taken above are not added a second time
    // here.
    for (const engine::xml::NodePtr& child : node->children()) {
        if (!child || child->name() != "obj")
            continue;
        bool found = false;
        std::string key = attribute_text(*child, "title_key", found);
        if (found)
            elements.push_back(title_element(std::move(key)));
    }
    // A separate pass keeps the order by notation: these elements follow all title elements, even
    // when their nodes come first in the document.
    for (const engine::xml::NodePtr& child : node->children()) {
        if (!child || child->name() != "task_element")
            continue;
        TaskElementPtr element = create_task_element(*child);
        if (soft_check(element != nullptr, "task_element"))
            elements.push_back(std::move(element));
    }
}

void write_title_task_elements(io::OStream& out, const TaskElements& elements)
{
    // The reader takes 0 here for the old list of keys, so the form byte must stay non-zero.
    rec::put_u8(out, 1);
    rec::put_i32(out, static_cast<std::int32_t>(elements.size()));
    for (const TaskElementPtr& element : elements)
        io::write_ptr(out, element);
}

void read_title_task_elements(io::IStream& in, TaskElements& elements)
{
    std::uint8_t form = 0;
    if (!rec::get_u8(in, form))
        return;
    if (form == 0) {
        // Older saves kept only the title keys.
        std::vector<std::string> keys;
        rec::get_list(in, keys, 4, [&](std::string& key) { rec::get_string(in, key); });
        for (std::string& key : keys)
            elements.push_back(title_element(std::move(key)));
        return;
    }
    elements.clear();
    std::int32_t count = 0;
    // Each shared element record takes at least a few bytes; the count is checked
    // against what remains before anything is made.
    if (!rec::get_count(in, count, 4))
        return;
    for (std::int32_t i = 0; i < count; ++i) {
        TaskElementPtr element;
        io::read_ptr(in, element);
        // Checked before the push, so a failed read adds no element: if the third of five fails,
        // the list keeps the first two.
        if (rec::in_failed(in))
            return;
        elements.push_back(std::move(element));
    }
}

void save_title_task_elements_xml(engine::XmlDocument& document, const std::string& node_path,
                                  const TaskElements& elements)
{
    engine::xml::NodePtr parent = document.find_node(node_path);
    // An existing node is reused with its children, so saving twice to the same document would add
    // the elements twice.
    if (!parent)
        parent = document.create_node(node_path);
    if (!soft_check(parent != nullptr, "parent"))
        return;
    for (const TaskElementPtr& element : elements) {
        engine::xml::NodePtr child = parent->add_child("task_element");
        if (element && child)
            element->save_xml(*child);
    }
}

bool title_task_elements_correct(const ObjsDataManager& catalogue, const TaskElements& elements)
{
    ProfileScope scope("NecessaryObjectsTitles::is_data_correct");
    for (const TaskElementPtr& element : elements) {
        if (!element)
            continue;
        switch (element->type) {
        case task_element_obj_by_title: {
            // The cast is unchecked and relies on the type value agreeing with the element's real
            // class.
            const auto& title = static_cast<const TaskElementObjByTitle&>(*element);
            bool any = false;
            // One non-item object is enough: a title shared by two items and one non-item passes,
            // a title with items only fails.
            for (const ObjsDataManager::ObjDataPtr& obj : catalogue.objs_data_by_title_key(title.title_key, false, true))
                any = any || (obj && !obj->item);
            if (!any) {
                soft_check_failed("Не найден объект c item = false и title_key = " + title.title_key);
                return false;
            }
            break;
        }
        case task_element_compound_complete: {
            const auto& compound = static_cast<const TaskElementCompoundComplete&>(*element);
            auto presentation = catalogue.presentation_data(compound.presentation_data_id);
            // This has to come before the parts check, which dereferences the presentation.
            if (!soft_check(presentation != nullptr, "objs_data_manager.presentation_exists(presentation_data_id)"))
                return false;
            if (!soft_check(!presentation->compound_out_data.parts.empty(),
                            "presentation_data->compound_out_data.parts.empty()"))
                return false;
            break;
        }
        case task_element_type_invalid:
        case -1:
            soft_check_failed("Wrong task_element.type");
            break;
        default:
            break;
        }
    }
    return true;
}

void apply_title_score_groups(const ObjsDataManager& catalogue, const engine::XmlDocument& document,
                              const std::string& node_path, Places& places)
{
    engine::xml::NodePtr node = document.find_node(node_path);
    if (!node)
        return;
    for_each_scored_obj(*node, "title_key", [&](const std::string& title_key, int score_group) {
        bool placed = false;
        for (Place& place : places) {
            if (is_any_state_contain_title_key(catalogue, place.obj_name(), title_key)) {
                place.m_obj_creation_data.number = score_group;
                placed = true;
                // Stops at the first match, so the order of places decides: if the second and
                // fourth places both have the title, only the second gets the group.
                break;
            }
        }
        if (!placed)
            soft_check_failed("При выставлении score_group из level.xml не найдена точка разметки с объектом с "
                              "title_key = " +
                              title_key + ". Надо по-другому выставлять чтоб он выставился объекту после автогенерации");
    });
}

} // namespace korvo::game::logic
