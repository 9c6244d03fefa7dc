/*
 * Reads the two star timings from the common skin and lays an object's image beside its contour
 * for saving as a PNG. write_contour_picture chains the picture functions: the id is turned into a
 * path first, so a refused id costs no drawing, and only then is the picture composed and saved.
 * It does not consult the developer switch itself.
 */
#include "game/scene/obj_contours.h"

#include <algorithm>

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::scene {

namespace {
const char* const stars_node = "menu/game/tip/stars_by_contour";
}

int tip_stars_times()
{
    const engine::Skin* skin = engine::common_skin();
    // The conversion cuts the fraction off, so a skin value of 3.9 gives 3.
    return skin ? int(skin->float_value(stars_node, "times", 3.f)) : 3;
}

float tip_stars_dtime()
{
    const engine::Skin* skin = engine::common_skin();
    return skin ? skin->float_value(stars_node, "dtime", 1.f) : 1.f;
}

bool create_task_list_contours_enabled()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@create_task_list_contours", false);
    return value.get();
}

std::optional<std::string> contour_picture_path(std::string_view id)
{
    // The id comes from the catalogue: it must name a file inside "!contours", never a
    // path that climbs out of it or reaches another drive.
    if (id.empty() || id == "." || id.find("..") != std::string_view::npos ||
        id.find_first_of("/\\:") != std::string_view::npos || id.find('\0') != std::string_view::npos)
        return std::nullopt;
    // The check goes by characters, so a plain name like "a..b" is refused too.
    return "!contours/" + std::string(id) + ".png";
}

std::shared_ptr<fw::MemoryImage> contour_picture(fw::Image& obj_image, fw::Image& contour_image)
{
    const int ow = obj_image.GetWidth(), oh = obj_image.GetHeight();
    const int cw = contour_image.GetWidth(), ch = contour_image.GetHeight();
    // The taller image sets the height. An object of 100x80 with a contour of 60x40 gives a 210x80
    // picture, the object at (0, 0) and the contour at (150, 20).
    const int height = std::max(oh, ch);
    auto picture = std::make_shared<fw::MemoryImage>(ow + cw + 50, height);
    picture->Clear();
    fw::Graphics g(picture.get());
    g.DrawImage(&obj_image, 0.f, float((height - oh) / 2));
    g.DrawImage(&contour_image, float(ow + 50), float((height - ch) / 2));
    picture->CommitBits();
    return picture;
}

bool write_contour_picture(std::string_view presentation_id, fw::Image& obj_image, fw::Image& contour_image)
{
    const std::optional<std::string> path = contour_picture_path(presentation_id);
    if (!path) {
        soft_check_failed("contour picture refused for the presentation id \"", std::string(presentation_id), "\"");
        return false;
    }
    const auto picture = contour_picture(obj_image, contour_image);
    return gui::save_image(*path, *picture);
}

} // namespace korvo::game::scene
