#include "Picture.h"

#include "AreaScaling.h"

#include <QPainter>
#include <QPaintEvent>

#include <cmath>

Picture::Picture(const QImage &image, QWidget *parent)
    : QWidget(parent)
    , m_image(image)
{
    // It paints every pixel it covers (paintEvent fills what the picture
    // leaves), so Qt paints nothing beneath it, and a marker moved over it
    // costs no search for the parts of its siblings it hides.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Picture::setImage(const QImage &image)
{
    m_image = image;
    m_enlarged = QImage();
    update();
}

const QImage &Picture::enlargedPart(qreal scale)
{
    const QRect shown = rect() & m_image.rect();
    if (m_enlarged.isNull() || m_enlargedScale != scale || m_enlargedPart != shown.size()) {
        m_enlarged = scaledByArea(m_image, shown, scale);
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
    // Beyond the picture, the colour of the panel it lies on.
    const QRect shown = event->rect() & m_image.rect();
    for (const QRect &strip : QRegion(event->rect()).subtracted(shown))
        painter.fillRect(strip, palette().window());
    const qreal scale = devicePixelRatio();
    if (scale == std::floor(scale)) {
        painter.drawImage(shown.topLeft(), m_image, shown);
        return;
    }
    painter.drawImage(QPointF(0, 0), enlargedPart(scale));
}
