/*
 * Painting takes one of two routes: a whole-number display scale draws straight from the source
 * image, any other draws a cached enlargement.
 */
#include "Picture.h"

#include "AreaScaling.h"

#include <QPainter>
#include <QPaintEvent>

#include <cmath>

Picture::Picture(const QImage &image, QWidget *parent)
    : QWidget(parent)
    , m_image(image)
{
}

void Picture::setImage(const QImage &image)
{
    m_image = image;
    // A new image of the same size would still match the cached scale and part size, so only this
    // forces a rebuild.
    m_enlarged = QImage();
    update();
}

const QImage &Picture::enlargedPart(qreal scale)
{
    const QRect shown = rect() & m_image.rect();
    // Size alone identifies the part, as both rectangles start at (0, 0).
    if (m_enlarged.isNull() || m_enlargedScale != scale || m_enlargedPart != shown.size()) {
        m_enlarged = scaledByArea(m_image, shown, scale);
        // Keeps the painter from enlarging twice: at 1.5, 150 pixels cover 100 units.
        m_enlarged.setDevicePixelRatio(scale);
        m_enlargedScale = scale;
        m_enlargedPart = shown.size();
    }
    return m_enlarged;
}

void Picture::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const qreal scale = devicePixelRatio();
    if (scale == std::floor(scale)) {
        const QRect shown = event->rect() & m_image.rect();
        painter.drawImage(shown.topLeft(), m_image, shown);
        return;
    }
    painter.drawImage(QPointF(0, 0), enlargedPart(scale));
}
