// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct IAccPropServices;

namespace varkon::win {

// The accessible names and descriptions of a window's controls, as screen readers ask for them.
// Each control answers WM_GETOBJECT for its client area with the system's standard object for
// it, whose name and description are the control's: Microsoft Active Accessibility clients, and
// systems without annotations, get them from there. The first WM_GETOBJECT any of the controls
// receives also annotates them all through IAccPropServices (PROPID_ACC_NAME,
// PROPID_ACC_DESCRIPTION), which the system's own accessibility proxies read: every client asks
// a control for its object before it reads anything of it, so a window no client looks at
// starts without COM. COM is started on the window's thread for the annotations and ended with
// this object.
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
    static LRESULT CALLBACK AnswerAccessibility(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                DWORD_PTR self);
    // The first WM_GETOBJECT of any named control: annotates them all.
    void clientAsked();
    // Starts COM and the annotation service on the first call, then annotates the named controls not yet annotated.
    void annotate();

    IAccPropServices* m_properties = nullptr;
    bool m_comStarted = false;
    bool m_comTried = false;
    bool m_clientAsked = false;
    std::vector<HWND> m_named;
    std::vector<HWND> m_annotated;
};

} // namespace varkon::win
