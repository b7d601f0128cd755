// Event types of the program's own controls.
#pragma once

#include <QObject>
#include <functional>

namespace brm {

using TNotifyEvent = std::function<void(QObject* sender)>;
using TEnterExitEvent = std::function<void(QObject* sender)>;
using TMouseEvent =
    std::function<void(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(QObject* sender, Qt::KeyboardModifiers shift, int x, int y)>;

}  // namespace brm
