// The developer aids of the application base: the debug keys, the statistics and
// cursor overlay, screenshots, video statistics and the image list.
#include "framework/app_base.h"

#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "imaging/images/png_writer.h"
#include "framework/sound_manager.h"
#include "framework/sys_font.h"
#include "framework/widget_manager.h"
#include "k/log.h"
#include "platform/window/keys.h"
#include "platform/os/message_box.h"
#include "platform/os/paths.h"
#include "platform/window/system_info.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace fw {

namespace {

namespace vk = platform::os::vk;

// Each char becomes one wide character by its value, with no decoding of multi-byte text, so this
// suits only plain ASCII such as the overlay's lines.
std::wstring widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// "12,345" for 12345.
std::string thousands(uint64_t value)
{
    // Commas go in from the right, because an insertion moves only the digits behind it and the
    // positions still to come stay valid. For 1234567 the loop inserts at 4 and then at 1, giving
    // "1,234,567"; for 123 it starts at 0 and inserts nothing. The size is cast to int so that one
    // or two digits give a negative start instead of a huge unsigned one.
    std::string digits = std::to_string(value);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(std::size_t(i), ",");
    return digits;
}

// All three numbers are passed whatever the pattern uses, and snprintf ignores the surplus. A
// pattern may therefore hold at most three conversions, each "%lld"; the result is cut at 127
// characters.
std::string format(const char* pattern, long long a, long long b = 0, long long c = 0)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
    return buffer;
}

} // namespace

std::string AppBase::app_data_path() const
{
    // Only the name is built here and no folder is created. Callers append straight to the result,
    // so they rely on the trailing "/" and must test for empty first, or they would get a relative
    // path.
    const std::string base = platform::app_data_folder();
    if (base.empty())
        return {};
    std::string folder = base + "/";
    if (!m_company_name.empty())
        folder += m_company_name + "/";
    if (!m_product_name.empty())
        folder += m_product_name + "/";
    return folder;
}

// Function keys are counted from vk::f1, so F3 is vk::f1 + 2. F3 and F5 do their work and still
// return false, so the caller does not take them as used up; F8, F10 and F11 return true.
bool AppBase::HandleDebugKey(int key)
{
    if (key == vk::f1 + 2) { // F3
        if (m_shift_down) {
            m_overlay_mode = (m_overlay_mode + 1) % 2;
            m_show_overlay = true;
        } else {
            m_show_overlay = !m_show_overlay;
        }
        // Switching on restarts the measurement. The force flag makes the next statistics draw
        // show 0 and open a new period, so the time the overlay was hidden never enters the rate.
        if (m_show_overlay) {
            m_overlay_watch_ms = now_ms();
            m_overlay_frames = 0;
            m_overlay_fps = 0;
            m_overlay_force = true;
        }
        // Needed in both directions: the overlay is painted over the widgets, so switching it off
        // also takes a full redraw to remove it.
        m_widget_manager->MarkAllDirty();
        return false;
    }
    if (key == vk::f1 + 4) { // F5
        m_wireframe = !m_wireframe;
        return false;
    }
    if (key == vk::f1 + 7) { // F8
        show_video_stats();
        return true;
    }
    if (key == vk::f1 + 9) { // F10
        if (m_ctrl_down) {
            // The exact comparison works because 0.25 has an exact binary form. Any other speed
            // goes to 0.25 first, and the next press gives 1.0.
            m_update_multiplier = m_update_multiplier == 0.25 ? 1.0 : 0.25;
        } else if (m_shift_down) {
            m_paused = false;
            // Time gathered before the resume is dropped, so it does not count towards the first
            // step afterwards.
            m_accumulator = 0;
        } else if (!m_paused) {
            m_paused = true;
        } else {
            // Single steps: each further press runs one update.
            DoUpdateFrames();
            m_widget_manager->MarkAllDirty();
        }
        return true;
    }
    if (key == vk::f1 + 10) { // F11
        if (m_shift_down)
            dump_image_list();
        else
            take_screenshot();
        return true;
    }
    return false;
}

void AppBase::prepare_overlay(int width, int height)
{
    // The font is made on first use and then shared by both overlay modes.
    if (!m_overlay_font)
        m_overlay_font = std::make_shared<SysFont>("Tahoma", 8);
    // Each mode has its own size: a picture made for the other mode is made again, so
    // the statistics never draw into the narrow coordinates picture.
    if (!m_overlay_image || m_overlay_image->GetWidth() != width || m_overlay_image->GetHeight() != height)
        m_overlay_image = std::make_shared<MemoryImage>(width, height);
}

