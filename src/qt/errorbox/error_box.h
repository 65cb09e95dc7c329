// SPDX-License-Identifier: MIT
#pragma once

#include "core/report/error_reporter.h"

#include <functional>
#include <string>

class QWidget;

namespace varkon::errorbox {

// The application's error box: a modal critical message box with one OK button. The
// text and caption follow the rules in error_box_rules.h; what shows them can be
// replaced, so tests see exactly what a user would without a box on screen.
class ErrorBox : public report::ErrorReporter {
public:
    // Shows one box; text and caption are UTF-8. Runs until the box is closed.
    using Presenter = std::function<void(const std::string& text, const std::string& caption)>;

    // Application-modal boxes centred over parent (or the screen when none).
    explicit ErrorBox(QWidget* parent = nullptr);

    // Replaces what shows the box; an empty presenter restores the message box.
    void setPresenter(Presenter presenter);
    // Shows message by the text rule under the caption for the running program.
    void reportError(const std::string& message) override;
    // The caption for the running program (QCoreApplication's file path), in UTF-8.
    static std::string applicationCaption();

private:
    void showMessageBox(const std::string& text, const std::string& caption) const;

    QWidget* m_parent;
    Presenter m_presenter;
};

} // namespace varkon::errorbox
