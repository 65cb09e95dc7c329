// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct IAccPropServices;

namespace varkon::win {

// The accessible names and descriptions of a window's controls, as screen readers ask for them.
// Each control is annotated through IAccPropServices (PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION),
// which the system's own accessibility proxies read, and answers WM_GETOBJECT for its client
// area with the system's standard object for it, whose name and description are the control's:
// Microsoft Active Accessibility clients, and systems without annotations, get them from there.
// COM must be initialised on the thread.
class AccessibleNames {
public:
    AccessibleNames();
    ~AccessibleNames();
    AccessibleNames(const AccessibleNames&) = delete;
    AccessibleNames& operator=(const AccessibleNames&) = delete;

    // Gives control the name and the description (UTF-8) for as long as it lives or until clear().
    void name(HWND control, const std::string& name, const std::string& description);
    // Takes back every annotation made; to be called while the controls still exist.
    void clear();

private:
    IAccPropServices* m_properties = nullptr;
    std::vector<HWND> m_annotated;
};

} // namespace varkon::win
