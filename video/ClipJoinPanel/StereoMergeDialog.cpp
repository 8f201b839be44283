/*
 * Hosts a Qt Quick scene inside a widget dialog and passes the controller's wishes on to the
 * scene's items. The base class loads the scene and fits it to the dialog; the derived class then
 * connects the controller, has the saved values loaded into the scene and looks up the items it
 * will change. Data goes down to the scene as item properties and as calls of its loadValues
 * functions, and comes back through the controller object set in its context. An item or scene
 * that is missing turns the calls that need it into no-ops.
 */
#include "StereoMergeDialog.h"

#include <qvl/utils/QtUtils.h>
#include <qvl/utils/TypedNumbers.h>

#include <QKeyEvent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QResizeEvent>

#include <algorithm>

// The panel's resources live in this library's static code.
static void RegisterPanelResources() { Q_INIT_RESOURCE(ClipJoinPanel); }

QmlDialog::QmlDialog(const QString& sceneUrl, QWidget* parent) : QDialog(parent)
{
    // Must come before setSource: a "qrc:" scene is found only once its resources are registered.
    // The style variable, too, has to be set before the controls are first loaded.
    RegisterPanelResources();
    // The controls draw themselves rather than through the widgets' style:
    // the application's style sheet makes that style fail under the Quick
    // controls' desktop style.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_1_STYLE"))
        qputenv("QT_QUICK_CONTROLS_1_STYLE", "Base");
    quickView = new QQuickView();
    quickView->setResizeMode(QQuickView::SizeRootObjectToView);
    rootContext = quickView->rootContext();
    quickView->setSource(QUrl(sceneUrl));
    rootObject = quickView->rootObject();
    // The spin boxes of Qt Quick read the user's group separator into their
    // numbers ("1.000" under de_DE is 1000): they read numbers as every field
    // of the program does.
    QtUtils::TakeTypedIntegers(rootObject);
    // The container takes over the view, and the dialog owns the container as its parent, so
    // nothing here is deleted by hand.
    viewContainer = QWidget::createWindowContainer(quickView, this);
    if (rootObject) {
        // The size the scene declares becomes the smallest size of the dialog. It is read before
        // the container is resized, since from then on the root item follows the view.
        const QSize minimum(rootObject->property("width").toInt(), rootObject->property("height").toInt());
        viewContainer->setMinimumSize(minimum);
        setMinimumSize(minimum);
        viewContainer->resize(minimum);
    }
    viewContainer->setFocusPolicy(Qt::TabFocus);
}

void QmlDialog::resizeEvent(QResizeEvent* event)
{
    if (viewContainer)
        viewContainer->resize(event->size());
    QDialog::resizeEvent(event);
}

StereoMergeDialog::StereoMergeDialog(StereoMergeGuiController* controller, QWidget* parent)
    : QmlDialog("qrc:/QML/MergePanel.qml", parent), controller(controller)
{
    // The order matters: LoadSettings returns at once without a dialog, and MakeNextOutputName
    // builds on the folder, base name and extension that LoadSettings sets.
    if (controller != nullptr) {
        controller->SetDialog(this);
        controller->LoadSettings();
        controller->MakeNextOutputName();
        SetOutputFileName(controller->OutputFile());
    }
    SetObjectsToQMLContext();
    InitializeQMLObjectHandles();
}

bool StereoMergeDialog::SetObjectsToQMLContext()
{
    if (!rootContext || controller == nullptr)
        return false;
    // The scene gets the object itself and does not own it, so the controller has to outlive the
    // dialog.
    rootContext->setContextProperty("idGUIController", controller);
    return true;
}

QQuickItem* StereoMergeDialog::Item(const QString& name) const
{
    return rootObject ? rootObject->findChild<QQuickItem*>(name) : nullptr;
}

bool StereoMergeDialog::InitializeQMLObjectHandles()
{
    errorLabel = Item("idErrorLabel");
    if (!errorLabel)
        return false;
    progressBar = Item("idProgressBar");
    return bool(progressBar);
}

void StereoMergeDialog::ShowError(bool visible, const QString& text)
{
    if (!errorLabel)
        return;
    errorLabel->setProperty("text", text);
    errorLabel->setProperty("visible", visible);
}

void StereoMergeDialog::ShowProgress(bool visible)
{
    if (!progressBar)
        return;
    progressBar->setProperty("value", 0);
    progressBar->setProperty("visible", visible);
}

void StereoMergeDialog::SetProgress(int percent)
{
    if (progressBar)
        progressBar->setProperty("value", percent);
}

// Disables the root's direct children, and through them all they contain, but not the root itself.
void StereoMergeDialog::EnablePanel(bool enabled)
{
    if (!rootObject)
        return;
    for (QQuickItem* child : rootObject->childItems())
        child->setEnabled(enabled);
}

void StereoMergeDialog::SetMergeRunning(bool running)
{
    if (QQuickItem* merge = Item("btnMerge")) {
        merge->setProperty("text", running ? "Stop" : "Merge");
        // The button row, and with it "Close", stays usable while the two
        // groups are disabled.
        for (QQuickItem* item = merge; item != nullptr; item = item->parentItem())
            item->setEnabled(true);
    }
    // OnBtnClickedMerge takes a press during a run as a request to stop, whichever button it came
    // from.
    if (QQuickItem* preview = Item("btnPreview"))
        preview->setEnabled(!running);
}

void StereoMergeDialog::SetOutputFileName(const QString& name)
{
    if (QQuickItem* field = Item("idTxtFile"))
        field->setProperty("text", name);
}

void StereoMergeDialog::LoadValues(const Values& v)
{
    if (!rootObject)
        return;
    // The parameters of a QML function are QVariants, hence the wrapping. The frame height goes as
    // text, 720 as "720", the form in which the panel hands it back.
    QMetaObject::invokeMethod(rootObject, "loadValues", Q_ARG(QVariant, v.rows), Q_ARG(QVariant, v.cols),
                              Q_ARG(QVariant, v.splitType), Q_ARG(QVariant, v.stereoShift),
                              Q_ARG(QVariant, v.force16x9), Q_ARG(QVariant, v.naturalSize));
    QMetaObject::invokeMethod(rootObject, "loadValues1", Q_ARG(QVariant, QString("%1").arg(v.monoFrameHeight)),
                              Q_ARG(QVariant, v.repeat), Q_ARG(QVariant, v.repeatCount), Q_ARG(QVariant, v.outputPath),
                              Q_ARG(QVariant, v.play));
}

// Mixes frame position and client size on purpose: move() places the frame and resize() sets the
// client area, so saving and restoring does not shift the dialog by its title bar.
QRect StereoMergeDialog::Placement() const { return QRect(frameGeometry().topLeft(), size()); }

void StereoMergeDialog::Place(qint64 left, qint64 top, qint64 width, qint64 height)
{
    // As the main window's stored geometry: a size beyond the screen would
    // have the renderer allocate a surface of that size.
    const QRect placement = QtUtils::FitToScreenAt(left, top, std::max<qint64>(width, minimumWidth()),
                                                   std::max<qint64>(height, minimumHeight()));
    move(placement.topLeft());
    resize(placement.size());
}

void StereoMergeDialog::keyPressEvent(QKeyEvent* event)
{
    // Closes without OnBtnClickedClose, so the panel's values are not stored.
    if (event->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