void AppBase::draw_stats_overlay()
{
    // Frames are counted here, so the rate covers only frames drawn with the statistics showing.
    ++m_overlay_frames;
    const int font_height = m_overlay_font ? m_overlay_font->height() : 10;
    // Nine lines need 9 * height + 4 pixels, which fits up to a font height of 28. A height of 13
    // gives a picture 136 high with 121 used.
    prepare_overlay(150, 8 * font_height + 32);
    const uint64_t now = now_ms();
    const uint64_t elapsed = now - m_overlay_watch_ms;
    if (elapsed >= 1000 || m_overlay_force) {
        // The rate is renewed at most once a second and rounded to the nearest whole number: 60
        // frames in 1003 ms give 59.8, shown as 60. Between renewals the last value stays.
        m_overlay_fps = m_overlay_force || elapsed == 0 ? 0 : int(double(m_overlay_frames) * 1000.0 / double(elapsed) + 0.5);
        m_overlay_force = false;
        m_overlay_watch_ms = now;
        m_overlay_frames = 0;
    }
    MemoryImage& image = *m_overlay_image;
    // The picture is reused from frame to frame, so without the fill new digits would land on top
    // of the old ones.
    image.Fill(0xFF000000u);
    Graphics g(&image);
    g.SetFont(m_overlay_font);
    g.SetColor(Color(255, 255, 255, 255));
    const int ascent = m_overlay_font ? m_overlay_font->ascent() : 8;
    const int height = m_overlay_font ? m_overlay_font->height() : 10;
    const auto memory = platform::os::process_memory();
    const int loaded = m_sound_manager ? m_sound_manager->loaded_count() : 0;
    // The renderer keeps no per-frame counters of its own yet: its lines show 0.
    const std::string lines[] = {
        format("FPS: %lld", m_overlay_fps),
        format("Triangles: %lld", 0),
        format("RenderStates: %lld", 0),
        format("VP8 time: %lld", 0),
        format("n_dp: %lld", 0),
        format("c(a, p, f): %lld, %lld, %lld", 0, 0, 0),
        format("snds: %lld/ %lld", loaded, 512),
        format("memory (MB): %lld / peak: %lld", (long long)(memory.committed >> 20), (long long)(memory.peak >> 20)),
        format("mem free (MB): %lld", (long long)(platform::os::available_memory_bytes() >> 20)),
    };
    if (m_overlay_font) {
        g.DrawString(widen(lines[0]), 2, ascent);
        // The bound must match the entries after the first in the array above. The extra 4 pixels
        // set the frame rate apart from the rest.
        for (int k = 1; k <= 8; ++k)
            g.DrawString(widen(lines[k]), 2, ascent + k * height + 4);
    }
    image.BitsChanged();
}

void AppBase::draw_cursor_coords()
{
    const int font_height = m_overlay_font ? m_overlay_font->height() : 10;
    prepare_overlay(50, font_height + 4);
    MemoryImage& image = *m_overlay_image;
    image.Fill(0xFF000000u);
    Graphics g(&image);
    g.SetFont(m_overlay_font);
    g.SetColor(Color(255, 255, 255, 255));
    const auto mouse = m_widget_manager->last_mouse();
    if (m_overlay_font)
        g.DrawString(widen(format("%lld,%lld", mouse.x, mouse.y)), 2, m_overlay_font->ascent());
    image.BitsChanged();
}

void AppBase::draw_overlay(Graphics& g)
{
    if (!m_show_overlay)
        return;
    if (m_overlay_mode == 0)
        draw_stats_overlay();
    else
        draw_cursor_coords();
    // The corner is reckoned in whole-screen coordinates, so any offset or clip left by earlier
    // drawing is cleared, and the caller's state is restored afterwards. On a 1024 by 768 screen a
    // picture of 150 by 136 lands at 864, 622.
    g.PushState();
    g.trans_x = g.trans_y = 0;
    g.ClearClipRect();
    g.DrawImage(m_overlay_image.get(), float(m_width - m_overlay_image->GetWidth() - 10),
                float(m_height - m_overlay_image->GetHeight() - 10));
    g.PopState();
}

