#pragma once

#include <QWidget>

// A vertical splitter that sets the width of the panel to its left. A drag
// with the left button shows a hatched line where the splitter will go; the
// release sets the width by the splitter rule; Esc during the drag cancels it.
class Splitter : public QWidget {
    Q_OBJECT
public:
    Splitter(QWidget *sizedPanel, QWidget *parent);

signals:
    void panelWidthChosen(int width);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int widthForPointer(int globalX) const;
    void endDrag();

    QWidget *m_sizedPanel;
    QWidget *m_line; // the hatched line, a child of the form while a drag lasts
    int m_pressX = 0;
    int m_widthAtPress = 0;
    bool m_dragging = false;
};
