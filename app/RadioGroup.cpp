/*
 * Builds the radio buttons and keeps the chosen index and the tab stop in step with them. A
 * toggle, from a click, an arrow key or SetItemIndex, runs itemToggled, which works out both
 * afresh from the buttons' state.
 */
#include "RadioGroup.h"

#include "Palette.h"

#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

RadioGroup::RadioGroup(const QStringList &items, QWidget *parent)
    : QGroupBox(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 4, 4);
    column->setSpacing(0);
    for (const QString &text : items) {
        auto *item = new QRadioButton(text, this);
        column->addWidget(item);
        m_items.append(item);
        connect(item, &QRadioButton::toggled, this, &RadioGroup::itemToggled);
    }
    // No toggle has come yet, so this gives the first item the tab stop.
    itemToggled();
}

// The chosen item is the one tab stop of the group.
void RadioGroup::itemToggled()
{
    m_itemIndex = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->isChecked())
            m_itemIndex = i;
    }
    const int tabStop = std::max(m_itemIndex, 0);
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setFocusPolicy(i == tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void RadioGroup::SetItemIndex(int index)
{
    m_items.at(index)->setChecked(true);
}

void RadioGroup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // drawRect's outline reaches one pixel past the size and the light copy moves one more: at
    // width 113 it ends at column 112.
    const QRect frame = rect().adjusted(0, 0, -2, -2);
    painter.setPen(Palette::BevelShadow);
    painter.drawRect(frame);
    painter.setPen(Palette::BevelLight);
    painter.drawRect(frame.translated(1, 1));
}
