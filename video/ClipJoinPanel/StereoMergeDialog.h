// The "Merge Videos" dialog: a widget dialog whose whole content is the
// merge panel, a Qt Quick scene that calls the controller through the
// context property "idGUIController". The controller reaches the panel's
// items through the MergePanel hooks.
#pragma once

#include "StereoMergeGuiController.h"

#include <QDialog>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>

// A dialog that hosts a Qt Quick scene and keeps it the dialog's size.
class QmlDialog : public QDialog {
    Q_OBJECT
public:
    QmlDialog(const QString& sceneUrl, QWidget* parent);

    QQuickItem* RootObject() const { return rootObject.data(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

    QPointer<QQuickView> quickView;
    QPointer<QQmlContext> rootContext;
    QPointer<QQuickItem> rootObject;
    QPointer<QWidget> viewContainer;
};

class StereoMergeDialog : public QmlDialog, public MergePanel {
    Q_OBJECT
public:
    StereoMergeDialog(StereoMergeGuiController* controller, QWidget* parent);

    bool SetObjectsToQMLContext();
    bool InitializeQMLObjectHandles();

    void ShowError(bool visible, const QString& text) override;
    void ShowProgress(bool visible) override;
    void SetProgress(int percent) override;
    void EnablePanel(bool enabled) override;
    void SetMergeRunning(bool running) override;
    void SetOutputFileName(const QString& name) override;
    void LoadValues(const Values& values) override;
    QRect Placement() const override;
    void Place(qint64 left, qint64 top, qint64 width, qint64 height) override;
    void Accept() override { accept(); }

    // A panel item by its object name, or null.
    QQuickItem* Item(const QString& name) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    StereoMergeGuiController* controller;
    QPointer<QQuickItem> errorLabel;
    QPointer<QQuickItem> progressBar;
};
