/*
 * Runs a puzzle of loose pipe pieces that are welded joint to joint and then tested with water.
 * create() builds the pieces from precomputed cuts; a press goes to the piece under the cursor,
 * and the searches here tell at which positions its joints would meet those of welded pieces.
 * Links are stored on both joints of a pair, and walk_chain() follows them to tell what is
 * connected, which joints are open and what falls off. set_test_mode() turns the open joints of
 * the beginning's chain into leaks, or completes the game when there are none.
 */
#include "game/minigames/pipe_move/pipe_move.h"

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "framework/font.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/minigames/pipe_move/pipe_leak.h"
#include "game/minigames/pipe_move/pipe_move_element.h"
#include "game/minigames/pipe_move/pipe_move_precompute.h"
#include "game/minigames/pipe_move/pipe_move_settings.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/profiler.h"

#include <algorithm>
#include <set>

namespace korvo::pipe_move {

using game::minigames::ZoneBox;
using game::minigames::ZoneCompound;

namespace {

constexpr const char* pipe_test_lesson_text = "menu/tutor/TutorLesson_PipeTest";

const engine::ConfigValueReadOnly<bool>& debug_out()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@debug_out", false);
    return value;
}

bool is_begin_colour(const game::minigames::ImageCutterByMask::Piece& p)
{
    // Opaque pure red marks the piece where the pipe begins, opaque black the one where it ends.
    return p.red == 255 && p.green == 0 && p.blue == 0 && p.alpha == 255;
}
bool is_end_colour(const game::minigames::ImageCutterByMask::Piece& p)
{
    return p.red == 0 && p.green == 0 && p.blue == 0 && p.alpha == 255;
}

bool joints_fit(const PipeMoveElement::Joint& a, const PipeMoveElement::Joint& b)
{
    // Comparing the vectors from p0 to p1 leaves out where each joint lies in its own piece: (40,
    // 3)-(40, 15) and (0, 8)-(0, 20) both give (0, 12). A line with its ends swapped does not fit.
    return a.p1 - a.p0 == b.p1 - b.p0 && a.colour == b.colour;
}

long long squared_distance(const math::Point2I& a, const math::Point2I& b)
{
    const long long dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

} // namespace

PipeMove::PipeMove() = default;

PipeMove::~PipeMove() = default;

void PipeMove::reset()
{
    m_settings.reset();
    // The beginning and the end are held weakly, so they expire with the last owner of these
    // pieces; create_elements() checks that they have.
    m_elements.clear();
}

void PipeMove::create(const SettingsPtr& settings, const PrecomputePtr& precompute)
{
    ProfileScope scope("PipeMove::create()");
    check_settings(settings, precompute);
    reset();
    // The settings must be in place before the pieces are made, since create_elements() takes the
    // zones and the shadow shift from them. Settings of another type are logged and replaced by
    // default ones.
    m_settings = std::dynamic_pointer_cast<PipeMoveSettings>(settings);
    if (!soft_check(bool(m_settings), "settings"))
        m_settings = std::make_shared<PipeMoveSettings>();
    auto data = std::dynamic_pointer_cast<PipeMovePrecomputeData>(precompute);
    // Data that is absent or of another type is computed on the spot, which makes create() do that
    // work itself.
    if (!data) {
        data = std::make_shared<PipeMovePrecomputeData>();
        data->compute(m_settings);
    }
    if (!soft_check(bool(data), "precompute_data"))
        return;
    m_background_image = data->background;
    create_elements(*data);
}

void PipeMove::create_elements(const PipeMovePrecomputeData& data)
{
    const ZoneCompound& zones = m_settings->elements_creation_zones;
    const math::Vector2F down_shift{float(m_settings->down_shadow_shift.x), float(m_settings->down_shadow_shift.y)};
    std::int32_t n = 1;
    for (const PieceData& piece : data.pieces) {
        const game::minigames::ImageCutterByMask::Piece& cut = piece.piece;
        soft_check(!zones.zones().empty(), "!settings->elements_creation_zones.zones().empty()");
        // Without a zone to lie in, a loose piece stays where it was cut, still in sight.
        math::Point2I position = cut.position;
        if (const auto zone = std::dynamic_pointer_cast<ZoneBox>(zones.random_zone())) {
            const float w = cut.image ? float(cut.image->GetWidth()) : 0, h = cut.image ? float(cut.image->GetHeight()) : 0;
            // The zone is shrunk by the piece's size so that the whole piece lies inside: 100 to
            // 300 with a width of 80 leaves 100 to 220 for the left edge. A piece wider than the
            // zone would reverse the range, so it is held at the zone's left edge.
            const ZoneBox narrowed(zone->left, zone->top, std::max(zone->left, zone->right - w),
                                   std::max(zone->top, zone->bottom - h));
            const math::Point2F point = narrowed.random_point();
            position = {int(point.x), int(point.y)};
        }
        auto element = std::make_shared<PipeMoveElement>(*this, cut, cut.shadow, position, n);
        element->set_joints(piece.joints);
        // The two end pieces give up the random place for the one they were cut from and stay
        // there. connected_to_fixed() later takes them as the anchors that hold a chain.
        if (is_begin_colour(cut) || is_end_colour(cut)) {
            element->set_z(0);
            element->set_fixed();
            element->set_position({float(cut.position.x), float(cut.position.y)});
            element->set_shadow_position(element->exact_position() + down_shift);
            element->set_color(element->target_color());
            if (is_begin_colour(cut)) {
                // A second piece of this colour is logged and takes the place of the first.
                soft_check(m_element_begin.expired(), "element_begin.expired()");
                m_element_begin = element;
            } else {
                soft_check(m_element_end.expired(), "element_end.expired()");
                m_element_end = element;
            }
        }
        m_elements.push_back(std::move(element));
        ++n;
    }
}

std::string PipeMove::tutor_text_path(const std::string& lesson) const
{
    const auto begin = element_begin();
    // free_joints() is empty for a null start too, so the beginning is asked for first.
    const bool chain_closed = begin && free_joints(begin).empty();
    // all_of() is true for an empty list, hence the test that there are pieces.
    const bool all_welded = !m_elements.empty()
                            && std::all_of(m_elements.begin(), m_elements.end(),
                                           [](const auto& e) { return e->attached(); });
    if (chain_closed || all_welded)
        return pipe_test_lesson_text;
    return MiniGameBase::tutor_text_path(lesson);
}

math::Point2I PipeMove::cursor_position() const { return m_settings ? m_settings->cursor_in_game() : math::Point2I{0, 0}; }

void PipeMove::send_packet_20() const
{
    if (m_settings)
        m_settings->send_packet_20();
}

std::int32_t PipeMove::top_z() const
{
    if (!soft_check(!m_elements.empty(), "!m->elements.empty()"))
        return 0;
    std::int32_t z = m_elements.front()->z();
    for (const auto& element : m_elements)
        z = std::max(z, element->z());
    return z;
}

bool PipeMove::any_element_busy() const
{
    return std::any_of(m_elements.begin(), m_elements.end(), [](const auto& e) {
        return e->image_state() == PipeMoveElement::image_state_attaching || e->has_attaching_effects();
    });
}

std::shared_ptr<PipeMoveElement> PipeMove::element_under_point(const math::Point2I& point) const
{
    std::shared_ptr<PipeMoveElement> found;
    // Only a greater z replaces the piece found, so with equal z the one earlier in the list wins.
    for (const auto& element : m_elements)
        if (element->hit(point) && (!found || element->z() > found->z()))
            found = element;
    return found;
}

std::shared_ptr<PipeMoveElement> PipeMove::shared_of(const PipeMoveElement& element) const
{
    // Links need the owning shared pointer, which is looked up here by address. A piece that is
    // not in the list is logged and gives null.
    for (const auto& e : m_elements)
        if (e.get() == &element)
            return e;
    soft_check_failed("it != it_end");
    return nullptr;
}

// Goes depth first over the pieces reachable through links, the start included, calling visit once
// for each. A visit that returns true ends the walk and makes the result true; false means the
// whole chain was seen.
template <class Visit> bool PipeMove::walk_chain(const PipeMoveElement* start, Visit&& visit) const
{
    std::set<const PipeMoveElement*> visited{start};
    std::vector<const PipeMoveElement*> stack{start};
    if (visit(start))
        return true;
    while (!stack.empty()) {
        const PipeMoveElement* piece = stack.back();
        stack.pop_back();
        for (const auto& side : piece->sides())
            for (const auto& joint : side.joints) {
                const auto partner = joint.link.element.lock();
                // Two pieces can share several joints and a chain can close into a ring; the
                // visited set keeps a piece from being taken twice and the walk from running for
                // ever.
                if (!partner || visited.count(partner.get()))
                    continue;
                if (visit(partner.get()))
                    return true;
                visited.insert(partner.get());
                stack.push_back(partner.get());
            }
    }
    return false;
}

bool PipeMove::connected(const PipeMoveElement* a, const PipeMoveElement* b) const
{
    if (!a || !b)
        return false;
    // The start is visited too, so a piece counts as connected to itself.
    return walk_chain(a, [b](const PipeMoveElement* reached) { return reached == b; });
}

bool PipeMove::connected_to_fixed(const PipeMoveElement& element) const
{
    return walk_chain(&element, [](const PipeMoveElement* reached) { return reached->fixed(); });
}

std::vector<JointId> PipeMove::free_joints(const std::shared_ptr<PipeMoveElement>& start) const
{
    std::vector<JointId> found;
    // A null start gives the same empty list as a closed chain, so a caller that takes empty as
    // closed must test the start itself.
    if (!start)
        return found;
    // The visitor returns false each time, so the walk covers the chain to its end.
    walk_chain(start.get(), [&](const PipeMoveElement* reached) {
        const auto shared = shared_of(*reached);
        for (std::int32_t s = 0; s < 4; ++s) {
            const auto& joints = reached->sides()[std::size_t(s)].joints;
            for (std::int32_t i = 0; i < std::int32_t(joints.size()); ++i)
                if (!joints[std::size_t(i)].linked())
                    found.push_back({shared, s, i});
        }
        return false;
    });
    return found;
}

bool PipeMove::overlaps_attached(const PipeMoveElement& element, const math::Point2I& target) const
{
    if (!element.image())
        return false;
    const std::uint32_t visible = m_settings->visible_pixel_alpha;
    const math::RectI placed{target.x, target.y, target.x + element.width(), target.y + element.height()};
    for (const auto& other : m_elements) {
        if (other.get() == &element || !other->image())
            continue;
        // Only pieces welded or being welded take up room; loose ones may be covered.
        if (other->image_state() != PipeMoveElement::image_state_attached
            && other->image_state() != PipeMoveElement::image_state_attaching)
            continue;
        const math::Point2I at = other->position();
        // The common part of both rectangles: 100 to 150 against 140 to 200 leaves 140 to 150. For
        // pieces lying apart the box is empty or reversed and the loops do not run.
        const math::RectI box{std::max(placed.left, at.x), std::max(placed.top, at.y),
                              std::min(placed.right, at.x + other->width()), std::min(placed.bottom, at.y + other->height())};
        // The alpha is a pixel's top byte. Two pieces clash only where both are visible at the
        // same point, so transparent margins may overlap.
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                if ((element.image()->GetPixel(x - target.x, y - target.y) >> 24) >= visible
                    && (other->image()->GetPixel(x - at.x, y - at.y) >> 24) >= visible)
                    return true;
    }
    return false;
}

Attachments PipeMove::find_attachments(const PipeMoveElement& element, float radius) const
{
    // No place is offered while a weld is running or its effects last. attach_fitting_elements()
    // calls search_attachments() directly and is not held back by this.
    if (any_element_busy())
        return {};
    return search_attachments(element, radius);
}

Attachments PipeMove::search_attachments(const PipeMoveElement& element, float radius) const
{
    Attachments found;
    const auto placed = shared_of(element);
    const math::Point2I at = element.position();
    // Squared distances between whole points are whole numbers, so dropping the fraction changes
    // nothing: 2.5 gives 6, which admits the same points as 6.25. A radius of 0 accepts only the
    // exact position.
    const long long radius_sq = static_cast<long long>(radius * radius);
    for (const auto& partner : m_elements) {
        if (partner.get() == &element || !(partner->attached() || partner->has_attaching_effects()))
            continue;
        const math::Point2I partner_at = partner->position();
        for (std::int32_t s = 0; s < 4; ++s) {
            const auto& partner_side = partner->sides()[std::size_t(s)];
            // Joints meet face to face, so a partner's joint is tried only against the opposite
            // side of this piece.
            const std::int32_t own = opposite_side(s);
            const auto& own_joints = element.sides()[std::size_t(own)].joints;
            for (std::int32_t o = 0; o < std::int32_t(partner_side.joints.size()); ++o)
                for (std::int32_t k = 0; k < std::int32_t(own_joints.size()); ++k) {
                    const auto& theirs = partner_side.joints[std::size_t(o)];
                    const auto& mine = own_joints[std::size_t(k)];
                    if (!joints_fit(theirs, mine))
                        continue;
                    // One pixel beyond the partner's joint line, as the two lines lay in
                    // the marking mask.
                    const math::Point2I target = partner_at + theirs.p0 + partner_side.normal - mine.p0;
                    // A partner at (200, 100) with p0 (60, 10) and normal (1, 0), met by an own p0
                    // of (0, 4), gives the target (261, 106). The distance is tested first because
                    // the overlap test goes over pixels.
                    if (squared_distance(target, at) > radius_sq || overlaps_attached(element, target))
                        continue;
                    // Joints that meet at the same target share one entry, so a single weld closes
                    // them all. The moved piece's joint goes first, as link_element() expects.
                    found[target].push_back({{placed, own, k}, {partner, s, o}});
                }
        }
    }
    return found;
}

// Welds a loose piece that already lies exactly in place, passing over the one in hand. At most
// one weld starts per call; a further fitting piece waits for the next.
void PipeMove::attach_fitting_elements()
{
    const auto caught_piece = caught();
    for (const auto& element : m_elements) {
        if (element->image_state() != PipeMoveElement::image_state_not_attached || element == caught_piece
            || element->attached())
            continue;
        const Attachments found = search_attachments(*element, 0);
        if (found.empty())
            continue;
        // With radius 0 a target must equal the piece's own position, so there can be only one.
        soft_check(found.size() == 1, "attach_res.size() == 1");
        element->start_welding({found.begin()->first, found.begin()->second});
        return;
    }
}

void PipeMove::link_element(PipeMoveElement& element, const std::vector<Connection>& connections)
{
    for (const Connection& c : connections) {
        const auto first = c.first.element.lock();
        const auto second = c.second.element.lock();
        if (!soft_check(first && second, "!c.first.element.expired() && !c.second.element.expired()"))
            continue;
        soft_check(first.get() == &element, "c.first.element.lock().get() == &element");
        // Both joints are written, so that walk_chain() finds the link from either piece.
        first->link(c.first.side, c.first.index) = c.second;
        second->link(c.second.side, c.second.index) = c.first;
    }
}

void PipeMove::unlink_element(PipeMoveElement& element)
{
    for (std::int32_t s = 0; s < 4; ++s) {
        const std::int32_t joints = std::int32_t(element.sides()[std::size_t(s)].joints.size());
        for (std::int32_t i = 0; i < joints; ++i) {
            // This is a reference into the piece and names the partner's joint. The partner's
            // joint is cleared first, since emptying this one would lose the way to it.
            JointId& own = element.link(s, i);
            if (const auto partner = own.element.lock())
                partner->link(own.side, own.index) = {};
            own = {};
        }
    }
    // Whatever no longer reaches the beginning or the end falls off; each fall unlinks
    // that piece in turn, so a whole cut-off branch goes.
    for (const auto& other : m_elements)
        if (other->attached() && !other->fixed() && !connected_to_fixed(*other))
            other->drop(true);
}

std::vector<std::shared_ptr<PipeMoveElement>> PipeMove::drawing_order(std::size_t& welding_after) const
{
    std::vector<std::shared_ptr<PipeMoveElement>> order = m_elements;
    // The stable sort keeps pieces of equal z in list order, so they do not change places at
    // random between frames.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a->z() < b->z(); });
    // The index of the piece after which the welding effects are drawn: the first loose one, or
    // the last of all when none is loose. Two attached pieces followed by two loose ones give 2.
    welding_after = order.size();
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i]->image_state() == PipeMoveElement::image_state_not_attached) {
            welding_after = i;
            break;
        }
    // The test for an empty order keeps size() - 1 from wrapping round to a huge index.
    if (welding_after == order.size() && !order.empty())
        welding_after = order.size() - 1;
    if (order.empty()) {
        soft_check_failed("welding_after_elem != elems.end()");
        return order;
    }
    // Above that piece only loose ones or the one in hand are expected; another is logged, and the
    // order stays as sorted.
    for (std::size_t i = welding_after + 1; i < order.size(); ++i)
        if (order[i]->image_state() != PipeMoveElement::image_state_not_attached && !order[i]->is_catched())
            soft_check_failed(
                "elem->image_state() == PipeMoveElement::image_state_not_attached || elem->is_catched()");
    return order;
}

