/*
 * Holds the frame lists of 2D frame animations, made either by cutting an image into equal cells
 * or by reading records from bytes. Both ways fill the same frame vector and full frame size,
 * which the frame lookup and frame_animation_bytes then read through the common interface. Loading
 * goes from path to bytes to parse, and parse follows the field order that frame_animation_bytes
 * writes, so a change to the layout has to be made in both.
 */
#include "engine/gui/animation_data.h"

#include "imaging/images/image.h"
#include "data_access/pak_interface.h"
#include "k/log.h"
#include "data_access/user_paths.h"

#include <cstring>

namespace korvo::engine {

const AnimationFrame& AnimationFrames::frame(unsigned index) const
{
    if (index < m_frames.size())
        return m_frames[index];
    // Set to zeros on every such call, so a caller that wrote into it sees zeros again.
    thread_local AnimationFrame none;
    // One record per thread serves every index out of range, so two such results on one thread are
    // the same object.
    none = AnimationFrame{};
    return none;
}

AnimationRegularData::AnimationRegularData(const fw::Image& image)
{
    build(FrameSize{image.GetWidth(), image.GetHeight()}, image.m_num_cols, image.m_num_rows);
}

AnimationRegularData::AnimationRegularData(FrameSize size, int columns, int rows) { build(size, columns, rows); }

void AnimationRegularData::build(FrameSize size, int columns, int rows)
{
    columns = columns > 0 ? columns : 1;
    rows = rows > 0 ? rows : 1;
    // Integer division drops the remainder: an image 100 wide in 3 columns gives cells 33 wide,
    // and the last pixel column belongs to no frame. The offsets x and y stay 0 because a cell
    // fills its full frame.
    m_size = FrameSize{size.width / columns, size.height / rows};
    m_frames.clear();
    m_frames.reserve(std::size_t(columns) * std::size_t(rows));
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            AnimationFrame f;
            f.left = c * m_size.width;
            f.top = r * m_size.height;
            f.right = f.left + m_size.width;
            f.bottom = f.top + m_size.height;
            m_frames.push_back(f);
        }
}

namespace {

// Little-endian fields from a byte range; reads past the end give nothing.
struct Reader {
    std::string_view bytes;
    std::size_t position = 0;

    bool byte()
    {
        if (position >= bytes.size())
            return false;
        ++position;
        return true;
    }
    bool int32(std::int32_t& out)
    {
        // A failed read leaves both out and position as they were, so the field keeps its default.
        if (bytes.size() - position < 4 || position > bytes.size())
            return false;
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(bytes[position + std::size_t(i)]);
        out = std::int32_t(v);
        position += 4;
        return true;
    }
    std::size_t remaining() const { return position < bytes.size() ? bytes.size() - position : 0; }
};

// One version byte and six 4-byte integers: 1 + 6 × 4 = 25.
constexpr std::size_t frame_record_size = 25;

} // namespace

bool AnimationOptimizedData::load(const std::string& path)
{
    if (!paklib::p_FileExists(path))
        return false;
    std::string bytes;
    if (!paklib::p_read_file(path, bytes))
        return false;
    return parse(bytes, path);
}

bool AnimationOptimizedData::parse(std::string_view bytes, const std::string& name)
{
    Reader in{bytes};
    in.byte(); // version, ignored
    std::int32_t count = 0;
    if (!in.int32(count))
        count = 0;
    // A first value of -2 is not a count itself; the count is in the next four bytes.
    if (count == -2 && !in.int32(count))
        count = 0;
    // Room is made for the count before the records are read, so the count must be one
    // the file can hold (records cut off at the end still read as zeros).
    if (count < 0 || std::size_t(count) > in.remaining() / frame_record_size + 1) {
        korvo::default_error_channel.entry() << "Frame animation " << name << " declares " << count
                                             << " frames, more than its " << bytes.size() << " bytes hold"
                                             << std::endl;
        return false;
    }
    // An earlier list is dropped only here, so a rejected count leaves the instance unchanged.
    m_frames.clear();
    m_frames.reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i) {
        AnimationFrame& f = m_frames.emplace_back();
        in.byte(); // frame version, ignored
        (void)(in.int32(f.left) && in.int32(f.top) && in.int32(f.right) && in.int32(f.bottom) && in.int32(f.x) &&
               in.int32(f.y));
    }
    // The size counts only when both numbers are there; a file cut off before or inside them gives
    // 0 × 0.
    m_size = FrameSize{};
    std::int32_t w = 0, h = 0;
    if (in.int32(w) && in.int32(h))
        m_size = FrameSize{w, h};
    return true;
}

std::string frame_animation_bytes(const AnimationData& data)
{
    std::string out(1, '\0'); // the version
    const auto int32 = [&out](std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(char((std::uint32_t(v) >> (8 * i)) & 255));
    };
    const int count = data.frame_count();
    int32(count);
    for (int i = 0; i < count; ++i) {
        const AnimationFrame& f = data.frame(unsigned(i));
        out.push_back('\0'); // the frame's version
        int32(f.left), int32(f.top), int32(f.right), int32(f.bottom), int32(f.x), int32(f.y);
    }
    int32(data.frame_size().width), int32(data.frame_size().height);
    return out;
}

std::string frame_animation_file(const std::string& image_path)
{
    return path_dir(image_path) + path_stem(image_path) + "_anim.dat";
}

} // namespace korvo::engine
