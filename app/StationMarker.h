#pragma once

#include "CentredCaption.h"
#include "MarkerColour.h"

#include <QWidget>

// A station marker: an opaque box in its colour with its caption centred both
// ways. An "&" underlines the character after it, and "&&" draws one "&".
// A click is a left press and a release inside the box; the second press of a
// double click makes no click.
//
// Screen readers meet a marker as a check box named by its caption, checked
// while it is marked (red).
class StationMarker : public QWidget {
    Q_OBJECT
public:
    explicit StationMarker(QWidget *parent);


    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);

    layout::Rgb Color() const { return m_colour; }
    void SetColor(layout::Rgb colour);
    bool IsMarked() const { return m_colour == layout::Red; }

    // A click that comes from elsewhere than the mouse (a screen reader).
    void click() { emit clicked(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString m_caption;
    CentredCaption m_captionText;
    layout::Rgb m_colour = layout::Yellow;
    bool m_pressed = false;
};
