/*
 * Lets a player paint on a board in the menu and keeps the result as a PNG in a folder named after
 * the profile. The picture lives in m_paint_pred; m_paint_curr belongs to the stroke in progress
 * and starts out empty for a colour, or as a copy of the picture for the eraser. While the button
 * is held, update() lays a segment from the last cursor position to the present one, and the
 * release folds the stroke into the picture. Packets for login, logout and exit trigger loading
 * and saving. init() comes before painting, because it sizes both layers and reads the tubes.
 */
#include "game/menu/painter.h"

#include "data_access/user_paths.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "framework/graphics.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/gui/cursor_manager.h"
#include "game/gui/images_cache.h"
#include "game/gui/input_control.h"
#include "game/lib/value_parse.h"
#include "game/logic/objects/game_packets.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "imaging/images/image_loader.h"
#include "imaging/images/memory_image.h"
#include "imaging/images/png_writer.h"
#include "k/io/file.h"
#include "k/log.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace korvo::game::menu {
namespace {

korvo::LogChannel log_painter("Game.Painter", korvo::log_kind_error);
korvo::LogChannel log_painter_info("Game.Painter", korvo::log_kind_info);

constexpr int packet_app_exit = logic::game_action_app_exit;

core::Session* current_session()
{
    shell::SessionControllerBase* controller = shell::session_controller();
    return controller ? &controller->session() : nullptr;
}

// Null both without a session and without a logged-in player; save_image() then writes nothing and
// load_image() reports it.
core::ProfilePtr logged_profile()
{
    core::Session* session = current_session();
    return session && session->has_current_profile() ? session->current_profile() : nullptr;
}

std::uint8_t alpha_of(std::uint32_t argb) { return std::uint8_t(argb >> 24); }

float distance(float x, float y, float px, float py) { return std::sqrt((x - px) * (x - px) + (y - py) * (y - py)); }

// The shape's alpha at distance d from the stroke's axis (0 outside).
int shape_alpha(float d, float r, const lib::SoftEdgeParams& shape)
{
    // Returning here first also keeps a smooth_len of 0 from dividing: any d that is left is at
    // most r, so the ramp below is skipped.
    if (d > r)
        return 0;
    // The outer smooth_len of the radius fades along a parabola. With r 10, smooth_len 4 and
    // alpha_max 200, a pixel at d 8 has u = (8 - 6) / 4 = 0.5 and gets 200 * 0.75 = 150; at d 10
    // it gets 0.
    if (d > r - shape.smooth_len) {
        const float u = (d - (r - shape.smooth_len)) / shape.smooth_len;
        return int(shape.alpha_max * (1.0f - u * u));
    }
    return int(shape.alpha_max);
}

// Windows reserves these names in any letter case and with any extension, so the part before the
// first dot is compared in capitals: "con.txt" counts as CON, and COM1 to COM9 count while COM10
// does not.
bool is_device_name(std::string_view name)
{
    std::string upper(name.substr(0, name.find('.')));
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const char* device : {"CON", "PRN", "AUX", "NUL"})
        if (upper == device)
            return true;
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
           upper[3] <= '9';
}

// Plain ASCII only. '%' is left out because it starts an escape in the encoded names, and '.'
// because of extensions and trailing dots; the bytes of a UTF-8 letter are encoded one by one.
bool kept_as_is(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
           c == '_';
}

} // namespace

// Coordinates are relative to the board. Both the brush and the cursor ask here, so the tube's
// cursor appears just where paint would take.
bool paintable_pixel(const fw::MemoryImage* mask, int x, int y, int board_width, int board_height)
{
    if (x < 0 || y < 0 || x >= board_width || y >= board_height)
        return false;
    // No mask: the whole board takes paint. A mask of another size is read only within
    // its own pixels; the rest of the board takes none.
    if (!mask)
        return true;
    if (x >= mask->GetWidth() || y >= mask->GetHeight())
        return false;
    // The mask's alpha is ignored; its red, green and blue must add up to more than 300 of 765.
    // Grey 100 gives 300 and takes no paint, grey 101 gives 303 and does.
    const std::uint32_t p = mask->GetPixel(x, y);
    return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF) > 300;
}

