/*
 * Draws a one-line centred caption from a text layout kept between paints. Each draw first decides
 * whether drawText must do the work; otherwise it compares the painter, box and caption with those
 * the layout was made for, lays out again on a difference, and paints the lines at their stored
 * origins. Layout and origins are always rebuilt together, so they match.
 */
#include "CentredCaption.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Used only when drawText takes over; layOut works out the same centring by hand, so the two must
// change together.
constexpr int DrawTextFlags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;

// Characters that drawText replaces or acts on before the layout.
bool isRewrittenByDrawText(const QString &caption)
{
    return std::any_of(caption.begin(), caption.end(), [](QChar c) {
        return c == u'&' || c == u'\r' || c == u'\n' || c == u'\t' || c == QChar(0x9c);
    });
}

bool isDecorated(const QFont &font)
{
    return font.underline() || font.overline() || font.strikeOut();
}

} // namespace

bool CentredCaption::isLaidOutFor(const QPainter &painter, const QRect &box, const QString &caption) const
{
    const QPaintDevice *device = painter.device();
    // m_laidOut comes first: after forget() the other members still hold the old values and may
    // all match.
    return m_laidOut && box == m_box && caption == m_caption && painter.font() == m_font &&
        painter.layoutDirection() == m_direction && device->logicalDpiY() == m_dpi &&
        device->devicePixelRatio() == m_devicePixelRatio;
}

// The steps of drawText for one centred line, kept: the same layout options,
// the same line placement and the same rounding.
void CentredCaption::layOut(const QPainter &painter, const QRect &box, const QString &caption)
{
    m_laidOut = true;
    m_caption = caption;
    m_font = painter.font();
    m_dpi = painter.device()->logicalDpiY();
    m_devicePixelRatio = painter.device()->devicePixelRatio();
    m_direction = painter.layoutDirection();
    m_box = box;

    m_layout.clearLayout();
    m_layout.setText(caption);
    m_layout.setFont(m_font);
    QTextOption option;
    option.setTextDirection(m_direction);
    option.setAlignment(Qt::AlignLeft);
    m_layout.setTextOption(option);
    m_layout.setCacheEnabled(true);

    const QRectF r(box);
    const QFontMetricsF metrics(m_font);
    const qreal leading = metrics.leading();
    // Starting at minus the leading cancels the leading added for the first line: with leading 2
    // and a text height of 15, height runs -2, 0, 15, and the line sits at 0.
    qreal height = -leading;
    qreal width = 0;
    m_layout.beginLayout();
    for (;;) {
        QTextLine line = m_layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(0x01000000);
        height += leading;
        height = std::ceil(height);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        if (height >= r.height())
            break;
    }
    m_layout.endLayout();

    // A box 20 high with text 15 high gives 2.5; text 24 high gives -2, so bounds leaves the box
    // and m_clipped is set.
    const qreal top = (r.height() - height) / 2;
    const QRectF bounds(r.x() + (r.width() - width) / 2, r.y() + top, width, height);
    m_clipped = !r.contains(bounds);
    m_lineOrigins.clear();
    for (int i = 0; i < m_layout.lineCount(); ++i)
        m_lineOrigins.append(QPointF(r.x() + (r.width() - m_layout.lineAt(i).horizontalAdvance()) / 2, r.y() + top));
}

void CentredCaption::draw(QPainter &painter, const QRect &box, const QString &caption)
{
    if (caption.isEmpty() || painter.pen().style() == Qt::NoPen)
        return;
    if (isRewrittenByDrawText(caption) || isDecorated(painter.font())) {
        m_laidOut = false;
        painter.drawText(box, DrawTextFlags, caption);
        return;
    }
    if (!isLaidOutFor(painter, box, caption))
        layOut(painter, box, caption);
    // IntersectClip narrows the caller's clip instead of replacing it, and the restore below
    // brings it back.
    if (m_clipped) {
        painter.save();
        painter.setClipRect(QRectF(box), Qt::IntersectClip);
    }
    for (int i = 0; i < m_layout.lineCount(); ++i)
        m_layout.lineAt(i).draw(&painter, m_lineOrigins[i]);
    if (m_clipped)
        painter.restore();
}
