// The mask file and the scale factors of the catalogue: masks that load are bound,
// trimmed and drawn; after a change they are saved, and the saved file loads back into
// the same masks.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "imaging/images/memory_image.h"
#include "fuzz/support/fuzz_support.h"
#include "game/core/mask_data.h"
#include "game/core/objs_data_reader.h"
#include "k/io/shared.h"
#include "k/io/stream.h"

namespace {

using namespace korvo;
namespace core = game::core;
namespace fs = std::filesystem;

void write(const std::string& path, const std::string& bytes)
{
    // An ofstream does not create missing folders, so "objects" has to exist before
    // "objects/masks.dat" can be opened.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The paths are relative, so they resolve against the current folder and the process must already
// be in the scratch folder. Both readers get the same setup, which makes the second one load the
// file the first one saved.
void set_up(core::ObjsDataReader& reader)
{
    reader.set_data_root(".");
    reader.set_folders("objects", "images");
    reader.set_mask_file_path("objects/masks.dat");
}

// Flattens the masks to one string so that two readers can be compared with ==. Each mask gives
// its name, box offset, box size and raw bytes; a null mask named "cup" gives just "cup:" and a
// line end, so it differs from a mask with an empty box.
std::string masks_of(const core::ObjsDataReader& reader)
{
    std::string out;
    for (const auto& [name, mask] : reader.masks()) {
        out += name + ":";
        if (mask) {
            out += std::to_string(mask->box_offset().x) + "," + std::to_string(mask->box_offset().y) + ","
                + std::to_string(mask->box_width()) + "x" + std::to_string(mask->box_height()) + ":";
            out.append(mask->mask().begin(), mask->mask().end());
        }
        out += '\n';
    }
    return out;
}

// A mask file of the given masks (version, count, then key and shared record each).
std::string mask_file(const std::vector<std::shared_ptr<core::MaskData>>& masks)
{
    io::MemStream out;
    out.write_header();
    out.write_byte(0);
    out.write_pod(static_cast<std::int32_t>(masks.size()));
    for (const auto& mask : masks) {
        out.write_string(mask->name());
        io::write_ptr(out, mask);
    }
    return out.str();
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    auto a = std::make_shared<core::MaskData>();
    a->set_mask({3, 4}, 3, 2, {0, 9, 0, 0, 255, 1});
    auto named = std::make_shared<core::MaskData>("lamp_mask", math::Point2F(10, 20), nullptr, math::Point2F(1, 2));
    named->set_mask({0, 0}, 2, 2, {1, 2, 3, 4});
    auto empty = std::make_shared<core::MaskData>("empty_mask", math::Point2F(0, 0), nullptr, math::Point2F(0, 0));
    seeds.add("masks.dat", mask_file({named, empty}));
    io::MemStream scalings;
    scalings.write_header();
    scalings.write_byte(0);
    // The count has to match the name and factor pairs that follow, two here: lamp with 0.5 and
    // cup with 2.
    scalings.write_pod(std::int32_t(2));
    scalings.write_string(std::string("lamp"));
    scalings.write_pod(0.5f);
    scalings.write_string(std::string("cup"));
    scalings.write_pod(2.0f);
    seeds.add("scalings.dat", scalings.str());
    seeds.add_tree(fuzz::sample_data_dir(), {".dat"});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    fuzz::clear_scratch_dir();
    // A static local is initialised once, so the folder is changed in the first run and later runs
    // find the process already there.
    static const bool moved = chdir(fuzz::scratch_dir().c_str()) == 0;
    fuzz::check(moved, "cannot enter the scratch folder");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The same bytes serve as both files, so an input of either format reaches its own reader and
    // also tests the other one.
    write("objects/masks.dat", bytes);
    write("objects/scalings.dat", bytes);
    std::string before;
    {
        // This reader lives in an inner block and is gone before the second is built; just the
        // saved file and the text in before carry over.
        core::ObjsDataReader reader;
        set_up(reader);
        reader.read_scalings();
        reader.load_masks();
        for (const auto& [name, mask] : reader.masks()) {
            if (!mask)
                continue;
            // The mask is untrimmed before painting and trimmed again after it, so the image is
            // built from the edited and trimmed state.
            mask->untrim();
            mask->paint({1, 1}, 200, 0);
            mask->trim();
            mask->build_image();
        }
        // Taken after the edits and before saving, so it describes what the file must reproduce.
        before = masks_of(reader);
        // With no masks, or none marked as changed, there is nothing to save and the run ends
        // here.
        if (reader.masks().empty() || !reader.masks_changed())
            return 0;
        fuzz::check(reader.save_masks(), "changed masks could not be saved");
    }
    core::ObjsDataReader again;
    set_up(again);
    // The scalings are not read this time, since masks_of takes nothing from them.
    again.load_masks();
    fuzz::check(masks_of(again) == before, "the saved masks load back different");
    return 0;
}
