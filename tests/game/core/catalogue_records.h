/*
 * Turns the catalogue's parsed records into one-line texts, and reads a set of five documents into
 * such texts, so that two ways of reading can be compared as strings. The describe overloads share
 * the small put helpers of records_detail, which give vectors, time keys, events and actions one
 * form. read_records loads each document as a tree or as a flat map, passes it to the record
 * readers and joins what describe returns. Numbers go through a string stream at its default
 * precision, so floats that differ only beyond six significant digits print alike.
 */
#pragma once
// Every field of the catalogue's records as text, one line per record, for tests that
// compare two ways of reading the same files. Fields equal to those of a freshly made
// record are left out of presentations, which carry many.
#include "game/core/objs_data_reader.h"
#include "game/logic/data/light_source_data.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/data/presentation_data.h"

#include <array>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::test {

namespace records_detail {

namespace logic = korvo::game::logic;

// Both vector operators must stay declared above put_if. Argument-dependent lookup does not search
// records_detail for a vector type, so the template finds them by ordinary lookup at the place
// where it is defined.
inline std::ostream& operator<<(std::ostream& out, const korvo::math::Vector2F& v)
{
    return out << v.x << ';' << v.y;
}
inline std::ostream& operator<<(std::ostream& out, const korvo::math::Vector2I& v)
{
    return out << v.x << ';' << v.y;
}

// Keys 0:1 and 2:0.5 come out as "[0:1 2:0.5 ]", with a space after the last pair too; no keys
// give "[]".
inline void put_keys(std::ostream& out, const logic::ValueTimeKeys& keys)
{
    out << '[';
    for (const auto& [time, value] : keys)
        out << time << ':' << value << ' ';
    out << ']';
}

// The type prints as a number, then come the fields of whichever data class the pointer holds. A
// dynamic_cast of a null pointer gives null, so a reaction without event data prints just its
// type.
inline void put_event(std::ostream& out, const logic::ObjReaction& r)
{
    out << " event=" << r.event_type;
    if (auto* e = dynamic_cast<const logic::ObjEventLightingChanged*>(r.event_data.get()))
        out << " lighting_is_on=" << e->lighting_is_on;
    if (auto* e = dynamic_cast<const logic::ObjEventTaskElementComplete*>(r.event_data.get()))
        out << " task_element_id=" << e->task_element_id;
    if (auto* e = dynamic_cast<const logic::ObjEventMiniGameComplete*>(r.event_data.get()))
        out << " mini_game_id=" << e->mini_game_id;
}

inline void put_action(std::ostream& out, const logic::ObjReaction& r)
{
    out << " action=" << r.action_type;
    const logic::ObjActionData* a = r.action_data.get();
    if (auto* d = dynamic_cast<const logic::ObjActionSetState*>(a))
        out << " obj_name=" << d->obj_name << " state_index=" << d->state_index
            << " item_required=" << d->item_required_obj_name;
    if (auto* d = dynamic_cast<const logic::ObjActionData_CursorType*>(a))
        out << " cursor_id=" << d->cursor_id;
    // default_position is printed beside position because the vector alone cannot tell a tooltip
    // placed at 0;0 from one that was given no place.
    if (auto* d = dynamic_cast<const logic::ObjActionTooltip*>(a))
        out << " lang_xml_path=" << d->lang_xml_path << " position=" << d->position
            << " default_position=" << d->default_position << " times_num=" << d->times_num << " dtime=" << d->dtime;
    if (auto* d = dynamic_cast<const logic::ObjActionDataCompoundSetPart*>(a))
        out << " compound=" << d->compound_obj_name << " part_index=" << d->part_index
            << " appear=" << d->need_appear_compound_part_and_disappear_obj << " has_shift=" << d->has_pos_shift_dst
            << " shift=" << d->pos_shift_dst << " moving=" << d->sound_moving_start
            << " appearance=" << d->sound_appearance_start;
    if (auto* d = dynamic_cast<const logic::ObjActionData_PlaySound*>(a))
        out << " sound=" << d->file_path_relative;
    if (auto* d = dynamic_cast<const logic::ObjActionData_RunMiniGame*>(a))
        out << " mini_game_type=" << d->mini_game_type << " mini_game_id=" << d->mini_game_id;
}

// Writes a field only when it differs from the same field of a default-made record. The defaults
// come from the record class itself, so no test text has to repeat them. Both arguments must have
// one type T, which needs == and a stream operator.
template <class T>
void put_if(std::ostream& out, const char* name, const T& value, const T& fresh)
{
    if (!(value == fresh))
        out << ' ' << name << '=' << value;
}

} // namespace records_detail

