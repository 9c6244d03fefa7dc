/*
 * Keeps the described cursors by id and decides in each frame which one is drawn and whether the
 * system cursor shows. Changes of id, mode or visibility, and each update, end in
 * apply_system_cursor, which compares the wanted state with the one last set and calls the
 * platform only on a difference. The choice of cursor is made in cursor_to_draw, where the
 * framework's cursor number goes before the current id. init has to run before an id can be
 * selected, since set_cursor accepts only loaded ids.
 */
#include "game/gui/cursor_manager.h"

#include "framework/app_base.h"
#include "framework/graphics.h"
#include "imaging/images/image.h"
#include "game/lib/cursor_type.h"
#include "game/logic/game/game.h"
#include "k/log.h"
#include "k/profiler.h"
#include "data_access/config.h"
#include "engine/gui/events.h"
#include "engine/gui/skin.h"
#include "platform/window/window.h"

#include <mutex>
#include <set>

namespace korvo::game::gui {

namespace {

const engine::ConfigValueReadOnly<bool>& draw_force()
{
    // A function-local static is built on the first call, so the setting is not touched during
    // program start.
    static engine::ConfigValueReadOnly<bool> value("debug/@custom_cursor_draw_force", false);
    return value;
}

const engine::ConfigValueReadOnly<bool>& cursor_cross()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@cursor_pos", false);
    return value;
}

int fw_cursor_number()
{
    const fw::AppBase* base = fw::AppBase::instance();
    return base ? base->cursor() : 0;
}

void set_fw_cursor_number(int number)
{
    if (fw::AppBase* base = fw::AppBase::instance())
        base->set_cursor(number);
}

// Ids reported as having no data, once each for the life of the process.
bool first_report_of(const std::string& id)
{
    static std::mutex lock;
    static std::set<std::string> reported;
    // The set is shared by all managers in the process, hence the lock; insert tells in one step
    // whether the id is new.
    std::lock_guard guard(lock);
    return reported.insert(id).second;
}

std::shared_ptr<CursorData> read_cursor(const engine::Skin& skin, const std::string& path)
{
    // Null means only that the node has no id, which ends the list in init. A cursor whose picture
    // fails to load is still returned, so its id stays selectable and the system cursor can stand
    // in for it.
    if (!skin.value_exist(path, "id"))
        return nullptr;
    auto data = std::make_shared<CursorData>();
    data->id = skin.string(path, "id", "");
    data->fw_cursor = skin.int_value(path, "fw_cursor", 0);
    const std::string image = skin.string(path, "image_fname", "");
    if (!data->drawer.load(CursorManager::cursors_folder + image, nullptr, false))
        soft_check_failed("Не загрузились ресурсы для курсора: id = ", data->id);
    // Without an offset the picture's centre lies on the mouse position: 32 by 24 gives (16, 12).
    // With no picture either, the offset stays (0, 0).
    if (skin.value_exist(path, "offset"))
        data->offset = skin.offset(path);
    else if (const auto& picture = data->drawer.image())
        data->offset = {picture->GetWidth() / 2, picture->GetHeight() / 2};
    return data;
}

} // namespace

int cursor_type_from_fw_cursor(int fw_cursor) { return lib::cursor_layer(fw_cursor); }

CursorManager::CursorManager() = default;

CursorManager::~CursorManager()
{
    // Whatever this manager hid comes back with it.
    if (!m_system_shown)
        platform::os::show_cursor(true);
}

void CursorManager::init()
{
    ProfileScope scope("CursorManager::init()");
    // The current id is cleared as well, so that after a reload without a pointer no id from the
    // old list remains selected.
    m_current.clear();
    m_cursors.clear();
    // Nodes are read by number until the first one without an id, so a gap hides all later
    // entries: with cursor_0, cursor_1 and cursor_3 only the first two load. Of two nodes with the
    // same id the later one wins.
    if (const engine::Skin* skin = engine::common_skin())
        for (int n = 0;; ++n) {
            auto data = read_cursor(*skin, std::string(cursors_node) + "/cursor_" + std::to_string(n));
            if (!data)
                break;
            m_cursors[data->id] = std::move(data);
        }
    set_cursor(logic::cursor_type_name(lib::cursor_type_pointer));
}

void CursorManager::set_cursor(const std::string& id)
{
    ProfileScope scope("CursorManager::set_cursor()");
    const auto it = m_cursors.find(id);
    if (it == m_cursors.end()) {
        soft_check_failed("Не найдено описание курсора с id = ", id);
        return;
    }
    m_current = id;
    const int fw_cursor = it->second->fw_cursor;
    // With custom cursors off, the framework is given the number of the new cursor. With them on,
    // a framework number equal to the new one is reset to 0, because a number other than 0
    // overrides m_current in cursor_to_draw.
    if (!m_custom) {
        if (fw_cursor_number() != fw_cursor)
            set_fw_cursor_number(fw_cursor);
    } else if (fw_cursor_number() == fw_cursor) {
        set_fw_cursor_number(0);
    }
    apply_system_cursor();
}

