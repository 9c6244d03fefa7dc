// Demo recordings: the command buffer and the file.
#include "framework/demo.h"

#include "k/io/stream.h"
#include "k/log.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fw {

namespace {
// Records input and display events as a packed bit stream, plays them back by update number, and
// stores the stream with its seed, markers, blobs and values in a file. The write side turns each
// command into a delay since the last one plus a short or long form, and read() undoes exactly
// that layout, so the two must change together. Both sides keep their place in the same
// m_last_update and mouse position, which is why loading clears the recording before it fills the
// buffer. During play, next_update() looks one command ahead and take_if_due() hands it out when
// its update comes.
korvo::LogChannel log_demo("fw.demo", korvo::log_kind_warning);
// The largest delay that the 4-bit field in front of a command can hold; write_delay() splits
// longer ones.
constexpr int max_delta = 15;
} // namespace

// ---- DemoBitBuffer ----

void DemoBitBuffer::write(uint32_t value, int bits)
{
    // Bits go in lowest first, and bits of value above the given count are dropped. Writing 5 in 4
    // bits and then 1 in 1 bit to an empty buffer gives the byte 0x15. The count must not exceed
    // 32, the width of the shifted value.
    for (int i = 0; i < bits; ++i) {
        const uint64_t byte = m_write_bit >> 3;
        // A byte is added as zero when its first bit is due, so clear bits need no store and only
        // set bits are ORed in.
        if (byte >= m_bytes.size())
            m_bytes.push_back(0);
        if ((value >> i) & 1u)
            m_bytes[byte] |= uint8_t(1u << (m_write_bit & 7));
        ++m_write_bit;
    }
}

// Low byte first, which together with the lowest-bit-first order gives the same bits as one 32-bit
// write. Nothing is aligned: the bytes start at whatever bit the last write ended on.
void DemoBitBuffer::write_u32(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        write_byte(uint8_t(value >> (8 * i)));
}

bool DemoBitBuffer::read(uint32_t& value, int bits)
{
    // Checked before anything moves, so a failed read leaves both value and the read position as
    // they were.
    if (m_read_bit + uint64_t(bits) > m_write_bit)
        return false;
    value = 0;
    for (int i = 0; i < bits; ++i, ++m_read_bit)
        if ((m_bytes[m_read_bit >> 3] >> (m_read_bit & 7)) & 1u)
            value |= 1u << i;
    return true;
}

// Reads a two's complement number of the given width, which must be at least 1.
bool DemoBitBuffer::read_signed(int32_t& value, int bits)
{
    uint32_t raw = 0;
    if (!read(raw, bits))
        return false;
    // Copies the sign bit into the upper bits. With 6 bits, raw 0x3D has bit 5 set and becomes
    // 0xFFFFFFFD, which is -3. A full 32-bit value already has its sign in place, and shifting by
    // 32 would be undefined.
    if (bits < 32 && (raw >> (bits - 1)) & 1u)
        raw |= ~0u << bits;
    value = static_cast<int32_t>(raw);
    return true;
}

// This flag takes a whole byte, unlike the one-bit flags that read() fetches with a width of 1; a
// nonzero byte counts as true.
bool DemoBitBuffer::read_bool(bool& value)
{
    uint32_t raw = 0;
    if (!read(raw, 8))
        return false;
    value = raw != 0;
    return true;
}

// Unlike read(), a failure here can come after some bytes are consumed, leaving value partly
// filled.
bool DemoBitBuffer::read_u32(uint32_t& value)
{
    value = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t byte = 0;
        if (!read(byte, 8))
            return false;
        value |= byte << (8 * i);
    }
    return true;
}

void DemoBitBuffer::assign(std::vector<uint8_t> bytes)
{
    m_bytes = std::move(bytes);
    // The bit count is rounded up to whole bytes, so up to 7 padding bits after the last command
    // count as readable. The shortest command takes 10 bits, so the padding can't be taken for
    // one.
    m_write_bit = uint64_t(m_bytes.size()) * 8;
    m_read_bit = 0;
}

void DemoBitBuffer::clear()
{
    m_bytes.clear();
    m_write_bit = m_read_bit = 0;
}

// ---- recording ----

void DemoRecording::clear()
{
    m_buffer.clear();
    m_last_update = 0;
    m_mouse_x = m_mouse_y = 0;
    m_pending.reset();
    markers.clear();
    blobs.clear();
    values.clear();
    length = 0;
}

