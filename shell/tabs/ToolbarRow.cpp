/*
 * Puts two tool bar areas into a scroll area without visible scroll bars and steers it with two
 * arrow buttons. The hidden horizontal bar holds the whole scroll state: Scroll changes its value,
 * and its signals lead to ShowArrows, which derives the arrows from it.
 */
#include "ToolbarRow.h"

#include <QBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {
// The content of a row keeps every tool bar at the width it asks for: the
// row scrolls rather than folding a tool bar's buttons away.
class CRowContent : public QWidget {
public:
    // A resizable scroll area shrinks its widget down to this size; with the layout's smaller
    // minimum the tool bars would be squeezed before any scrolling began.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

QToolButton* MakeArrow(Qt::ArrowType arrow, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    button->setAutoRepeat(true);
    button->setFixedSize(16, CToolbarRow::kHeight);
    button->setFocusPolicy(Qt::NoFocus);
    button->hide();
    return button;
}
}  // namespace

CToolbarRow::CToolbarRow(QWidget* left, QWidget* right)
    : m_scroll(new QScrollArea(this)),
      m_content(new CRowContent),
      m_back(MakeArrow(Qt::LeftArrow, this)),
      m_forward(MakeArrow(Qt::RightArrow, this))
{
    auto* row = new QHBoxLayout(m_content);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(left);
    row->addStretch();
    row->addWidget(right);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // Ignored lets the row become narrower than its content, so a wide set of tool bars does not
    // widen the tab.
    m_scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_scroll->setWidget(m_content);
    // The row is the background of its tool bars, as the tab around it.
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);

    auto* line = new QHBoxLayout(this);
    line->setSpacing(0);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(m_back);
    line->addWidget(m_scroll, 1);
    line->addWidget(m_forward);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    QScrollBar* bar = m_scroll->horizontalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this] { ShowArrows(); });
    connect(bar, &QScrollBar::valueChanged, this, [this] { ShowArrows(); });
    connect(m_back, &QToolButton::clicked, this, [this] { Scroll(-1); });
    connect(m_forward, &QToolButton::clicked, this, [this] { Scroll(1); });
}

QSize CToolbarRow::sizeHint() const { return QSize(m_content->sizeHint().width(), kHeight); }

// With arrows 16 wide this gives 2 * 16 + 48 = 80 pixels, whatever width the tool bars ask for.
QSize CToolbarRow::minimumSizeHint() const
{
    // Room for the two arrows and a little of the row between them.
    return QSize(2 * m_back->width() + kHeight, kHeight);
}

bool CToolbarRow::IsScrollable() const { return m_scroll->horizontalScrollBar()->maximum() > 0; }

void CToolbarRow::Scroll(int steps)
{
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    // QScrollBar keeps the value within its range: at 96 of 100, one step asks for 144 and lands
    // on 100.
    bar->setValue(bar->value() + steps * kStep);
}

void CToolbarRow::ShowArrows()
{
    // Showing the arrows narrows the view and changes the range, which calls this method again
    // through rangeChanged; the second pass finds the same visibility and settles.
    const QScrollBar* bar = m_scroll->horizontalScrollBar();
    const bool scrollable = bar->maximum() > 0;
    m_back->setVisible(scrollable);
    m_forward->setVisible(scrollable);
    m_back->setEnabled(bar->value() > bar->minimum());
    m_forward->setEnabled(bar->value() < bar->maximum());
}
