/*
 * Turns the alpha of an image rectangle into a separate outline image that is larger by the
 * outline width on each side. create_contour picks one of three builders: one with a hard
 * visibility threshold and two smooth ones in which faint pixels count for less. A builder first
 * gets a checked, cleared result, then works out how near each result pixel is to the object, and
 * last turns that into an alpha on the outline colour. Pixels it does not reach stay as cleared.
 * Of the builders, only the plain one depends on the process-wide visibility threshold.
 */
#include "game/logic/level/contour.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <queue>
#include <vector>

#include "k/log.h"
#include "k/profiler.h"
#include "data_access/xml_attributes_reader.h"

namespace korvo::game::logic {

namespace {

// Below 0 until set or read from the source.
float g_visible_pixel_alpha = -1.f;
VisiblePixelAlphaSource g_visible_pixel_alpha_source;

// The bounds may come in either order, so an outline that fades (alpha_0 255, alpha_1 0) and one
// that grows stronger (0, 255) both clamp to 0..255.
struct Clamp {
    int lo, hi;
    Clamp(int a0, int a1) : lo(std::min(a0, a1)), hi(std::max(a0, a1)) {}
    int operator()(int v) const { return v < lo ? lo : (v > hi ? hi : v); }
    float operator()(float v) const
    {
        return v < static_cast<float>(lo) ? static_cast<float>(lo) : (v > static_cast<float>(hi) ? static_cast<float>(hi) : v);
    }
};

std::uint32_t with_alpha(std::uint32_t color, int alpha)
{
    // The colour's own alpha is dropped. Only the low 8 bits of the new alpha are kept, so 256
    // would come out as 0; the builders clamp before they call this.
    return (color & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha & 255) << 24);
}

// The geometry shared by the builders: result size and the mapping of coordinates.
struct Frame {
    // A 10 x 6 rectangle with width 3 gives rw = 10, rh = 6, W = 16 and H = 12. The member order
    // matters: W and H are initialised from rw, rh and width, which must be declared before them.
    int left, top, rw, rh, width, W, H;
    Frame(const ContourRect& r, int w)
        : left(r.left), top(r.top), rw(r.right - r.left), rh(r.bottom - r.top), width(w), W(rw + 2 * w), H(rh + 2 * w)
    {
    }
    // The row is widened before the multiplication, so the product is not formed in int.
    std::size_t result_index(int ox, int oy) const { return static_cast<std::size_t>(oy) * W + ox; }
    std::size_t frame_index(int fx, int fy) const { return static_cast<std::size_t>(fy) * rw + fx; }
    // A result pixel over the rectangle, as rectangle coordinates.
    bool over_rect(int ox, int oy, int& fx, int& fy) const
    {
        // fx and fy are written even when the answer is false, and may then be negative or too
        // large; index with them only after true. With width 3, result pixel (3, 3) is rectangle
        // pixel (0, 0).
        fx = ox - width;
        fy = oy - width;
        return fx >= 0 && fx < rw && fy >= 0 && fy < rh;
    }
    std::size_t result_count() const { return static_cast<std::size_t>(W) * static_cast<std::size_t>(H); }
};

bool check_request(const fw::MemoryImage* image, const ContourRect& r, int width)
{
    if (!image) {
        soft_check_failed("image_actual");
        return false;
    }
    // An empty rectangle passes, even for an image without bits, because no pixel of it will be
    // read. The builders index the bits directly and rely on these bounds.
    if (width < 0 || r.left < 0 || r.top < 0 || r.right > image->GetWidth() || r.bottom > image->GetHeight() ||
        r.right < r.left || r.bottom < r.top || (!image->GetBits() && r.right > r.left && r.bottom > r.top)) {
        ::korvo::default_error_channel.entry()
            << "create_contour: rectangle (" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom
            << ") or width " << width << " does not fit an image of " << image->GetWidth() << " x "
            << image->GetHeight() << std::endl;
        return false;
    }
    return true;
}

// The cleared result of a request that fits its image; null (logged) for one that does not.
ContourImage new_result(const fw::MemoryImage* image, const ContourRect& rect, int width)
{
    if (!check_request(image, rect, width))
        return nullptr;
    const Frame f(rect, width);
    auto result = std::make_shared<fw::MemoryImage>();
    if (!result->Create(f.W, f.H))
        return nullptr;
    // The builders write only the pixels the outline reaches, so the rest of the result keeps what
    // is set here.
    result->Clear();
    return result;
}

// The unscaled alpha of every rectangle pixel, row by row, as the builder reads it.
template <typename Alpha>
std::vector<Alpha> rect_alphas(const fw::MemoryImage& image, const Frame& f, float k,
                               Alpha (*pixel_alpha)(const fw::MemoryImage&, int, int, float))
{
    // The rectangle must already have passed check_request; the builders ensure that by calling
    // new_result first and leaving on null.
    std::vector<Alpha> alphas(static_cast<std::size_t>(f.rw) * f.rh);
    for (int y = 0; y < f.rh; ++y)
        for (int x = 0; x < f.rw; ++x)
            alphas[f.frame_index(x, y)] = pixel_alpha(image, f.left + x, f.top + y, k);
    return alphas;
}

// The steps to a pixel's four neighbours.
constexpr int neighbour_dx[4] = {1, -1, 0, 0};
// Entry i belongs with entry i of neighbour_dx; the two tables must be changed together.
constexpr int neighbour_dy[4] = {0, 0, 1, -1};

void check_alpha_k(float k)
{
    // The negated comparison also catches a NaN factor, which k + 1 <= 0 would let through. At k =
    // -1 the callers would divide by zero.
    if (!(k + 1 > 0))
        soft_check_failed("image_alpha_k + 1 > 0");
}

} // namespace

