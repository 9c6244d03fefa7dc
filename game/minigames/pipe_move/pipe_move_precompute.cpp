/*
 * Turns a pipe picture and its two masks into pieces with known joints. compute loads the
 * pictures, lets the cutter split the pipe by the cutting mask, and runs one
 * FinderElementConnections for each piece that is not white. The finder does its whole work in the
 * constructor: it scans the piece's pixels, trace_joint floods each marking band met there, and
 * classify_joint decides on which side the neighbour lies. Points are held in piece coordinates
 * and shifted by the piece's position whenever a mask is read. Faults in a band's drawing are
 * logged and the work goes on.
 */
#include "game/minigames/pipe_move/pipe_move_precompute.h"

#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/minigames/pipe_move/pipe_move_settings.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/profiler.h"

#include <algorithm>
#include <sstream>

namespace korvo::pipe_move {

namespace {

// Stands for "no piece" in the cutting mask and "no joint" in the marking mask. The comparison is
// exact, so an almost white pixel counts as a colour.
constexpr std::uint32_t white_argb = 0xFFFFFFFFu;

// The image as a memory image: the image itself when it is one, else a copy drawn from it.
std::shared_ptr<fw::MemoryImage> memory_image_of(const std::shared_ptr<fw::Image>& image)
{
    if (!image)
        return nullptr;
    // The result shares ownership with the argument, so changing its pixels would change the
    // caller's image too.
    if (auto memory = std::dynamic_pointer_cast<fw::MemoryImage>(image))
        return memory;
    return game::gui::copy_image(*image);
}

// "x; y", the way the messages write points and sizes.
std::string pair_text(int x, int y)
{
    std::ostringstream out;
    out << x << "; " << y;
    return out.str();
}

// Packs the colour in the form the mask's pixels have, so that the two compare as plain integers.
std::uint32_t argb_of(const game::minigames::ImageCutterByMask::Piece& piece)
{
    return fw::Color(piece.red, piece.green, piece.blue, piece.alpha).ToInt();
}

// These two let classify_joint be written once for both directions: for across 9 and along 20,
// vertical gives (9, 20) and horizontal gives (20, 9).
math::Point2I vertical(int across, int along) { return {across, along}; }
math::Point2I horizontal(int across, int along) { return {along, across}; }

int step_toward(int from, int to) { return from < to ? 1 : from > to ? -1 : 0; }

} // namespace

void PipeMovePrecomputeData::compute(const std::shared_ptr<game::minigames::MiniGameSettingsBase>& settings)
{
    MiniGamePrecomputeDataBase::compute(settings);
    const auto* s = dynamic_cast<const PipeMoveSettings*>(settings.get());
    if (!soft_check(s != nullptr, "settings"))
        return;
    // Cleared only after the settings prove to be of the right type: with wrong settings the
    // earlier pieces stay, while a missing mask leaves the list empty.
    pieces.clear();
    game::gui::ImagesCache images;
    background = images.load_image(s->background_path(), game::lib::no_check);
    const auto pipe = memory_image_of(images.load_image(s->pipe_path(), game::lib::no_check));
    const auto cutting_mask = memory_image_of(images.load_image(s->cutting_mask_path(), game::lib::no_check));
    const auto marking_mask = memory_image_of(images.load_image(s->marking_mask_path(), game::lib::no_check));
    if (!soft_check(pipe && cutting_mask && marking_mask, "pipe && cutting_mask && marking_mask"))
        return;
    const game::minigames::ImageCutterByMask cutter(pipe, cutting_mask, s->element_shadow_alpha);
    pieces.reserve(cutter.pieces().size());
    for (const auto& piece : cutter.pieces()) {
        const std::uint32_t argb = argb_of(piece);
        if (argb == white_argb)
            continue;
        const FinderElementConnections finder(piece.image, piece.position, cutting_mask, argb, marking_mask);
        // A piece without joints is reported with its position and size but still added, so users
        // of the list must accept an empty joint list.
        if (finder.joints().empty())
            soft_check_failed("Для детали (позиция: (", pair_text(piece.position.x, piece.position.y), "), размер: (",
                              pair_text(piece.image->GetWidth(), piece.image->GetHeight()), ")) не найдены стыки");
        pieces.push_back({piece, finder.joints()});
    }
}

void FinderElementConnections::Box::include(const math::Point2I& p)
{
    // The edges are inclusive, so lx and ly are one less than the number of pixels: columns 9 to
    // 10 give lx 1, a single column gives 0.
    left = std::min(left, p.x);
    top = std::min(top, p.y);
    right = std::max(right, p.x);
    bottom = std::max(bottom, p.y);
}

FinderElementConnections::FinderElementConnections(std::shared_ptr<fw::MemoryImage> element_image,
                                                   math::Point2I element_position,
                                                   std::shared_ptr<fw::MemoryImage> cutting_mask,
                                                   std::uint32_t element_argb,
                                                   std::shared_ptr<fw::MemoryImage> marking_mask)
    : m_element_image(std::move(element_image)), m_position(element_position), m_cutting_mask(std::move(cutting_mask)),
      m_element_argb(element_argb), m_marking_mask(std::move(marking_mask))
{
    ProfileScope scope("FinderElementConnections::FinderElementConnections()");
    // Both checks run before the return, so a missing image and a missing mask are logged in one
    // go. An early return leaves joints() empty.
    const bool have_image = soft_check(bool(m_element_image), "m_element_image");
    const bool have_masks = soft_check(m_cutting_mask && m_marking_mask, "cutting_mask && marking_mask");
    if (!have_image || !have_masks)
        return;
    // Nothing is read from a mask of another size: the marking would not lie over the
    // pieces it was drawn for.
    if (!soft_check(m_cutting_mask->GetHeight() == m_marking_mask->GetHeight()
                        && m_cutting_mask->GetWidth() == m_marking_mask->GetWidth(),
                    "cutting_mask->GetHeight() == marking_mask->GetHeight() && cutting_mask->GetWidth() == "
                    "marking_mask->GetWidth()"))
        return;
    m_width = m_element_image->GetWidth();
    m_height = m_element_image->GetHeight();
    m_mask_width = m_marking_mask->GetWidth();
    m_mask_height = m_marking_mask->GetHeight();
    // One flag per mask pixel rather than per piece pixel, because a traced band also covers
    // pixels outside this piece.
    m_visited.assign(std::size_t(m_mask_width) * std::size_t(m_mask_height), false);
    for (int x = 0; x < m_width; ++x)
        for (int y = 0; y < m_height; ++y) {
            const math::Point2I a = to_mask({x, y});
            // The piece's rectangle may reach past the mask. Such points must be dropped here,
            // since index_of and marking_at check no bounds.
            if (a.x < 0 || a.y < 0 || a.x >= m_mask_width || a.y >= m_mask_height)
                continue;
            // A band is entered only from a pixel of this piece, so bands lying wholly on other
            // pieces are passed over. Once traced, the rest of a band is skipped by its flags and
            // gives no second joint.
            if (!m_visited[index_of(a)] && on_element({x, y}) && marking_at(a) != white_argb)
                trace_joint({x, y});
        }
}

std::size_t FinderElementConnections::index_of(const math::Point2I& p) const
{
    // Row by row: in a mask 640 wide, the point (3, 2) has index 3 + 640 * 2 = 1283.
    return std::size_t(p.x) + std::size_t(m_mask_width) * std::size_t(p.y);
}

std::uint32_t FinderElementConnections::marking_at(const math::Point2I& p) const
{
    return m_marking_mask->GetPixel(p.x, p.y);
}

bool FinderElementConnections::on_element(const math::Point2I& p) const
{
    // Points outside the piece are valid arguments and give false, which trace_joint and
    // count_on_element rely on. The test also keeps out a region of the same colour elsewhere in
    // the mask.
    if (p.x < 0 || p.y < 0 || p.x >= m_width || p.y >= m_height)
        return false;
    const math::Point2I a = to_mask(p);
    if (a.x < 0 || a.y < 0 || a.x >= m_mask_width || a.y >= m_mask_height)
        return false;
    return m_cutting_mask->GetPixel(a.x, a.y) == m_element_argb;
}

// Floods over 4-connected marking pixels of exactly the start's colour and keeps two boxes: total
// for the whole band, on_piece for its part on this piece. Take a band over x 9 to 10 and y 20 to
// 29 on a piece ending at x 9: total has lx 1 and ly 9, on_piece has lx 0 and ly 9, so the joint
// is vertical. Touching bands of one colour are traced as one.
void FinderElementConnections::trace_joint(const math::Point2I& start)
{
    const math::Point2I start_in_mask = to_mask(start);
    const std::uint32_t colour = marking_at(start_in_mask);
    m_visited[index_of(start_in_mask)] = true;
    m_stack.clear();
    m_stack.push_back(start);
    Box total{start.x, start.y, start.x, start.y};
    Box on_piece = total;
    static constexpr math::Vector2I neighbours[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    while (!m_stack.empty()) {
        const math::Point2I p = m_stack.back();
        m_stack.pop_back();
        for (const math::Vector2I& d : neighbours) {
            const math::Point2I n{p.x + d.x, p.y + d.y};
            const math::Point2I a = to_mask(n);
            if (a.x < 0 || a.y < 0 || a.x >= m_mask_width || a.y >= m_mask_height)
                continue;
            if (marking_at(a) != colour || m_visited[index_of(a)])
                continue;
            // Flagged when pushed, not when popped, so no point enters the stack twice.
            m_visited[index_of(a)] = true;
            m_stack.push_back(n);
            total.include(n);
            if (on_element(n))
                on_piece.include(n);
        }
    }
    const std::string start_text = pair_text(start_in_mask.x, start_in_mask.y);
    // Exactly one extent must be zero: a straight line of at least two pixels. A failure is only
    // logged; a single pixel then takes the horizontal branch, since 0 < 0 is false.
    if ((on_piece.lx() == 0 && on_piece.ly() == 0) || (on_piece.lx() != 0 && on_piece.ly() != 0))
        soft_check_failed("Неправильная разметка стыка или стыкующихся краев деталей. Стык с точкой: ", start_text);
    if (on_piece.lx() < on_piece.ly()) {
        soft_check(total.lx() == 1, "connection_box_total.lx() == 1");
        soft_check(on_piece.lx() == 0, "connection_box_on_element.lx() == 0");
        // The joint's ends come from on_piece, so a band running past the piece gives a joint
        // shorter than the band.
        if (total.ly() != on_piece.ly())
            soft_check_failed("Не по всей длине точки вертикального стыка находятся на детали. Стык с точкой: ",
                              start_text);
        classify_joint(vertical, on_piece.left, on_piece.right, on_piece.top, on_piece.bottom, colour);
    } else {
        soft_check(total.ly() == 1, "connection_box_total.ly() == 1");
        soft_check(on_piece.ly() == 0, "connection_box_on_element.ly() == 0");
        if (total.lx() != on_piece.lx())
            soft_check_failed("Не по всей длине точки горизонтального стыка находятся на детали. Стык с точкой: ",
                              start_text);
        classify_joint(horizontal, on_piece.top, on_piece.bottom, on_piece.left, on_piece.right, colour);
    }
}

// Counts the piece's own pixels one line beyond the joint on either side; the normal points to the
// side with fewer. For the vertical joint at x 9, y 20 to 29, the line at x 8 holds 10 of them and
// the line at x 10 none, so the normal is (1, 0), p0 is (9, 20) and p1 is (9, 29).
void FinderElementConnections::classify_joint(Mapping mapping, int across_0, int across_1, int along_0, int along_1,
                                              std::uint32_t marking_argb)
{
    const math::Point2I d_a = mapping(-1, 0);
    const math::Point2I d_b = mapping(1, 0);
    auto shifted = [](math::Point2I p, const math::Point2I& d) { return math::Point2I{p.x + d.x, p.y + d.y}; };
    const int beyond_0 = count_on_element(shifted(mapping(across_0, along_0), d_a), shifted(mapping(across_0, along_1), d_a));
    const int beyond_1 = count_on_element(shifted(mapping(across_1, along_0), d_b), shifted(mapping(across_1, along_1), d_b));
    const math::Point2I corner = to_mask(mapping(across_0, along_0));
    const std::string piece_text = pair_text(m_position.x, m_position.y);
    const std::string size_text = pair_text(m_width, m_height);
    // Here the piece is only as thick as the joint itself, so neither side can be preferred and
    // the joint is dropped.
    if (beyond_0 == 0 && beyond_1 == 0) {
        soft_check_failed("У стыка с координатой (", pair_text(corner.x, corner.y), ") для детали (позиция: (",
                          piece_text, "), размер: (", size_text, ") невозможно определить направление стыка");
        return;
    }
    if (beyond_0 > 0 && beyond_1 > 0)
        soft_check_failed("У стыка с координатой (", pair_text(corner.x, corner.y),
                          ") у обоих линий есть точки относящиеся к детали: позиция (", piece_text, ") размер (",
                          size_text, ")");
    // Equal counts, possible here only when both are positive, take the second case and so d_b.
    const fw::Color colour = fw::Color::from_argb(marking_argb);
    // The piece lies on the side with fewer of its pixels beyond the band: the joint's
    // neighbour is the other way.
    if (beyond_0 < beyond_1)
        m_joints.push_back({mapping(across_0, along_0), mapping(across_0, along_1), {d_a.x, d_a.y}, colour});
    else
        m_joints.push_back({mapping(across_1, along_0), mapping(across_1, along_1), {d_b.x, d_b.y}, colour});
}

int FinderElementConnections::count_on_element(const math::Point2I& from, const math::Point2I& to) const
{
    int count = 0;
    math::Point2I p = from;
    // Both ends are counted, and the end is tested before stepping, so equal ends examine one
    // pixel. Every step brings p closer to the end, which is why the loop stops.
    while (true) {
        if (on_element(p))
            ++count;
        if (p.x == to.x && p.y == to.y)
            return count;
        p.x += step_toward(p.x, to.x);
        p.y += step_toward(p.y, to.y);
    }
}

} // namespace korvo::pipe_move
