#pragma once

#include <QEvent>
#include <QWidget>

#include <functional>

// Runs an action once, just before a widget is first painted, so that work
// going on elsewhere can go on until its result is needed on the screen.
class OnFirstPaint : public QObject {
public:
    OnFirstPaint(QWidget *widget, std::function<void()> action)
        : QObject(widget)
        , m_action(std::move(action))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            deleteLater();
            m_action();
        }
        return false;
    }

private:
    std::function<void()> m_action;
};
