#pragma once
// The developer switch "debug/@cheating" set for one test and put back as it was
// afterwards, however the test ends.
#include "data_access/config.h"

namespace korvo::test {

class CheatingSwitch {
public:
    explicit CheatingSwitch(bool on) { set(on); }
    ~CheatingSwitch() { set(m_was); }
    CheatingSwitch(const CheatingSwitch&) = delete;
    CheatingSwitch& operator=(const CheatingSwitch&) = delete;

private:
    static void set(bool on)
    {
        korvo::engine::app_config().set_bool("debug/@cheating", on);
        korvo::engine::app_config().sync_values();
    }
    bool m_was = korvo::engine::app_config().get_bool("debug/@cheating", false);
};

} // namespace korvo::test
