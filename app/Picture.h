#pragma once

#include <QImage>
#include <QWidget>

// A picture drawn at its natural size from the top-left corner: not
// stretched, not centred, cut off where the control ends. On a display scaled
// up, each picture pixel becomes a sharp block, never a smoothed blur.
//
// The image is drawn as it is, where it is: a picture compiled in as pixels
// in the screen's format is drawn straight from the executable, with no copy.
class Picture : public QWidget {
    Q_OBJECT
public:
    Picture(const QImage &image, QWidget *parent);

    const QImage &image() const { return m_image; }
    void setImage(const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
