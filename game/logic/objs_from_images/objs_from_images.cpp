/*
 * Turns a designer's image files into level records: cut images, presentations, objects, shadows
 * and placements. The Maker sorts the files, groups them by name into objects with numbered states
 * and a shadow, then cuts each layer to its visible pixels and works out where it sits on the
 * screen. Building fills the lists in memory and writes no image; the image records write their
 * files later, when save is called on them. Saving resolves the target below the images folder and
 * asks before replacing a file. Most failed checks are logged and the work goes on with the
 * remaining layers.
 */
#include "game/logic/objs_from_images/objs_from_images.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "game/lib/media_paths.h"
#include "game/logic/level/level_marking_data.h"
#include "imaging/images/image_loader.h"
#include "imaging/images/png_writer.h"
#include "k/io/file.h"
#include "k/log.h"
#include "data_access/config.h"

namespace korvo::game::logic::objs_from_images {

using korvo::soft_check;
using korvo::soft_check_failed;
using lib::file_extension;
using lib::file_name;
using lib::file_stem;

namespace {

engine::ConfigValueReadOnly<std::string> g_images_folder("data/@objects_images_folder", "data\\Gui\\Objects");
engine::ConfigValueReadOnly<int> g_screen_lx("screen/@lx", 1024);
engine::ConfigValueReadOnly<int> g_screen_ly("screen/@ly", 768);

// The question lives in a function-local static, so it is constructed on first use and can be set
// at any time, even during static initialisation.
OverwriteQuestion& overwrite_question()
{
    static OverwriteQuestion question;
    return question;
}

// A rectangle in screen pixels; x1 and y1 lie one past the last pixel, so x1 - x0 is the width.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The working list while the layers are grouped: one entry per object.
struct StateFiles {
    // Stays empty for a state number that was skipped, for example state 1 when only states 0 and
    // 2 have files.
    std::string presentation_file_path;
    std::string shadow_file_path;
};
struct ObjFiles {
    std::string name;
    std::vector<StateFiles> states;
};

} // namespace

// ---- names ---------------------------------------------------------------------------

std::string shadow_object_name(const std::string& path)
{
    static const std::string suffix = "_shadow";
    const std::string s = korvo::to_lower_copy(file_stem(path));
    // The stem must be longer than the suffix, so a file named just "_shadow" is an ordinary
    // layer. "Tree_Shadow.png" gives "tree", and "door_state_0_shadow.png" gives "door_state_0",
    // the stem its layer is registered under.
    if (s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0)
        return s.substr(0, s.size() - suffix.size());
    return {};
}

PresentationInfo parse_state_file_name(const std::string& path)
{
    static const std::string marker = "_state_";
    const std::string s = korvo::to_lower_copy(file_stem(path));
    PresentationInfo info;
    // The last marker counts, so an object name may itself contain "_state_". "Door_state_2.png"
    // gives the name "door", index 2, stem "door_state_2" and state 0 stem "door_state_0".
    const std::size_t b = s.rfind(marker);
    if (b == std::string::npos) {
        // Without a marker the file is its own state 0, so all three names are the whole stem and
        // the index stays 0.
        info.obj_name = info.stem = info.state0_stem = s;
        return info;
    }
    info.obj_name = s.substr(0, b);
    // Only a leading digit makes a number: "_state_-1" and "_state_x" are state 0.
    const char* digits = s.c_str() + b + marker.size();
    info.state_index = std::isdigit(static_cast<unsigned char>(*digits)) ? std::atoi(digits) : 0;
    info.stem = s;
    info.state0_stem = s.substr(0, b + marker.size()) + "0";
    return info;
}

// ---- images ----------------------------------------------------------------------------

ImageTruncatedDataPtr make_truncated(const fw::MemoryImage& image, const std::string& name)
{
    const int w = image.GetWidth(), h = image.GetHeight();
    // The limits start inverted, so the first visible pixel sets all four, and maxx stays -1 when
    // there is none. Any alpha above 0 counts as visible.
    int minx = INT_MAX, miny = INT_MAX, maxx = -1, maxy = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (fw::alpha_of(image.GetPixel(x, y)) != 0) {
                minx = std::min(minx, x);
                maxx = std::max(maxx, x);
                miny = std::min(miny, y);
                maxy = std::max(maxy, y);
            }
    auto out = std::make_shared<ImageTruncatedData>();
    out->name = name;
    out->source_width = w;
    out->source_height = h;
    out->image = std::make_shared<fw::MemoryImage>();
    if (!soft_check(maxx >= 0, "!box_is_empty")) {
        // Nothing visible: one transparent pixel at the corner keeps every later
        // step well defined.
        out->image->Create(1, 1);
        return out;
    }
    out->offset_x = minx;
    out->offset_y = miny;
    // Both limits are inclusive, hence the + 1: visible columns 3 to 7 give a width of 5 and an
    // offset of 3.
    out->image->Create(maxx - minx + 1, maxy - miny + 1);
    for (int y = miny; y <= maxy; ++y)
        for (int x = minx; x <= maxx; ++x)
            out->image->SetPixel(x - minx, y - miny, image.GetPixel(x, y));
    out->image->BitsChanged();
    return out;
}

namespace {

// The designer's image file as a memory image; null, logged, when it cannot be read.
fw::MemoryImagePtr load_image(const std::string& path)
{
    // No alpha image is looked for beside it: every file the designer chose is a layer of
    // its own, so a second file that gave the first its alpha would also be an object.
    ImageLib::ImagePtr decoded = fw::load_image_file(path, false);
    auto image = std::make_shared<fw::MemoryImage>();
    // The null test comes first because the decoded image is dereferenced and moved from in the
    // second half.
    if (!decoded || !fw::set_image_bits(*image, std::move(*decoded), false)) {
        soft_check_failed("Could not load image: " + path);
        return nullptr;
    }
    return image;
}

} // namespace

ImageTruncatedDataPtr load_truncated(const std::string& path, const std::string& name)
{
    fw::MemoryImagePtr image = load_image(path);
    return image ? make_truncated(*image, name) : nullptr;
}

// ---- records ---------------------------------------------------------------------------

std::shared_ptr<PresentationData> make_presentation(Name id, const std::string& file)
{
    auto p = std::make_shared<PresentationData>();
    p->set_id(id, file);
    p->title_key = id;
    return p;
}

std::shared_ptr<StaticObjData> make_static_obj_data(const std::string& group, Name id,
                                                    const std::vector<Name>& presentation_ids)
{
    auto o = std::make_shared<StaticObjData>();
    o->name = id;
    o->set_single_state(presentation_ids);
    o->group = group;
    // The list form is expected to yield one entry in states for each presentation id; a mismatch
    // is logged and the record is still returned.
    soft_check(o->states.size() == presentation_ids.size(), "obj_data->states.size() == presentations_ids.size()");
    return o;
}

std::shared_ptr<StaticObjData> make_single_state_obj_data(const std::string& group, Name id, Name presentation_id)
{
    auto o = std::make_shared<StaticObjData>();
    o->name = id;
    o->set_single_state(presentation_id);
    o->group = group;
    soft_check(o->states.size() == 1 && o->states[0].presentation_name == presentation_id,
               "obj_data->states.size() == 1 && obj_data->states[0].presentation_name == presentation_id");
    return o;
}

// ---- the maker -------------------------------------------------------------------------

std::shared_ptr<PresentationData> Maker::presentation_data(Name id) const
{
    auto it = m.presentation_indices.find(id);
    if (it == m.presentation_indices.end())
        return nullptr;
    if (!soft_check(it->second < m.presentations_data.size(), "it->second < m.presentations_data.size()"))
        return nullptr;
    return m.presentations_data[it->second];
}

bool Maker::add_presentation(const std::shared_ptr<PresentationData>& p)
{
    // Ids must be unique and not empty. A refused record leaves both the list and the index
    // unchanged, so callers use the answer before relying on it.
    if (!p || p->id.empty() || presentation_data(p->id)) {
        soft_check_failed(
            "presentation_data_ && !presentation_data_->id.empty() && !presentation_data(presentation_data_->id)");
        return false;
    }
    // The size is taken before the push, so it is the position the new record is about to get.
    m.presentation_indices[p->id] = m.presentations_data.size();
    m.presentations_data.push_back(p);
    return true;
}

Maker::Maker(std::string prefix, const std::vector<std::string>& files)
{
    m.prefix = std::move(prefix);
    std::vector<std::string> sorted = files;
    // Plain byte order: a state-0 layer comes before its other states and its shadow
    // ("tree.png" < "tree_shadow.png", as "." is below "_").
    std::sort(sorted.begin(), sorted.end());

    std::vector<ObjFiles> objs;
    // Maps a layer's lower-case stem to its object index and state index, which is how later
    // states and shadows find the object they belong to.
    std::map<std::string, std::pair<std::size_t, std::size_t>> by_stem;
    for (const std::string& path : sorted) {
        const std::string shadow_of = shadow_object_name(path);
        if (!shadow_of.empty()) {
            auto found = by_stem.find(shadow_of);
            if (found != by_stem.end()) {
                objs[found->second.first].states[found->second.second].shadow_file_path = path;
                continue;
            }
            // A shadow without a layer is logged and then falls through, so it is treated below as
            // an object of its own.
            soft_check_failed("Для тени (file name postfix = \"shadow\") с file_path = " + path + " не найден объект");
        }
        const PresentationInfo p = parse_state_file_name(path);
        std::size_t target = 0;
        // A state joins an object only through a state 0 stem met earlier. "door_state_1.png"
        // looks for "door_state_0"; a plain "door.png" is registered as "door" and is not found
        // this way.
        auto found = by_stem.find(p.state0_stem);
        if (found == by_stem.end()) {
            target = objs.size();
            objs.emplace_back();
        } else {
            target = found->second.first;
            const std::size_t state_index = found->second.second;
            const ObjFiles& obj = objs[target];
            // These checks only log. When two files claim the same state, as files of one name
            // from two folders do, the later path replaces the earlier one below.
            soft_check(state_index == 0 && p.state_index != static_cast<int>(state_index),
                       "state_index == 0 && presentation_info_.state_index != state_index");
            soft_check(!obj.states[0].presentation_file_path.empty(),
                       "!objs_data[obj_index].states[0].presentation_file_path.empty()");
            soft_check(static_cast<std::size_t>(p.state_index) >= obj.states.size() ||
                           obj.states[static_cast<std::size_t>(p.state_index)].presentation_file_path.empty(),
                       "presentation_info_.state_index >= objs_data[obj_index].states.size() || "
                       "objs_data[obj_index].states[presentation_info_.state_index].presentation_file_path.empty()");
        }
        ObjFiles& obj = objs[target];
        obj.name = p.obj_name;
        const std::size_t k = static_cast<std::size_t>(p.state_index);
        // A jump in the numbers leaves empty slots in between: state 2 after state 0 makes three
        // slots, and slot 1 has no file.
        if (obj.states.size() < k + 1)
            obj.states.resize(k + 1);
        obj.states[k].presentation_file_path = path;
        by_stem[p.stem] = {target, k};
    }

    const int lx = screen_width();
    const int ly = screen_height();
    for (const ObjFiles& obj : objs) {
        const Name obj_id(m.prefix + "/" + obj.name);
        std::vector<ImageTruncatedDataPtr> cut(obj.states.size());
        std::vector<Box> boxes(obj.states.size());
        Box common;
        for (std::size_t k = 0; k < obj.states.size(); ++k) {
            const std::string& file = obj.states[k].presentation_file_path;
            if (!file.empty())
                cut[k] = load_truncated(file, m.prefix + "/" + file_stem(file));
            if (!cut[k]) {
                soft_check_failed("image_data");
                continue;
            }
            Box& b = boxes[k];
            // The source image is centred on the screen and the cut offset added. On a 1024 wide
            // screen an 800 wide image starts at 112, so an offset of 10 gives 122. An image wider
            // than the screen gives a negative start.
            b.x0 = cut[k]->offset_x + (lx - cut[k]->source_width) / 2;
            b.y0 = cut[k]->offset_y + (ly - cut[k]->source_height) / 2;
            b.x1 = b.x0 + cut[k]->image->GetWidth();
            b.y1 = b.y0 + cut[k]->image->GetHeight();
            if (k == 0) {
                common = b;
            } else {
                // The common box is narrowed to the area shared by the states: 100 to 200 and 150
                // to 260 leave 150 to 200. The outer max keeps the box from turning inside out
                // when states do not overlap; its size is then 0, which the check below logs.
                common.x0 = std::max(common.x0, b.x0);
                common.y0 = std::max(common.y0, b.y0);
                common.x1 = std::max(std::min(common.x1, b.x1), common.x0);
                common.y1 = std::max(std::min(common.y1, b.y1), common.y0);
            }
        }
        soft_check(common.x1 - common.x0 >= 1 && common.y1 - common.y0 >= 1, "!states_images_intersection.empty()");

        std::vector<Name> presentation_ids;
        for (std::size_t k = 0; k < obj.states.size(); ++k) {
            const StateFiles& state = obj.states[k];
            if (soft_check(!state.presentation_file_path.empty(), "!state_data.presentation_file_path.empty()")) {
                const Name id(m.prefix + "/" + file_stem(state.presentation_file_path));
                // The id is listed before the image is checked, so a state whose picture could not
                // be loaded is still named in the object, while no image or presentation is added
                // for it.
                presentation_ids.push_back(id);
                if (soft_check(cut[k] != nullptr, "image_data")) {
                    m.images_data.push_back(cut[k]);
                    auto p = make_presentation(id, cut[k]->name);
                    // The junction point is the corner of the common box seen from this state's
                    // own cut image. With a common x of 150, a state starting at 100 gets 50 and
                    // one starting at 150 gets 0. Since the placement uses that same corner,
                    // switching states does not shift the picture.
                    if (add_presentation(p))
                        p->junction_point = math::Vector2F(static_cast<float>(common.x0 - boxes[k].x0),
                                                           static_cast<float>(common.y0 - boxes[k].y0));
                }
            }
            if (k != 0 && !state.shadow_file_path.empty())
                soft_check_failed("Не поддержано выставление тени каждому состоянию отдельно!!!!");
        }
        m.objs_data.push_back(make_static_obj_data(m.prefix, obj_id, presentation_ids));

        Placement placement;
        placement.obj_id = obj_id;
        placement.position = math::Vector2F(static_cast<float>(common.x0), static_cast<float>(common.y0));
        // Only the shadow of state 0 is placed; one attached to a later state was logged in the
        // loop above.
        if (!obj.states.empty() && !obj.states[0].shadow_file_path.empty()) {
            const std::string& file = obj.states[0].shadow_file_path;
            ImageTruncatedDataPtr shadow = load_truncated(file, m.prefix + "/" + file_stem(file));
            if (soft_check(cut[0] && shadow, "presentation_image_data && shadow_image_data")) {
                m.images_data.push_back(shadow);
                const Name id("../" + m.prefix + "/" + file_stem(file));
                auto record = std::make_shared<ShadowData>();
                record->file_name = id.str();
                m.shadows_data.push_back(record);
                const ImageTruncatedData& t0 = *cut[0];
                placement.shadow.id = id;
                // The offset runs from the corner of state 0's cut image to the corner of the cut
                // shadow, with both sources centred on each other. For equal source sizes, a
                // shadow cut at 30 and a layer cut at 10 give 20.
                placement.shadow.offset = math::Vector2F(
                    static_cast<float>((t0.source_width - shadow->source_width) / 2 + shadow->offset_x - t0.offset_x),
                    static_cast<float>((t0.source_height - shadow->source_height) / 2 + shadow->offset_y -
                                       t0.offset_y));
                placement.shadow.box_params.size = {static_cast<float>(shadow->image->GetWidth()),
                                                    static_cast<float>(shadow->image->GetHeight())};
                placement.shadow.box_params.pivot = {0.f, 0.f};
            }
        }
        m.placements.push_back(std::move(placement));
    }
}

void Maker::add_animation_3d(const std::string& name, const std::vector<std::string>& files)
{
    std::string a3d_stem;
    bool seen = false;
    for (const std::string& file : files) {
        if (korvo::to_lower_copy(file_extension(file)) != ".a3d")
            continue;
        if (seen)
            soft_check_failed("Ошибка\nСреди выбранных файлов несколько с расширением a3d");
        seen = true;
        // The .a3d file names the presentation, compared without regard to case. If several were
        // chosen this is logged and the last one wins; the other files are still copied along with
        // it on save.
        a3d_stem = file_stem(file);
    }
    const std::string folder = m.prefix + "/" + "Animations3D" + "/" + name;
    const Name id(folder);
    auto image = std::make_shared<Animation3DImageData>();
    image->files = files;
    image->folder = folder;
    m.images_data.push_back(image);
    m.objs_data.push_back(make_single_state_obj_data(m.prefix, id, id));
    auto p = make_presentation(id, folder + "/" + a3d_stem);
    // The condition repeats the tests of add_presentation, so the output type is set just on a
    // record that will be accepted there.
    if (p && !p->id.empty() && !presentation_data(p->id))
        p->out_type = logic::presentation_data::out_animation_3d;
    add_presentation(p);
    Placement placement;
    placement.obj_id = id;
    m.placements.push_back(std::move(placement));
}

// Makes a shadow on its own, without a layer to relate it to, so its offset is the cut offset
// inside the source image and no screen centring is applied. When the file cannot be loaded the
// result comes back with its default fields, so callers must check the pointers.
ShadowFromImage make_shadow(const std::string& prefix, const std::string& file)
{
    ShadowFromImage out;
    fw::MemoryImagePtr image = load_image(file);
    if (!image)
        return out;
    const std::string name = prefix + "/" + file_stem(file);
    ImageTruncatedDataPtr cut = make_truncated(*image, name);
    out.image_data = cut;
    const Name id("../" + name);
    out.shadow_data = std::make_shared<ShadowData>();
    out.shadow_data->file_name = id.str();
    out.place_data.id = id;
    out.place_data.offset = math::Vector2F(static_cast<float>(cut->offset_x), static_cast<float>(cut->offset_y));
    out.place_data.box_params.size = {static_cast<float>(cut->image->GetWidth()),
                                      static_cast<float>(cut->image->GetHeight())};
    out.place_data.box_params.pivot = {0.f, 0.f};
    return out;
}

// ---- saving ----------------------------------------------------------------------------

std::string objects_images_folder()
{
    // The registered value writes its default once; the live setting is read each
    // time, so a folder chosen after start-up (an editor, a test) is the one used.
    g_images_folder.get();
    return engine::app_config().get_string("data/@objects_images_folder");
}

int screen_width() { return g_screen_lx.get(); }
int screen_height() { return g_screen_ly.get(); }

// Setting an empty function removes the question, and confirm_overwrite then turns to the level
// marking hook.
void set_overwrite_question(OverwriteQuestion question) { overwrite_question() = std::move(question); }

bool confirm_overwrite(const std::string& path)
{
    // A missing file answers false because there is nothing to confirm. The answer therefore means
    // "replace an existing file", not "writing is allowed"; may_write makes that distinction.
    if (!korvo::file_exists(korvo::resolve_path(path)))
        return false;
    const std::string caption = "Подтверждение";
    const std::string text = "Перезаписать файл: " + path + "?";
    // The question set here goes before the level marking hook. With neither present the answer is
    // No, so a run without a user interface leaves existing files as they are.
    if (const auto& ask = overwrite_question())
        return ask(caption, text);
    if (const auto& ask = logic::level_marking_hooks().ask_yes_no)
        return ask(caption, text);
    korvo::default_error_channel.entry() << caption << ": " << text << " (no one to ask: No)" << std::endl;
    return false;
}

namespace {

// Whether the target may be written: it is not there, or the designer agreed to replace
// it. A refusal is logged, so a false save always says why.
bool may_write(const std::string& target)
{
    // Existence must be tested first, since confirm_overwrite also answers false for a missing
    // file and new files would otherwise be refused.
    if (!korvo::file_exists(target) || confirm_overwrite(target))
        return true;
    korvo::default_error_channel.entry() << "Kept " << target << ": not replaced" << std::endl;
    return false;
}

} // namespace

// The old file is not deleted before the write: the atomic write replaces it in one
// step, so a write that fails leaves it whole.
bool ImageTruncatedData::save()
{
    // The name already carries the prefix, so prefix "yard" and file "tree.png" end up as
    // "yard/tree.png" below the images folder.
    const std::string target = korvo::resolve_path(objects_images_folder() + "/" + name + ".png");
    if (!image) {
        soft_check_failed("saved");
        return false;
    }
    if (!may_write(target))
        return false;
    std::string error;
    const bool saved = fw::write_png_file(target, *image, error);
    if (!saved)
        korvo::default_error_channel.entry() << "Cannot save " << target << ": " << error << std::endl;
    soft_check(saved, "saved");
    return saved;
}

bool Animation3DImageData::save()
{
    bool result = true;
    for (const std::string& source : files) {
        const std::string target = korvo::resolve_path(objects_images_folder() + "/" + folder + "/" + file_name(source));
        if (!may_write(target)) {
            result = false;
            // One refused or failed file does not stop the copying of the others, but it makes the
            // overall answer false.
            continue;
        }
        std::string bytes;
        // The source is read completely before the target is touched, and a failed read skips the
        // write, so an existing target is then left alone.
        if (!korvo::read_file(source, bytes) || !korvo::write_file_atomic(target, bytes)) {
            soft_check_failed("Не удалось скопировать файл:\nfile_path_src = " + source + "\nfile_path_dst = " + target);
            result = false;
        }
    }
    return result;
}

} // namespace korvo::game::logic::objs_from_images
