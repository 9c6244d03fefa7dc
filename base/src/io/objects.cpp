// Object records and plain-data records.
#include <cstring>
#include <new>
#include <typeinfo>
#include <unordered_map>

#include "k/io/registry.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "io_log.h"

namespace korvo::io {

using detail::log_error;
using detail::log_trace;
using detail::log_warning;

namespace {

// Dynamic type names are formatted once per type and thread: a large graph asks for
// the same few names over and over.
const std::string& dynamic_name(const std::type_info& type)
{
    // Runs of objects of one class are the common case: the last answer is kept aside.
    thread_local std::unordered_map<const std::type_info*, std::string> names;
    thread_local const std::type_info* last_type = nullptr;
    thread_local const std::string* last_name = nullptr;
    if (last_type == &type)
        return *last_name;
    auto it = names.find(&type);
    if (it == names.end())
        it = names.emplace(&type, class_name(type)).first;
    last_type = &type;
    last_name = &it->second;
    return it->second;
}

void trace_open(std::string_view name)
{
    if (!detail::trace_on())
        return;
    if (LogEntry entry = log_trace().entry()) {
        std::string escaped;
        for (char c : name) {
            if (c == '<')
                escaped += "&lt;";
            else if (c == '>')
                escaped += "&gt;";
            else
                escaped += c;
        }
        entry << "<object tag=\"" << escaped << "\">" << std::endl;
    }
}

void trace_text(const char* text)
{
    if (!detail::trace_on())
        return;
    if (LogEntry entry = log_trace().entry())
        entry << text << std::endl;
}

} // namespace

const std::string& OStream::factory_name_of(const std::type_info& type)
{
    return dynamic_name(type);
}

void OStream::trace_reference()
{
    trace_text("<reference/>");
}

void OStream::write_object(const Object* object)
{
    write_object(object, object ? std::string_view(dynamic_name(typeid(*object))) : std::string_view(), false);
}

void OStream::write_unshared_object(const Object* object)
{
    write_object(object, object ? std::string_view(dynamic_name(typeid(*object))) : std::string_view(), object != nullptr);
}

void OStream::write_object(const Object* object, std::string_view factory_name, bool unshared)
{
    Registry& registry = ensure_registry();
    if (!registry.write_header(*this, object, factory_name, unshared)) {
        trace_text("<reference/>");
        return;
    }
    write_payload(object, factory_name);
}

void OStream::write_payload(const Object* object, std::string_view factory_name)
{
    trace_open(factory_name);
    try {
        StreamBufEx* memory = named_buffer();
        if ((flags() & sized_objects) && good() && memory && memory->in_memory()) {
            // The length is written over in place once the object is written.
            const std::size_t start = memory->put_offset();
            write_pod(std::int32_t(-1));
            if (!fail())
                object->save(*this);
            if (fail()) {
                setstate(incompletebit);
            } else if (good()) {
                const std::size_t end = memory->put_offset();
                const auto length = static_cast<std::int32_t>(end - start - 4);
                memory->overwrite(start, &length, sizeof length);
            }
        } else if (flags() & sized_objects) {
            std::int64_t start = tellp();
            write_pod(std::int32_t(-1));
            if (!fail())
                object->save(*this);
            std::int64_t end = tellp();
            if (start < 0 || end < 0) {
                setstate(incompletebit); // the buffer cannot tell positions: the length stays 0xFFFFFFFF
            } else if (seekp(start) < 0) {
                // A buffer that told where the record began can only fail to go back
                // there when writing out what it held failed: the bytes are lost.
                TextualErrorInfo info("Writing the object failed.");
                setstate(badbit | failbit, &info);
            } else {
                write_pod(static_cast<std::int32_t>(end - start - 4));
                if (!fail() && seekp(end) < 0)
                    setstate(failbit);
            }
        } else {
            object->save(*this);
        }
    } catch (...) {
        set_state_quietly(state() | badbit | failbit);
        throw;
    }
    trace_text("</object>");
}

void OStream::write_pod_object(const void* data, std::size_t size, std::string_view type_name, bool unshared)
{
    Registry& registry = ensure_registry();
    if (!registry.write_header(*this, data, type_name, unshared))
        return;
    write_pod(static_cast<std::int32_t>(size));
    if (good())
        write(data, size);
}

void OStream::write_count_record_of(const Object* object, const void* data, std::size_t size,
                                    std::string_view type_name)
{
    Registry& registry = ensure_registry();
    if (!registry.write_count_header(*this, object, type_name))
        return;
    write_pod(static_cast<std::int32_t>(size));
    if (good())
        write(data, size);
}

Object* IStream::read_object(AbstractFactory* factory)
{
    bool created = false;
    return read_object(factory, created);
}

Object* IStream::read_object(AbstractFactory* factory, bool& created)
{
    return read_object(factory, created, nullptr);
}

Object* IStream::read_object(AbstractFactory* factory, bool& created, std::shared_ptr<Object>* made)
{
    created = false;
    Registry& registry = ensure_registry();
    void* result = nullptr;
    AbstractFactory* maker = factory;
    std::uint32_t id = 0;
    if (!registry.read_header(*this, result, maker, id, RecordKind::object))
        return static_cast<Object*>(result);
    if (!maker) {
        // The record names a factory this program does not have.
        if (skip_object()) {
            registry.register_record(nullptr, id, RecordKind::object);
            log_warning().entry() << "Object skipped." << std::endl;
            setstate(incompletebit);
        }
        return nullptr;
    }
    // Each nested record is a few calls deep: a damaged file must not run the stack out.
    if (m_being_read.size() >= max_object_nesting) {
        log_error().entry() << "Object records nested deeper than " << max_object_nesting << "." << std::endl;
        registry.register_record(nullptr, id, RecordKind::object);
        TextualErrorInfo info("Object records nested too deeply.");
        setstate(failbit, &info);
        return nullptr;
    }
    std::int32_t length = 0;
    std::int64_t start = 0;
    bool sized = (flags() & sized_objects) != 0;
    if (sized) {
        if (!read_pod(length))
            return nullptr;
        if (length != -1 && !check_count(length, 1))
            return nullptr;
        start = tellg();
    }
    Object* object = nullptr;
    if (made) {
        *made = maker->create_shared(&boost_registry().shared_pool());
        object = made->get();
        if (!object)
            made = nullptr;
    }
    if (!object)
        object = maker->create_object();
    boost_registry().prefetch(object); // the holder that takes it makes its entry once the record is read
    const std::uint32_t taken_before = m_taken_while_read;
    registry.register_record(object, id, RecordKind::object);
    struct Reading {
        std::vector<BeingRead>& list;
        Reading(std::vector<BeingRead>& l, BeingRead being_read) : list(l) { list.push_back(being_read); }
        ~Reading() { list.pop_back(); }
    };
    try {
        Reading reading(m_being_read, {object, made});
        object->load(*this);
        if (sized && length != -1 && !fail()) {
            std::int64_t end = tellg();
            if (end - start != length) {
                const std::string& name = maker->name().empty() ? dynamic_name(typeid(*object)) : maker->name();
                default_error_channel.entry() << "Object: " << name << " - "
                                              << (end - start < length ? "loaded less than must" : "loaded more than must")
                                              << std::endl;
                TextualErrorInfo info("Object length does not match its data.");
                setstate(badbit | failbit, &info);
            }
        }
    } catch (...) {
        // A holder read inside the object's own records may own it already: then the
        // stream's table has its shared pointer, or a count block of its own.
        if (made)
            made->reset();
        else if (!held_by_stream(object))
            maker->destroy(object);
        try {
            registry.unregister_object(id);
        } catch (...) {
        }
        throw;
    }
    // An object that a holder inside its own records took is that holder's, not the
    // caller's: it reads as an object read earlier.
    created = m_taken_while_read == taken_before || !held_by_stream(object);
    return object;
}

bool IStream::held_by_stream(const Object* object)
{
    return boost_registry().holds(object);
}

void* IStream::read_pod_object(AbstractFactory* factory)
{
    Registry& registry = ensure_registry();
    void* result = nullptr;
    AbstractFactory* maker = factory;
    std::uint32_t id = 0;
    if (!registry.read_header(*this, result, maker, id, RecordKind::plain))
        return result;
    std::int32_t size = 0;
    if (!read_pod(size) || !check_count(size, 1))
        return nullptr;
    // A factory's memory has the factory's size; more bytes would run past it.
    if (factory && static_cast<std::size_t>(size) != factory->pod_size()) {
        log_error().entry() << "Plain-data record of " << size << " bytes where " << factory->pod_size()
                            << " belong." << std::endl;
        TextualErrorInfo info("Plain-data record of a wrong size.");
        setstate(failbit, &info);
        return nullptr;
    }
    void* memory = factory ? factory->create() : ::operator new(static_cast<std::size_t>(size), std::nothrow);
    if (!memory && size > 0) {
        setstate(badbit | failbit);
        return nullptr;
    }
    // Plain data is a few bytes, mostly: copied straight from the buffer's area when there.
    if (const unsigned char* bytes = read_in_place(static_cast<std::size_t>(size)))
        std::memcpy(memory, bytes, static_cast<std::size_t>(size));
    else
        read(memory, static_cast<std::size_t>(size));
    if (fail()) {
        if (factory)
            factory->destroy(memory);
        else
            ::operator delete(memory);
        return nullptr;
    }
    registry.register_record(memory, id, RecordKind::plain);
    return memory;
}

} // namespace korvo::io
