#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

// The visible widget with this object name, wherever it lives: a window of its own or an overlay
// inside a window (dialogs, sheets, drawers).
template <typename T = QWidget> T *shownWidget(const QString &objectName)
{
    for (QWidget *w : QApplication::allWidgets()) {
        if (w->objectName() == objectName && w->isVisible()) {
            if (auto *typed = qobject_cast<T *>(w))
                return typed;
        }
    }
    return nullptr;
}
