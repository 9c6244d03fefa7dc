// Scale factors ("scalings.dat") and object masks (the mask file).
#include "game/core/objs_data_reader.h"
#include "game/core/objs_data_reader_impl.h"

#include "k/io/file.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "data_access/pak_stream.h"
#include "data_access/xml_attributes_reader.h"

namespace korvo::game::core {

using namespace logic;

namespace {

engine::ConfigValueReadOnly<bool> cheating("debug/@cheating", false);

// A list count: int32, where -2 marks that the real count follows.
bool read_list_count(korvo::io::IStream& in, std::int32_t& count, std::size_t min_bytes)
{
    if (!in.read_pod(count))
        return false;
    // With the marker two integers are read: -2 then 5 gives 5, while a plain 5 is taken as it
    // stands. A second -2 falls to the negative check below.
    if (count == -2 && !in.read_pod(count))
        return false;
    // Both reads may have worked and the number still be refused, so the fail bit is set by hand:
    // the stream then shows the failure as well as the return value.
    if (count < 0 || !in.check_count(count, min_bytes)) {
        in.setstate(korvo::io::Stream::failbit);
        return false;
    }
    return true;
}

using MaskMap = std::map<std::string, std::shared_ptr<MaskData>>;

// The masks of a mask file, by the names written as keys; stops at the first entry
// that cannot be read, keeping those before it.
MaskMap read_mask_file(const std::string& path)
{
    MaskMap masks;
    engine::PakIFStream in(path);
    std::uint8_t version = 0;
    std::int32_t count = 0;
    if (!in.is_open() || !in.read_byte(version) || !read_list_count(in, count, 8)) {
        log_catalogue.entry() << "mask file " << path << " cannot be read" << std::endl;
        return masks;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::string key;
        std::shared_ptr<MaskData> mask;
        if (!in.read_string(key))
            break;
        // The result is judged by stream state and pointer together, so no null mask gets into the
        // map; load_masks relies on that when it calls bind unchecked. Entries stand back to back,
        // so a damaged one leaves no known place to go on from.
        korvo::io::read_ptr(in, mask);
        if (in.fail() || !mask) {
            log_catalogue.entry() << "mask file " << path << ": entry " << i << " (" << key
                                  << ") is damaged; the masks after it are not read" << std::endl;
            break;
        }
        masks[key] = mask;
    }
    return masks;
}

} // namespace

bool cheating_value()
{
    return cheating.get();
}

void ObjsDataReader::read_scalings()
{
    const std::string path = objects_folder() + "/scalings.dat";
    // Cleared before the file is looked for, so a missing or unreadable file leaves no factors
    // rather than the old ones. If the loop breaks off at i = 3, the factors of entries 0 to 2
    // stay.
    m->scalings.clear();
    // Looked for first: a missing file is told apart sooner so than by opening it.
    if (!engine::data_file_exists(path))
        return;
    engine::PakIFStream in(path);
    std::uint8_t version = 0;
    std::int32_t count = 0;
    if (!in.is_open() || !in.read_byte(version) || !read_list_count(in, count, 8))
        return;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string id;
        float factor = 0.0f;
        if (!in.read_string(id) || !in.read_pod(factor))
            break;
        m->scalings[id] = factor;
    }
}

const std::map<std::string, float>& ObjsDataReader::scalings() const { return m->scalings; }

void ObjsDataReader::load_masks()
{
    MaskMap read;
    if (engine::data_file_exists(m->mask_file))
        read = read_mask_file(m->mask_file);
    m->masks.clear();
    for (auto& [key, mask] : read) {
        mask->bind(*this);
        m->masks[mask->name()] = mask;
    }
    m->remember_masks();
}

bool ObjsDataReader::masks_changed() const
{
    // Equal sizes plus every current name found among the remembered ones mean the same set of
    // names, so a removal needs no loop of its own: {a, b} against {a, c} stops at b. Under one
    // name, another object or a different revision counts as a change.
    if (m->masks.size() != m->remembered_masks.size())
        return true;
    for (const auto& [name, mask] : m->masks) {
        auto it = m->remembered_masks.find(name);
        if (it == m->remembered_masks.end() || it->second.first != mask
            || it->second.second != (mask ? mask->revision() : 0))
            return true;
    }
    return false;
}

bool ObjsDataReader::save_masks()
{
    if (!masks_changed())
        return true;
    const std::string& path = m->mask_file;
    try {
        // Only this reader's own changes go into the file: masks that other readers
        // wrote since this one loaded stay as they are.
        MaskMap file_masks;
        if (engine::data_file_exists(path))
            file_masks = read_mask_file(path);
        // Say a and b were remembered, the reader now holds an untouched a and a new c, and the
        // file has a, b and d. Then b is erased here, c is added below, a keeps the file's record
        // and d stays: a, c, d are written.
        for (const auto& [name, remembered] : m->remembered_masks)
            if (!m->masks.count(name))
                file_masks.erase(name);
        for (const auto& [name, mask] : m->masks) {
            auto it = m->remembered_masks.find(name);
            // The same test as in masks_changed; the two have to agree, or a change could be
            // noticed and yet not written.
            const bool changed = it == m->remembered_masks.end() || it->second.first != mask
                || it->second.second != (mask ? mask->revision() : 0);
            if (changed && mask)
                file_masks[name] = mask;
        }

        korvo::create_directories_for(path);
        korvo::io::OFStream out;
        const std::uint32_t mask = korvo::io::Stream::badbit | korvo::io::Stream::failbit
            | korvo::io::Stream::incompletebit;
        if (!out.open_replacing(path, mask))
            KORVO_THROW(korvo::io::Failure("cannot create the mask file"));
        out.write_byte(0);
        out.write_pod(static_cast<std::int32_t>(file_masks.size()));
        for (const auto& [name, record] : file_masks) {
            out.write_string(name);
            korvo::io::write_ptr(out, record);
        }
        if (!out.commit())
            KORVO_THROW(korvo::io::Failure("cannot put the mask file in place"));
    } catch (...) {
        soft_check_failed("Не смог записать файл: " + path);
        return false;
    }
    // Reached only after a successful commit. A failed save returns earlier with the old
    // remembered state, so the changes still count as unsaved and the next call tries again.
    m->remember_masks();
    return true;
}

ObjsDataReader::MaskPtr ObjsDataReader::mask_data(const std::string& name) const
{
    auto it = m->masks.find(name);
    return it == m->masks.end() ? nullptr : it->second;
}

void ObjsDataReader::set_mask_data(MaskPtr mask)
{
    if (mask)
        m->masks[mask->name()] = std::move(mask);
}

void ObjsDataReader::remove_mask_data(const std::string& name)
{
    m->masks.erase(name);
}

// Tries numbers from 0 up: with mask_tree_0 taken, base "tree" gives mask_tree_1. The name is not
// reserved, so a second call returns the same one until an object or presentation of that name
// exists.
std::string ObjsDataReader::new_mask_name(const std::string& base)
{
    for (int n = 0;; ++n) {
        std::string candidate = "mask_" + base + "_" + std::to_string(n);
        const Name pooled(candidate);
        if (!m->data->objs.count(pooled) && !m->data->presentations.count(pooled))
            return candidate;
    }
}

void ObjsDataReader::trim_masks()
{
    for (auto& [name, mask] : m->masks)
        if (mask)
            mask->trim();
}

void ObjsDataReader::untrim_masks()
{
    for (auto& [name, mask] : m->masks)
        if (mask)
            mask->untrim();
}

const std::map<std::string, ObjsDataReader::MaskPtr>& ObjsDataReader::masks() const { return m->masks; }

} // namespace korvo::game::core
