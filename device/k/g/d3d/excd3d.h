#pragma once
// The check every tested Direct3D call passes through, and its exception.
#include "k/exception.h"
#include "k/g/d3d/types.h"

namespace korvo::g::d3d {

// A failed Direct3D call; what() is the result code's symbolic name.
class ExcD3d : public ::korvo::Exception {
public:
    explicit ExcD3d(HRESULT code) : m_code(code) {}
    HRESULT code() const { return m_code; }

protected:
    void describe(char* buffer) const override;

private:
    HRESULT m_code;
};

// Returns for success and for the two device-loss codes (the device's present
// deals with those); any other failure goes through the throw handler and is
// thrown as ExcD3d.
void check_res(HRESULT hr);

} // namespace korvo::g::d3d
