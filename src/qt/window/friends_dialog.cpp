// SPDX-License-Identifier: MIT
#include "qt/window/friends_dialog.h"

#include "core/window/window_layout.h"
#include "qt/window/friend_entries_model.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace varkon::app {
namespace {

// Lays out the friends dialog and turns its buttons into calls on the window state. The state
// holds the friends: addTyped() and removeSelected() change them there, and friendsChanged()
// copies the state's list back into the model. The dialog is registered as a view of the state
// from the end of its constructor until its destructor.
QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

FriendsDialog::FriendsDialog(window::WindowState& state, QWidget* parent) : QDialog(parent), m_state(state) {
    setObjectName(QStringLiteral("friendsDialog"));
    setWindowTitle(Text(window::kFriendsDialogTitle));

    m_model = new FriendEntriesModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("friendsTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    // Rows are as high as the font plus 6 pixels, so a 13-pixel font gives rows of 19.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setAccessibleName(Text(window::kFriendsDialogTitle));

    m_remove = new QPushButton(Text(window::kRemoveButtonText), this);
    m_remove->setObjectName(QStringLiteral("removeFriend"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("friendName"));
    m_name->setAccessibleName(Text("Имя игрока"));
    m_add = new QPushButton(Text(window::kAddButtonText), this);
    m_add->setObjectName(QStringLiteral("addFriend"));
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("friendProblem"));
    m_problem->setWordWrap(true);
    auto* close = new QPushButton(Text(window::kCloseButtonText), this);
    close->setObjectName(QStringLiteral("closeFriends"));

    auto* adding = new QHBoxLayout;
    adding->addWidget(m_name, 1);
    adding->addWidget(m_add);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_table, 1);
    column->addLayout(adding);
    column->addWidget(m_problem);
    column->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, &FriendsDialog::addTyped);
    connect(m_name, &QLineEdit::returnPressed, this, &FriendsDialog::addTyped);
    connect(m_name, &QLineEdit::textChanged, this, &FriendsDialog::updateButtons);
    connect(m_remove, &QPushButton::clicked, this, &FriendsDialog::removeSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // This must come after setModel(), which gives the table a new selection model; a connection
    // to the earlier one would hear nothing.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &FriendsDialog::updateButtons);

    // Registered once the widgets exist, since friendsChanged() uses the model, the table and the
    // buttons. The direct call after it does the first fill.
    m_state.addView(this);
    friendsChanged();
    resize(360, 300);
}

FriendsDialog::~FriendsDialog() {
    m_state.removeView(this);
}

void FriendsDialog::friendsChanged() {
    // Resetting the model drops the selection without a selectionChanged signal, so
    // updateButtons() is called below to turn the remove button off.
    m_model->setEntries(m_state.friendEntries());
    m_table->resizeColumnToContents(0);
    updateButtons();
}

void FriendsDialog::addTyped() {
    const std::string problem = m_state.addFriendNamed(m_name->text().toStdString());
    // Set even when the text is empty, which wipes the complaint of an earlier try. After a
    // failure the typed name stays in the box to be corrected.
    m_problem->setText(QString::fromStdString(problem));
    if (problem.empty()) m_name->clear();
}

void FriendsDialog::removeSelected() {
    // The table shows the model directly, with no sorting proxy between them, so a selected row's
    // number is also its place in the model's entries.
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    m_problem->clear();
    m_state.removeFriend(m_model->entry(rows.front().row()).name1251);
}

void FriendsDialog::updateButtons() {
    m_add->setEnabled(!m_name->text().isEmpty());
    m_add->setDefault(!m_name->text().isEmpty());
    m_remove->setEnabled(m_table->selectionModel()->hasSelection());
}

} // namespace varkon::app