void CursorManager::set_cursor_by_type(int cursor_type) { set_cursor(cursor_type < 0 ? std::string() : logic::cursor_type_name(cursor_type)); }

const CursorData* CursorManager::cursor_to_draw() const
{
    const CursorData* found = nullptr;
    // Number 0 is no request from a widget, so the current id is used. A request whose type is
    // none or has no description falls back to the current id too.
    if (const int number = fw_cursor_number(); number != 0) {
        const int type = cursor_type_from_fw_cursor(number);
        if (type >= 0)
            if (auto it = m_cursors.find(logic::cursor_type_name(type)); it != m_cursors.end())
                found = it->second.get();
    }
    if (!found)
        if (auto it = m_cursors.find(m_current); it != m_cursors.end())
            found = it->second.get();
    // This runs several times a frame, so a missing id is reported once. first_report_of stands
    // last in the condition because calling it already marks the id as reported.
    if (!found && !m_current.empty() && first_report_of(m_current))
        soft_check_failed("Нет CursorData для cursor_id = \"", m_current, "\"");
    return found;
}

void CursorManager::apply_system_cursor()
{
    bool wanted = m_visible && !m_custom;
    if (m_visible && m_custom) {
        const CursorData* cursor = cursor_to_draw();
        wanted = cursor && cursor->drawer.empty();
    }
    // The platform call moves a display count, so a repeated call with the same value would put it
    // out of balance; m_system_shown remembers the last request.
    if (wanted == m_system_shown)
        return;
    m_system_shown = wanted;
    platform::os::show_cursor(wanted);
}

void CursorManager::set_custom_cursor(bool on)
{
    if (on == m_custom)
        return;
    m_custom = on;
    apply_system_cursor();
}

void CursorManager::show()
{
    // Calls to show and hide do not nest: a second show without a hide between is reported and
    // ignored.
    if (m_visible) {
        soft_check_failed("!m.visible");
        return;
    }
    m_visible = true;
    apply_system_cursor();
}

void CursorManager::hide()
{
    if (!m_visible) {
        soft_check_failed("m.visible");
        return;
    }
    m_visible = false;
    apply_system_cursor();
}

// Values are clamped to 0 to 255, so 300 becomes 255 and -5 becomes 0.
void CursorManager::set_alpha(int alpha) { m_alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha; }

void CursorManager::update(float seconds, const engine::Input& input)
{
    m_mouse = input.cursor_position();
    // The const_cast is allowed because the CursorData objects were created non-const; only the
    // lookup returns them as const.
    if (auto* cursor = const_cast<CursorData*>(cursor_to_draw()))
        cursor->drawer.update(seconds);
    // A widget may have switched the framework's cursor since the last frame.
    apply_system_cursor();
}

void CursorManager::draw(fw::Graphics& g)
{
    // The debug switch draws the cursor even while it is hidden or custom cursors are off.
    if ((m_custom && m_visible) || draw_force().get())
        draw_cursor(g, m_mouse);
    if (cursor_cross().get()) {
        // The pushed state keeps the black colour of the debug cross from reaching later drawing.
        g.PushState();
        g.SetColor(fw::Color(0, 0, 0, 255));
        const float x = float(m_mouse.x), y = float(m_mouse.y);
        g.DrawLine(x - 5, y, x + 5, y);
        g.DrawLine(x, y - 5, x, y + 5);
        g.PopState();
    }
}

void CursorManager::draw_cursor(fw::Graphics& g, const korvo::math::Point2<int>& point)
{
    auto* cursor = const_cast<CursorData*>(cursor_to_draw());
    if (!cursor)
        return;
    cursor->drawer.set_color(fw::Color(255, 255, 255, m_alpha));
    // The offset is subtracted so that the hot spot, not the picture's corner, lies at the point:
    // a mouse at (100, 80) with offset (16, 12) puts the corner at (84, 68).
    cursor->drawer.set_pos(point - cursor->offset);
    cursor->drawer.draw(g);
}

std::vector<std::shared_ptr<CursorData>> CursorManager::cursor_ids() const
{
    std::vector<std::shared_ptr<CursorData>> out;
    out.reserve(m_cursors.size());
    for (const auto& [id, data] : m_cursors)
        out.push_back(data);
    return out;
}

} // namespace korvo::game::gui