// Lays one segment with round ends: each pixel's alpha follows from its distance to the line from
// a to b. The points are in board coordinates and may lie outside the board, so a stroke that
// leaves it still paints the part inside.
void lay_paint_segment(fw::MemoryImage& stroke, fw::MemoryImage& board, const fw::MemoryImage* mask,
                       math::Point2<int> a, math::Point2<int> b, const lib::SoftEdgeParams& shape,
                       const PaintRule& rule)
{
    // The result of the mask check below is not used: painting goes on with a mask of another
    // size, since paintable_pixel() stays within the mask's own pixels.
    const int width = stroke.GetWidth(), height = stroke.GetHeight();
    if (mask)
        soft_check(width == mask->GetWidth() && height == mask->GetHeight(),
                   "paint_curr.GetWidth() == mask.GetWidth() && paint_curr.GetHeight() == mask.GetHeight()");
    // One index addresses both layers, so they must be of equal size. The 0 by 0 layers left by a
    // failed Create() in init() also stop here.
    if (board.GetWidth() != width || board.GetHeight() != height || width <= 0 || height <= 0)
        return;
    const float r = shape.size * 0.5f;
    // Written as a negation so that a NaN size is refused too; an infinite radius could not be
    // converted to int below.
    if (!(r > 0.0f) || !std::isfinite(r))
        return;
    std::uint32_t* stroke_bits = stroke.GetBits();
    std::uint32_t* board_bits = board.GetBits();
    bool alpha_reported = false;

    const auto paint = [&](int x, int y, float d) {
        if (!(d <= r) || !paintable_pixel(mask, x, y, width, height))
            return;
        const int alpha = shape_alpha(d, r, shape);
        if ((alpha < 0 || alpha > 255) && !alpha_reported) {
            // Once a segment: a shape out of range would otherwise fill the log per pixel.
            soft_check_failed("0 <= brush_alpha_ && brush_alpha_ <= 255");
            alpha_reported = true;
        }
        if (alpha <= 0)
            return;
        const std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(x);
        // The stroke layer holds the picture as it was when the erasing began, and alpha is taken
        // from that copy, so passing twice over a pixel does not add up. With 255 in the copy and
        // brush alpha 100, the board goes to 155 and stays there; a later 180 lowers it to 75. The
        // colour bits are kept.
        if (rule.eraser) {
            const int kept = std::max(0, int(alpha_of(stroke_bits[at])) - alpha);
            const int lowered = std::min(int(alpha_of(board_bits[at])), kept);
            board_bits[at] = (board_bits[at] & 0x00FFFFFFu) | (std::uint32_t(lowered) << 24);
        } else {
            // The strongest alpha wins instead of a sum, because consecutive segments overlap at
            // their shared point: 120 followed by 80 stays 120. Adding would leave dark dots along
            // the stroke.
            const int raised = std::max(int(alpha_of(stroke_bits[at])), alpha) & 0xFF;
            stroke_bits[at] = (std::uint32_t(raised) << 24) | (std::uint32_t(rule.red) << 16) |
                              (std::uint32_t(rule.green) << 8) | std::uint32_t(rule.blue);
        }
    };

    // Far-off points (a cursor well outside the board) could make bands of millions of
    // rows; only the rows and columns of the layer can be touched anyway.
    const auto clamp_row = [&](long long row) { return int(std::clamp<long long>(row, -1, height)); };
    // The limits lie one step outside the layer on purpose: a band wholly off the board shrinks to
    // a single line at -1 or at the far edge, which paint() then rejects.
    const auto clamp_col = [&](long long col) { return int(std::clamp<long long>(col, -1, width)); };

    // Level segments go apart because the other branch divides by the height H. A still cursor (a
    // equal to b) lands here as well and leaves a round dab.
    if (a.y == b.y) {
        // int(r) drops the fraction and the extra 1 makes up for it: with r 3.5 the rows run from
        // a.y - 4 to a.y + 4, and paint() discards what is farther than r.
        const int k = int(r);
        const int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
        const int row_first = clamp_row((long long)a.y - k - 1), row_last = clamp_row((long long)a.y + k + 1);
        const int col_first = clamp_col((long long)left - k - 1), col_last = clamp_col((long long)right + k + 1);
        for (int y = row_first; y <= row_last; ++y)
            for (int x = col_first; x <= col_last; ++x) {
                float d;
                if (x < left)
                    d = distance(float(x), float(y), float(left), float(a.y));
                else if (x > right)
                    d = distance(float(x), float(y), float(right), float(a.y));
                else
                    d = std::fabs(float(y - a.y));
                paint(x, y, d);
            }
    } else {
        // Here "lower" means the smaller y, so H is positive and the rows below are walked in
        // rising order.
        const math::Point2<int> lower = a.y < b.y ? a : b;
        const math::Point2<int> upper = a.y < b.y ? b : a;
        const float x0 = float(lower.x), x1 = float(upper.x);
        const int xmin = std::min(lower.x, upper.x), xmax = std::max(lower.x, upper.x);
        const float W = float(xmax - xmin), H = float(upper.y - lower.y);
        const float L = std::sqrt(W * W + H * H);
        // Half the width of a level cut through the slanted strip. For (0,0) to (30,40) with r 4,
        // L is 50 and hw is 4 * 50 / 40 = 5, so a row spans 10 columns.
        const float hw = std::fabs(r * L / H);
        const int span = int(2.0f * hw + 0.5f);
        const float s = x1 > x0 ? 1.0f : (x1 < x0 ? -1.0f : 0.0f);
        // The strip's left edge on the row r before the first point. In the same example it is 0 -
        // (5 + 30 * 4 / 40) = -8; with slope 0.75, four rows later it is -5, which is hw to the
        // left of the point.
        const float start = x0 - (hw + W * r * s / H);
        const int v = int(r + 0.5f);
        const float slope = (x1 - x0) / H;
        const float abx = float(b.x - a.x), aby = float(b.y - a.y);
        const float ab2 = abx * abx + aby * aby, ab = std::sqrt(ab2);
        const long long first_row = (long long)lower.y - v, last_row = (long long)upper.y + v;
        // The rows are cut to the layer, but n still counts from the uncut first_row, as the left
        // edge c is measured from there.
        for (long long row = std::max<long long>(first_row, -1); row <= std::min<long long>(last_row, height); ++row) {
            const long long n = row - first_row;
            const long long c = (long long)(float(n) * slope + start);
            // The strip's edges run on past the ends of the segment, so the columns are also held
            // to the segment's own x range widened by v, enough for the round caps.
            const int col_first = clamp_col(std::max<long long>(c, (long long)xmin - v));
            const int col_last = clamp_col(std::min<long long>(c + span, (long long)xmax + v));
            const int y = int(row);
            for (int x = col_first; x <= col_last; ++x) {
                // The projection on a to b, scaled by the length: below 0 the pixel lies before a,
                // above ab2 beyond b, and the distance is then to that end. In between it is the
                // cross product over the length: for (0,0) to (30,40), pixel (5,0) has t 150 of
                // 2500 and d = 40 * 5 / 50 = 4.
                const float t = float(x - a.x) * abx + float(y - a.y) * aby;
                float d;
                if (t < 0)
                    d = distance(float(x), float(y), float(a.x), float(a.y));
                else if (t > ab2)
                    d = distance(float(x), float(y), float(b.x), float(b.y));
                else
                    d = std::fabs(aby * float(x - a.x) - abx * float(y - a.y)) / ab;
                paint(x, y, d);
            }
        }
    }
    (rule.eraser ? board : stroke).BitsChanged();
}