void set_visible_pixel_alpha(float alpha) { g_visible_pixel_alpha = alpha; }
void set_visible_pixel_alpha_source(VisiblePixelAlphaSource source)
{
    g_visible_pixel_alpha_source = std::move(source);
}
float visible_pixel_alpha()
{
    // A negative value means unset, so setting one makes the next call ask the source again.
    if (g_visible_pixel_alpha >= 0.f)
        return g_visible_pixel_alpha;
    // Read from the source on the first call that finds one, and kept for the run.
    float alpha = 0.f;
    // This 0 is not stored, so a source that has no answer yet is asked again on the next call.
    if (!g_visible_pixel_alpha_source || !g_visible_pixel_alpha_source(alpha))
        return 0.f;
    g_visible_pixel_alpha = alpha;
    return g_visible_pixel_alpha;
}

bool ContourParams::load(const engine::XmlAttributesReader& skin, const std::string& node, bool skip_check)
{
    const std::string base = node + "/@";
    if (!skip_check && (!skin.exists(base + "color") || !skin.exists(base + "width")))
        return false;
    const std::string text = skin.value(base + "color", "255;255;255");
    int rgb[3] = {0, 0, 0};
    std::size_t pos = 0;
    // atoi stops at the semicolon, so each pass reads one number. Missing parts stay 0: "10;20"
    // gives red 10, green 20, blue 0. Anything after the third number is ignored.
    for (int i = 0; i < 3; ++i) {
        rgb[i] = std::atoi(text.c_str() + pos);
        std::size_t semi = text.find(';', pos);
        if (semi == std::string::npos) {
            break;
        }
        pos = semi + 1;
    }
    color = fw::argb(255, static_cast<unsigned>(rgb[0]), static_cast<unsigned>(rgb[1]), static_cast<unsigned>(rgb[2]));
    // Fractions are cut off, not rounded: 2.9 becomes a width of 2.
    width = static_cast<int>(skin.get_float(base + "width", 3));
    alpha_0 = static_cast<int>(skin.get_float(base + "alpha_0", 255));
    alpha_1 = static_cast<int>(skin.get_float(base + "alpha_1", 255));
    smooth = skin.get_bool(base + "smooth", true);
    return true;
}

