// The commands that set the selected place's and position's values from the dialog. The
// dialog writes a value into the data block and calls the one command that copies it into
// the edited place; the place renderers read the places every frame, so nothing else is
// told.
#include "game/editor/editor_interface.h"

#include "game/editor/moveable_point.h"
#include "game/logic/game/game.h"
#include "game/logic/level/dyn_obj_info.h"
#include "game/logic/objects/dynamic_obj.h"
#include "k/math/hue_color.h"

namespace korvo::game::gui {

namespace {

// A geometry value the box refuses is set back in the data block, where the dialog reads it.
void set_angle_or_take_back(logic::ObjBox& box, float& value)
{
    if (!box.set_angle(value))
        value = box.angle();
}

void set_scale_or_take_back(logic::ObjBox& box, float& value)
{
    if (!box.set_scale(value))
        value = box.scale();
}

// The dynamic object as a place binds to it: its id and one position per state. An object
// without states still leaves the place the one position it must have.
logic::DynObjInfo parent_record(const logic::DynamicObj& obj)
{
    logic::DynObjInfo info;
    info.id = obj.id();
    info.states = obj.states();
    if (info.states.empty())
        info.states.emplace_back();
    return info;
}

} // namespace

void EditorInterface::bind_param_members()
{
    EditorCallbacks& c = m_callbacks;
    c.apply_parent_dyn_obj = [this] { apply_parent_dyn_obj(); };
    c.apply_point = [this] { apply_point(); };
    c.apply_position_name = [this] { apply_position_name(); };
    c.apply_position_active = [this] { apply_position_active(); };
    c.apply_place_data_flag = [this] { apply_place_data_flag(); };
    c.apply_place_flag = [this] { apply_place_flag(); };
    c.apply_everpresent = [this] { apply_everpresent(); };
    c.apply_place_data_value = [this] { apply_place_data_value(); };
    c.apply_mirror_x = [this] { apply_mirror_x(); };
    c.apply_mirror_y = [this] { apply_mirror_y(); };
    c.apply_colourise = [this] { apply_colourise(); };
    c.apply_brightness = [this] { apply_brightness(); };
    c.apply_contrast = [this] { apply_contrast(); };
    c.apply_saturation = [this] { apply_saturation(); };
    c.apply_hue = [this] { apply_hue(); };
    c.apply_alpha = [this] { apply_alpha(); };
    c.apply_angle = [this] { apply_angle(); };
    c.apply_scale = [this] { apply_scale(); };
    c.apply_third_box_scale = [this] { apply_third_box_scale(); };
    c.update_box_corners = [this] { update_box_corners(); };
    c.apply_shadow_alpha = [this] { apply_shadow_alpha(); };
    c.apply_shadow_angle = [this] { apply_shadow_angle(); };
    c.apply_shadow_scale = [this] { apply_shadow_scale(); };
}

void EditorInterface::edit_selected_place(ParamSnapshot snapshot, const std::function<void(logic::Place&)>& write)
{
    // The document is recorded even when nothing is selected or the value is the same.
    if (snapshot == ParamSnapshot::first)
        m_places.save_state();
    if (m_it_sel_place == m_places.places().end())
        return;
    write(*m_it_sel_place);
}

void EditorInterface::edit_selected_position(ParamSnapshot snapshot, const std::function<void(logic::Position&)>& write)
{
    edit_selected_place(snapshot, [&](logic::Place& place) {
        if (logic::Position* position = current_position(place, game()))
            write(*position);
    });
}

// ---- the place's own values ----

void EditorInterface::apply_parent_dyn_obj()
{
    if (m_it_sel_place == m_places.places().end())
        return;
    m_places.save_state();
    logic::Place& place = *m_it_sel_place;
    std::string& id = m_callbacks.parent_dyn_obj_id;
    if (id.empty()) {
        place.set_parent_dyn_obj(nullptr);
        return;
    }
    if (const std::shared_ptr<logic::DynamicObj> parent = game().dyn_obj(id)) {
        const logic::DynObjInfo record = parent_record(*parent);
        place.set_parent_dyn_obj(&record);
    } else {
        // No such object in the level: the place keeps its parent and the dialog its field empty.
        id.clear();
    }
}

void EditorInterface::apply_place_data_flag()
{
    edit_selected_place(ParamSnapshot::first,
                        [this](logic::Place& p) { p.m_obj_creation_data.flag = m_callbacks.place_data_flag; });
}

void EditorInterface::apply_place_data_value()
{
    edit_selected_place(ParamSnapshot::first,
                        [this](logic::Place& p) { p.m_obj_creation_data.number = m_callbacks.place_data_value; });
}

void EditorInterface::apply_place_flag()
{
    edit_selected_place(ParamSnapshot::first, [this](logic::Place& p) { p.first_flag = m_callbacks.place_flag; });
}

void EditorInterface::apply_everpresent()
{
    edit_selected_place(ParamSnapshot::first,
                        [this](logic::Place& p) { p.everpresent = m_callbacks.obj_everpresent != 0; });
}

// ---- the current position's point, name and flag ----

void EditorInterface::apply_point()
{
    // The working point only: the point the position was loaded with stays for saving.
    edit_selected_position(ParamSnapshot::first, [this](logic::Position& p) { p.point = m_callbacks.point; });
}

void EditorInterface::apply_position_name()
{
    edit_selected_position(ParamSnapshot::first, [this](logic::Position& p) { p.set_name(m_callbacks.position_name); });
}

void EditorInterface::apply_position_active()
{
    edit_selected_position(ParamSnapshot::first,
                           [this](logic::Position& p) { p.active = m_callbacks.position_active != 0; });
}

// ---- the image box ----

void EditorInterface::apply_mirror_x()
{
    edit_selected_position(ParamSnapshot::first,
                           [this](logic::Position& p) { p.image_box.mirror_x = m_callbacks.mirror_x != 0; });
}

void EditorInterface::apply_mirror_y()
{
    edit_selected_position(ParamSnapshot::first,
                           [this](logic::Position& p) { p.image_box.mirror_y = m_callbacks.mirror_y != 0; });
}

void EditorInterface::apply_colourise()
{
    // Switching the tint on or off tints with the hue the dialog holds now.
    edit_selected_position(ParamSnapshot::none, [this](logic::Position& p) {
        p.image_box.colourise = m_callbacks.colourise != 0;
        p.image_box.tint = math::hue_to_color(m_callbacks.hue);
    });
}

void EditorInterface::apply_hue()
{
    edit_selected_position(ParamSnapshot::none, [this](logic::Position& p) {
        p.image_box.hue_shift = m_callbacks.hue;
        p.image_box.tint = math::hue_to_color(m_callbacks.hue);
    });
}

void EditorInterface::apply_brightness()
{
    edit_selected_position(ParamSnapshot::none,
                           [this](logic::Position& p) { p.image_box.brightness = m_callbacks.brightness; });
}

void EditorInterface::apply_contrast()
{
    edit_selected_position(ParamSnapshot::none,
                           [this](logic::Position& p) { p.image_box.contrast = m_callbacks.contrast; });
}

void EditorInterface::apply_saturation()
{
    edit_selected_position(ParamSnapshot::none,
                           [this](logic::Position& p) { p.image_box.saturation = m_callbacks.saturation; });
}

void EditorInterface::apply_alpha()
{
    edit_selected_position(ParamSnapshot::none,
                           [this](logic::Position& p) { p.image_box.alpha_factor = m_callbacks.alpha; });
}

void EditorInterface::apply_angle()
{
    edit_selected_position(ParamSnapshot::none,
                           [this](logic::Position& p) { set_angle_or_take_back(p.image_box, m_callbacks.angle); });
}

void EditorInterface::apply_scale()
{
    edit_selected_position(ParamSnapshot::none,
                           [this](logic::Position& p) { set_scale_or_take_back(p.image_box, m_callbacks.scale); });
}

void EditorInterface::apply_third_box_scale()
{
    edit_selected_position(ParamSnapshot::none, [this](logic::Position& p) {
        set_scale_or_take_back(p.third_box, m_callbacks.third_box_scale);
    });
}

void EditorInterface::update_box_corners()
{
    edit_selected_position(ParamSnapshot::none, [](logic::Position& p) {
        p.image_box.update_corners();
        p.shadow_box.update_corners();
    });
}

// ---- the shadow box ----

void EditorInterface::apply_shadow_alpha()
{
    edit_selected_position(ParamSnapshot::none,
                           [this](logic::Position& p) { p.shadow_box.alpha_factor = m_callbacks.shadow_alpha; });
}

void EditorInterface::apply_shadow_angle()
{
    edit_selected_position(ParamSnapshot::none, [this](logic::Position& p) {
        set_angle_or_take_back(p.shadow_box, m_callbacks.shadow_angle);
    });
}

void EditorInterface::apply_shadow_scale()
{
    edit_selected_position(ParamSnapshot::none, [this](logic::Position& p) {
        set_scale_or_take_back(p.shadow_box, m_callbacks.shadow_scale);
    });
}

} // namespace korvo::game::gui
