#pragma once
// An optional value kept on the heap: a record that seldom holds one (a presentation's
// rain data) carries a pointer instead of the value's room, so records made by the
// thousand stay small. Reads and copies as std::optional does: a copy holds a copy of
// the value, a moved-from box is empty, and the value stays at its address until it is
// reset or replaced.
#include <memory>
#include <optional>
#include <utility>

namespace korvo::game::lib {

template <class T>
class BoxedOptional {
public:
    BoxedOptional() noexcept = default;
    BoxedOptional(std::nullopt_t) noexcept {}
    BoxedOptional(const BoxedOptional& other) : m_value(other ? std::make_unique<T>(*other) : nullptr) {}
    BoxedOptional(BoxedOptional&& other) noexcept = default;
    BoxedOptional& operator=(const BoxedOptional& other)
    {
        if (!other)
            reset();
        else if (m_value)
            *m_value = *other;
        else
            m_value = std::make_unique<T>(*other);
        return *this;
    }
    BoxedOptional& operator=(BoxedOptional&& other) noexcept = default;
    BoxedOptional& operator=(std::nullopt_t) noexcept
    {
        reset();
        return *this;
    }
    // A value assigned into the one held, or held afresh.
    BoxedOptional& operator=(T value)
    {
        if (m_value)
            *m_value = std::move(value);
        else
            m_value = std::make_unique<T>(std::move(value));
        return *this;
    }

    bool has_value() const noexcept { return m_value != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }
    T& operator*() noexcept { return *m_value; }
    const T& operator*() const noexcept { return *m_value; }
    T* operator->() noexcept { return m_value.get(); }
    const T* operator->() const noexcept { return m_value.get(); }
    T& value()
    {
        if (!m_value)
            throw std::bad_optional_access();
        return *m_value;
    }
    const T& value() const
    {
        if (!m_value)
            throw std::bad_optional_access();
        return *m_value;
    }
    template <class U>
    T value_or(U&& fallback) const
    {
        return m_value ? *m_value : static_cast<T>(std::forward<U>(fallback));
    }

    // A fresh value in place of any held before, as std::optional::emplace gives it.
    template <class... Args>
    T& emplace(Args&&... args)
    {
        m_value.reset();
        m_value = std::make_unique<T>(std::forward<Args>(args)...);
        return *m_value;
    }
    void reset() noexcept { m_value.reset(); }

private:
    std::unique_ptr<T> m_value;
};

} // namespace korvo::game::lib
