#pragma once
// Demo recordings: the input of one run as commands stamped with update numbers,
// with the random seed, the product version and the configuration values that
// decide the timing. Playing it back feeds the same commands at the same updates.
// The file layout is in docs/formats/demo-file.md.
//
//   fw::DemoRecording demo;
//   demo.write(5, fw::DemoCommand::key(fw::DemoCommand::key_down, 0x41));  // at update 5
//   demo.save("run.dmo", "1.0", 120);
//   fw::DemoRecording replay;
//   std::string error;
//   if (!replay.load("run.dmo", "1.0", error)) ...   // the message for the user
//   while (auto c = replay.read()) ...
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fw {

// A bit buffer, least significant bit first within each byte; an n-bit field is
// written from its least significant bit.
class DemoBitBuffer {
public:
    void write(uint32_t value, int bits);
    void write_byte(uint8_t value) { write(value, 8); }
    void write_bool(bool value) { write(value ? 1 : 0, 8); }
    void write_u32(uint32_t value);
    // False (and nothing read) past the end.
    bool read(uint32_t& value, int bits);
    bool read_signed(int32_t& value, int bits);
    bool read_bool(bool& value);
    bool read_u32(uint32_t& value);

    bool at_end() const { return m_read_bit >= m_write_bit; }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    void assign(std::vector<uint8_t> bytes);
    void rewind() { m_read_bit = 0; }
    void clear();
    uint64_t read_position() const { return m_read_bit; }

private:
    std::vector<uint8_t> m_bytes;
    uint64_t m_write_bit = 0;
    uint64_t m_read_bit = 0;
};

struct DemoCommand {
    // Long command numbers; the two short commands use their own kinds.
    enum Kind : int {
        mouse_position = 0,
        activate = 1,
        size = 2,
        key_down = 3,
        key_up = 4,
        character = 5,
        close = 6,
        mouse_enter = 7,
        mouse_leave = 8,
        update_tick = 9,
        wheel = 18,
        display_sync = 20,
        hover = 21,
        hover_end = 22,
        frame_time = 23,
        idle = 31,
        relative_move = 100, // short kind 0
        button = 101,        // short kind 1
    };

    struct Display {
        bool windowed = true;
        uint8_t refresh_rate = 0;
        int32_t full_width = 0, full_height = 0, width = 0, height = 0, offset_x = 0, offset_y = 0;
        bool narrowed = false;
        bool operator==(const Display&) const = default;
    };

    int kind = idle;
    int update = 0;     // the update number it belongs to (set when read)
    int x = 0, y = 0;   // positions, relative moves
    bool flag = false;  // activate: active; size: minimised; button: press
    int code = 0;       // key code, button code, wheel steps, character, frame time
    bool wide = true;   // character
    Display display;

    static DemoCommand make(int kind) { DemoCommand c; c.kind = kind; return c; }
    static DemoCommand key(int kind, int code) { DemoCommand c = make(kind); c.code = code; return c; }
    bool operator==(const DemoCommand&) const = default;
};

class DemoRecording {
public:
    static constexpr uint32_t magic = 0x42BEEF78;
    static constexpr uint32_t version = 3;

    // ---- recording ----
    // Writes the command for that update (idle commands fill gaps over 15 updates).
    // Updates before the last written one count as that one.
    void write(int update, const DemoCommand& command);
    // A mouse message at a logical position: a relative move when both deltas are below
    // 32 in size and not both 0, else a position (nothing when it did not move); a button
    // code other than 0 is written after it.
    void write_mouse(int update, int x, int y, int button_code = 0, bool press = false);

    // ---- playing ----
    // The next command, or none at the end of the buffer (or a damaged rest).
    std::optional<DemoCommand> read();
    // The update of the next unplayed command (read ahead and kept), none at the end.
    std::optional<int> next_update();
    std::optional<DemoCommand> take_if_due(int current_update);

    // ---- the file ----
    // Replaces the file (a temporary file renamed into place); false when it cannot.
    bool save(const std::string& path, const std::string& product_version, int32_t update_count) const;
    // Reads a file for playing; the message tells the user why not.
    bool load(const std::string& path, const std::string& product_version, std::string& error);
    // The same over bytes already in memory (fuzzing, tests); name is used in messages.
    bool load_bytes(const std::string& bytes, const std::string& product_version, std::string& error);
    std::string to_bytes(const std::string& product_version, int32_t update_count) const;
    // The kept name of a recording: "prev_" before the file name, same folder.
    static std::string previous_name(const std::string& path);

    uint32_t seed = 1;
    std::string product_version;      // as read from a file
    std::vector<std::pair<std::string, int32_t>> markers;
    std::map<std::string, std::string> blobs;
    std::map<std::string, std::string> values; // demo-mirrored configuration values
    int32_t length = 0;                        // update count stored in the file

    DemoBitBuffer& buffer() { return m_buffer; }
    int last_update() const { return m_last_update; }
    void set_last_update(int update) { m_last_update = update; }
    int last_mouse_x() const { return m_mouse_x; }
    int last_mouse_y() const { return m_mouse_y; }
    void clear();

private:
    void write_delay(int update);
    void write_long(int number);

    DemoBitBuffer m_buffer;
    int m_last_update = 0;
    int m_mouse_x = 0, m_mouse_y = 0;
    std::optional<DemoCommand> m_pending;
};

} // namespace fw
