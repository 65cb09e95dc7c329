// SPDX-License-Identifier: MIT
#pragma once

#include "core/window/window_state.h"

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

namespace varkon::win {

// «Список друзей…»: a small modal dialog listing every friend of the window state with «в игре» or when last
// seen, where the selected friend is removed («Убрать», or Delete in the list) and a typed name is added
// («Добавить», or Enter), with the reason shown under the name when it cannot be. «Закрыть» or Escape closes it.
// It follows the state while open: a fetch that ends meanwhile updates what it lists.
class FriendsDialog : private window::WindowStateView {
public:
    // Shows the dialog over owner, in font at dpi dots per inch, until the user closes it.
    static void Run(HWND owner, window::WindowState& state, HFONT font, UINT dpi);

private:
    FriendsDialog(window::WindowState& state, HFONT font, UINT dpi);
    ~FriendsDialog() override;
    FriendsDialog(const FriendsDialog&) = delete;
    FriendsDialog& operator=(const FriendsDialog&) = delete;
    static INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void createControls();
    void fillList();
    void selectItem(int item);
    void removeSelected();
    void addTyped();
    void showReason(const std::string& utf8);
    int selectedItem() const;
    void friendsChanged() override;
    int scaled(int pixels) const;

    window::WindowState& m_state;
    HFONT m_font = nullptr; // the dialog's own

    UINT m_dpi;
    HWND m_dialog = nullptr;
    HWND m_list = nullptr;
    HWND m_remove = nullptr;
    HWND m_name = nullptr;
    HWND m_reason = nullptr;
    // The listed friends, by item.
    std::vector<window::FriendEntry> m_entries;
};

} // namespace varkon::win
