#pragma once

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QTextLayout>

class QPainter;

// A caption drawn centred both ways in a box on one line, an "&" underlining
// the character after it: what
//   painter.drawText(box, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, caption)
// draws, pixel for pixel, but from a layout kept between paints. drawText
// shapes the text and lays it out again on every call, which is most of what
// repainting a small widget costs.
//
// The layout is made for the painter's font, resolution and layout direction,
// the box and the caption; it is made anew when any of them changes. A
// caption that drawText rewrites before laying it out (an "&", tabs, line
// breaks, length variants) and a decorated font are left to drawText.
class CentredCaption {
public:
    void draw(QPainter &painter, const QRect &box, const QString &caption);
    // Lays the caption out again at the next draw: the fonts it came from
    // may have changed under the same font (new fonts in the font database).
    void forget() { m_laidOut = false; }

private:
    bool isLaidOutFor(const QPainter &painter, const QRect &box, const QString &caption) const;
    void layOut(const QPainter &painter, const QRect &box, const QString &caption);

    bool m_laidOut = false;
    QString m_caption;
    QFont m_font;
    int m_dpi = 0;
    qreal m_devicePixelRatio = 0;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    QRect m_box;

    QTextLayout m_layout;
    QList<QPointF> m_lineOrigins;
    bool m_clipped = false;
};
