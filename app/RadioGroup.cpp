#include "RadioGroup.h"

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
        connect(item, &QRadioButton::toggled, this, &RadioGroup::updateTabStop);
    }
    updateTabStop();
}

void RadioGroup::updateTabStop()
{
    const int chosen = std::max(ItemIndex(), 0);
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setFocusPolicy(i == chosen ? Qt::StrongFocus : Qt::ClickFocus);
}

int RadioGroup::ItemIndex() const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->isChecked())
            return i;
    }
    return -1;
}

void RadioGroup::SetItemIndex(int index)
{
    m_items.at(index)->setChecked(true);
}
