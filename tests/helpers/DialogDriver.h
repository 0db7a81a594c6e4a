#pragma once
// Driving the tools' modal dialogs from inside a test: act once the dialog is up, and read the message boxes
// the program shows (MessageRecorder: answered without a window).
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "tests/helpers/MessageRecorder.h"

namespace testing_support {

// Runs `action` on the visible top-level dialog of type T as soon as a modal loop shows it. A dialog that never
// appears fails the test and closes whatever modal window is up, so the test cannot hang.
template <class T>
void WhenShown(std::function<void(T&)> action, int attemptsLeft = 500)
{
    QTimer::singleShot(10, [action = std::move(action), attemptsLeft]() mutable {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible()) {
                QPointer<T> guard(dialog);
                action(*dialog);
                // An action that leaves the dialog up by mistake must not hang the test.
                QTimer::singleShot(5000, [guard] {
                    if (guard && guard->isVisible()) {
                        ADD_FAILURE() << "the dialog was left open";
                        static_cast<QDialog*>(guard.data())->reject();
                    }
                });
                return;
            }
        }
        if (attemptsLeft > 0) {
            WhenShown<T>(std::move(action), attemptsLeft - 1);
            return;
        }
        ADD_FAILURE() << "the dialog was never shown";
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            modal->reject();
    });
}

} // namespace testing_support
