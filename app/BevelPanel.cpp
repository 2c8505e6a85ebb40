/*
 * Paints a bevel over a palette-filled background and keeps one child fitted inside it. The
 * panel's own resizes and the child's moves and resizes, seen through an event filter, both lead
 * to alignClientChild.
 */
#include "BevelPanel.h"

#include "Palette.h"

#include <QEvent>
#include <QPainter>

BevelPanel::BevelPanel(const QColor &colour, QWidget *parent)
    : QWidget(parent)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    setAutoFillBackground(true);
}

void BevelPanel::setClientChild(QWidget *child)
{
    m_clientChild = child;
    child->installEventFilter(this);
    alignClientChild();
}

void BevelPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.setPen(Palette::BevelLight);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(Palette::BevelShadow);
    // Drawn after the light lines, so the shadow takes the two corners they share.
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

void BevelPanel::resizeEvent(QResizeEvent *)
{
    alignClientChild();
}

bool BevelPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_clientChild && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        alignClientChild();
    return false;
}

void BevelPanel::alignClientChild()
{
    if (!m_clientChild)
        return;
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    // Setting the geometry sends move and resize events back through the filter; this comparison
    // ends that loop. A 100 × 50 panel gives a 98 × 48 child at (1, 1).
    if (m_clientChild->geometry() != inside)
        m_clientChild->setGeometry(inside);
}