void PipeMove::check_z_order() const
{
    // Checked only once every piece is made: a piece takes its z while being built.
    if (m_elements.empty())
        return;
    std::size_t welding_after = 0;
    // Called for its soft checks alone; the order and the index are dropped.
    drawing_order(welding_after);
}

void PipeMove::set_test_mode(bool on)
{
    m_testing = on;
    if (!on) {
        m_leaks.clear();
        return;
    }
    const auto begin = element_begin();
    if (!begin) {
        // No beginning, no water: nothing leaks and nothing is won.
        soft_check_failed("pipe move: the pipe has no beginning to test");
        return;
    }
    const std::vector<JointId> open = free_joints(begin);
    // The test is passed when no joint in the beginning's whole chain is open.
    if (open.empty()) {
        m_completed = true;
        return;
    }
    soft_check(m_leaks.empty(), "m->leaks.empty()");
    for (const JointId& id : open) {
        const auto piece = id.element.lock();
        if (!soft_check(bool(piece), "!id.element.expired()"))
            continue;
        const auto& side = piece->sides()[std::size_t(id.side)];
        const auto& joint = side.joints[std::size_t(id.index)];
        // The joint's ends are turned from piece to board coordinates once, here; the leak does
        // not follow its piece afterwards.
        const math::Point2I at = piece->position();
        m_leaks.push_back(std::make_shared<PipeLeak>(at + joint.p0, at + joint.p1, side.normal, *this));
    }
}