// The lighting comes last so that it shades the stroke as well as the board; a null stroke or
// lighting is skipped. The draw mode is put back, as whatever is drawn next shares the same
// graphics.
void draw_paint_board(fw::Graphics& graphics, int left, int top, fw::Image& board, fw::Image* stroke,
                      fw::Image* lighting)
{
    graphics.DrawImage(&board, float(left), float(top));
    if (stroke)
        graphics.DrawImage(stroke, float(left), float(top));
    if (lighting) {
        const std::int32_t mode = graphics.GetDrawMode();
        graphics.SetDrawMode(fw::DRAWMODE_MULTIPLY);
        graphics.DrawImage(lighting, float(left), float(top));
        graphics.SetDrawMode(mode);
    }
}

// Turns a profile's name into a folder name, with no two names giving the same string: a plain
// name has no '%', an encoded one has at least one. "Ann B" stays as it is, "Ann B." becomes
// "Ann%20B%2E" and "CON" becomes "%43ON".
std::string painter_folder_name(std::string_view profile_name)
{
    // A lone '%' cannot clash with an encoded name, where two hex digits follow every '%'.
    if (profile_name.empty())
        return "%";
    const bool plain = std::all_of(profile_name.begin(), profile_name.end(),
                                   [](char c) { return kept_as_is(static_cast<unsigned char>(c)); }) &&
                       profile_name.back() != ' ' && profile_name.front() != ' ' && !is_device_name(profile_name);
    if (plain)
        return std::string(profile_name);
    std::string out;
    for (std::size_t i = 0; i < profile_name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(profile_name[i]);
        // The first byte of a device name or of a name with edge spaces is encoded too,
        // so that the encoded name is neither.
        if (kept_as_is(c) && c != ' ' && !(i == 0 && is_device_name(profile_name))) {
            out += char(c);
            continue;
        }
        // Exactly room for '%', two digits and the closing null.
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", unsigned(c));
        out += hex;
    }
    return out;
}