// Writes the 4-bit delay that opens a command and moves m_last_update along with it. An update
// earlier than the last one is written as delay 0, so time in the stream never runs backwards.
void DemoRecording::write_delay(int update)
{
    int delta = update > m_last_update ? update - m_last_update : 0;
    // Long gaps are bridged with idle commands of 15 updates each. From update 10 to 45 the gap is
    // 35: two idles bring m_last_update to 40, and a delay of 5 is left for the real command.
    while (delta > max_delta) {
        m_buffer.write(max_delta, 4);
        m_buffer.write(0, 1);
        m_buffer.write(DemoCommand::idle, 5);
        delta -= max_delta;
        m_last_update += max_delta;
    }
    m_buffer.write(uint32_t(delta), 4);
    m_last_update += delta;
}

// The 0 bit marks the long form, and the kind follows in 5 bits, so kinds written this way must
// lie in 0 to 31.
void DemoRecording::write_long(int number)
{
    m_buffer.write(0, 1);
    m_buffer.write(uint32_t(number), 5);
}

// After the delay, a 1 bit starts the short form, where one more bit tells a relative move (0)
// from a button (1). Other kinds use the long form, with a payload whose widths must match those
// in read().
void DemoRecording::write(int update, const DemoCommand& c)
{
    write_delay(update);
    switch (c.kind) {
    case DemoCommand::relative_move:
        m_buffer.write(1, 1);
        m_buffer.write(0, 1);
        // The mask keeps the low 6 bits of the two's complement offset, so -3 is stored as 0x3D
        // and read_signed() restores it. The range is -32 to 31.
        m_buffer.write(uint32_t(c.x) & 0x3F, 6);
        m_buffer.write(uint32_t(c.y) & 0x3F, 6);
        return;
    case DemoCommand::button:
        m_buffer.write(1, 1);
        m_buffer.write(1, 1);
        m_buffer.write(c.flag ? 1 : 0, 1);
        // Read back as a signed 3-bit number, so codes from -4 to 3 survive.
        m_buffer.write(uint32_t(c.code) & 7, 3);
        return;
    default:
        break;
    }
    write_long(c.kind);
    switch (c.kind) {
    case DemoCommand::mouse_position:
    case DemoCommand::hover:
        // Positions are read back unsigned, so 12 bits hold 0 to 4095.
        m_buffer.write(uint32_t(c.x) & 0xFFF, 12);
        m_buffer.write(uint32_t(c.y) & 0xFFF, 12);
        break;
    case DemoCommand::activate:
        m_buffer.write(c.flag ? 1 : 0, 1);
        break;
    case DemoCommand::size:
        m_buffer.write_bool(c.flag);
        break;
    case DemoCommand::key_down:
    case DemoCommand::key_up:
        m_buffer.write(uint32_t(c.code) & 0xFF, 8);
        break;
    case DemoCommand::character:
        m_buffer.write(1, 1); // always the wide form
        m_buffer.write(uint32_t(c.code) & 0xFFFF, 16);
        break;
    case DemoCommand::wheel:
        m_buffer.write(uint32_t(c.code) & 0xFF, 8);
        break;
    case DemoCommand::display_sync:
        m_buffer.write_bool(c.display.windowed);
        m_buffer.write_byte(c.display.refresh_rate);
        m_buffer.write_u32(uint32_t(c.display.full_width));
        m_buffer.write_u32(uint32_t(c.display.full_height));
        m_buffer.write_u32(uint32_t(c.display.width));
        m_buffer.write_u32(uint32_t(c.display.height));
        m_buffer.write_u32(uint32_t(c.display.offset_x));
        m_buffer.write_u32(uint32_t(c.display.offset_y));
        m_buffer.write_bool(c.display.narrowed);
        break;
    case DemoCommand::frame_time:
        m_buffer.write_u32(uint32_t(c.code));
        break;
    default: // close, enter, leave, update tick, hover end, idle: no payload
        break;
    }
}

// Writes a move if the position changed, then a button if button_code is not 0. The move goes
// first so that playback has the pointer in place before the press or release; the button then
// follows with delay 0.
void DemoRecording::write_mouse(int update, int x, int y, int button_code, bool press)
{
    const int dx = x - m_mouse_x, dy = y - m_mouse_y;
    if (dx != 0 || dy != 0) {
        DemoCommand move = DemoCommand::make(DemoCommand::mouse_position);
        // Offsets of -31 to 31 on both axes fit the short form's 6 signed bits: 18 bits with the
        // delay, against 34 for a full position.
        if (std::abs(dx) < 32 && std::abs(dy) < 32)
            move.kind = DemoCommand::relative_move, move.x = dx, move.y = dy;
        else
            move.x = x, move.y = y;
        write(update, move);
    }
    if (button_code != 0) {
        DemoCommand b = DemoCommand::make(DemoCommand::button);
        b.code = button_code;
        b.flag = press;
        write(update, b);
    }
    m_mouse_x = x;
    m_mouse_y = y;
}