// Takes the base by reference, so the dynamic type survives and the casts below can add the part
// of the animated, compound or dynamic kind. Fields of the base are printed even when they hold
// their defaults.
inline std::string describe(const korvo::game::logic::ObjData& o)
{
    using namespace records_detail;
    std::ostringstream out;
    out << "kind=" << o.kind << " name=" << o.name << " group=" << o.group << " item=" << o.item
        << " randomable=" << o.randomable;
    for (std::size_t i = 0; i < o.states.size(); ++i) {
        out << " | state" << i << " presentation=" << o.states[i].presentation_name;
        for (const auto& r : o.states[i].reactions) {
            out << " {";
            put_event(out, r);
            put_action(out, r);
            out << " }";
        }
    }
    if (auto* a = dynamic_cast<const logic::AnimatedObjData*>(&o)) {
        out << " | animated current=" << a->animated_states.current;
        // Empty strings still leave their separating space, which keeps the positions readable: a
        // state with a file and nothing else prints as "{bird_gone.png  0  0;0 0}".
        for (const auto& s : a->animated_states.states)
            out << " {" << s.presentation_name << ' ' << s.animation_file_name << ' ' << s.animation_time << ' '
                << s.obj_new_name << ' ' << s.obj_new_position_delta << ' ' << s.limitation << '}';
    }
    if (auto* c = dynamic_cast<const logic::CompoundObjData*>(&o)) {
        out << " | compound first=" << c->first_presentation_id;
        for (const auto& s : c->compound_states)
            out << " {" << s.item_obj_name << ' ' << s.presentation_id << '}';
    }
    if (auto* d = dynamic_cast<const logic::DynamicObjData*>(&o)) {
        out << " | dynamic sound=" << d->change_state_sound << " cyclic=" << d->states_cyclic
            << " only_if_no_child=" << d->change_state_only_if_no_child << " frame=" << d->frame;
        for (auto id : d->bound_presentations)
            out << ' ' << id;
    }
    return out.str();
}

inline std::string describe(const korvo::game::logic::PresentationData& p)
{
    using namespace records_detail;
    const logic::PresentationData fresh;
    std::ostringstream out;
    out << "id=" << p.id << " file=" << p.file_name;
    put_if(out, "out_type", p.out_type, fresh.out_type);
    put_if(out, "out_mask", p.out_mask_type, fresh.out_mask_type);
    // The optional blocks are tested for presence and not for content: a block that exists with
    // zeros in it still prints, as "cyclic=0;0,0", and so differs from a block that is absent.
    if (p.cyclic_out_data)
        out << " cyclic=" << p.cyclic_out_data->output_size << ',' << p.cyclic_out_data->cycle_time;
    if (const auto& r = p.rain_data) {
        out << " rain={" << r->drop_image_path << ' ' << r->drop_landing_image_path << ' ' << r->speed_interval << ' '
            << r->angle_interval << ' ' << r->num_per_sec << ' ' << r->acceleration << ' '
            << r->drop_landing_animation_time << ' ' << r->drop_landing_animation_center << ' '
            << r->raining_time_interval << ' ' << r->between_rainings_time_interval << ' ' << r->darkening_image_path
            << ' ';
        put_keys(out, r->darkening_animation_data);
        out << ' ' << r->darkening_increasing_decreasing_speed << '}';
    }
    // The compound data is a plain member without a null state, so it counts as present when it
    // has parts or its order flag is set. A compound presentation with neither shows just its
    // out_type.
    if (!p.compound_out_data.parts.empty() || p.compound_out_data.install_parts_in_order) {
        out << " compound={";
        for (const auto& part : p.compound_out_data.parts)
            out << part.file_name << '@' << part.shift << ' ';
        out << p.compound_out_data.install_parts_in_order << '}';
    }
    put_if(out, "junction", p.junction_point, fresh.junction_point);
    put_if(out, "junction_in_file", p.junction_point_in_file, fresh.junction_point_in_file);
    put_if(out, "additive", p.additive, fresh.additive);
    if (p.color_dependence)
        out << " color={" << p.color_dependence->type << ' ' << p.color_dependence->obj_data_id << '}';
    if (const auto& d = p.playing_speed_dependence)
        out << " speed={" << d->type << ' ' << d->cursor_speed_0 << ' ' << d->cursor_speed_1 << ' '
            << d->playing_speed_0 << ' ' << d->playing_speed_1 << '}';
    put_if(out, "num_rows", p.num_rows, fresh.num_rows);
    put_if(out, "play_time", p.play_time, fresh.play_time);
    put_if(out, "looped", p.animation_looped, fresh.animation_looped);
    put_if(out, "cycles", p.animation_cycles_interval, fresh.animation_cycles_interval);
    put_if(out, "synchronize", p.synchronize_animation_frames_with_obj, fresh.synchronize_animation_frames_with_obj);
    put_if(out, "title", p.title_key, fresh.title_key);
    put_if(out, "takeable", p.takeable, fresh.takeable);
    put_if(out, "tip", p.tip_progress, fresh.tip_progress);
    put_if(out, "region", p.taking_region_type, fresh.taking_region_type);
    // Written edge by edge as left, top, right, bottom: a shift of 1;2 with a size of 30;40 is
    // recorded as "box=1,2,31,42".
    if (!(p.taking_box == fresh.taking_box))
        out << " box=" << p.taking_box.left << ',' << p.taking_box.top << ',' << p.taking_box.right << ','
            << p.taking_box.bottom;
    // The keys print in the order keys() gives them, each followed by a comma. An empty key
    // therefore shows as a comma of its own, as in "keys=,x,".
    if (!p.keys.empty()) {
        out << " keys=";
        for (const auto& k : p.keys.keys())
            out << k << ',';
    }
    if (const auto& l = p.light_source)
        out << " light={" << l->presentation_id << ' ' << l->fire_point << ' ' << l->draw_order << ' '
            << l->turn_on_obj_key << ' ' << l->turn_off_available << '}';
    return out.str();
}

