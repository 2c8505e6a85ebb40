/*
 * Prepares the glyph once, at construction, and draws the whole button by hand at each paint. The
 * press state, read from the base class, swaps the edge colours and shifts glyph and caption by
 * one pixel. Clicks are left to QAbstractButton.
 */
#include "SpeedButton.h"

#include "Palette.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>

namespace {

constexpr int GlyphSpacing = 4;

QPixmap transparentGlyph(const QImage &image)
{
    // A null image has no corner pixel to read; the null pixmap returned makes paintEvent skip the
    // glyph.
    if (image.isNull())
        return {};
    QPixmap glyph = QPixmap::fromImage(image);
    const QRgb transparent = image.pixel(0, image.height() - 1);
    // The mask hides that colour everywhere in the glyph, not only around its edge, so the drawing
    // itself cannot use it.
    glyph.setMask(QBitmap::fromImage(image.createMaskFromColor(transparent, Qt::MaskInColor)));
    return glyph;
}

} // namespace

SpeedButton::SpeedButton(const QString &caption, const QImage &glyph, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(transparentGlyph(glyph))
{
    setText(caption);
    setFocusPolicy(Qt::NoFocus);
}

void SpeedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, palette().color(QPalette::Button));

    // A raised face, sunken while the button is held down.
    const bool down = isDown();
    painter.setPen(down ? Palette::BevelShadow : Palette::BevelLight);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn after the first two edges, so the corners they share take this colour.
    painter.setPen(down ? Palette::BevelLight : Qt::black);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    painter.setPen(Palette::BevelShadow);
    painter.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
    painter.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);

    const QFontMetrics metrics(font());
    const QSize glyphSize = m_glyph.isNull() ? QSize() : m_glyph.deviceIndependentSize().toSize();
    const int contentHeight = glyphSize.height() + GlyphSpacing + metrics.height();
    const int offset = down ? 1 : 0;
    // With height 57, a 32-pixel glyph and a 17-pixel font, the content is 53 high: the glyph
    // starts at 2 and the caption at 38, or 3 and 39 while held down.
    const int glyphTop = (r.height() - contentHeight) / 2 + offset;
    if (!m_glyph.isNull())
        painter.drawPixmap((r.width() - glyphSize.width()) / 2 + offset, glyphTop, m_glyph);

    const QRect textRect(offset, glyphTop + glyphSize.height() + GlyphSpacing, r.width(), metrics.height());
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text());
}
