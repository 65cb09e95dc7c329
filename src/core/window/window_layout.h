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

// The stored layout in pixels at 96 dots per inch: the whole window, frame included, and the filter panel.
inline constexpr int kWindowWidth = 650;
inline constexpr int kWindowHeight = 428;
inline constexpr int kPanelHeight = 21;

} // namespace varkon::window