float pixel_alpha_orig(const fw::MemoryImage& image, int x, int y, float k)
{
    check_alpha_k(k);
    float a = static_cast<float>(fw::alpha_of(image.GetPixel(x, y)));
    if (k == 0)
        return a;
    // With k = 1 a stored alpha of 200 gives 100. The cap matters for a negative k: with k = -0.5
    // the same 200 would give 400.
    return std::min(a / (k + 1), 255.f);
}

int pixel_alpha_orig_i(const fw::MemoryImage& image, int x, int y, float k)
{
    check_alpha_k(k);
    int a = static_cast<int>(fw::alpha_of(image.GetPixel(x, y)));
    if (k == 0)
        return a;
    // Adding 0.5 rounds to the nearest integer: a stored 101 with k = 1 is 50.5 and gives 51,
    // where the float version keeps 50.5.
    int v = static_cast<int>(static_cast<float>(a) / (k + 1) + 0.5f);
    return v >= 255 ? 255 : v;
}

bool contour_uses_one_wave(const ContourRect& r, int width)
{
    // 64-bit: a 32-bit product wraps for large images and would pick the slow builder.
    const std::uint64_t w = static_cast<std::uint64_t>(std::max(width, 0));
    // Reversed edges count as 0; cast without the max, a negative difference would become a huge
    // unsigned area. A 100 x 100 rectangle with width 10 gives exactly 1000000 and stays with the
    // accurate builder; width 11 gives 1210000 and takes the one-wave builder.
    const std::uint64_t area = static_cast<std::uint64_t>(std::max(r.right - r.left, 0)) *
                               static_cast<std::uint64_t>(std::max(r.bottom - r.top, 0));
    return area * w * w > 1000000u;
}

ContourImage create_contour(const fw::MemoryImage* image, const ContourRect& rect, float k, const ContourParams& p)
{
    return create_contour(image, rect, k, p.color, p.width, p.alpha_0, p.alpha_1, p.smooth);
}

ContourImage create_contour(const fw::MemoryImage* image, const ContourRect& rect, float k, std::uint32_t color,
                            int width, int alpha_0, int alpha_1, bool smooth)
{
    korvo::ProfileScope scope("create_contour()");
    if (!smooth)
        return create_contour_plain(image, rect, k, color, width, alpha_0, alpha_1);
    if (contour_uses_one_wave(rect, width))
        return create_contour_smooth_one_wave(image, rect, k, color, width, alpha_0, alpha_1);
    return create_contour_smooth_accurate(image, rect, k, color, width, alpha_0, alpha_1);
}

