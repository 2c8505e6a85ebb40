#pragma once

#include <QWidget>

// A panel without caption or border: filled with its colour, with a raised
// bevel one pixel wide just inside its edges. One child may be aligned to fill
// the area inside the bevel; it is put back there whenever it is moved or
// resized, as an aligned control is.
class BevelPanel : public QWidget {
    Q_OBJECT
public:
    BevelPanel(const QColor &colour, QWidget *parent);

    void setClientChild(QWidget *child);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void alignClientChild();

    QWidget *m_clientChild = nullptr;
};