std::string painter_picture_path(std::string_view profile_name)
{
    return engine::user_path("Painter/" + painter_folder_name(profile_name) + "/image.png");
}

// The pixels are emptied first, so they hold something only after ok. A picture of another size is
// refused, not scaled, and has its own result because load_image() reports it differently from a
// damaged one.
PictureRead decode_painter_picture(std::string_view bytes, int width, int height, std::vector<std::uint32_t>& pixels)
{
    pixels.clear();
    ImageLib::ImagePtr image = fw::decode_image(fw::ImageFormat::png, bytes);
    if (!image || !image->bits || image->width <= 0 || image->height <= 0)
        return PictureRead::undecodable;
    if (image->width != width || image->height != height)
        return PictureRead::wrong_size;
    pixels.assign(image->bits.get(), image->bits.get() + image->pixel_count());
    return PictureRead::ok;
}

// ---- Painter ----

Painter::Painter(engine::Control& parent, std::string skin_path)
    : m_skin_path(std::move(skin_path)), m_input(std::make_unique<gui::InputControl>()),
      m_packet_client(std::make_unique<logic::GamePacketClient>()),
      m_images_cache(std::make_unique<gui::ImagesCache>()), m_paint_pred(std::make_shared<fw::MemoryImage>()),
      m_paint_curr(std::make_shared<fw::MemoryImage>())
{
    // The resources are loaded before the button that belongs to the same skin node is made; the
    // destructor goes the other way round.
    if (const engine::Skin* common = engine::common_skin()) {
        try {
            common->load_resources(m_skin_path);
        } catch (const std::exception& error) {
            // A board whose group is not in the resource list still paints.
            log_painter.entry() << "the paint board's resources did not load: " << error.what() << std::endl;
        }
    }
    m_clear_button = std::make_shared<engine::ImageTextPushButton>(&parent, m_skin_path + "/button_clear");
    m_clear_button->set_on_click([this] { clear(); });
}

// Does not save the picture: whoever drops the board calls save_image() before that.
Painter::~Painter()
{
    // The buttons go before their pictures do.
    m_tube_buttons.clear();
    m_clear_button.reset();
    if (const engine::Skin* common = engine::common_skin())
        common->release_resources(m_skin_path);
}

