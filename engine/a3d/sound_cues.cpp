// The ".snd" sound-cue file of an animation (docs/formats/a3d.md, "Sound cue file").
#include <algorithm>
#include <cmath>

#include "k/io/stream.h"
#include "engine/a3d/scene.h"

namespace korvo::engine::a3d {

namespace {

using Cue = Animation::SoundInfo;

bool read_cue_record(io::IStream& in, Cue& cue)
{
    std::int32_t version = 0;
    if (!in.read_pod(version) || !in.read_string(cue.name))
        return false;
    if (version >= 2) {
        in.read_pod(cue.time);
        in.read_byte(cue.loop);
        in.read_byte(cue.fade_in);
    }
    if (version >= 3)
        in.read_pod(cue.stop_time);
    return !in.fail();
}

// A plain list's count: 0 or less gives no entries; entries are read one by one, so a count
// the data cannot hold only ends at the first failed read.
std::int32_t read_plain_count(io::IStream& in)
{
    std::int32_t count = 0;
    if (!in.read_pod(count))
        return 0;
    return std::max(count, 0);
}

} // namespace

void Animation::read_sound_cues(io::IStream& in)
{
    m_sound_cues.clear();
    std::int32_t version = 0;
    if (!in.read_pod(version))
        return;
    if (version <= 1) {
        // Start time first, then the cue; ordered by start time, equal times in file order.
        const std::int32_t count = read_plain_count(in);
        for (std::int32_t i = 0; i < count; ++i) {
            float start = 0.f;
            auto cue = std::make_shared<Cue>();
            if (!in.read_pod(start))
                break;
            if (version <= 0) {
                if (!in.read_string(cue->name))
                    break;
            } else {
                Cue record;
                if (!read_cue_record(in, record))
                    break;
                cue->name = std::move(record.name); // the record's own times and flags are dropped
            }
            cue->time = start;
            m_sound_cues.push_back(std::move(cue));
        }
        std::stable_sort(m_sound_cues.begin(), m_sound_cues.end(),
                         [](const std::shared_ptr<Cue>& a, const std::shared_ptr<Cue>& b) {
                             // A damaged time (not a number) goes last instead of breaking the order.
                             if (std::isnan(a->time))
                                 return false;
                             return std::isnan(b->time) || a->time < b->time;
                         });
    } else {
        std::int32_t count = 0;
        if (version == 2) {
            if (!io::read_count(in, count, 8))
                return;
        } else {
            count = read_plain_count(in);
        }
        for (std::int32_t i = 0; i < count; ++i) {
            auto cue = std::make_shared<Cue>();
            if (!read_cue_record(in, *cue))
                break;
            m_sound_cues.push_back(std::move(cue));
        }
    }
    if (in.fail())
        return;
    std::uint8_t loop = m_sound_loop;
    if (in.read_byte(loop))
        m_sound_loop = loop;
}

} // namespace korvo::engine::a3d

namespace korvo::engine::a3d {

void Animation::write_sound_cues(io::OStream& out) const
{
    constexpr std::int32_t cue_file_version = 3, cue_version = 3;
    out.write_pod(cue_file_version);
    out.write_pod(static_cast<std::int32_t>(m_sound_cues.size()));
    for (const std::shared_ptr<SoundInfo>& cue : m_sound_cues) {
        const SoundInfo empty;
        const SoundInfo& c = cue ? *cue : empty;
        out.write_pod(cue_version);
        out.write_string(c.name);
        out.write_pod(c.time);
        out.write_byte(c.loop);
        out.write_byte(c.fade_in);
        out.write_pod(c.stop_time);
    }
    out.write_byte(m_sound_loop);
}

} // namespace korvo::engine::a3d
