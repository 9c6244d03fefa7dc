#pragma once
// Knowing whether an object still exists without keeping it alive. The object hands
// out a token; holders test it after anything that may have destroyed the object.
//
//   auto alive = control.vitality();
//   run_handlers();            // may delete the control
//   if (*alive) control.dispatch_event(e);
//
// Main thread only: the token is not atomic.
#include <memory>

namespace korvo {

class VitalityInformer {
public:
    using Token = std::shared_ptr<const bool>;

    VitalityInformer() = default;
    VitalityInformer(const VitalityInformer&) = delete;
    VitalityInformer& operator=(const VitalityInformer&) = delete;
    ~VitalityInformer()
    {
        if (m_token)
            *m_token = false;
    }

    // The token, made on first request; it reads true while the object lives.
    Token vitality() const
    {
        if (!m_token)
            m_token = std::make_shared<bool>(true);
        return m_token;
    }

private:
    mutable std::shared_ptr<bool> m_token;
};

} // namespace korvo