// Meant for one call per board, since read_tubes() appends to m_tubes. The screen is kept as a
// plain pointer and must outlive its use here. The player's picture is not loaded: a login that
// came before the subscription is not seen, so load_image() is then the caller's to call.
void Painter::init(engine::BasicScreen& screen)
{
    m_screen = &screen;
    m_input->attach_to(screen.control());
    m_input->set_on_select_press([this] { on_select_press(); });
    m_input->set_on_select_release([this] { on_select_release(); });

    if (core::Session* session = current_session()) {
        m_packet_client->set_sender(&session->packet_sender());
        m_packet_client->subscribe(core::packet_login, [this](const logic::GameAction&) { on_login(); });
        m_packet_client->subscribe(core::packet_logout, [this](const logic::GameAction&) { on_logout(); });
        m_packet_client->subscribe(packet_app_exit, [this](const logic::GameAction&) { save_image(); });
    }
    if (shell::ScreenSystem* system = shell::screen_system())
        m_cursor_manager = &system->cursor_manager();

    const engine::Skin* common = engine::common_skin();
    // Without a "position" the box is left alone; without "dimensions", or with negative ones, it
    // has no area, and then nothing can be painted on it.
    if (common && common->value_exist(m_skin_path, "position")) {
        const math::Point2<int> position = common->position(m_skin_path);
        const math::Dimensions2<int> size =
            common->value_exist(m_skin_path, "dimensions") ? common->dimensions(m_skin_path) : math::Dimensions2<int>{};
        m_box = {position.x, position.y, position.x + std::max(0, size.x), position.y + std::max(0, size.y)};
    }
    const std::string mask_file = common ? common->string(m_skin_path, "board_mask_fname", "") : std::string();
    // Without a mask the check below reports it, but the board still works and takes paint
    // everywhere.
    m_board_mask = mask_file.empty() ? nullptr : m_images_cache->load_image(mask_file, lib::no_check);
    if (soft_check(m_board_mask != nullptr, "m_board_mask"))
        soft_check(m_board_mask->GetWidth() == m_box.lx() && m_board_mask->GetHeight() == m_box.ly(),
                   "m_board_mask->GetCelWidth() == m_box.lx() && m_board_mask->GetCelHeight() == m_box.ly()");
    // Gives the first segment a real starting point if the button goes down before update() has
    // run.
    m_last_cursor_pos = gui::app_cursor_position();

    if (!m_paint_pred->Create(m_box.lx(), m_box.ly()))
        m_paint_pred->Create(0, 0);
    m_paint_pred->Clear();
    // Copying the cleared picture layer gives the stroke layer the same size, without which
    // lay_paint_segment() returns at once.
    m_paint_curr = std::make_shared<fw::MemoryImage>(*m_paint_pred);

    if (common) {
        m_brush_params.load(*common, m_skin_path + "/Brush_BrushParams");
        m_eraser_params.load(*common, m_skin_path + "/Eraser_BrushParams");
    }
    read_tubes(screen.control());
    const std::string lighting_file = common ? common->string(m_skin_path, "surface_lighting_fname", "") : std::string();
    m_surface_lighting = lighting_file.empty() ? nullptr : m_images_cache->load_image(lighting_file, lib::no_check);
    soft_check(m_surface_lighting != nullptr, "m_surface_lighting");
    // Comes last because it needs both the tubes and the sized layers.
    select_tube(0);
}

// Tubes are numbered from 0 without gaps: the first node lacking a colour or a position ends the
// list, so with ColourTube_0, _1 and _3 in the skin just two are read.
void Painter::read_tubes(engine::Control& root)
{
    const engine::Skin* common = engine::common_skin();
    if (!common)
        return;
    for (unsigned i = 0;; ++i) {
        const std::string node = m_skin_path + "/ColoursTubes/ColourTube_" + std::to_string(i);
        if (!common->value_exist(node, "color") || !common->value_exist(node, "position"))
            break;
        ColourTube tube;
        const fw::Color colour = common->color(node);
        tube.red = std::uint8_t(colour.m_red);
        tube.green = std::uint8_t(colour.m_green);
        tube.blue = std::uint8_t(colour.m_blue);
        if (common->value_exist(node, "eraser"))
            tube.eraser = common->boolean(node, "eraser", false);
        tube.position = common->position(node);
        const std::string mask_file = common->string(node, "tube_mask_fname", "");
        const std::string cursor_file = common->string(node, "cursor_image_fname", "");
        tube.tube_mask = mask_file.empty() ? nullptr : m_images_cache->load_image(mask_file, lib::no_check);
        soft_check(tube.tube_mask != nullptr, "tube.tube_mask");
        tube.cursor_image = cursor_file.empty() ? nullptr : m_images_cache->load_image(cursor_file, lib::no_check);
        soft_check(tube.cursor_image != nullptr, "tube.cursor_image");
        // The point of the picture that sits on the cursor, measured from its top left: with a
        // shift of (4, 20) and the cursor at (100, 100), draw() puts the picture at (96, 80).
        const auto shift = lib::vector2i_from_string(common->string(node, "cursor_shift", ""), true);
        tube.cursor_shift = {shift.first, shift.second};
        m_tubes.push_back(std::move(tube));
        auto button = std::make_shared<engine::ImageTextPushButton>(&root, node);
        // The node number i serves as the index into m_tubes, which holds because each turn of the
        // loop adds exactly one tube or ends it.
        button->set_on_click([this, i] { select_tube(i); });
        m_tube_buttons.push_back(std::move(button));
    }
}