// ---- playing ----

std::optional<DemoCommand> DemoRecording::read()
{
    // A command that next_update() has already decoded is handed out before the buffer is read
    // further.
    if (m_pending) {
        auto c = m_pending;
        m_pending.reset();
        return c;
    }
    DemoBitBuffer& b = m_buffer;
    uint32_t delta = 0, is_short = 0, kind = 0;
    if (!b.read(delta, 4) || !b.read(is_short, 1))
        return std::nullopt;
    DemoCommand c;
    if (is_short) {
        if (!b.read(kind, 1))
            return std::nullopt;
        if (kind == 0) {
            c.kind = DemoCommand::relative_move;
            if (!b.read_signed(c.x, 6) || !b.read_signed(c.y, 6))
                return std::nullopt;
            // The command keeps its offset, while the running position is added up here. This
            // happens on decoding, so a mere look ahead by next_update() already moves it.
            m_mouse_x += c.x;
            m_mouse_y += c.y;
        } else {
            c.kind = DemoCommand::button;
            uint32_t press = 0;
            if (!b.read(press, 1) || !b.read_signed(c.code, 3))
                return std::nullopt;
            c.flag = press != 0;
        }
    } else {
        if (!b.read(kind, 5))
            return std::nullopt;
        c.kind = int(kind);
        uint32_t v = 0, w = 0;
        bool ok = true;
        switch (c.kind) {
        case DemoCommand::mouse_position:
        case DemoCommand::hover:
            ok = b.read(v, 12) && b.read(w, 12);
            c.x = int(v), c.y = int(w);
            // Hover shares the payload but leaves the tracked mouse position alone.
            if (ok && c.kind == DemoCommand::mouse_position)
                m_mouse_x = c.x, m_mouse_y = c.y;
            break;
        case DemoCommand::activate:
            ok = b.read(v, 1);
            c.flag = v != 0;
            break;
        case DemoCommand::size:
            ok = b.read_bool(c.flag);
            break;
        case DemoCommand::key_down:
        case DemoCommand::key_up:
            ok = b.read(v, 8);
            c.code = int(v);
            break;
        case DemoCommand::character:
            ok = b.read(w, 1);
            c.wide = w != 0;
            // Both widths are accepted, though write() produces just the 16-bit one.
            ok = ok && b.read(v, c.wide ? 16 : 8);
            c.code = int(v);
            break;
        case DemoCommand::wheel:
            ok = b.read_signed(c.code, 8);
            break;
        case DemoCommand::display_sync: {
            uint32_t r = 0, n[6] = {};
            ok = b.read_bool(c.display.windowed) && b.read(r, 8);
            for (uint32_t& x : n)
                ok = ok && b.read_u32(x);
            ok = ok && b.read_bool(c.display.narrowed);
            c.display.refresh_rate = uint8_t(r);
            c.display.full_width = int32_t(n[0]), c.display.full_height = int32_t(n[1]);
            c.display.width = int32_t(n[2]), c.display.height = int32_t(n[3]);
            c.display.offset_x = int32_t(n[4]), c.display.offset_y = int32_t(n[5]);
            break;
        }
        case DemoCommand::frame_time:
            ok = b.read_u32(v);
            c.code = int32_t(v);
            break;
        default: // no payload; unknown numbers are ignored by the player
            break;
        }
        if (!ok)
            return std::nullopt;
    }
    // Time advances only once the whole command has decoded, idles included, so the delays add up
    // to the same update numbers the recorder used.
    m_last_update += int(delta);
    c.update = m_last_update;
    return c;
}

// Decodes the next command into m_pending without giving it up; repeated calls return the same
// update until read() takes it. Empty at the end of the stream.
std::optional<int> DemoRecording::next_update()
{
    if (!m_pending)
        m_pending = read();
    if (!m_pending)
        return std::nullopt;
    return m_pending->update;
}

// Several commands can share one update, so a caller has to ask until nothing comes back. The
// match is exact: a command stays pending while current_update differs from its own.
std::optional<DemoCommand> DemoRecording::take_if_due(int current_update)
{
    const auto next = next_update();
    if (!next || *next != current_update)
        return std::nullopt;
    return read();
}

// ---- the file ----

std::string DemoRecording::previous_name(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return "prev_" + path;
    return path.substr(0, slash + 1) + "prev_" + path.substr(slash + 1);
}