// Each visible pixel stamps its squared distance on the non-visible points within width around it,
// and each point keeps the smallest. The distances then become a linear ramp from alpha_0 towards
// alpha_1.
ContourImage create_contour_plain(const fw::MemoryImage* image, const ContourRect& rect, float k,
                                  std::uint32_t color, int width, int alpha_0, int alpha_1)
{
    ContourImage result = new_result(image, rect, width);
    if (!result)
        return nullptr;
    const Frame f(rect, width);
    const int iw = image->GetWidth(), ih = image->GetHeight();
    const std::uint32_t* src = image->GetBits();
    // The threshold is scaled up once instead of scaling every pixel down: 40 with k = 1 is
    // compared as 80 against the stored alpha. The cap keeps fully opaque pixels visible however
    // large the factor is.
    const float threshold = std::min(visible_pixel_alpha() * (k + 1), 255.f);
    auto visible = [&](int x, int y) {
        return static_cast<float>(src[static_cast<std::size_t>(y) * iw + x] >> 24) >= threshold;
    };
    // W and H are each at least twice the width, so this exceeds any squared distance the loop can
    // store and can mark untouched cells.
    const std::uint32_t sentinel = static_cast<std::uint32_t>(f.W) * f.W + static_cast<std::uint32_t>(f.H) * f.H;
    std::vector<std::uint32_t> dist2(f.result_count(), sentinel);
    const int w2 = width * width;
    // Row by row; the minimum does not depend on the order.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) {
            if (!visible(x, y))
                continue;
            for (int y2 = y - width; y2 <= y + width; ++y2)
                for (int x2 = x - width; x2 <= x + width; ++x2) {
                    // Visibility is looked up in the whole image, not just the rectangle, so no
                    // outline is drawn over an object that continues past the rectangle's edge.
                    if (x2 >= 0 && x2 < iw && y2 >= 0 && y2 < ih && visible(x2, y2))
                        continue;
                    int d2 = (x2 - x) * (x2 - x) + (y2 - y) * (y2 - y);
                    // The scan covers a square; this cuts it to a circle, so with width 3 the
                    // offset (3, 1), squared distance 10, is left out.
                    if (d2 > w2)
                        continue;
                    std::uint32_t& cell = dist2[f.result_index(x2 - rect.left + width, y2 - rect.top + width)];
                    cell = std::min(cell, static_cast<std::uint32_t>(d2));
                }
        }
    const Clamp clamp(alpha_0, alpha_1);
    std::uint32_t* out = result->GetBits();
    for (std::size_t i = 0; i < dist2.size(); ++i) {
        if (dist2[i] == sentinel)
            continue;
        if (dist2[i] > static_cast<std::uint32_t>(w2))
            soft_check_failed("dist2 <= sqr(width)");
        // With width 4, alpha_0 200 and alpha_1 100, a distance of 2 gives 0.5 * -100 + 200 = 150.
        // Width 0 never gets here, since a visible pixel then looks only at itself and stamps
        // nothing.
        double v = std::sqrt(static_cast<double>(dist2[i])) / width * (alpha_1 - alpha_0) + alpha_0;
        out[i] = with_alpha(color, clamp(static_cast<int>(v)));
    }
    result->BitsChanged();
    return result;
}