void Painter::update()
{
    const math::Point2<int> p = gui::app_cursor_position();
    if (m_lbutton_pushed) {
        if (const ColourTube* tube = current()) {
            // Screen to board coordinates: with the box's left at 200, a cursor at 230 is column
            // 30. Points off the board are passed on unchanged.
            const math::Point2<int> a{m_last_cursor_pos.x - m_box.left, m_last_cursor_pos.y - m_box.top};
            const math::Point2<int> b{p.x - m_box.left, p.y - m_box.top};
            const PaintRule rule{tube->eraser, tube->red, tube->green, tube->blue};
            lay_paint_segment(*m_paint_curr, *m_paint_pred, m_board_mask ? m_board_mask->as_memory_image() : nullptr,
                              a, b, tube->eraser ? m_eraser_params : m_brush_params, rule);
        }
    }
    // Followed with the button up as well, otherwise a new stroke would start with a line from the
    // end of the previous one.
    m_last_cursor_pos = p;
}

// Prepares the stroke layer in the form lay_paint_segment() expects for this tube: the picture's
// copy for the eraser, empty for a colour. A stroke not yet applied is dropped, not merged.
void Painter::select_tube(unsigned index)
{
    m_current_tube = index;
    const ColourTube* tube = current();
    if (tube && tube->eraser)
        m_paint_curr->CopyBits(m_paint_pred->GetWidth(), m_paint_pred->GetHeight(), m_paint_pred->GetBits());
    else
        m_paint_curr->Clear();
}

// Ends a stroke. The eraser has already changed the picture itself, so just its copy is renewed,
// and the next stroke takes more away: 255 falls to 155 with brush alpha 100, then to 55. A colour
// is drawn over the picture and its layer emptied, or it would be laid again with the next stroke.
void Painter::apply_stroke()
{
    const ColourTube* tube = current();
    if (tube && tube->eraser) {
        m_paint_curr->CopyBits(m_paint_pred->GetWidth(), m_paint_pred->GetHeight(), m_paint_pred->GetBits());
        return;
    }
    fw::Graphics board(m_paint_pred.get());
    board.DrawImage(m_paint_curr.get(), 0.f, 0.f);
    m_paint_curr->Clear();
}

void Painter::on_select_release()
{
    m_lbutton_pushed = false;
    apply_stroke();
}

// An empty stroke layer suits either kind of tube here, since for the eraser it equals the picture
// just emptied.
void Painter::clear()
{
    m_paint_pred->Clear();
    m_paint_curr->Clear();
}

// Takes screen coordinates. The right and bottom edges are outside the box, and over a screen that
// is not active the answer is false, so draw() brings the ordinary cursor back.
bool Painter::cursor_over_paint(math::Point2<int> p) const
{
    if (!m_screen || !m_screen->is_active())
        return false;
    if (p.x < m_box.left || p.x >= m_box.right || p.y < m_box.top || p.y >= m_box.bottom)
        return false;
    return paintable_pixel(m_board_mask ? m_board_mask->as_memory_image() : nullptr, p.x - m_box.left,
                           p.y - m_box.top, m_box.lx(), m_box.ly());
}

