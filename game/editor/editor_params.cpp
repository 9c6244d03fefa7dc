// The commands that set the selected place's and position's values from the dialog. The
// dialog writes a value into the data block and calls the one command that copies it into
// the edited place; the place renderers read the places every frame, so nothing else is
// told.
#include "game/editor/editor_params.h"

#include "game/editor/editor_select.h"

#include "game/editor/moveable_point.h"
#include "game/logic/game/game.h"
#include "game/logic/level/dyn_obj_info.h"
#include "game/logic/objects/dynamic_obj.h"
#include "k/math/hue_color.h"

#include <optional>

namespace korvo::game::editor {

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

// The image box copied with C and pasted with V, for the whole run.
std::optional<logic::ObjBox>& clipboard()
{
    static std::optional<logic::ObjBox> box;
    return box;
}

} // namespace

void EditorParams::bind(EditorCallbacks& c)
{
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

void EditorParams::edit_selected_place(ParamSnapshot snapshot, const std::function<void(logic::Place&)>& write)
{
    // The document is recorded even when nothing is selected or the value is the same.
    if (snapshot == ParamSnapshot::first)
        m_context.places.save_state();
    if (m_selection.has_selection())
        write(*m_selection.selected());
}

void EditorParams::edit_selected_position(ParamSnapshot snapshot, const std::function<void(logic::Position&)>& write)
{
    edit_selected_place(snapshot, [&](logic::Place& place) {
        if (logic::Position* position = current_position(place, m_context.game()))
            write(*position);
    });
}

// ---- the place's own values ----

void EditorParams::apply_parent_dyn_obj()
{
    if (!m_selection.has_selection())
        return;
    m_context.places.save_state();
    logic::Place& place = *m_selection.selected();
    std::string& id = m_context.callbacks.parent_dyn_obj_id;
    if (id.empty()) {
        place.set_parent_dyn_obj(nullptr);
        return;
    }
    if (const std::shared_ptr<logic::DynamicObj> parent = m_context.game().dyn_obj(id)) {
        const logic::DynObjInfo record = parent_record(*parent);
        place.set_parent_dyn_obj(&record);
    } else {
        // No such object in the level: the place keeps its parent and the dialog its field empty.
        id.clear();
    }
}

void EditorParams::apply_place_data_flag()
{
    edit_selected_place(ParamSnapshot::first,
                        [this](logic::Place& p) { p.m_obj_creation_data.flag = m_context.callbacks.place_data_flag; });
}

void EditorParams::apply_place_data_value()
{
    edit_selected_place(ParamSnapshot::first,
                        [this](logic::Place& p) { p.m_obj_creation_data.number = m_context.callbacks.place_data_value; });
}

void EditorParams::apply_place_flag()
{
    edit_selected_place(ParamSnapshot::first, [this](logic::Place& p) { p.first_flag = m_context.callbacks.place_flag; });
}

void EditorParams::apply_everpresent()
{
    edit_selected_place(ParamSnapshot::first,
                        [this](logic::Place& p) { p.everpresent = m_context.callbacks.obj_everpresent != 0; });
}

// ---- the current position's point, name and flag ----

void EditorParams::apply_point()
{
    // The working point only: the point the position was loaded with stays for saving.
    edit_selected_position(ParamSnapshot::first, [this](logic::Position& p) { p.point = m_context.callbacks.point; });
}

void EditorParams::apply_position_name()
{
    edit_selected_position(ParamSnapshot::first, [this](logic::Position& p) { p.set_name(m_context.callbacks.position_name); });
}

void EditorParams::apply_position_active()
{
    edit_selected_position(ParamSnapshot::first,
                           [this](logic::Position& p) { p.active = m_context.callbacks.position_active != 0; });
}

// ---- the image box ----

void EditorParams::apply_mirror_x()
{
    edit_selected_position(ParamSnapshot::first,
                           [this](logic::Position& p) { p.image_box.mirror_x = m_context.callbacks.mirror_x != 0; });
}

void EditorParams::apply_mirror_y()
{
    edit_selected_position(ParamSnapshot::first,
                           [this](logic::Position& p) { p.image_box.mirror_y = m_context.callbacks.mirror_y != 0; });
}

void EditorParams::apply_colourise()
{
    // Switching the tint on or off tints with the hue the dialog holds now.
    edit_selected_position(ParamSnapshot::none, [this](logic::Position& p) {
        p.image_box.colourise = m_context.callbacks.colourise != 0;
        p.image_box.tint = math::hue_to_color(m_context.callbacks.hue);
    });
}

void EditorParams::apply_hue()
{
    edit_selected_position(ParamSnapshot::none, [this](logic::Position& p) {
        p.image_box.hue_shift = m_context.callbacks.hue;
        p.image_box.tint = math::hue_to_color(m_context.callbacks.hue);
    });
}

void EditorParams::apply_brightness()
{
    edit_selected_position(ParamSnapshot::none,
                           [this](logic::Position& p) { p.image_box.brightness = m_context.callbacks.brightness; });
}

void EditorParams::apply_contrast()
{
    edit_selected_position(ParamSnapshot::none,
                           [this](logic::Position& p) { p.image_box.contrast = m_context.callbacks.contrast; });
}

void EditorParams::apply_saturation()
{
    edit_selected_position(ParamSnapshot::none,
                           [this](logic::Position& p) { p.image_box.saturation = m_context.callbacks.saturation; });
}

void EditorParams::apply_alpha()
{
    edit_selected_position(ParamSnapshot::none,
                           [this](logic::Position& p) { p.image_box.alpha_factor = m_context.callbacks.alpha; });
}

void EditorParams::apply_angle()
{
    edit_selected_position(ParamSnapshot::none,
                           [this](logic::Position& p) { set_angle_or_take_back(p.image_box, m_context.callbacks.angle); });
}

void EditorParams::apply_scale()
{
    edit_selected_position(ParamSnapshot::none,
                           [this](logic::Position& p) { set_scale_or_take_back(p.image_box, m_context.callbacks.scale); });
}

void EditorParams::apply_third_box_scale()
{
    edit_selected_position(ParamSnapshot::none, [this](logic::Position& p) {
        set_scale_or_take_back(p.third_box, m_context.callbacks.third_box_scale);
    });
}

void EditorParams::update_box_corners()
{
    edit_selected_position(ParamSnapshot::none, [](logic::Position& p) {
        p.image_box.update_corners();
        p.shadow_box.update_corners();
    });
}

// ---- the shadow box ----

void EditorParams::apply_shadow_alpha()
{
    edit_selected_position(ParamSnapshot::none,
                           [this](logic::Position& p) { p.shadow_box.alpha_factor = m_context.callbacks.shadow_alpha; });
}

void EditorParams::apply_shadow_angle()
{
    edit_selected_position(ParamSnapshot::none, [this](logic::Position& p) {
        set_angle_or_take_back(p.shadow_box, m_context.callbacks.shadow_angle);
    });
}

void EditorParams::apply_shadow_scale()
{
    edit_selected_position(ParamSnapshot::none, [this](logic::Position& p) {
        set_scale_or_take_back(p.shadow_box, m_context.callbacks.shadow_scale);
    });
}

// ---- the keys ----

void EditorParams::copy_box()
{
    if (!m_selection.has_selection())
        return;
    if (const logic::Position* position = current_position(*m_selection.selected(), m_context.game()))
        clipboard() = position->image_box;
}

void EditorParams::paste_box()
{
    // The snapshot comes first even when there is nothing to paste.
    m_context.places.save_state();
    if (!m_selection.has_selection() || !clipboard())
        return;
    if (logic::Position* position = current_position(*m_selection.selected(), m_context.game()))
        position->image_box = *clipboard();
    m_selection.refresh();
}

void EditorParams::set_everpresent_for_all(bool everpresent)
{
    m_context.places.save_state();
    for (logic::Place& place : m_context.places.places())
        place.everpresent = everpresent;
    m_selection.select(m_selection.selected());
}

void EditorParams::confirm_clear_everpresent()
{
    if (ask_yes_no("Обнулить всем точкам obj_everpresent ?"))
        set_everpresent_for_all(false);
}

const logic::ObjBox* EditorParams::box_clipboard() { return clipboard() ? &*clipboard() : nullptr; }

void EditorParams::clear_box_clipboard() { clipboard().reset(); }

} // namespace korvo::game::editor
