#pragma once

#include <QImage>
#include <QWidget>

// A picture drawn at its natural size from the top-left corner: not
// stretched, not centred, cut off where the control ends.
//
// At 100 % the image is drawn as it is, where it is: a picture compiled in as
// pixels in the screen's format is drawn straight from the executable, with
// no copy. On a display scaled by a whole factor each picture pixel becomes a
// sharp block. At a scale between (125 %, 150 %) the part the control shows is
// enlarged by area (AreaScaling.h), so every line of a plan keeps the same
// weight, and kept until the image, the control's size or the scale changes.
//
// An image may come with a detail: the same picture with more pixels (a
// large floor plan fitted to the panel, kept as the display shows it). On a
// display scaled above 100 % the detail is drawn in its place: as it is
// where it has the display's pixels, else made that size by area, once
// for each scale.
class Picture : public QWidget {
    Q_OBJECT
public:
    Picture(const QImage &image, QWidget *parent);

    const QImage &image() const { return m_image; }
    void setImage(QImage image, QImage detail = QImage());

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QImage &enlargedPart(qreal scale);
    const QImage &detailAt(qreal scale);

    QImage m_image;
    QImage m_enlarged;    // the shown part, enlarged; null when not made
    QSize m_enlargedPart; // the size of the part it shows
    qreal m_enlargedScale = 0;
    QImage m_detail;       // null when none
    QImage m_scaledDetail; // the detail at m_scaledDetailScale, when not as it is
    qreal m_scaledDetailScale = 0;
};
