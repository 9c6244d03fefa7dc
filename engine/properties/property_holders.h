#pragma once
// The typed face of the property trees: the holder all engine code reads through, the
// typed reads of points, sizes and colours, and the typed updaters that turn a changed
// text back into a value for a bound function.
//
//   korvo::engine::EnginePropertyHolder h("menu/game", true);
//   auto pos = korvo::engine::get_point_property(h, "position", {10, 20});
//
// Texts: an integer pair is "x; y", a colour "r; g; b; a". A number list is read as a
// number, one separator character (any non-blank), a number, and so on until a read
// fails; blanks before numbers and separators are skipped.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/images/color.h"
#include "k/math/vector2.h"
#include "engine/properties/property_registry.h"

namespace korvo::properties {

// The numbers of a number list (see above).
std::vector<long> parse_number_list(const std::string& text);
// Three or four integers into the colour (alpha 255 when absent); false, colour
// untouched, when fewer than three can be read.
bool parse_color(const std::string& text, fw::Color& color);
// Two integers into the point; false, point untouched, when fewer than two.
bool parse_point(const std::string& text, korvo::math::Point2<int>& point);
std::string pair_to_string(int x, int y);
std::string color_to_string(const fw::Color& color);

// One updater per value type; each converts the text and calls its function.
template <class T>
class PropertyValueUpdater : public PropertyValueUpdaterBase {
public:
    explicit PropertyValueUpdater(std::function<void(const T&)> f) : m_function(std::move(f)) {}
    void update(const std::string& text) override;

private:
    std::function<void(const T&)> m_function;
};

template <class T>
PropertyValueUpdaterPtr make_updater(std::function<void(const T&)> f)
{
    return std::make_shared<PropertyValueUpdater<T>>(std::move(f));
}

} // namespace korvo::properties

namespace korvo::engine {

class EnginePropertyHolder : public korvo::properties::PropertyHolder {
public:
    // The common manager (common true) or the language manager; a selecter must exist.
    EnginePropertyHolder(const std::string& group_name, bool common);
    EnginePropertyHolder(const std::string& group_name, const std::string& manager_id);

    // Moves the property into this holder's manager first (note_property_use).
    std::string value(const std::string& name, const std::string& default_text,
                      const korvo::properties::PropertyValueUpdaterPtr& updater = {}) override;
    const std::string& manager_id() const { return m_manager_id; }

private:
    std::string m_manager_id;
};

korvo::math::Point2<int> get_point_property(korvo::properties::PropertyHolder& holder, const std::string& name,
                                            const korvo::math::Point2<int>& default_value,
                                            const korvo::properties::PropertyValueUpdaterPtr& updater = {});
korvo::math::Dimensions2<int> get_dimensions_property(korvo::properties::PropertyHolder& holder,
                                                      const std::string& name,
                                                      const korvo::math::Dimensions2<int>& default_value,
                                                      const korvo::properties::PropertyValueUpdaterPtr& updater = {});
fw::Color get_color_property(korvo::properties::PropertyHolder& holder, const std::string& name,
                             const fw::Color& default_value,
                             const korvo::properties::PropertyValueUpdaterPtr& updater = {});

class BasicSpot;
class Control;

// One rectangle on screen as the layout-editing overlay sees it: where it lies
// (origin), its place and size in its parent, and whether it may be picked now.
class RectanglePropertyHolderBase : public EnginePropertyHolder {
public:
    using EnginePropertyHolder::EnginePropertyHolder;
    virtual korvo::math::Point2<int> position() = 0;
    virtual korvo::math::Dimensions2<int> dimensions() = 0;
    virtual void set_position(const korvo::math::Point2<int>& point) = 0;
    virtual void set_dimensions(const korvo::math::Dimensions2<int>& size) = 0;
    virtual korvo::math::Point2<int> origin() = 0;
    virtual bool is_editable() = 0;
};

// A "position" and a "dimensions" property, both made when the holder is made
// (dimensions below 1 become 50). While it lives the holder is registered with the
// layout-editing overlay, when there is one.
class RectanglePropertyHolder : public RectanglePropertyHolderBase {
public:
    RectanglePropertyHolder(const std::string& group_name, bool common,
                            korvo::math::Point2<int> position = {0, 0},
                            korvo::math::Dimensions2<int> dimensions = {50, 50});
    RectanglePropertyHolder(const std::string& group_name, const std::string& manager_id,
                            korvo::math::Point2<int> position = {0, 0},
                            korvo::math::Dimensions2<int> dimensions = {50, 50});
    ~RectanglePropertyHolder() override;

    // Whether a size below 1 becomes 50 when the group has no "dimensions" yet.
    enum class LeastSize { fifty, as_given };

    korvo::math::Point2<int> position() override;
    korvo::math::Dimensions2<int> dimensions() override;
    // Writes the pair; the bound updaters move what the holder places.
    void set_position(const korvo::math::Point2<int>& point) override;
    void set_dimensions(const korvo::math::Dimensions2<int>& size) override;
    // Where the rectangle lies on screen (its position here).
    korvo::math::Point2<int> origin() override { return position(); }
    bool is_editable() override { return true; }

protected:
    RectanglePropertyHolder(const std::string& group_name, const std::string& manager_id,
                            korvo::math::Point2<int> position, korvo::math::Dimensions2<int> dimensions,
                            LeastSize least_size);

private:
    void init(korvo::math::Point2<int> position, korvo::math::Dimensions2<int> dimensions, LeastSize least_size);
};

// A spot inside its owner control. The spot takes the stored place (and, unless
// position-only, size) at once: a group without them moves it to (0, 0), 50 x 50.
class PropertySpotHolder : public RectanglePropertyHolder {
public:
    PropertySpotHolder(BasicSpot* spot, Control* owner, const std::string& group_name, bool position_only,
                       const std::string& manager_id);
    korvo::math::Point2<int> origin() override;
    // While its control is on the top screen.
    bool is_editable() override;
    BasicSpot* spot() const { return m_spot; }

private:
    BasicSpot* m_spot;
    Control* m_owner;
};

// A control's place and size; a control without stored values keeps its own.
class PropertyControlHolder : public RectanglePropertyHolder {
public:
    PropertyControlHolder(Control* control, const std::string& group_name, bool common);
    // Every control's own binding: a size of 0 stays 0, so that a control sized by
    // its content (a button without a size in its skin) keeps doing so.
    PropertyControlHolder(Control* control, const std::string& group_name, const std::string& manager_id);
    korvo::math::Point2<int> origin() override;
    // While the control is visible and on the top screen.
    bool is_editable() override;
    Control* control() const { return m_control; }

private:
    void bind();
    Control* m_control;
};

// A control laid out wholly by its group: without stored values it moves to (0, 0)
// and takes 50 x 50. Its size is the control's own; it may be picked when the control
// allows editing and is visible on the top screen.
class ControlPropertyHolder : public RectanglePropertyHolder {
public:
    ControlPropertyHolder(Control* control, const std::string& group_name, const std::string& manager_id);
    korvo::math::Dimensions2<int> dimensions() override;
    korvo::math::Point2<int> origin() override;
    bool is_editable() override;
    Control* control() const { return m_control; }

private:
    Control* m_control;
};

} // namespace korvo::engine
