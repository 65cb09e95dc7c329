// SPDX-License-Identifier: MIT
// An empty QMainWindow as large as the program's window: what a Qt window costs from the start to its first paint,
// for startup_bench to put beside the program.

#include "core/window/window_layout.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    // The stored layout is the whole window with a 4-pixel frame and a 19-pixel caption; Qt sizes what is inside.
    window.resize(varkon::window::kWindowWidth - 2 * 4, varkon::window::kWindowHeight - 2 * 4 - 19);
    window.show();
    return QApplication::exec();
}
