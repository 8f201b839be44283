/*
 * Links a row of zoom controls to one view in both directions. User input goes straight to the
 * view, and the view's ScaleChanged notification brings the resulting scale back to the slider and
 * the label. While the controls are being set from the view, m_updating is true and the slots
 * return at once, so a refresh is not mistaken for user input. The view and the tab are held
 * weakly and locked for each use; once they are gone, the slots do nothing.
 */
#include "ZoomPanToolbarWidget.h"

#include "CanvasReset.h"
#include "DataViewPlugin.h"

#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QSignalMapper>
#include <QSlider>
#include <QToolButton>

namespace {

// Whole percentages, used both as the menu text and as the number the signal mapper hands on.
const int kPresets[] = {10, 15, 25, 33, 50, 75, 100, 150, 200};

void SetTips(QWidget* widget, const QString& tip)
{
    widget->setToolTip(tip);
    widget->setStatusTip(tip);
    widget->setWhatsThis(tip);
}

QToolButton* NewButton(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    SetTips(button, tip);
    return button;
}

}  // namespace

CZoomPanToolbarWidget::CZoomPanToolbarWidget(vk::IViewTab* tab, QWidget* parent) : QWidget(parent)
{
    // Held weakly, so the tool bar does not keep its tab alive. If the tab does not offer
    // IViewTab2, the reference is empty and the lock button changes nothing in the plug-in.
    m_tab = qvl::QueryRef<vk::IViewTab2>(tab).Get();

    if (objectName().isEmpty())
        setObjectName("CZoomPanToolbarWidget");
    setWindowTitle(tr("CZoomPanToolbarWidget"));
    resize(338, 30);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(338, 0);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName("horizontalLayout");
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);

    m_reset = NewButton(this, "toolButtonResetShift", tr("R"), tr("Reset canvas zoom and pan"));
    m_reset->setIcon(QIcon(":/Resources/Reset.png"));
    m_reset->setIconSize(QSize(24, 24));
    m_lock = NewButton(this, "toolButtonLockViews", tr("..."), tr("Synchronize views zoom and pan"));
    m_lock->setCheckable(true);
    QIcon lockIcon;
    lockIcon.addFile(":/Resources/lock_open.png", QSize(), QIcon::Normal, QIcon::Off);
    lockIcon.addFile(":/Resources/lock_close.png", QSize(), QIcon::Normal, QIcon::On);
    m_lock->setIcon(lockIcon);
    m_lock->setIconSize(QSize(24, 24));
    m_lock->setAccessibleName(QString());
    auto* separator = new QFrame(this);
    separator->setObjectName("frame");
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Raised);
    m_fit = NewButton(this, "toolButton_Fit", tr("Fit"), tr("Fit all view layers to view"));
    m_fill = NewButton(this, "toolButton_Fill", tr("Fill"), tr("Fill all view layers in view"));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName("sliderScale");
    m_slider->setTickPosition(QSlider::TicksAbove);
    SetTips(m_slider, tr("Zoom"));
    // The text stands for scale 100, the upper end of m_mapping, and stays until a view is set and
    // UpdateScale replaces it.
    m_presetsButton = NewButton(this, "buttonZoomPresets", tr("10000%"), tr("Zoom"));
    m_presetsButton->setMinimumSize(65, 0);
    m_presetsButton->setPopupMode(QToolButton::InstantPopup);
    for (QWidget* widget :
         {static_cast<QWidget*>(m_reset), static_cast<QWidget*>(m_lock), static_cast<QWidget*>(separator),
          static_cast<QWidget*>(m_fit), static_cast<QWidget*>(m_fill), static_cast<QWidget*>(m_slider),
          static_cast<QWidget*>(m_presetsButton)})
        layout->addWidget(widget);

    m_slider->setRange(CScaleSliderMapping::kSliderMin, CScaleSliderMapping::kSliderMax);

    m_presets = new QMenu(this);
    auto* group = new QActionGroup(m_presets);
    // The mapper turns the argument-free trigger of each entry into one signal carrying its
    // percentage: the 150 entry arrives as 150 and sets scale 1.5. Group and mapper are children
    // of the menu and are deleted with it.
    auto* mapper = new QSignalMapper(m_presets);
    for (int percent : kPresets) {
        QAction* action = group->addAction(tr("%1%").arg(percent));
        connect(action, &QAction::triggered, mapper, QOverload<>::of(&QSignalMapper::map));
        mapper->setMapping(action, percent);
    }
    m_presets->addActions(group->actions());
    m_presetsButton->setMenu(m_presets);
    connect(mapper, &QSignalMapper::mappedInt, this,
            [this](int percent) { onScalePresetPressed(float(percent) / 100.0f); });

    // The buttons act when pressed down, not on release. The slider's valueChanged and the lock's
    // toggled are also emitted when code sets them, which is why their slots need the m_updating
    // check.
    connect(m_slider, &QSlider::valueChanged, this, &CZoomPanToolbarWidget::onScaleSliderMoved);
    connect(m_fit, &QToolButton::pressed, this, &CZoomPanToolbarWidget::onScaleFitPressed);
    connect(m_fill, &QToolButton::pressed, this, &CZoomPanToolbarWidget::onScaleFillPressed);
    connect(m_reset, &QToolButton::pressed, this, &CZoomPanToolbarWidget::onResetPressed);
    connect(m_lock, &QToolButton::toggled, this, &CZoomPanToolbarWidget::onLockViewsPressed);

    SyncWithView();
}

