#pragma once
// Object data from images: the layers of a scene's artwork, each drawn on a canvas of
// the logical screen size, become catalogue records (one static kind per object, one
// presentation per state, a shadow where a shadow layer is given) and one placement per
// object that puts it back where it stood in the artwork.
//
//   Maker maker("study", {"art/globe_state_0.png", "art/globe_state_1.png", "art/armchair.png",
//                         "art/armchair_shadow.png"});
//   for (auto& image : maker.images_data()) image->save();
//   // then add objs_data(), presentations_data(), shadows_data() to the level's lists
//   // and make one place per placements() entry.
//
// Layer names: "<obj>" is state 0 of an object, "<obj>_state_<k>" its state k, and
// "<stem>_shadow" the shadow of the object whose state-0 layer is "<stem>". Everything
// stays in memory until ImageData::save. Faults are soft checks: the work goes on.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imaging/images/memory_image.h"
#include "game/lib/str_dup_less.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/level/obj_box.h"

namespace korvo::game::logic::objs_from_images {

// Something the tool will write to disk, under the objects images folder.
class ImageData {
public:
    virtual ~ImageData() = default;
    virtual bool save() = 0;
};
using ImageDataPtr = std::shared_ptr<ImageData>;

// One layer cut down to the box of its visible pixels (alpha not 0).
class ImageTruncatedData : public ImageData {
public:
    // Writes "<objects images folder>/<name>.png", asking before it replaces a file. The
    // write is atomic: when it fails (logged, false) the old file stays whole.
    bool save() override;

    fw::MemoryImagePtr image;
    std::string name; // prefix + "/" + the file's stem
    int source_width = 0, source_height = 0;
    int offset_x = 0, offset_y = 0; // the cut box's corner in the source
};
using ImageTruncatedDataPtr = std::shared_ptr<ImageTruncatedData>;

// The files of an a3d object, copied into their own folder.
class Animation3DImageData : public ImageData {
public:
    // Copies every file into "<objects images folder>/<folder>/", each written atomically;
    // false (logged) when any was not, after every file was tried.
    bool save() override;

    std::vector<std::string> files;
    std::string folder; // prefix + "/Animations3D/" + name
};

struct ShadowPlaceData {
    Name id; // empty: no shadow
    math::Vector2F offset;
    logic::ImageParams box_params{{0.f, 0.f}, {0.f, 0.f}};
};

struct Placement {
    Name obj_id;
    math::Vector2F position; // the object's top-left corner in screen pixels
    std::shared_ptr<logic::ImageParams> box_params; // left empty by this tool
    ShadowPlaceData shadow;
};

struct ShadowFromImage {
    ImageDataPtr image_data;
    ShadowPlaceData place_data;
    std::shared_ptr<ShadowData> shadow_data;
};

struct PresentationInfo {
    std::string obj_name;
    std::string stem;
    std::string state0_stem;
    int state_index = 0;
};

class Maker {
public:
    struct Data {
        std::vector<ImageDataPtr> images_data;
        std::vector<Placement> placements;
        std::vector<std::shared_ptr<ObjData>> objs_data;
        std::vector<std::shared_ptr<PresentationData>> presentations_data;
        std::vector<std::shared_ptr<ShadowData>> shadows_data;
        std::map<Name, std::size_t, lib::StrDupLess> presentation_indices;
        std::string prefix;
    };

    // Builds everything from the layer files (full paths); the canvas is the configured
    // logical screen ("screen/@lx" x "screen/@ly").
    Maker(std::string prefix, const std::vector<std::string>& files);

    // One object whose only presentation is the a3d animation among the files.
    void add_animation_3d(const std::string& name, const std::vector<std::string>& files);
    std::shared_ptr<PresentationData> presentation_data(Name id) const;

    const std::vector<ImageDataPtr>& images_data() const { return m.images_data; }
    const std::vector<Placement>& placements() const { return m.placements; }
    const std::vector<std::shared_ptr<ObjData>>& objs_data() const { return m.objs_data; }
    const std::vector<std::shared_ptr<PresentationData>>& presentations_data() const { return m.presentations_data; }
    const std::vector<std::shared_ptr<ShadowData>>& shadows_data() const { return m.shadows_data; }
    const Data& data() const { return m; }

private:
    bool add_presentation(const std::shared_ptr<PresentationData>& p);
    Data m;
};

// A shadow for a place that already exists, from one image.
ShadowFromImage make_shadow(const std::string& prefix, const std::string& file);

// ---- building blocks ---------------------------------------------------------------
// Names come from the file's stem (game/lib/media_paths.h): no folder, no extension.
PresentationInfo parse_state_file_name(const std::string& path);
// "tree" for Tree_Shadow.png; empty when the stem is no shadow name.
std::string shadow_object_name(const std::string& path);
// A wholly transparent image is cut to one transparent pixel at (0, 0).
ImageTruncatedDataPtr make_truncated(const fw::MemoryImage& image, const std::string& name);
// The file's image (any format the image loader reads) cut to its visible pixels; null,
// logged, when the file is missing, empty or cannot be decoded.
ImageTruncatedDataPtr load_truncated(const std::string& path, const std::string& name);
std::shared_ptr<StaticObjData> make_static_obj_data(const std::string& group, Name id,
                                                    const std::vector<Name>& presentation_ids);
std::shared_ptr<StaticObjData> make_single_state_obj_data(const std::string& group, Name id, Name presentation_id);
std::shared_ptr<PresentationData> make_presentation(Name id, const std::string& file);

// Whether an existing file may be replaced: false when it does not exist, else the
// answer to the question (Yes: true).
bool confirm_overwrite(const std::string& path);
// The question asked before a file is replaced (caption, text) -> Yes. Without one the
// level files' Yes/No question is used, and without that the answer is No.
using OverwriteQuestion = std::function<bool(const std::string& caption, const std::string& text)>;
void set_overwrite_question(OverwriteQuestion question);
// The configured values the tool reads, each registered with its default:
// "data/@objects_images_folder" ("data\Gui\Objects"), "screen/@lx" (1024) and "screen/@ly" (768).
std::string objects_images_folder();
int screen_width();
int screen_height();

} // namespace korvo::game::logic::objs_from_images
