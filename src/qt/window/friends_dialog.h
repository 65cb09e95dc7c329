// SPDX-License-Identifier: MIT
#pragma once

#include "core/window/window_state.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace varkon::app {

class FriendEntriesModel;

// «Список друзей…»: every friend with «в игре» or when last seen; the selected one can be removed, and a
// friend who is not online now added by typing the name. Each change goes through the window state at once.
class FriendsDialog : public QDialog, private window::WindowStateView {
    Q_OBJECT

public:
    // The dialog over state, which must outlive it.
    explicit FriendsDialog(window::WindowState& state, QWidget* parent = nullptr);
    ~FriendsDialog() override;

private:
    void friendsChanged() override;
    void addTyped();
    void removeSelected();
    void updateButtons();

    window::WindowState& m_state;
    FriendEntriesModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QLabel* m_problem = nullptr;
};

} // namespace varkon::app
