// SPDX-License-Identifier: MIT
#pragma once

// The main window's own texts (UTF-8) and its stored layout, the same for every front end.
namespace varkon::window {

inline constexpr const char* kCaption = "Varkon status v" VARKON_VERSION;
inline constexpr const char* kRefreshStopText = "Обновить/Остановить";
inline constexpr const char* kExitText = "Выход";
inline constexpr const char* kExitQuestion = "Уходишь?";
inline constexpr const char* kExitQuestionTitle = "Глупый вопрос";
// The status text after an answer that holds no player table: the list is left as it was.
inline constexpr const char* kNoTableText = "В ответе сервера нет таблицы игроков";

// What a screen reader says about the controls: their accessible names and descriptions.
inline constexpr const char* kFilterBoxName = "Фильтр игроков по имени";
inline constexpr const char* kFilterBoxDescription =
    "Список показывает только игроков, в имени которых есть этот текст, без учёта регистра";
inline constexpr const char* kListName = "Список игроков";
inline constexpr const char* kListDescription =
    "Имя, карма, убийства, известность и гильдия каждого игрока; контекстное меню (Shift+F10) сортирует список "
    "и отмечает друзей";
inline constexpr const char* kStatusBarName = "Строка состояния";
inline constexpr const char* kStatusBarDescription = "Ход загрузки списка игроков с сервера";

// The friends: the row's context menu, the menu after the count, the dialog, the notice and the status line.
inline constexpr const char* kAddFriendText = "Добавить в друзья";
inline constexpr const char* kRemoveFriendText = "Убрать из друзей";
inline constexpr const char* kFriendsMenuText = "Друзья";
inline constexpr const char* kOnlyFriendsText = "Только друзья";
inline constexpr const char* kFriendListText = "Список друзей…";
inline constexpr const char* kRefreshEveryText = "Обновлять каждые…";
inline constexpr const char* kFriendNoticesText = "Сообщать о друзьях";
inline constexpr const char* kRefreshOffText = "Не обновлять";
inline constexpr const char* kFriendsDialogTitle = "Друзья";
inline constexpr const char* kFriendNameColumn = "Имя";
inline constexpr const char* kFriendSeenColumn = "Был в игре";
inline constexpr const char* kAddButtonText = "Добавить";
inline constexpr const char* kRemoveButtonText = "Убрать";
inline constexpr const char* kCloseButtonText = "Закрыть";
inline constexpr const char* kOnlineText = "в игре";
inline constexpr const char* kNoticeTitle = "Друзья в игре";
// The row menu's way to sort without the mouse: «Сортировать по» and the columns' captions.
inline constexpr const char* kSortByText = "Сортировать по";
// The accessible name of the list's in-place caption editor.
inline constexpr const char* kCaptionEditorName = "Имя игрока";

// The stored layout in pixels at 96 dots per inch: the whole window, frame included, and the filter panel.
inline constexpr int kWindowWidth = 650;
inline constexpr int kWindowHeight = 428;
inline constexpr int kPanelHeight = 21;

} // namespace varkon::window