CZoomPanToolbarWidget::~CZoomPanToolbarWidget()
{
    m_view = nullptr;
    m_tab = nullptr;
}

int CZoomPanToolbarWidget::SetView(vk::IDataView3* view)
{
    QVL_CHECK_PRECOND(view != nullptr);
    // Activating a tab and then its view hands the same view twice: it is
    // followed once, not once per hand-over.
    if (m_view.Get() != view) {
        m_view = view;
        // The handler changes widgets, which Qt allows only on the GUI thread, so delivery is
        // bound to the owner's thread.
        m_view.Connect<vk::IDataView2>(&vk::IDataView2::ScaleChanged, this, &CZoomPanToolbarWidget::OnScaleChanged,
                                       qvl::DELIVERY_OWNER_THREAD);
    }
    // Runs even for the view already followed, so that the lock button and scale are read afresh
    // when a tab is activated again.
    SyncWithView();
    return qvl::STATUS_OK;
}

void CZoomPanToolbarWidget::onScaleSliderMoved(int value)
{
    // Without this check, showing a view's scale would write it back rounded to the nearest slider
    // position, and the view would lose its exact value.
    if (m_updating)
        return;
    if (qvl::Ref<vk::IDataView3> view = m_view.Lock())
        view->SetScale(static_cast<float>(m_mapping.ToScale(value)));
}

void CZoomPanToolbarWidget::onScaleFitPressed()
{
    if (m_updating)
        return;
    if (qvl::Ref<vk::IDataView3> view = m_view.Lock())
        view->FitToWindow();
}

void CZoomPanToolbarWidget::onScaleFillPressed()
{
    if (m_updating)
        return;
    if (qvl::Ref<vk::IDataView3> view = m_view.Lock())
        view->FillWindow();
}

void CZoomPanToolbarWidget::onScalePresetPressed(float value)
{
    if (m_updating)
        return;
    if (qvl::Ref<vk::IDataView3> view = m_view.Lock())
        view->SetScale(value);
}

void CZoomPanToolbarWidget::onResetPressed()
{
    if (m_updating)
        return;
    // The shift first, then the scale.
    if (qvl::Ref<vk::IDataView3> view = m_view.Lock())
        viewdeck::ResetCanvas(view.Get(), true);
}

void CZoomPanToolbarWidget::onLockViewsPressed(bool checked)
{
    // SyncWithView checks or unchecks the button to show the plug-in's state; that must not set
    // the state again.
    if (m_updating)
        return;
    qvl::Ref<vk::IViewTab2> tab = m_tab.Lock();
    if (!tab)
        return;
    qvl::Ref<CDataViewPlugin> plugin;
    CDataViewPlugin::GetInstance(&plugin);
    if (plugin)
        plugin->SetViewLockState(tab.Get(), checked);
    // After locking, the scale and the lock state are read back, so the controls show what the
    // view and plug-in really hold.
    if (checked)
        SyncWithView();
}

void CZoomPanToolbarWidget::OnScaleChanged(qvl::NotifyData&) { UpdateScale(); }

void CZoomPanToolbarWidget::UpdateScale()
{
    qvl::Ref<vk::IDataView3> view = m_view.Lock();
    if (!view)
        return;
    float scale = 1.0f;
    view->GetScale(&scale);
    // The earlier value is restored rather than false, because SyncWithView calls this with the
    // flag already set and still has the lock button to update under it.
    const bool outer = m_updating;
    m_updating = true;
    m_slider->setValue(m_mapping.ToSliderValue(scale));
    // The fraction is cut off, not rounded: scale 0.125 shows as 12%.
    m_presetsButton->setText(QString("%1%").arg(static_cast<int>(scale * 100.0f)));
    m_updating = outer;
}

void CZoomPanToolbarWidget::SyncWithView()
{
    qvl::Ref<vk::IDataView3> view = m_view.Lock();
    if (!view)
        return;
    m_updating = true;
    UpdateScale();
    if (qvl::Ref<vk::IViewTab2> tab = m_tab.Lock()) {
        // Stays false when there is no plug-in, so the button then shows as unlocked.
        bool locked = false;
        qvl::Ref<CDataViewPlugin> plugin;
        CDataViewPlugin::GetInstance(&plugin);
        if (plugin)
            plugin->GetViewLockState(tab.Get(), &locked);
        m_lock->setChecked(locked);
    }
    m_updating = false;
}
