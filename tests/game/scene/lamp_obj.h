/*
 * Stands in for a level object wherever light-drawing code asks for one, answering from three
 * public fields that a test may change between two updates. The pointers handed out share the
 * objects held here, so a change to the light's data is seen at the next query without setting
 * anything again. Everything unrelated to light gets a neutral answer: empty names, zero times and
 * null pointers.
 */
#pragma once
// A level object that is a light source and nothing else: what its catalogue answers (the
// presentation, the light's data, whether it is lit) is set by the test.
#include <memory>

#include "game/logic/data/light_source_data.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/level/position.h"
#include "game/logic/objects/shape.h"
#include "game/scene/obj_interface.h"

namespace korvo::test {

class LampObj : public game::scene::ObjInterface {
public:
    LampObj()
    {
        // The light source part is made here, so a lamp is complete as soon as it is built and the
        // draw order has something to be set on.
        presentation->light_source = std::make_shared<game::logic::presentation_data::LightSource>();
        presentation->light_source->draw_order = game::logic::presentation_data::draw_above_obj;
    }
    bool expired() const override { return false; }
    StrDup obj_data_id() const override { return {}; }
    StrDup presentation_curr_name() const override { return {}; }
    StrDup shadow_data_id() const override { return {}; }
    const game::logic::Position& position() const override { return m_position; }
    // The shape is never set, so the reference leads to a null pointer; code that needs an
    // object's outline cannot be tried with this class.
    const std::shared_ptr<game::logic::Shape>& obj_shape() const override { return m_shape; }
    bool light_source_on() const override { return on; }
    float animation_cycle_time() const override { return 0; }
    float animation_time() const override { return 0; }
    std::shared_ptr<game::logic::PresentationData> presentation_data() const override { return presentation; }
    std::shared_ptr<game::logic::LightSourcePresentationData> light_source_data() const override { return data; }
    const game::logic::ObjsDataManager* objs_data_manager() const override { return nullptr; }

    bool on = true;
    // Each lamp makes its own presentation and light data, so two lamps in one test can be set up
    // differently.
    std::shared_ptr<game::logic::PresentationData> presentation = std::make_shared<game::logic::PresentationData>();
    std::shared_ptr<game::logic::LightSourcePresentationData> data =
        std::make_shared<game::logic::LightSourcePresentationData>();

private:
    game::logic::Position m_position;
    std::shared_ptr<game::logic::Shape> m_shape;
};

} // namespace korvo::test
