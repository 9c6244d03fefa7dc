// Brush data files (a brush and its recorded path): any bytes are read without a crash
// or an allocation the bytes cannot back, a record that reads whole writes back to the
// same bytes, and a path read from anything plays over a small image without harm.
#include "fuzz/support/fuzz_support.h"
#include "game/scene/brush/brush_effect.h"
#include "imaging/images/memory_image.h"
#include "k/exception.h"
#include "k/io/stream.h"

#include <memory>
#include <string>

namespace {
std::string payload_of(const korvo::game::scene::BrushData& data)
{
    korvo::io::MemStream out;
    korvo::game::scene::write_brush_data(out, data);
    return out.str();
}
} // namespace

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    korvo::game::scene::BrushData data;
    data.image_width = 200;
    data.image_height = 100;
    data.brush = {40, 255, 20};
    seeds.add("empty_path", payload_of(data));
    for (int i = 0; i < 6; ++i)
        data.path.positions.push_back({0.1f * float(i), {10.0f * float(i), 5.0f * float(i)}});
    data.path.alphas.push_back({0.2f, 0.5f});
    seeds.add("recorded_path", payload_of(data));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korvo;
    fuzz::init_once();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        io::MemStream in(bytes);
        game::scene::BrushData record;
        if (!game::scene::read_brush_data(in, record))
            return 0;
        // The header and the brush (a version 2 record) write back byte for byte. The path
        // need not: its version marks and the long-count marker are read and not kept, so
        // what is checked there is that its bytes as written read back to the same record.
        const std::string again = payload_of(record);
        constexpr std::size_t header_and_brush = 22;
        if (bytes.size() >= header_and_brush && bytes[0] == 0 && bytes[9] == 2)
            fuzz::check(again.compare(0, header_and_brush, bytes, 0, header_and_brush) == 0,
                        "a brush record's header and brush write back as they were read");
        io::MemStream written(again);
        game::scene::BrushData reread;
        fuzz::check(game::scene::read_brush_data(written, reread) && payload_of(reread) == again,
                    "a brush record as written reads back whole");
        game::scene::BrushEffect effect;
        effect.init(std::make_shared<fw::MemoryImage>(24, 16), game::scene::image_type_simple, 10);
        effect.set_brush(record.brush);
        effect.set_path(record.path);
        effect.start(game::scene::BrushEffect::reveal, 0.5f);
        for (int i = 0; i < 16 && !effect.finished(); ++i)
            effect.update(1.0f / 30);
    } catch (const io::IOVersionException&) {
        // A record of a newer version than this reader knows.
    }
    return 0;
}
