/*
 * Turns a mouse drag into a proposed panel width. The press records where the drag began, moves
 * slide only the hatched line, and the release emits the width; resizing the panel is left to the
 * signal's receiver. Esc and the release both finish through endDrag.
 */
#include "Splitter.h"

#include "SplitterRule.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

class HatchedLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
    }
};

} // namespace

// The line is the parent's child, not the splitter's, so it can be drawn outside the splitter's
// narrow strip.
Splitter::Splitter(QWidget *sizedPanel, QWidget *parent)
    : QWidget(parent)
    , m_sizedPanel(sizedPanel)
    , m_line(new HatchedLine(parent))
{
    m_line->setObjectName("SplitterLine");
    setCursor(Qt::SplitHCursor);
    m_line->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_line->hide();
}

int Splitter::widthForPointer(int globalX) const
{
    // Measured from the press, not from the last move: a panel 129 wide, pressed at 500 with the
    // pointer now at 540, proposes 169 to the rule.
    return layout::splitterPanelWidth(m_widthAtPress + globalX - m_pressX, parentWidget()->width(), width());
}

void Splitter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_pressX = qRound(event->globalPosition().x());
    m_widthAtPress = m_sizedPanel->width();
    m_line->setGeometry(x(), 0, width(), height());
    m_line->raise();
    m_line->show();
    // Brings Esc here without the splitter having the focus; endDrag must give the keyboard back.
    grabKeyboard();
}

void Splitter::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        m_line->move(widthForPointer(qRound(event->globalPosition().x())), 0);
}

void Splitter::mouseReleaseEvent(QMouseEvent *event)
{
    // After Esc the button is still down; its release ends here and emits nothing.
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    const int width = widthForPointer(qRound(event->globalPosition().x()));
    endDrag();
    emit panelWidthChosen(width);
}

void Splitter::keyPressEvent(QKeyEvent *event)
{
    if (m_dragging && event->key() == Qt::Key_Escape)
        endDrag();
}

void Splitter::endDrag()
{
    m_dragging = false;
    m_line->hide();
    releaseKeyboard();
}
