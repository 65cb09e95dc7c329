// SPDX-License-Identifier: MIT
#include "win32/accessible_names.h"

#include "win32/wide_text.h"

#include <commctrl.h>

// The annotation's class and property identifiers are defined here, where they are used.
#include <initguid.h>

#include <oleacc.h>

#include <algorithm>
#include <iterator>

namespace varkon::win {
namespace {

// The subclass that answers WM_GETOBJECT, and the window property that holds its texts.
constexpr UINT_PTR kSubclassId = 0x7661726B; // "vark"
constexpr const wchar_t* kTextsProperty = L"VarkonAccessibleTexts";

// Allocated for each named control and attached to it as a window property, which owns it: name()
// replaces it and WM_NCDESTROY deletes it, so it can outlive the AccessibleNames that made it.
struct Texts {
    std::wstring name;
    std::wstring description;
};

// The system's standard object for a control's client area with the control's own name and description;
// every other question goes to the standard object.
class NamedAccessible final : public IAccessible {
public:
    // Takes over the caller's reference to standard without an AddRef; the destructor gives it up.
    NamedAccessible(IAccessible* standard, const Texts& texts) : m_standard(standard), m_texts(texts) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (out == nullptr) return E_POINTER;
        // Only this object's own interface and its bases are granted. Passing other requests on
        // would hand out a pointer to the standard object, which has its own identity and
        // reference count.
        if (id == IID_IUnknown || id == IID_IDispatch || id == IID_IAccessible) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_references)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The new count is kept in a local because the member is gone once the object has deleted
        // itself.
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return m_standard->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return m_standard->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
        return m_standard->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argument) override {
        return m_standard->Invoke(member, id, locale, flags, parameters, result, exception, argument);
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        // A VT_I4 child of CHILDID_SELF (0) means the control itself and gets the stored name;
        // child 3, an element inside it, gets the standard object's answer.
        if (IsSelf(child)) return Text(m_texts.name, name);
        return m_standard->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        if (IsSelf(child)) return Text(m_texts.description, description);
        return m_standard->get_accDescription(child, description);
    }

    // The calls from here on return the standard object's result unchanged, so S_FALSE and error
    // codes reach the client as they are.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return m_standard->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return m_standard->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override {
        return m_standard->get_accChild(child, dispatch);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return m_standard->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return m_standard->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return m_standard->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return m_standard->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return m_standard->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return m_standard->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return m_standard->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return m_standard->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return m_standard->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return m_standard->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        return m_standard->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return m_standard->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
        return m_standard->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return m_standard->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return m_standard->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return m_standard->put_accValue(child, value);
    }

private:
    // Private, so that the object can end only through Release() and has to live on the heap.
    ~NamedAccessible() { m_standard->Release(); }

    static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
    // Hands the caller a BSTR that the caller frees. An empty text still gives an allocated string
    // of length zero and S_OK; a null from the allocation means that memory ran out.
    static HRESULT Text(const std::wstring& text, BSTR* out) {
        if (out == nullptr) return E_POINTER;
        *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    // Starts at 1 for the creator, who calls Release() once the object has been passed on.
    LONG m_references = 1;
    IAccessible* m_standard;
    // A copy, because a client may still hold this object after the control is destroyed and the
    // Texts in its property are deleted.
    Texts m_texts;
};

} // namespace

