#pragma once

#include <QPixmap>
#include <QWidget>

// A picture drawn at its natural size from the top-left corner: not
// stretched, not centred, cut off where the control ends. On a display scaled
// up, each picture pixel becomes a sharp block, never a smoothed blur.
class Picture : public QWidget {
    Q_OBJECT
public:
    Picture(const QPixmap &pixmap, QWidget *parent);

    const QPixmap &pixmap() const { return m_pixmap; }
    void setPixmap(const QPixmap &pixmap);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_pixmap;
};
