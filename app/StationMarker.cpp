#include "StationMarker.h"

#include <QMouseEvent>
#include <QPainter>

StationMarker::StationMarker(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateAccessibleText();
}

void StationMarker::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    updateAccessibleText();
    update();
}

void StationMarker::SetColor(layout::Rgb colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    updateAccessibleText();
    update();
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

void StationMarker::mouseDoubleClickEvent(QMouseEvent *)
{
    // Not a press: the release that follows makes no click.
}

void StationMarker::updateAccessibleText()
{
    setAccessibleName(m_caption);
    setAccessibleDescription(m_colour == layout::Red ? tr("marked") : tr("not marked"));
}