std::string AppBase::take_screenshot()
{
    // The widgets are drawn afresh into a separate picture instead of copying the presented frame.
    // The overlay is not part of it, since draw_overlay is not called here.
    MemoryImage picture(m_width, m_height);
    picture.Fill(0xFF000000u);
    {
        Graphics g(&picture);
        m_widget_manager->DrawWidgets(&g);
    }
    const std::string base = app_data_path();
    if (base.empty())
        return {};
    const std::filesystem::path folder = base + "_screenshots";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    int highest = 0;
    // With the error code passed, a folder that cannot be opened gives an empty walk, and the
    // number starts at 1.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        int n = 0;
        char tail = 0;
        // The scan alone would accept "image7.png.bak", so the ending is compared as well. Gaps
        // are not filled: image1.png and image5.png lead to image6.png.
        if (std::sscanf(name.c_str(), "image%d.pn%c", &n, &tail) == 2 && tail == 'g' && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".png") == 0)
            highest = std::max(highest, n);
    }
    const std::string path = (folder / ("image" + std::to_string(highest + 1) + ".png")).string();
    std::string reason;
    if (!write_png_file(path, picture, reason)) {
        korvo::default_info_channel.entry() << "screenshot not written: " << reason << std::endl;
        return {};
    }
    // The pause for the picture does not count as elapsed time.
    m_accumulator = 0;
    m_last_time = now_ms();
    return path;
}

void AppBase::show_video_stats()
{
    std::size_t images = 0;
    uint64_t bytes = 0;
    // The walk holds the renderer's lock and the image set's lock, so it only adds up; the message
    // box opens after both are released.
    for_each_memory_image([&](MemoryImage* image) {
        ++images;
        bytes += uint64_t(image->memory_size());
    });
    std::string text;
    text += "3D-Mode is On (3D is Recommended on this system)\r\n";
    text += std::string("VSyncUpdates is ") + (m_variable_step ? "Off" : "On") + "\r\n\r\n";
    text += "Num Images: " + std::to_string(images) + "\r\n";
    text += "Num Sounds: " + std::to_string(m_sound_manager ? m_sound_manager->loaded_count() : 0) + "\r\n";
    text += "Texture Memory: " + thousands(bytes / 1024) + " KB\r\n";
    platform::MessageBoxRequest box;
    box.title = "Video Stats";
    box.text = text;
    platform::show_message_box(box);
    // Time spent in the message box must not be measured as part of the next step.
    m_last_time = now_ms();
}

std::string AppBase::dump_image_list()
{
    const std::string base = app_data_path();
    if (base.empty())
        return {};
    const std::filesystem::path folder = base + "_dump";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Rows hold copied values and no image pointers, so sorting and writing run outside the locks,
    // even if an image is destroyed meanwhile.
    struct Row {
        int width, height;
        uint64_t estimate;
        bool bits, packed;
    };
    std::vector<Row> rows;
    for_each_memory_image([&](MemoryImage* image) {
        // Widened before multiplying, so large dimensions cannot overflow an int. A 256 by 128
        // image with pixels and 10000 packed bytes counts as 131072 + 10000 = 141072.
        const uint64_t pixels = uint64_t(image->GetWidth()) * uint64_t(image->GetHeight());
        uint64_t estimate = 0;
        if (image->has_bits())
            estimate += 4 * pixels;
        estimate += uint64_t(std::max(0, image->packed_size()));
        rows.push_back({image->GetWidth(), image->GetHeight(), estimate, image->has_bits(), image->has_packed_bits()});
    });
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.estimate > b.estimate; });
    uint64_t total = 0;
    for (const Row& row : rows)
        total += row.estimate;
    const std::string path = (folder / "imagelist.html").string();
    // The list goes to a temporary name and is renamed once complete, so a failed write leaves an
    // earlier list intact.
    std::ofstream out(path + ".tmp", std::ios::trunc);
    const std::time_t now = std::time(nullptr);
    char stamp[64] = {};
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    out << "<HTML><BODY><H1>" << stamp << "</H1>\n";
    out << "Total Image Allocation: " << thousands(total) << " bytes<BR>\n<TABLE BORDER=1>\n";
    for (const Row& row : rows) {
        out << "<TR><TD>" << row.width << " x " << row.height << "<BR>" << thousands(row.estimate) << " bytes</TD><TD>"
            << (row.bits ? "mBits<BR>" : "&nbsp;") << (row.packed ? "PackedMemory<BR>" : "&nbsp;") << "</TD></TR>\n";
    }
    out << "</TABLE></BODY></HTML>\n";
    // Closing flushes the last output, so the one test below covers a failed open, a failed write
    // and a failed flush.
    out.close();
    if (!out)
        return {};
    std::filesystem::rename(path + ".tmp", path, error);
    return error ? std::string() : path;
}

} // namespace fw
