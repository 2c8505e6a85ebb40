#include "Picture.h"

#include <QPainter>

Picture::Picture(const QPixmap &pixmap, QWidget *parent)
    : QWidget(parent)
    , m_pixmap(pixmap)
{
}

void Picture::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    update();
}

void Picture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(0, 0, m_pixmap);
}