void Painter::draw(fw::Graphics& graphics)
{
    const ColourTube* tube = current();
    // The stroke is shown apart only while a colour is being laid. For the eraser that layer is
    // the picture before the erasing, and drawing it would cover what has just been rubbed out.
    draw_paint_board(graphics, m_box.left, m_box.top, *m_paint_pred,
                     m_lbutton_pushed && !(tube && tube->eraser) ? m_paint_curr.get() : nullptr,
                     m_surface_lighting.get());
    const math::Point2<int> p = gui::app_cursor_position();
    if (cursor_over_paint(p)) {
        if (m_cursor_manager && m_cursor_manager->is_visible())
            m_cursor_manager->hide();
        if (tube && tube->cursor_image)
            graphics.DrawImage(tube->cursor_image.get(), float(p.x - tube->cursor_shift.x),
                               float(p.y - tube->cursor_shift.y));
    } else if (m_cursor_manager && !m_cursor_manager->is_visible()) {
        m_cursor_manager->show();
    }
}

// draw() restores the cursor only when it runs; without this, one hidden over the board could stay
// hidden on the screen that comes next.
void Painter::on_deactivated()
{
    if (m_cursor_manager && !m_cursor_manager->is_visible())
        m_cursor_manager->show();
}

// False when nobody is logged in or the file could not be written; the board keeps its picture in
// both cases.
bool Painter::save_image()
{
    log_painter_info.entry() << "Painter::save_image()" << std::endl;
    if (m_lbutton_pushed) {
        soft_check_failed("!m_lbutton_pushed");
        // The stroke so far is part of the picture; the button is still held.
        apply_stroke();
    }
    const core::ProfilePtr profile = logged_profile();
    if (!profile)
        return false;
    const std::string path = painter_picture_path(profile->name());
    std::string error;
    const bool saved = write_png_file(path, *m_paint_pred, error);
    if (!saved)
        log_painter.entry() << "the painting of \"" << profile->name() << "\" was not saved: " << error << std::endl;
    soft_check(saved, "saved");
    log_painter_info.entry() << "saved = " << (saved ? 1 : 0) << std::endl;
    return saved;
}

// Replaces the picture only after a successful decode. With no file, or one that cannot be used,
// the board stays as it was, which is why on_login() empties it beforehand.
void Painter::load_image()
{
    const core::ProfilePtr profile = logged_profile();
    if (!soft_check(profile != nullptr, "session().logged_in()"))
        return;
    const std::string path = painter_picture_path(profile->name());
    std::string bytes;
    if (!korvo::file_exists(path) || !korvo::read_file(path, bytes))
        return; // Nothing painted yet.
    std::vector<std::uint32_t> pixels;
    switch (decode_painter_picture(bytes, m_paint_pred->GetWidth(), m_paint_pred->GetHeight(), pixels)) {
    case PictureRead::ok:
        break;
    case PictureRead::wrong_size:
        soft_check_failed("image->GetWidth() == m_paint_pred->GetWidth() && image->GetHeight() == "
                          "m_paint_pred->GetHeight()");
        // Kept aside rather than overwritten by the next save: it is the player's picture.
        korvo::keep_aside(path);
        return;
    default:
        log_painter.entry() << "the painting " << path << " is damaged; the board starts empty" << std::endl;
        korvo::keep_aside(path);
        return;
    }
    // The decoder has accepted just this width and height, so the buffer holds exactly as many
    // pixels as are copied.
    m_paint_pred->CopyBits(m_paint_pred->GetWidth(), m_paint_pred->GetHeight(), pixels.data());
    m_paint_pred->CommitBits();
    m_paint_curr->Clear();
}

// Clearing first keeps the previous player's painting from showing, and from being saved under the
// new name, when the new player has no picture.
void Painter::on_login()
{
    clear();
    load_image();
}

// Saving has to precede the clearing, and it takes the name from the current profile: the packet
// must arrive while the leaving player is still logged in, or nothing is written.
void Painter::on_logout()
{
    save_image();
    clear();
}

} // namespace korvo::game::menu
