// SPDX-License-Identifier: MIT
#include "qt/errorbox/error_box.h"

#include "core/errorbox/error_box_rules.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

#include <utility>

namespace varkon::errorbox {

// Builds an error's text and caption by the shared rules and hands both to the replaceable
// presenter when one is set, otherwise to a Qt message box that runs until the user closes it.
ErrorBox::ErrorBox(QWidget* parent) : m_parent(parent) {}

void ErrorBox::setPresenter(Presenter presenter) {
    m_presenter = std::move(presenter);
}

std::string ErrorBox::applicationCaption() {
    return ErrorBoxCaption(QCoreApplication::applicationFilePath().toStdString());
}

void ErrorBox::reportError(const std::string& message) {
    const std::string text = ErrorBoxText(message);
    const std::string caption = applicationCaption();
    if (m_presenter)
        m_presenter(text, caption);
    else
        showMessageBox(text, caption);
}

void ErrorBox::showMessageBox(const std::string& text, const std::string& caption) const {
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, m_parent);
    box.setWindowModality(Qt::ApplicationModal);
    // exec runs a nested event loop, so timers and other events are still handled while
    // reportError waits here for the box to close.
    box.exec();
}

} // namespace varkon::errorbox
