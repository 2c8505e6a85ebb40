#include "Picture.h"

#include <QPainter>
#include <QPaintEvent>

Picture::Picture(const QImage &image, QWidget *parent)
    : QWidget(parent)
    , m_image(image)
{
}

void Picture::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void Picture::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect shown = event->rect() & m_image.rect();
    painter.drawImage(shown.topLeft(), m_image, shown);
}
