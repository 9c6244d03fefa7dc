#pragma once
// A large image cut into a grid of separate images, so that pixel changes mark and
// re-upload only the parts they touch (the brush effect and the masked-image drawer).
#include "k/math/vector2.h"

#include <memory>
#include <vector>

namespace fw {
class Graphics;
class Image;
class MemoryImage;
}

namespace korvo::game::gui {

class ImagePartsGrid {
public:
    // Parts of ceil(w / parts_by_x) by ceil(h / parts_by_y) pixels, the last column and
    // row taking what is left; zero counts are logged and hold no parts.
    void init(const math::Dimensions2<int>& size, int parts_by_x, int parts_by_y);
    void clear();
    // The source's pixels into the parts, which are marked as changed. A source of
    // another size is logged, and only the area both cover is copied.
    void copy_from(fw::Image& source);
    // The changed parts are told that their pixels changed (their textures follow).
    void commit_changes();
    void draw(fw::Graphics& g, const math::Point2I& position) const;

    const std::vector<std::shared_ptr<fw::MemoryImage>>& images() const { return m_images; }
    const math::Dimensions2<int>& size_overall() const { return m_size_overall; }
    const math::Dimensions2<int>& part_size() const { return m_part; }
    int parts_by_x() const { return m_parts_by_x; }
    int parts_by_y() const { return m_parts_by_y; }
    bool changed(std::size_t part) const { return part < m_changed.size() && m_changed[part]; }

private:
    std::vector<std::shared_ptr<fw::MemoryImage>> m_images;
    math::Dimensions2<int> m_size_overall;
    math::Dimensions2<int> m_part;
    int m_parts_by_x = 0;
    int m_parts_by_y = 0;
    std::vector<bool> m_changed;
};

} // namespace korvo::game::gui