// Runs ahead of the control's own procedure. self is the AccessibleNames object, or 0 once that
// has let go of the control; the texts come from the window and not from self, so the answer works
// in both cases. Other object ids, missing texts or a failure to get the standard object fall
// through to the next procedure in the chain.
LRESULT CALLBACK AccessibleNames::AnswerAccessibility(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                      DWORD_PTR self) {
    if (message == WM_GETOBJECT) {
        if (self != 0) reinterpret_cast<AccessibleNames*>(self)->clientAsked();
        const auto* texts = static_cast<const Texts*>(GetPropW(window, kTextsProperty));
        IAccessible* standard = nullptr;
        // Object ids are 32-bit and OBJID_CLIENT is negative (-4), so lParam is cut to a LONG
        // before the comparison and its upper half on 64-bit Windows does not matter.
        if (static_cast<LONG>(lParam) == OBJID_CLIENT && texts != nullptr &&
            SUCCEEDED(CreateStdAccessibleObject(window, OBJID_CLIENT, IID_IAccessible,
                                                reinterpret_cast<void**>(&standard)))) {
            auto* named = new NamedAccessible(standard, *texts);
            const LRESULT result = LresultFromObject(IID_IAccessible, wParam, named);
            // LresultFromObject takes the reference it needs, so the one from new is dropped here;
            // if that call failed, this deletes the object.
            named->Release();
            return result;
        }
    }
    // The last message a window receives, so the texts are freed and the subclass removed here;
    // the message still travels on below.
    if (message == WM_NCDESTROY) {
        delete static_cast<Texts*>(RemovePropW(window, kTextsProperty));
        RemoveWindowSubclass(window, AnswerAccessibility, kSubclassId);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

AccessibleNames::AccessibleNames() = default;

AccessibleNames::~AccessibleNames() {
    // Controls that outlive this object keep their answers but no longer reach it.
    for (const HWND control : m_named)
        if (IsWindow(control)) SetWindowSubclass(control, AnswerAccessibility, kSubclassId, 0);
    // The service has to be released before COM ends on the thread. CoUninitialize balances only a
    // start that succeeded, and belongs on the thread that ran annotate().
    if (m_properties != nullptr) m_properties->Release();
    if (m_comStarted) CoUninitialize();
}

// Call it on the thread that owns control, as window subclassing does not work across threads.
// Both strings are converted into new storage, so the arguments need not outlive the call.
void AccessibleNames::name(HWND control, const std::string& name, const std::string& description) {
    if (control == nullptr) return;
    auto* texts = new Texts{WideFromUtf8(name), WideFromUtf8(description)};
    delete static_cast<Texts*>(RemovePropW(control, kTextsProperty));
    if (!SetPropW(control, kTextsProperty, texts)) {
        delete texts;
        return;
    }
    // For a control already subclassed with this procedure and id this only updates the reference
    // value, so naming it twice does not stack two handlers.
    SetWindowSubclass(control, AnswerAccessibility, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    m_named.push_back(control);
    // Once a client has looked, a control named later is annotated at once.
    if (m_clientAsked) annotate();
}

void AccessibleNames::clientAsked() {
    if (m_clientAsked) return;
    // Set before annotate(), so that a WM_GETOBJECT arriving during the annotation calls returns
    // above instead of starting them again.
    m_clientAsked = true;
    annotate();
}

void AccessibleNames::annotate() {
    if (!m_comTried) {
        // There is one attempt only: if the service cannot be created, m_properties stays null and
        // later calls end at the check below.
        m_comTried = true;
        // S_FALSE (COM already started on this thread) is ended as well; another apartment's COM is used as it is.
        m_comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                         reinterpret_cast<void**>(&m_properties));
    }
    if (m_properties == nullptr) return;
    for (const HWND control : m_named) {
        const auto* texts = static_cast<const Texts*>(GetPropW(control, kTextsProperty));
        // A destroyed control has lost its texts property and is skipped. With three named
        // controls, two of them annotated earlier, only the third gets past this test.
        if (texts == nullptr || !IsWindow(control) ||
            std::find(m_annotated.begin(), m_annotated.end(), control) != m_annotated.end())
            continue;
        m_properties->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                                     texts->name.c_str());
        m_properties->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_DESCRIPTION,
                                     texts->description.c_str());
        // Recorded for the search above and for clear(), which takes back the annotations of just
        // these controls.
        m_annotated.push_back(control);
    }
}

// The annotations go before the lists are emptied, since m_annotated is the only record of them.
// The destructor does not withdraw them, so clear() has to come first. m_clientAsked stays set, so
// a control named afterwards is annotated at once.
void AccessibleNames::clear() {
    const MSAAPROPID annotated[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION};
    for (const HWND control : m_annotated)
        if (m_properties != nullptr && IsWindow(control))
            m_properties->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, annotated,
                                         static_cast<int>(std::size(annotated)));
    m_annotated.clear();
    // The controls are going: no more annotations.
    for (const HWND control : m_named)
        if (IsWindow(control)) SetWindowSubclass(control, AnswerAccessibility, kSubclassId, 0);
    m_named.clear();
}

} // namespace varkon::win