void PipeMove::on_update(float dt)
{
    ProfileScope scope("PipeMove::on_update()");
    if (!m_settings)
        return;
    // The copy keeps the loop valid and each piece alive even if an update changes m_elements.
    const auto elements = m_elements;
    for (const auto& element : elements)
        element->update(dt);
    for (const auto& leak : m_leaks)
        leak->update(dt);
}

void PipeMove::on_select_press()
{
    if (m_testing || !m_settings)
        return;
    if (const auto element = element_under_cursor()) {
        // Set before press(), so that the piece already counts as caught during that call.
        m_caught = element;
        element->press();
    }
}

void PipeMove::on_select_release()
{
    if (m_testing)
        return;
    // Released before m_caught is cleared, so that the piece still counts as caught meanwhile. A
    // piece that no longer exists is passed over.
    if (const auto element = m_caught.lock())
        element->release();
    m_caught.reset();
}

void PipeMove::draw(fw::Graphics& graphics)
{
    ProfileScope scope("PipeMove::draw()");
    if (!m_settings)
        return;
    {
        ProfileScope background_scope("background");
        if (const auto background = images_cache().load_image(m_settings->background_path(), game::lib::no_check))
            graphics.DrawImage(background.get(), 0, 0);
    }
    {
        ProfileScope elements_scope("elements");
        // Counted anew for each frame; the debug text reads it after the pieces are drawn.
        m_welding_effects_drawn = 0;
        std::size_t welding_after = 0;
        std::vector<std::shared_ptr<PipeMoveElement>> order;
        {
            ProfileScope sort_scope("sort");
            order = drawing_order(welding_after);
        }
        ProfileScope draw_scope("draw");
        // All the shadows go first, so that none falls over a neighbouring piece.
        for (const auto& element : order)
            element->draw_shadow(graphics);
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i]->draw(graphics);
            // The effects of all pieces are drawn at this one point, over the welded pipe and
            // under the loose pieces that come later in the order.
            if (i == welding_after)
                for (const auto& element : m_elements)
                    element->draw_attaching_effects(graphics);
        }
    }
    auto debug_text = [&](const std::string& text, int y) {
        game::gui::draw_debug_text(graphics, std::wstring(text.begin(), text.end()), 50, y);
    };
    if (debug_out().get()) {
        ProfileScope debug_scope("debug_out");
        debug_text("welding_effects_num: " + std::to_string(m_welding_effects_drawn), 80);
    }
    {
        // Drawn after the pieces, so that the spray shows on top of them.
        ProfileScope leaks_scope("leaks");
        for (const auto& leak : m_leaks)
            leak->draw(graphics);
    }
    if (debug_out().get()) {
        debug_text("Num elements: " + std::to_string(m_elements.size()), 20);
        debug_text("connections_free from start: " + std::to_string(free_joints(element_begin()).size()), 50);
    }
}

} // namespace korvo::pipe_move