// A breadth-first pass first narrows down the pixels that can carry outline; then each of them
// searches its surroundings for the rectangle pixel with the smallest opacity-weighted distance.
// That search costs about (2 * width + 1) squared steps per pixel.
ContourImage create_contour_smooth_accurate(const fw::MemoryImage* image, const ContourRect& rect, float k,
                                            std::uint32_t color, int width, int alpha_0, int alpha_1)
{
    korvo::ProfileScope scope("create_contour_smooth_accurate()");
    ContourImage result = new_result(image, rect, width);
    if (!result)
        return nullptr;
    const Frame f(rect, width);

    const std::vector<float> frame = rect_alphas(*image, f, k, pixel_alpha_orig);
    // Everything outside the rectangle counts as transparent here, even where the image goes on.
    auto alpha_under = [&](int ox, int oy) {
        int fx, fy;
        return f.over_rect(ox, oy, fx, fy) ? frame[f.frame_index(fx, fy)] : 0.f;
    };

    const std::size_t n = f.result_count();
    std::vector<bool> visited(n, false), contour(n, false);
    std::vector<std::pair<int, int>> queue;
    // Breadth-first levels do not depend on the order of the seeds: row by row.
    for (int y = 0; y < f.rh; ++y)
        for (int x = 0; x < f.rw; ++x)
            if (frame[f.frame_index(x, y)] > 0) {
                // Every pixel with some alpha is a seed, not only the object's edge, and is marked
                // visited at once so that no neighbour queues it again.
                queue.emplace_back(x + width, y + width);
                visited[f.result_index(x + width, y + width)] = true;
            }

    // Breadth-first levels from the visible pixels; points of level max_level + 1 are
    // queued but never taken.
    const int max_level = static_cast<int>(static_cast<float>(2 * width) / std::sqrt(2.f)) + 1;
    std::size_t next = 0, level_end = queue.size();
    int level = 0;
    std::vector<std::pair<int, int>> contour_points;
    while (next < queue.size()) {
        // When the last point of a level has been taken, the queue holds exactly the points of the
        // next one, so its size is the new end.
        if (next == level_end) {
            if (level == max_level)
                break;
            ++level;
            level_end = queue.size();
        }
        auto [ox, oy] = queue[next++];
        // Partly transparent object pixels are kept as well, so the outline continues under a soft
        // edge. Under an opaque pixel it would have no weight.
        if (alpha_under(ox, oy) < 255)
            contour[f.result_index(ox, oy)] = true;
        for (int i = 0; i < 4; ++i) {
            int nx = ox + neighbour_dx[i], ny = oy + neighbour_dy[i];
            if (nx < 0 || ny < 0 || nx >= f.W || ny >= f.H || visited[f.result_index(nx, ny)])
                continue;
            visited[f.result_index(nx, ny)] = true;
            queue.emplace_back(nx, ny);
        }
    }

    const float sentinel = static_cast<float>(f.W * f.W + f.H * f.H);
    std::vector<float> min_dist2(n, sentinel), weight(n, 0.f);
    const float w2 = static_cast<float>(width * width);
    for (int oy = 0; oy < f.H; ++oy)
        for (int ox = 0; ox < f.W; ++ox) {
            const std::size_t pi = f.result_index(ox, oy);
            if (!contour[pi])
                continue;
            float a = alpha_under(ox, oy);
            if (!(a < 255))
                continue;
            // The share left over by the object: a pixel of alpha 155 gets weight 100, one outside
            // the object the full 255.
            weight[pi] = 255 - a;
            for (int sy = oy - width; sy <= oy + width; ++sy)
                for (int sx = ox - width; sx <= ox + width; ++sx) {
                    if (sx == ox && sy == oy)
                        continue;
                    int fx, fy;
                    if (!f.over_rect(sx, sy, fx, fy))
                        continue;
                    float s = frame[f.frame_index(fx, fy)];
                    if (!(s > 0))
                        continue;
                    float o = s / 255.f;
                    // A faint pixel counts as farther away: with alpha 51 the opacity is 0.2, so a
                    // direct neighbour has 1 / 0.04 = 25, a distance of 5. Opacity is at most 1,
                    // so the result is never below 1 and the ramp below starts at 0 or more.
                    float d = static_cast<float>((sx - ox) * (sx - ox) + (sy - oy) * (sy - oy)) / (o * o);
                    if (d <= w2 && d < min_dist2[pi])
                        min_dist2[pi] = d;
                }
        }

    const Clamp clamp(alpha_0, alpha_1);
    std::uint32_t* out = result->GetBits();
    for (std::size_t i = 0; i < n; ++i) {
        if (min_dist2[i] == sentinel)
            continue;
        if (min_dist2[i] > w2)
            soft_check_failed("dist_weight_2 <= sqr(width)");
        // Distance 1 maps to alpha_0 and distance width to alpha_1: with width 5 a squared
        // distance of 9 gives (3 - 1) / 4 = 0.5. Width 1 has only the first ring, and the test
        // avoids dividing by zero.
        float t = width >= 2 ? (std::sqrt(min_dist2[i]) - 1) / static_cast<float>(width - 1) : 0.f;
        float a = static_cast<float>(alpha_1 - alpha_0) * t + static_cast<float>(alpha_0);
        a = clamp(a);
        out[i] = with_alpha(color, static_cast<int>(weight[i] / 255.f * a));
    }
    result->BitsChanged();
    return result;
}

