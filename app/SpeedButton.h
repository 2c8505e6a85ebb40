#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A picture button: a raised face with a 32 x 32 glyph above the caption, both
// centred, 4 pixels apart. The glyph's bottom-left pixel colour is transparent.
// It never takes the keyboard focus; a click comes when the left button is
// released over it.
class SpeedButton : public QAbstractButton {
public:
    SpeedButton(const QString &caption, const QImage &glyph, QWidget *parent);

    QSize sizeHint() const override { return {57, 57}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_glyph;
};
