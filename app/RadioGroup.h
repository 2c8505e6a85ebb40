#pragma once

#include <QGroupBox>

class QRadioButton;

// A framed group of radio items in one column, without a title. Clicking an
// item chooses it; the chosen item is read when it is needed. The group is one
// tab stop: Tab enters it at the chosen item, the arrow keys move inside it.
// The frame is an etched line, drawn here rather than by the style, whose
// group-box frame is a picture that would be decoded at start-up.
class RadioGroup : public QGroupBox {
public:
    RadioGroup(const QStringList &items, QWidget *parent);

    int ItemIndex() const { return m_itemIndex; } // -1 when none is chosen
    void SetItemIndex(int index);
    QRadioButton *Item(int index) const { return m_items.at(index); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void itemToggled();

    QList<QRadioButton *> m_items;
    int m_itemIndex = -1; // kept with the items' state: the filter reads it for every message
};
