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

void Picture::setImage(QImage image, QImage detail)
{
    m_image = std::move(image);
    m_enlarged = QImage();
    m_detail = std::move(detail); // held alone, so giving it a scale below copies nothing
    m_scaledDetail = QImage();
    update();
}

// The detail with the image's size at `scale` in device pixels, each side
// rounded to the nearest.
const QImage &Picture::detailAt(qreal scale)
{
    const QSize device(qRound(m_image.width() * scale), qRound(m_image.height() * scale));
    if (m_detail.size() == device) {
        m_detail.setDevicePixelRatio(scale);
        return m_detail;
    }
    if (m_scaledDetail.isNull() || m_scaledDetailScale != scale) {
        m_scaledDetail = resizedByArea(m_detail, device);
        m_scaledDetail.setDevicePixelRatio(scale);
        m_scaledDetailScale = scale;
    }
    return m_scaledDetail;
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
    // Beyond the picture, the colour of the panel it lies on.
    const QRect shown = event->rect() & m_image.rect();
    for (const QRect &strip : QRegion(event->rect()).subtracted(shown))
        painter.fillRect(strip, palette().window());
    const qreal scale = devicePixelRatio();
    if (!m_detail.isNull() && scale > 1) {
        painter.drawImage(QPointF(0, 0), detailAt(scale));
        return;
    }
    if (scale == std::floor(scale)) {
        painter.drawImage(shown.topLeft(), m_image, shown);
        return;
    }
    painter.drawImage(QPointF(0, 0), enlargedPart(scale));
}
