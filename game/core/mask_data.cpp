/*
 * Keeps an opacity mask as a box of bytes, row after row, placed inside a source image, and turns
 * it into a picture whose alpha is those bytes. The bytes come from set_mask or load, which do not
 * rebuild the picture; trim and untrim resize the box, rebuild it and correct the junction point
 * of the mask's presentation. paint changes the byte, the picture and the presentation's changed
 * area together. bind ties the mask to a reader's catalogue, and only then do these updates reach
 * a presentation. Indexing relies on the byte count being box width times box height.
 */
#include "game/core/mask_data.h"

#include "game/core/objs_data_reader.h"

#include "k/factory.h"
#include "k/io/stream.h"
#include "k/log.h"

#include <algorithm>

KORVO_REGISTER_FACTORY(korvo::game::core::MaskData);

namespace korvo::game::core {

using logic::Name;

namespace {
korvo::LogChannel log_masks("game.masks", korvo::log_kind_error);
}

// Leaves the box at 0 x 0 and makes no mask image: the bytes still have to come from set_mask or
// load.
MaskData::MaskData(std::string name, math::Point2F position, fw::MemoryImagePtr source_image, math::Point2F offset)
    : m_name(std::move(name)), m_position(position), m_source_image(std::move(source_image)), m_offset(offset)
{
}

void MaskData::set_mask(math::Vector2I box_offset, std::uint32_t width, std::uint32_t height,
                        std::vector<std::uint8_t> bytes)
{
    // Makes the byte count match the box: a short vector is padded with zeros, a long one is cut.
    // A 3 x 2 box ends with 6 bytes whatever was passed.
    bytes.resize(static_cast<std::size_t>(width) * height);
    m_box_offset = box_offset;
    m_box_width = width;
    m_box_height = height;
    m_mask = std::move(bytes);
    // Only the content counter moves here. The mask image and the junction point still describe
    // the old box until trim or untrim runs.
    ++m_revision;
}

void MaskData::build_image()
{
    auto image = std::make_shared<fw::MemoryImage>();
    const int w = static_cast<int>(m_box_width);
    const int h = static_cast<int>(m_box_height);
    image->Create(w, h);
    std::uint32_t* bits = image->GetBits();
    // Drawing the box out of the source: nothing when the box does not lie inside it.
    if (bits && m_source_image && m_source_image->GetBits() && m_box_offset.x >= 0 && m_box_offset.y >= 0
        && m_box_offset.x + w <= m_source_image->GetWidth() && m_box_offset.y + h <= m_source_image->GetHeight()) {
        // The target index is relative to the box, the source pixel is shifted by the box offset:
        // with offset (10, 5), target (2, 1) takes source (12, 6).
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bits[static_cast<std::size_t>(y) * w + x] = m_source_image->GetPixel(m_box_offset.x + x, m_box_offset.y + y);
    }
    image->SetHasAlpha(true);
    if (bits) {
        // The smaller of the two counts bounds the loop, so neither the picture nor the mask is
        // indexed past its end.
        const std::size_t count = std::min(image->PixelCount(), m_mask.size());
        // Keeps the colour and replaces the top byte: colour 0x00112233 with mask byte 0x80
        // becomes 0x80112233.
        for (std::size_t i = 0; i < count; ++i)
            bits[i] = (bits[i] & 0x00FFFFFFu) | (static_cast<std::uint32_t>(m_mask[i]) << 24);
    }
    image->BitsChanged();
    m_mask_image = std::move(image);
}

// Places the mask's position relative to the top left corner of its box. It has to run after each
// change of the box offset, or the presentation would be drawn shifted. Without an owner, or
// without a presentation of this name, nothing happens.
void MaskData::update_junction_point()
{
    if (!m_owner || !m_owner->data())
        return;
    auto& presentations = m_owner->data()->presentations;
    auto it = presentations.find(Name(m_name));
    if (it == presentations.end() || !it->second)
        return;
    // With x position 100, offset 20 and box offset 30 the junction is at 50; when trimming moves
    // the box offset to 35 it becomes 45, the same point of the picture.
    it->second->junction_point = math::Vector2F(m_position.x - (m_offset.x + static_cast<float>(m_box_offset.x)),
                                                m_position.y - (m_offset.y + static_cast<float>(m_box_offset.y)));
}

void MaskData::trim()
{
    // A box without area holds no byte, whatever its other side says: it trims to
    // nothing at once (walking a huge side of an empty box would never end).
    if (m_box_width == 0 || m_box_height == 0) {
        m_box_width = 0;
        m_box_height = 0;
        m_mask.clear();
    }
    const std::uint32_t w = m_box_width;
    const std::uint32_t h = m_box_height;
    auto at = [&](std::uint32_t row, std::uint32_t column) { return m_mask[static_cast<std::size_t>(row) * w + column]; };
    // left == w and top == h mean that no non-zero byte was found. right and bottom start at the
    // same values, so an all-zero mask comes out as 0 x 0.
    std::uint32_t left = w, top = h, right = w, bottom = h;
    for (std::uint32_t x = 0; x < w && left == w; ++x)
        for (std::uint32_t y = 0; y < h; ++y)
            if (at(y, x)) {
                left = x;
                break;
            }
    for (std::uint32_t y = 0; y < h && top == h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            if (at(y, x)) {
                top = y;
                break;
            }
    if (left < w) {
        // The decrement inside the test visits w - 1 down to left without an unsigned counter
        // running below zero in the body. Column left holds a non-zero byte, so the search ends
        // there at the latest.
        for (std::uint32_t x = w; x-- > left;) {
            bool found = false;
            for (std::uint32_t y = 0; y < h && !found; ++y)
                found = at(y, x) != 0;
            if (found) {
                // right and bottom are exclusive: non-zero columns 1 to 2 give left 1 and right 3,
                // a width of 2.
                right = x + 1;
                break;
            }
        }
    }
    if (top < h) {
        for (std::uint32_t y = h; y-- > top;) {
            bool found = false;
            for (std::uint32_t x = 0; x < w && !found; ++x)
                found = at(y, x) != 0;
            if (found) {
                bottom = y + 1;
                break;
            }
        }
    }
    const std::uint32_t new_w = right - left;
    const std::uint32_t new_h = bottom - top;
    // A second buffer is filled before the swap because at() still reads m_mask with the old row
    // width.
    std::vector<std::uint8_t> trimmed(static_cast<std::size_t>(new_w) * new_h);
    for (std::uint32_t y = 0; y < new_h; ++y)
        for (std::uint32_t x = 0; x < new_w; ++x)
            trimmed[static_cast<std::size_t>(y) * new_w + x] = at(y + top, x + left);
    m_mask.swap(trimmed);
    // The offset grows by what was cut from the left and top, so the remaining bytes keep their
    // place over the source: (10, 20) with left 1 and top 2 becomes (11, 22).
    m_box_offset += math::Vector2I(static_cast<int>(left), static_cast<int>(top));
    m_box_width = new_w;
    m_box_height = new_h;
    build_image();
    update_junction_point();
}

void MaskData::untrim()
{
    if (!m_source_image)
        return;
    const int sw = m_source_image->GetWidth();
    const int sh = m_source_image->GetHeight();
    // Pixels that the old box did not cover get opacity 0.
    std::vector<std::uint8_t> whole(static_cast<std::size_t>(sw) * sh, 0);
    for (std::uint32_t j = 0; j < m_box_height; ++j)
        for (std::uint32_t i = 0; i < m_box_width; ++i) {
            // Computed in 64 bits so that a large box index added to the offset cannot overflow.
            // Bytes that fall outside the source image are dropped.
            const long long row = m_box_offset.y + static_cast<long long>(j);
            const long long column = m_box_offset.x + static_cast<long long>(i);
            if (row >= 0 && row < sh && column >= 0 && column < sw)
                whole[static_cast<std::size_t>(row) * sw + static_cast<std::size_t>(column)] =
                    m_mask[static_cast<std::size_t>(j) * m_box_width + i];
        }
    m_mask.swap(whole);
    m_box_offset = math::Vector2I(0, 0);
    m_box_width = static_cast<std::uint32_t>(sw);
    m_box_height = static_cast<std::uint32_t>(sh);
    build_image();
    update_junction_point();
}

void MaskData::paint(math::Point2I p, std::uint8_t value, int mode)
{
    if (!m_source_image)
        return;
    const int sw = m_source_image->GetWidth();
    const int sh = m_source_image->GetHeight();
    // The fraction of the offset is cut off: an x offset of 10.7 counts as 10, so level x 25 is
    // source column 15.
    const math::Point2I origin(static_cast<int>(m_offset.x), static_cast<int>(m_offset.y));
    if (p.x < origin.x || p.x >= origin.x + sw || p.y < origin.y || p.y >= origin.y + sh)
        return;
    const math::Point2I local = p - origin;
    // From source pixel to box pixel: source column 15 with box offset 4 is box column 11. Points
    // outside the box change nothing.
    const long long column = static_cast<long long>(local.x) - m_box_offset.x;
    const long long row = static_cast<long long>(local.y) - m_box_offset.y;
    if (column < 0 || row < 0 || column >= m_box_width || row >= m_box_height)
        return;
    std::uint8_t& byte = m_mask[static_cast<std::size_t>(row) * m_box_width + static_cast<std::size_t>(column)];
    if (mode == 0) {
        if (byte >= value)
            return;
    } else if (mode == 1) {
        if (byte <= value)
            return;
    } else {
        return;
    }
    // Reached only when the byte really changes, so repeated strokes over the same pixel neither
    // advance the revision nor enlarge the changed area.
    byte = value;
    ++m_revision;
    if (m_mask_image && m_mask_image->GetBits()) {
        // Indexed by source coordinates and source width, which fits the picture of an untrimmed
        // mask, whose box is the whole source.
        const std::size_t index = static_cast<std::size_t>(local.x) + static_cast<std::size_t>(sw) * local.y;
        if (index < m_mask_image->PixelCount()) {
            std::uint32_t* bits = m_mask_image->GetBits();
            bits[index] = (bits[index] & 0x00FFFFFFu) | (static_cast<std::uint32_t>(value) << 24);
            m_mask_image->BitsChanged();
        }
    }
    if (m_owner && m_owner->data()) {
        auto& presentations = m_owner->data()->presentations;
        auto it = presentations.find(Name(m_name));
        if (it != presentations.end() && it->second) {
            // Collects the changed pixels in source coordinates, with right and bottom exclusive.
            // An empty rectangle starts anew at one pixel; (3, 4, 4, 5) joined with pixel (6, 2)
            // becomes (3, 2, 7, 5).
            math::RectI& r = it->second->changed_pixels;
            if (r.right - r.left <= 0 || r.bottom - r.top <= 0)
                r = math::RectI(local.x, local.y, local.x + 1, local.y + 1);
            else
                r = math::RectI(std::min(r.left, local.x), std::min(r.top, local.y), std::max(r.right, local.x + 1),
                                std::max(r.bottom, local.y + 1));
        }
    }
}

void MaskData::bind(ObjsDataReader& reader)
{
    // Held as a plain pointer that later painting and trimming follow, so the reader must outlive
    // its use by this mask.
    m_owner = &reader;
    const Name name(m_name);
    auto kind = std::make_shared<logic::StaticObjData>();
    kind->name = name;
    kind->set_single_state(name);
    // Written straight into the map: an entry already held under this name is replaced, whatever
    // its kind.
    reader.data()->objs[name] = kind;
    auto presentation = std::make_shared<logic::PresentationData>();
    presentation->set_id(name, m_name);
    presentation->out_type = logic::presentation_data::out_mask;
    reader.data()->presentations[name] = presentation;
    // Comes last because trim sets the junction point through the owner and the presentation
    // registered above.
    trim();
}

void MaskData::save(korvo::io::OStream& out) const
{
    // The file always holds trimmed masks.
    const_cast<MaskData*>(this)->trim();
    out.write_byte(0);
    out.write_string(m_name);
    out.write_pod(m_position.x);
    out.write_pod(m_position.y);
    out.write_pod(m_offset.x);
    out.write_pod(m_offset.y);
    // Taken after trimming, so the count equals the box width times height written below, as load
    // demands.
    out.write_pod(static_cast<std::int32_t>(m_mask.size()));
    out.write(m_mask.data(), m_mask.size());
    out.write_pod(static_cast<std::int32_t>(m_box_offset.x));
    out.write_pod(static_cast<std::int32_t>(m_box_offset.y));
    out.write_pod(m_box_width);
    out.write_pod(m_box_height);
}

void MaskData::load(korvo::io::IStream& in)
{
    // Everything is read into locals first; the members change only once the whole record has
    // passed its checks.
    std::uint8_t version = 0;
    std::string name;
    math::Point2F position, offset;
    std::int32_t count = 0;
    std::int32_t box_x = 0, box_y = 0;
    std::uint32_t width = 0, height = 0;
    if (!in.read_byte(version) || !in.read_string(name) || !in.read_pod(position.x) || !in.read_pod(position.y)
        || !in.read_pod(offset.x) || !in.read_pod(offset.y) || !in.read_pod(count))
        return;
    // Checked before the count sizes the vector, so a damaged count does not lead to a huge
    // allocation.
    if (count < 0 || !in.check_count(count)) {
        in.setstate(korvo::io::Stream::failbit);
        return;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    if (!in.read(bytes.data(), bytes.size()) || !in.read_pod(box_x) || !in.read_pod(box_y) || !in.read_pod(width)
        || !in.read_pod(height))
        return;
    // The bytes must cover the box exactly: anything else would index past the mask.
    if (static_cast<std::uint64_t>(width) * height != static_cast<std::uint64_t>(count)) {
        // The product is compared in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass as
        // the box of an empty mask.
        log_masks.entry() << "mask " << name << ": " << count << " bytes for a box of " << width << " x " << height
                          << "; the mask is skipped" << std::endl;
        in.setstate(korvo::io::Stream::failbit);
        return;
    }
    // An empty mask is 0 x 0, however long its other side was written.
    if (count == 0)
        width = height = 0;
    m_name = std::move(name);
    m_position = position;
    m_offset = offset;
    m_mask = std::move(bytes);
    m_box_offset = math::Vector2I(box_x, box_y);
    m_box_width = width;
    m_box_height = height;
}

} // namespace korvo::game::core