inline std::string describe(const korvo::game::logic::ShadowData& s)
{
    using namespace records_detail;
    std::ostringstream out;
    out << "file=" << s.file_name << " junction=" << s.junction_point;
    return out.str();
}

inline std::string describe(const korvo::game::logic::LightSourcePresentationData& l)
{
    using namespace records_detail;
    std::ostringstream out;
    // The missing flag goes next to the center, since a center of 0;0 reads the same whether it
    // was given or not.
    out << "id=" << l.id << " default_image=" << l.lighting_image_default << " center_missing="
        << l.default_center_missing << " center=" << l.lighting_default_center_pos;
    for (const auto& a : l.light_source_animations) {
        out << " {" << a.file_name << ' ' << a.num_rows << ' ' << a.additive << ' ' << a.play_time << ' '
            << a.junction_point << ' ';
        put_keys(out, a.lighting_animation);
        out << '}';
    }
    for (const auto& [low, high] : l.animations_changing)
        out << " changing=" << low << '-' << high;
    return out.str();
}

// The texts of the five common files: static, animated and compound kinds, shadows,
// light sources.
using CatalogueTexts = std::array<std::string_view, 5>;

// The records of each file read straight through the record readers, from readers
// loaded as trees or as flat key maps.
inline std::string read_records(const CatalogueTexts& files, bool as_tree)
{
    namespace logic = korvo::game::logic;
    using korvo::game::core::ObjsDataReader;
    using korvo::engine::XmlAttributesReader;
    auto load = [&](std::string_view text) {
        XmlAttributesReader reader;
        if (as_tree)
            reader.load_tree_from_text(text);
        else
            reader.load_from_text(text);
        return reader;
    };
    std::string out;
    ObjsDataReader catalogue;
    {
        // The two vectors run in parallel: presentations[i] holds what was read for objs[i].
        std::vector<ObjsDataReader::ObjDataPtr> objs;
        std::vector<std::vector<ObjsDataReader::PresentationPtr>> presentations;
        catalogue.load_static_objs(load(files[0]), objs, presentations);
        for (std::size_t i = 0; i < objs.size(); ++i) {
            out += "static " + describe(*objs[i]) + "\n";
            for (const auto& p : presentations[i])
                out += "  presentation " + describe(*p) + "\n";
        }
    }
    // Walks obj0, obj1 and so on, and stops at the first number without a name value, so entries
    // after a gap are not reached. The second argument picks the kind's type and serves as a
    // blank: every entry starts from a copy of it, and nothing is carried over from the entry
    // before.
    auto kinds = [&](std::string_view text, auto fresh) {
        const XmlAttributesReader reader = load(text);
        for (int n = 0; reader.exists("obj" + std::to_string(n) + "/name/@value"); ++n) {
            auto kind = fresh;
            std::vector<std::string> read;
            // A throw ends this entry but not the walk. The kind is described afterwards with
            // whatever it had taken in, so both ways of reading must also stop at the same point.
            try {
                // The kind's reader calls this back for a presentation it meets and receives its
                // id, or an empty name when the reading fails. The text is taken at once, because
                // p lives only for the call.
                kind.read_xml(reader, "obj" + std::to_string(n), [&](const XmlAttributesReader& r, const std::string& k) {
                    logic::PresentationData p;
                    if (!p.read_xml(r, k))
                        return logic::Name();
                    read.push_back(describe(p));
                    return p.id;
                });
            } catch (const std::exception& e) {
                out += std::string("thrown: ") + e.what() + "\n";
            }
            out += "kind " + describe(kind) + "\n";
            for (const auto& p : read)
                out += "  presentation " + p + "\n";
        }
    };
    kinds(files[1], logic::AnimatedObjData());
    kinds(files[2], logic::CompoundObjData());
    {
        std::vector<ObjsDataReader::ShadowPtr> shadows;
        ObjsDataReader::read_shadows_xml(load(files[3]), shadows);
        for (const auto& s : shadows)
            out += "shadow " + describe(*s) + "\n";
    }
    {
        const XmlAttributesReader reader = load(files[4]);
        // Has no end condition of its own: the first number for which read_xml returns false ends
        // the walk.
        for (int n = 0;; ++n) {
            logic::LightSourcePresentationData light;
            if (!light.read_xml(reader, "obj" + std::to_string(n)))
                break;
            out += "light " + describe(light) + "\n";
        }
    }
    return out;
}

} // namespace korvo::test
