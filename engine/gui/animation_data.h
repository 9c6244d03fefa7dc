#pragma once
// Frame data of 2D frame animations: which rectangle of an image each frame shows and
// where inside the full frame it goes. Regular data cuts the image into a grid of equal
// cells (frames run down the first column, then down the second: index = column × rows
// + row); optimized data reads trimmed frames from the "_anim.dat" file beside the
// image. The frame data has no timing; players pick the index from their own clock.
//
//   auto data = korvo::engine::skin()->frame_animation(image, false);
//   const auto& f = data->frame(index); // draw (f.left, f.top)-(f.right, f.bottom) at (f.x, f.y)
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fw {
class Image;
}

namespace korvo::engine {

struct AnimationFrame {
    std::int32_t x = 0, y = 0;                           // offset inside the full frame
    std::int32_t left = 0, top = 0, right = 0, bottom = 0; // source rectangle (exclusive right and bottom)
    constexpr bool operator==(const AnimationFrame&) const = default;
};

struct FrameSize {
    int width = 0, height = 0;
    constexpr bool operator==(const FrameSize&) const = default;
};

class AnimationData {
public:
    virtual ~AnimationData() = default;
    virtual int frame_count() const = 0;
    virtual const FrameSize& frame_size() const = 0;
    // The frame; an index at or past the end gives a record of zeros.
    virtual const AnimationFrame& frame(unsigned index) const = 0;
};

// Frames stored in order with the full frame size: what both kinds hold.
class AnimationFrames : public AnimationData {
public:
    int frame_count() const override { return int(m_frames.size()); }
    const FrameSize& frame_size() const override { return m_size; }
    const AnimationFrame& frame(unsigned index) const override;
    const std::vector<AnimationFrame>& frames() const { return m_frames; }

protected:
    std::vector<AnimationFrame> m_frames;
    FrameSize m_size;
};

class AnimationRegularData : public AnimationFrames {
public:
    // The image's size and grid (its columns and rows).
    explicit AnimationRegularData(const fw::Image& image);
    AnimationRegularData(FrameSize size, int columns, int rows);
    // Rebuilds the frames in place for a width × height image of columns × rows cells.
    // A grid of zero columns or rows counts as one.
    void build(FrameSize size, int columns, int rows);
};

class AnimationOptimizedData : public AnimationFrames {
public:
    // Reads a "_anim.dat" file through the pak layer into an empty instance; false when
    // the file cannot be read or its frame count is impossible for its size (logged).
    bool load(const std::string& path);
    bool parse(std::string_view bytes, const std::string& name);
};

// The "_anim.dat" file of an image path: its folder and stem followed by "_anim.dat".
std::string frame_animation_file(const std::string& image_path);
// The bytes of a "_anim.dat" file that holds the data's frames and full frame size, as
// AnimationOptimizedData reads them: the build writes them for sample animations whose
// images the game loads by path, where no resource list gives their grid.
std::string frame_animation_bytes(const AnimationData& data);

} // namespace korvo::engine
