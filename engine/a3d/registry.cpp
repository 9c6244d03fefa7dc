// The factories of the animation classes under their stored names, with the names older
// files used, and the stored name of each class for writers and clones.
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "k/exception.h"
#include "k/factory.h"
#include "engine/a3d/names.h"
#include "engine/a3d/scene.h"
#include "engine/a3d/texture_controllers.h"
#include "engine/a3d/value_bindings.h"

namespace korvo::engine::a3d {
namespace {

// Adjacent string literals join at compile time, so this piece can sit inside a longer class name.
// The spelling is part of the stored names and must match character for character, including the
// space before the last bracket.
#define KORVO_A3D_STRING "class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> >"
// Builds the name of a controller that drives one setter. The arguments must be string literals,
// as they are joined with the text around them: ("Fog", "float", "set_density", "float") ends in
// "a3d::Fog,float,{public: void __thiscall korvo::engine::a3d::Fog::set_density(float),0}>".
#define KORVO_A3D_METHOD(obj, type, member, arg)                                                                  \
    "class korvo::g::MethodLinearController<class korvo::engine::a3d::" obj "," type                             \
    ",{public: void __thiscall korvo::engine::a3d::" obj "::" member "(" arg "),0}>"
// The same name with __cdecl in place of __thiscall and with __ptr64 after the argument list. It
// is used below for aliases only, so it can be read but is not what stored_name returns.
#define KORVO_A3D_METHOD64(obj, type, member, arg)                                                                \
    "class korvo::g::MethodLinearController<class korvo::engine::a3d::" obj "," type                             \
    ",{public: void __cdecl korvo::engine::a3d::" obj "::" member "(" arg ") __ptr64,0}>"
#define KORVO_A3D_RGBAF "struct korvo::engine::a3d::RgbaF"
#define KORVO_A3D_OLD_RGBAF "struct korvo::g::RgbaF"

// Owns the factories and the table from type to stored name. Both are filled in the constructor
// and only read afterwards, until the destructor empties the factory list.
class Classes {
public:
    Classes()
    {
        add<Material>("class korvo::engine::a3d::Material");
        add<g::LinearFloatTrack>("class korvo::g::LinearInterpolator<struct korvo::g::LinearKey<float> >");
        add<MeshMorph>("class korvo::engine::a3d::MeshMorph");
        add<TextureTransformationController>("class korvo::engine::a3d::TextureTransformationController");
        add<TextureAnimationController>("class korvo::engine::a3d::TextureAnimationController");
        add<TextureSequence>("class korvo::engine::a3d::TextureSequence");
        add<TextureSwitcher>("class korvo::engine::a3d::TextureSwitcher");
        add<g::LinearVector3Track>(
            "class korvo::g::LinearInterpolator<struct korvo::g::LinearKey<struct korvo::math::Vector3<float> > >");
        add<g::LinearQuaternionTrack>(
            "class korvo::g::LinearInterpolator<struct korvo::g::LinearKey<struct korvo::math::Quaternion<float> > >");
        add<DiscreteTextureTransformationController>(
            "class korvo::engine::a3d::DiscreteTextureTransformationController");
        add<g::DiscreteVector3Track>(
            "class korvo::g::DiscreteInterpolator<struct korvo::g::DiscreteKey<struct korvo::math::Vector3<float> > >");
        add<g::DiscreteQuaternionTrack>("class korvo::g::DiscreteInterpolator<struct "
                                        "korvo::g::DiscreteKey<struct korvo::math::Quaternion<float> > >");
        add<g::LinearVisibilityTrack>("class korvo::g::LinearInterpolator<struct korvo::g::LinearFloatKey>");
        add<Map>("class korvo::engine::a3d::Map");
        add<g::DiscreteStringTrack>(
            "class korvo::g::DiscreteInterpolator<struct korvo::g::DiscreteKey<" KORVO_A3D_STRING "> >");
        add<Camera>("class korvo::engine::a3d::Camera");
        add<g::DiscreteVisibilityTrack>("class korvo::g::DiscreteInterpolator<struct korvo::g::DiscreteFloatKey>");
        add<Fog>("class korvo::engine::a3d::Fog");
        add<MapVideoTextureController>("class korvo::engine::a3d::MapVideoTextureController");
        // The first name is the one handed out for writing; the braced ones only add factories.
        // Here they cover the colour struct in its other namespace and the __ptr64 spelling, so
        // three spellings lead to one C++ type.
        add<MaterialColorController>(
            KORVO_A3D_METHOD("Material", KORVO_A3D_RGBAF, "set_diffuse_color", KORVO_A3D_RGBAF),
            {KORVO_A3D_METHOD("Material", KORVO_A3D_OLD_RGBAF, "set_diffuse_color", KORVO_A3D_OLD_RGBAF),
             KORVO_A3D_METHOD64("Material", KORVO_A3D_RGBAF, "set_diffuse_color", KORVO_A3D_RGBAF)});
        add<g::LinearColorTrack>(
            "class korvo::g::LinearInterpolator<struct korvo::g::LinearKey<" KORVO_A3D_RGBAF "> >",
            {"class korvo::g::LinearInterpolator<struct korvo::g::LinearKey<" KORVO_A3D_OLD_RGBAF "> >"});
        add<FogColorController>(KORVO_A3D_METHOD("Fog", KORVO_A3D_RGBAF, "set_color", KORVO_A3D_RGBAF),
                                {KORVO_A3D_METHOD("Fog", KORVO_A3D_OLD_RGBAF, "set_color", KORVO_A3D_OLD_RGBAF),
                                 KORVO_A3D_METHOD64("Fog", KORVO_A3D_RGBAF, "set_color", KORVO_A3D_RGBAF)});
        add<VisibilityController>("class korvo::engine::a3d::VisibilityController",
                                  {"class korvo::g::VisibilityController"});
        add<DiscreteVisibilityController>("class korvo::engine::a3d::DiscreteVisibilityController",
                                          {"class korvo::g::DiscreteVisibilityController"});
        add<MorphTimeController>(KORVO_A3D_METHOD("MeshMorph", "float", "set_morph_time", "float"),
                                 {KORVO_A3D_METHOD64("MeshMorph", "float", "set_morph_time", "float")});
        add<MaterialAlphaController>(KORVO_A3D_METHOD("Material", "float", "set_alpha", "float"),
                                     {KORVO_A3D_METHOD64("Material", "float", "set_alpha", "float")});
        add<FogDensityController>(KORVO_A3D_METHOD("Fog", "float", "set_density", "float"),
                                  {KORVO_A3D_METHOD64("Fog", "float", "set_density", "float")});
        add<CameraFovController>(KORVO_A3D_METHOD("Camera", "float", "set_fov", "float"),
                                 {KORVO_A3D_METHOD64("Camera", "float", "set_fov", "float")});
    }
    // A vector does not promise the order in which it destroys its elements, so they are popped
    // one by one from the back.
    ~Classes()
    {
        // Reverse order of construction, as static factories would go.
        while (!m_factories.empty())
            m_factories.pop_back();
    }

