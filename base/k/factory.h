#pragma once
// Object factories: one named factory per class that streams re-create and clones copy.
//
// A class that is saved as an object record derives from korvo::io::Object and gets a
// factory registered under its type name ("class " + qualified name). In one .cpp:
//
//     KORVO_REGISTER_FACTORY(korvo::game::logic::Plane);
//
// or, for a factory made on first use, korvo::factory_of<Plane>().
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <typeinfo>

#include "k/exception.h"
#include "k/io/block_pool.h"
#include "k/io/object.h"

namespace korvo {

// The factory of one class. create and uninitialized_copy answer an io::Object* (as a
// void*) for object factories; a factory of plain data (the count blocks of counted
// holders) answers the address of its plain memory instead.
class AbstractFactory {
public:
    AbstractFactory() = default;
    // Unregisters a named factory (the factories a stream makes per record have no name).
    virtual ~AbstractFactory()
    {
        if (!m_name.empty())
            unregister_name();
    }
    AbstractFactory(const AbstractFactory&) = delete;
    AbstractFactory& operator=(const AbstractFactory&) = delete;

    virtual void* allocate() = 0;                 // raw memory for one object
    virtual void destroy(void* object) = 0;       // none is ignored
    virtual void* create() = 0;                   // a new default-made object
    // A new default-made object inside the block of the shared pointer that owns it, one
    // allocation for both, cut from pool when one is given and the block fits it; none
    // where the class keeps memory of its own (its own operator new) or the factory makes
    // no objects, and the caller then uses create. The object goes through that block,
    // never by destroy.
    virtual std::shared_ptr<io::Object> create_shared(io::stream::SharedBlockPool* pool) { return nullptr; }
    // Copy-constructs source (what create answers for this class) into memory from
    // allocate; answers the object, none when memory is none.
    virtual void* uninitialized_copy(void* memory, const void* source) = 0;

    // Sets the name and links the factory into the process-wide registry; the newest
    // factory of a name is the one found.
    void register_name(std::string name);
    const std::string& name() const { return m_name; }
    AbstractFactory* next() const { return m_next; }

    // Not part of the record format. The bytes a plain-data factory's create gives
    // (0 for object factories): a plain-data record of another size is refused.
    virtual std::size_t pod_size() const { return 0; }
    // The io::Object inside memory from allocate, before the copy is made, so that a
    // clone under construction can be found by the objects it refers to.
    virtual void* object_address(void* memory) const { return memory; }

    // The typed form of create for object factories.
    io::Object* create_object() { return static_cast<io::Object*>(create()); }

private:
    void unregister_name();
    std::string m_name;
    AbstractFactory* m_next = nullptr;
};

// The factory registered under the name, else under the name with old long namespace
// forms shortened (normalize_class_name), else none.
AbstractFactory* find_factory(std::string_view name);
// "windows::" -> "win::", "graphics::" -> "g::", "mathematics::" -> "math::",
// "scene_graph::" -> "sg::", "direct3d::" -> "d3d::". Answers whether anything changed.
bool normalize_class_name(std::string& name);
// The hash of the registry: h = 5 * h + c over the bytes as signed characters.
std::uint32_t factory_name_hash(std::string_view name);

[[noreturn]] void throw_factory_exception(const char* name);
[[noreturn]] void throw_factory_exception(const std::string& name);

// The registered name of a class: "class " + its fully qualified name.
template <class T>
std::string type_name_of() { return class_name(typeid(T)); }

template <class T, int Flags = 3>
class Factory : public AbstractFactory {
public:
    Factory() { register_name(type_name_of<T>()); }
    explicit Factory(std::string name) { register_name(std::move(name)); }

    // Room at the class's alignment: an over-aligned class built in the heap's plain room
    // would lie misaligned.
    void* allocate() override
    {
        if constexpr (over_aligned)
            return ::operator new(sizeof(T), std::align_val_t(alignof(T)), std::nothrow);
        else
            return ::operator new(sizeof(T), std::nothrow);
    }
    void destroy(void* object) override
    {
        // create answers the io::Object base, so that is what comes back.
        delete static_cast<io::Object*>(object);
    }
    void* create() override { return static_cast<io::Object*>(new T()); }
    std::shared_ptr<io::Object> create_shared(io::stream::SharedBlockPool* pool) override
    {
        // A class's own operator new decides where its objects lie: that stays create's way.
        if constexpr (requires { T::operator new(sizeof(T)); })
            return nullptr;
        else if (pool)
            return std::allocate_shared<T>(io::stream::SharedBlockAllocator<T>(*pool));
        else
            return std::make_shared<T>();
    }
    void* object_address(void* memory) const override
    {
        return static_cast<io::Object*>(static_cast<T*>(memory));
    }
    void* uninitialized_copy(void* memory, const void* source) override
    {
        if (!memory)
            return nullptr;
        const T& from = dynamic_cast<const T&>(*static_cast<const io::Object*>(source));
        T* copy;
        try {
            copy = new (memory) T(from);
        } catch (...) {
            if constexpr (over_aligned)
                ::operator delete(memory, std::align_val_t(alignof(T)));
            else
                ::operator delete(memory);
            throw;
        }
        return static_cast<io::Object*>(copy);
    }

private:
    static constexpr bool over_aligned = alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__;
};

// The factory of T made and registered on first use.
template <class T>
Factory<T, 3>& factory_of()
{
    static Factory<T, 3> factory;
    return factory;
}

#define KORVO_FACTORY_CAT2(a, b) a##b
#define KORVO_FACTORY_CAT(a, b) KORVO_FACTORY_CAT2(a, b)
// A factory registered at start-up (place at namespace scope in one .cpp).
#define KORVO_REGISTER_FACTORY(...) \
    static ::korvo::Factory<__VA_ARGS__, 3> KORVO_FACTORY_CAT(korvo_factory_, __LINE__)

} // namespace korvo
