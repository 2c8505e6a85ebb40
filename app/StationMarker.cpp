/*
 * Draws the marker and turns left presses and releases into clicked(). The marker does not change
 * its own colour on a click: whoever receives the signal calls SetColor. Caption and colour
 * changes repaint the box and keep screen readers informed.
 */
#include "StationMarker.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The caption as read aloud: a single "&" only underlines, "&&" is one "&".
QString withoutMnemonics(const QString &caption)
{
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Skips the "&" and keeps what follows: "R&&D" gives "R&D", "&Save" gives "Save", and a
        // lone "&" at the end is dropped.
        if (caption[i] == u'&' && ++i == caption.size())
            break;
        text += caption[i];
    }
    return text;
}

} // namespace

StationMarker::StationMarker(QWidget *parent)
    : QWidget(parent)
{
    // Qt does not clear the background first, so paintEvent must fill the whole box.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StationMarker::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    setAccessibleName(withoutMnemonics(caption));
    update();
}

void StationMarker::SetColor(layout::Rgb colour)
{
    if (colour == m_colour)
        return;
    // Compared before m_colour is overwritten, because IsMarked reads it.
    const bool markChanges = (colour == layout::Red) != IsMarked();
    m_colour = colour;
    update();
    if (markChanges && QAccessible::isActive()) {
        QAccessible::State changed;
        // Names the state that changed, not its new value, so it is true for unmarking too.
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void StationMarker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(m_colour));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, m_caption);
}

void StationMarker::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void StationMarker::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool click = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}

// The base class would treat this as a press, and the second release would then toggle the marker
// again.
void StationMarker::mouseDoubleClickEvent(QMouseEvent *)
{
    // Not a press: the release that follows makes no click.
}