namespace {

// The order and the int32_t counts here are what read_body() expects.
void write_body(korvo::io::OStream& out, const DemoRecording& d, const std::string& version, int32_t update_count)
{
    out << DemoRecording::magic << DemoRecording::version << d.seed << version;
    out << int32_t(d.markers.size());
    for (const auto& [name, update] : d.markers)
        out << name << update;
    out << int32_t(d.blobs.size());
    for (const auto& [name, block] : d.blobs)
        out << name << block;
    out << int32_t(d.values.size());
    for (const auto& [key, text] : d.values)
        out << key << text;
    // buffer() is called on a non-const recording, hence the cast; the bytes are only read.
    const auto& bytes = const_cast<DemoRecording&>(d).buffer().bytes();
    out << update_count << int32_t(bytes.size());
    if (!bytes.empty())
        out.write(bytes.data(), bytes.size());
}

// Fills d as it goes, so after a failure d can hold part of the file; both loaders clear it then.
bool read_body(korvo::io::IStream& in, DemoRecording& d, const std::string& product_version, std::string& error)
{
    uint32_t magic = 0, version = 0;
    in >> magic;
    if (in.fail() || magic != DemoRecording::magic) {
        error = "Invalid demo file.";
        return false;
    }
    in >> version;
    if (in.fail() || version != DemoRecording::version) {
        error = "Invalid demo file version.";
        return false;
    }
    in >> d.seed >> d.product_version;
    if (in.fail()) {
        error = "Invalid demo file.";
        return false;
    }
    // The product version must match exactly, and it is checked before the rest of the body is
    // parsed.
    if (d.product_version != product_version) {
        error = "This demo file appears to be for '" + d.product_version + "'";
        return false;
    }
    int32_t count = 0;
    // Each entry takes at least its string's length word and one more word.
    bool ok = korvo::io::read_count(in, count, 8);
    for (int32_t i = 0; ok && i < count; ++i) {
        std::string name;
        int32_t update = 0;
        in >> name >> update;
        ok = !in.fail();
        d.markers.emplace_back(std::move(name), update);
    }
    ok = ok && korvo::io::read_count(in, count, 8);
    for (int32_t i = 0; ok && i < count; ++i) {
        std::string name, block;
        in >> name >> block;
        ok = !in.fail();
        // A repeated name overwrites the earlier block, as a repeated key does for values, whereas
        // markers keep each entry in file order.
        d.blobs[name] = std::move(block);
    }
    ok = ok && korvo::io::read_count(in, count, 8);
    for (int32_t i = 0; ok && i < count; ++i) {
        std::string key, text;
        in >> key >> text;
        ok = !in.fail();
        d.values[key] = std::move(text);
    }
    int32_t buffer_size = 0;
    if (ok) {
        in >> d.length;
        ok = !in.fail() && korvo::io::read_count(in, buffer_size, 1);
    }
    std::vector<uint8_t> bytes;
    if (ok) {
        bytes.resize(std::size_t(buffer_size));
        ok = buffer_size == 0 || in.read(bytes.data(), bytes.size());
    }
    if (!ok) {
        error = "Invalid demo file.";
        return false;
    }
    // Handed over only after the full read succeeded; assign() also rewinds the read position for
    // play.
    d.buffer().assign(std::move(bytes));
    return true;
}

} // namespace

std::string DemoRecording::to_bytes(const std::string& version, int32_t update_count) const
{
    korvo::io::MemStream out;
    // load_bytes() reads this header before the body, so it has to come first.
    out.write_header();
    write_body(out, *this, version, update_count);
    return out.str();
}

bool DemoRecording::save(const std::string& path, const std::string& version, int32_t update_count) const
{
    std::error_code ec;
    const std::filesystem::path target(path);
    // The error code is not examined: if the folder could not be made, opening the file below
    // fails and save() returns false.
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    korvo::io::OFStream out;
    if (!out.open_replacing(path))
        return false;
    write_body(out, *this, version, update_count);
    // commit() is reached only if no write failed.
    return !out.fail() && out.commit();
}

bool DemoRecording::load_bytes(const std::string& bytes, const std::string& version, std::string& error)
{
    clear();
    korvo::io::MemStream in(bytes);
    in.read_header();
    if (in.fail()) {
        error = "Invalid demo file.";
        return false;
    }
    if (!read_body(in, *this, version, error)) {
        // Drops whatever read_body() stored before it failed, while error keeps its message.
        clear();
        return false;
    }
    return true;
}

bool DemoRecording::load(const std::string& path, const std::string& version, std::string& error)
{
    clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "Demo file not found: " + path;
        return false;
    }
    korvo::io::IFStream in;
    if (!in.open(path) || in.fail()) {
        error = "Invalid demo file.";
        return false;
    }
    if (!read_body(in, *this, version, error)) {
        clear();
        return false;
    }
    return true;
}

} // namespace fw
