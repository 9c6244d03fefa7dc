#pragma once
// The pieces of a pipe-move game, made once before it starts: the pipe picture cut along
// its cutting mask, and each piece's joints read from the marking mask.
//
// The artist's masks: in the cutting mask every piece is a 4-connected region of one
// flat colour, white is no piece, pure red is the pipe's beginning and pure black its
// end. In the marking mask every joint is a band of one colour two pixels across and as
// long as the joint, laid over the boundary between two pieces so that one line of it
// lies on each; two joints fit when they have one colour and one length.
#include "game/minigames/frame/image_cutter_by_mask.h"
#include "game/minigames/frame/mini_game.h"
#include "imaging/images/color.h"
#include "k/math/vector2.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fw {
class Image;
class MemoryImage;
} // namespace fw

namespace korvo::pipe_move {

struct JointData {
    // The ends of the joint's line on the piece, relative to its top-left; p0 has the
    // smaller coordinate along the joint.
    math::Point2I p0{0, 0}, p1{0, 0};
    // From the piece toward its neighbour: one step along one axis.
    math::Vector2I normal{0, 0};
    fw::Color colour;
};

struct PieceData {
    game::minigames::ImageCutterByMask::Piece piece;
    std::vector<JointData> joints;
};

class PipeMovePrecomputeData : public game::minigames::MiniGamePrecomputeDataBase {
public:
    // Missing pictures or masks are logged and give no pieces.
    void compute(const std::shared_ptr<game::minigames::MiniGameSettingsBase>& settings) override;

    std::shared_ptr<fw::Image> background;
    // In the cutter's order, the white regions left out.
    std::vector<PieceData> pieces;
};

// Finds the joints of one piece: every marking region met on the piece's own pixels is
// traced once, told vertical or horizontal by the extent of its part on the piece, and
// given the side on which its neighbour lies.
class FinderElementConnections {
public:
    FinderElementConnections(std::shared_ptr<fw::MemoryImage> element_image, math::Point2I element_position,
                             std::shared_ptr<fw::MemoryImage> cutting_mask, std::uint32_t element_argb,
                             std::shared_ptr<fw::MemoryImage> marking_mask);

    const std::vector<JointData>& joints() const { return m_joints; }

private:
    struct Box {
        int left, top, right, bottom;
        void include(const math::Point2I& p);
        int lx() const { return right - left; }
        int ly() const { return bottom - top; }
    };
    // Maps (across, along) to piece coordinates: a vertical joint runs along y.
    using Mapping = math::Point2I (*)(int across, int along);

    void trace_joint(const math::Point2I& start);
    void classify_joint(Mapping mapping, int across_0, int across_1, int along_0, int along_1,
                        std::uint32_t marking_argb);
    int count_on_element(const math::Point2I& from, const math::Point2I& to) const;
    bool on_element(const math::Point2I& p) const;
    std::uint32_t marking_at(const math::Point2I& mask_point) const;
    std::size_t index_of(const math::Point2I& mask_point) const;
    math::Point2I to_mask(const math::Point2I& p) const { return {p.x + m_position.x, p.y + m_position.y}; }

    std::shared_ptr<fw::MemoryImage> m_element_image;
    math::Point2I m_position;
    std::shared_ptr<fw::MemoryImage> m_cutting_mask;
    std::uint32_t m_element_argb;
    std::shared_ptr<fw::MemoryImage> m_marking_mask;
    int m_width = 0, m_height = 0;       // the piece's
    int m_mask_width = 0, m_mask_height = 0;
    std::vector<bool> m_visited;
    std::vector<math::Point2I> m_stack;
    std::vector<JointData> m_joints;
};

} // namespace korvo::pipe_move
