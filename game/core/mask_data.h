#pragma once
// Object masks: an 8-bit opacity mask painted over a rectangle of an existing image
// (the level editor cuts objects out of level images this way). Binding a mask makes
// it a catalogue object of its own: a static kind and a presentation named after it.
#include "imaging/images/memory_image.h"
#include "k/io/object.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvo::game::core {

class ObjsDataReader;

class MaskData : public korvo::io::Object {
public:
    MaskData() = default;
    MaskData(std::string name, math::Point2F position, fw::MemoryImagePtr source_image, math::Point2F offset);
    MaskData(const MaskData&) = default;
    MaskData& operator=(const MaskData&) = default;
    ~MaskData() override = default;

    // The mask image: the source pixels of the box with the mask bytes as alpha.
    // Does nothing harmful without a source image (an empty image of the box size).
    void build_image();
    // Shrinks the box to the smallest rectangle holding every non-zero byte.
    void trim();
    // Grows the box to the whole source image (nothing without a source image).
    void untrim();
    // Sets the opacity of the pixel at a level point: mode 0 raises to value, 1
    // lowers to value. Painting is done on untrimmed masks.
    void paint(math::Point2I point, std::uint8_t value, int mode);
    // Registers the mask in the reader's catalogue, then trims it.
    void bind(ObjsDataReader& reader);

    // The record: u8 version 0, name, position, offset, int32 byte count and the
    // bytes, box offset (two int32), box size (two uint32). Saving trims first.
    void save(korvo::io::OStream& out) const override;
    // Reading fails the stream (and leaves the mask as it was) when the record is cut
    // short or its byte count does not match its box (width x height).
    void load(korvo::io::IStream& in) override;

    const std::string& name() const { return m_name; }
    math::Point2F position() const { return m_position; }
    math::Point2F offset() const { return m_offset; }
    const fw::MemoryImagePtr& source_image() const { return m_source_image; }
    void set_source_image(fw::MemoryImagePtr image) { m_source_image = std::move(image); }
    const fw::MemoryImagePtr& mask_image() const { return m_mask_image; }
    const std::vector<std::uint8_t>& mask() const { return m_mask; }
    math::Vector2I box_offset() const { return m_box_offset; }
    std::uint32_t box_width() const { return m_box_width; }
    std::uint32_t box_height() const { return m_box_height; }
    ObjsDataReader* owner() const { return m_owner; }
    // Grows with every change of the mask's content (painting, replacing the bytes);
    // trimming and untrimming keep it.
    std::uint64_t revision() const { return m_revision; }
    void set_mask(math::Vector2I box_offset, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> bytes);

private:
    void update_junction_point();

    ObjsDataReader* m_owner = nullptr;
    std::string m_name;
    math::Point2F m_position;
    fw::MemoryImagePtr m_source_image;
    math::Point2F m_offset;
    std::vector<std::uint8_t> m_mask;
    math::Vector2I m_box_offset;
    std::uint32_t m_box_width = 0;
    std::uint32_t m_box_height = 0;
    fw::MemoryImagePtr m_mask_image;
    std::uint64_t m_revision = 0;
};

} // namespace korvo::game::core