// Spreads alpha outwards from the object's edge, losing a fixed step per pixel, with the highest
// value taken first as in Dijkstra's algorithm. Each pixel is expanded at most once, so the cost
// does not grow with the square of the width. Distance is counted in axis steps, so corners come
// out less round than in the accurate builder.
ContourImage create_contour_smooth_one_wave(const fw::MemoryImage* image, const ContourRect& rect, float k,
                                            std::uint32_t color, int width, int alpha_0, int alpha_1)
{
    korvo::ProfileScope scope("create_contour_smooth_one_wave()");
    ContourImage result = new_result(image, rect, width);
    if (!result)
        return nullptr;
    const Frame f(rect, width);

    const std::vector<int> frame = rect_alphas(*image, f, k, pixel_alpha_orig_i);

    const std::size_t n = f.result_count();
    // -255 means not reached. Only values of at least 1 spread and a step is at most 255, so a
    // reached pixel holds -254 or more.
    std::vector<int> wave(n, -255);
    std::vector<bool> seeded(n, false), done(n, false);
    const int step = width > 0 ? 255 / width : 255;

    // Highest value first; among equal values the one entered last.
    struct Entry {
        int value;
        std::uint64_t order;
        int ox, oy;
        // priority_queue hands out the greatest entry, so "less" here means "taken later".
        bool operator<(const Entry& o) const { return value != o.value ? value < o.value : order < o.order; }
    };
    std::priority_queue<Entry> front;
    std::uint64_t order = 0;
    // Row by row (the arrays are row-major); the order of entry does not change the
    // result: each pixel ends with the highest value any edge pixel gives it.
    for (int y = 0; y < f.rh; ++y)
        for (int x = 0; x < f.rw; ++x) {
            int a = frame[f.frame_index(x, y)];
            if (a < 1)
                continue;
            const std::size_t ri = f.result_index(x + width, y + width);
            wave[ri] = a;
            seeded[ri] = true;
            bool edge = false;
            for (int i = 0; i < 4 && !edge; ++i) {
                int nx = x + neighbour_dx[i], ny = y + neighbour_dy[i];
                // A pixel whose neighbours are all at least as strong cannot raise any of them, so
                // only edges need to enter the queue. The rectangle's border counts as an edge
                // because the wave must leave through it.
                edge = nx < 0 || ny < 0 || nx >= f.rw || ny >= f.rh || frame[f.frame_index(nx, ny)] < a;
            }
            if (edge)
                front.push(Entry{a, order++, x + width, y + width});
        }

    while (!front.empty()) {
        Entry e = front.top();
        front.pop();
        const std::size_t ei = f.result_index(e.ox, e.oy);
        // A pixel is queued again whenever its value rises. The highest entry comes out first, so
        // the later ones are stale.
        if (done[ei])
            continue;
        done[ei] = true;
        // Such a value stays recorded and is drawn, but does not spread. With width 3 the step is
        // 85, and an opaque edge gives 170, 85 and 0, which makes three rings.
        if (e.value < 1)
            continue;
        for (int i = 0; i < 4; ++i) {
            int nx = e.ox + neighbour_dx[i], ny = e.oy + neighbour_dy[i];
            if (nx < 0 || ny < 0 || nx >= f.W || ny >= f.H)
                continue;
            int nv = e.value - step;
            std::size_t ni = f.result_index(nx, ny);
            if (wave[ni] < nv) {
                wave[ni] = nv;
                front.push(Entry{nv, order++, nx, ny});
            }
        }
    }

    const Clamp clamp(alpha_0, alpha_1);
    std::uint32_t* out = result->GetBits();
    for (int oy = 0; oy < f.H; ++oy)
        for (int ox = 0; ox < f.W; ++ox) {
            const std::size_t i = f.result_index(ox, oy);
            if (wave[i] == -255)
                continue;
            // Adding the step back makes the first ring as strong as the edge it came from: 170,
            // 85 and 0 become 255, 170 and 85. Object pixels are not a step away from the object,
            // so they get no such addition.
            int q = wave[i] + (seeded[i] ? 0 : step);
            // Here alpha_0 and alpha_1 are only limits, not the ends of a ramp: with 255 and 100
            // the rings 255, 170, 85 become 255, 170, 100.
            int r = clamp(q);
            int fx, fy;
            // Under the object only the share it leaves open is drawn: alpha 155 with r = 255
            // gives 100, and an opaque pixel gives 0.
            if (f.over_rect(ox, oy, fx, fy))
                r = (255 - frame[f.frame_index(fx, fy)]) * r / 255;
            out[i] = with_alpha(color, r);
        }
    result->BitsChanged();
    return result;
}

} // namespace korvo::game::logic
