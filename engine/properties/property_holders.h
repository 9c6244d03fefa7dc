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

// One rectangle on screen: a "position" and a "dimensions" property, both made when
// the holder is made (dimensions below 1 become 50). While it lives the holder is
// registered with the layout-editing overlay, when there is one, which draws it at
// origin() and lets it be picked while is_editable().
class RectanglePropertyHolder : public EnginePropertyHolder {
public:
    RectanglePropertyHolder(const std::string& group_name, bool common,
                            korvo::math::Point2<int> position = {0, 0},
                            korvo::math::Dimensions2<int> dimensions = {50, 50});
    RectanglePropertyHolder(const std::string& group_name, const std::string& manager_id,
                            korvo::math::Point2<int> position = {0, 0},
                            korvo::math::Dimensions2<int> dimensions = {50, 50});
    ~RectanglePropertyHolder() override;

    virtual korvo::math::Point2<int> position();
    virtual korvo::math::Dimensions2<int> dimensions();
    virtual void set_position(const korvo::math::Point2<int>& point);
    virtual void set_dimensions(const korvo::math::Dimensions2<int>& size);
    // Where the rectangle lies on screen (its position here).
    virtual korvo::math::Point2<int> origin() { return position(); }
    // Whether the overlay may pick the rectangle now.
    virtual bool is_editable() { return true; }

private:
    void init(korvo::math::Point2<int> position, korvo::math::Dimensions2<int> dimensions);
};

} // namespace korvo::engine