    // Returns a pointer into m_names, or null for a type that was not added. The pointer stays
    // good for the life of the table, because nothing is inserted after construction.
    const std::string* find(const std::type_info& type) const
    {
        auto it = m_names.find(std::type_index(type));
        return it == m_names.end() ? nullptr : &it->second;
    }

private:
    // Makes one factory for the stored name, one for each alias and, where it differs, one for the
    // type's own name. The type itself is mapped to the stored name alone, so an object read under
    // an alias goes out again under the stored name.
    template <class T>
    void add(const char* name, std::initializer_list<const char*> aliases = {})
    {
        m_factories.push_back(std::make_unique<Factory<T, 3>>(name));
        for (const char* alias : aliases)
            m_factories.push_back(std::make_unique<Factory<T, 3>>(alias));
        // Clones find factories by the type's own name, which this compiler spells its way.
        std::string own = class_name(typeid(T));
        // Where the compiler's spelling equals the stored name, the factory made first already
        // covers it and a second one is not registered under the same name.
        if (own != name)
            m_factories.push_back(std::make_unique<Factory<T, 3>>(own));
        m_names.emplace(std::type_index(typeid(T)), name);
    }

    // Held by pointer so that a factory keeps its address when the vector grows.
    std::vector<std::unique_ptr<AbstractFactory>> m_factories;
    std::unordered_map<std::type_index, std::string> m_names;
};

const Classes& classes()
{
    // Built on the first call, whichever function makes it; the language guarantees that threads
    // arriving together wait for one construction.
    static const Classes instance;
    return instance;
}

} // namespace

// The call is made for its side effect: it forces the table, and with it the factories, into
// being. Repeated calls change nothing.
void register_classes() { classes(); }

// Registered types are answered from the table without a lock. Any other type gets its own name
// from class_name, kept in a second map so that a reference can be returned.
const std::string& stored_name(const std::type_info& type)
{
    if (const std::string* name = classes().find(type))
        return *name;
    static std::mutex lock;
    static std::unordered_map<std::type_index, std::string> others;
    // The lock covers both the insertion and the filling of the string, so another thread cannot
    // see an entry that is still empty. The reference remains valid after unlocking: an
    // unordered_map does not move its elements when it rehashes, and nothing is erased here.
    std::lock_guard<std::mutex> guard(lock);
    auto [it, inserted] = others.try_emplace(std::type_index(type));
    if (inserted)
        it->second = class_name(type);
    return it->second;
}

void write_named(io::OStream& out, const io::Object* object)
{
    // A null pointer has no type to look up, so it is written with the fixed controller name
    // instead.
    if (object)
        out.write_object(object, stored_name(*object));
    else
        out.write_object(nullptr, std::string_view("class korvo::g::Controller"));
}

} // namespace korvo::engine::a3d
