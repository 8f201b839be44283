// The cooperative mode's settings: the size of the mouse cursors that room
// members see of each other, and the way to the local folders editor.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QSlider;

namespace coop {

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(int size, QWidget* parent);

    // How "Select Local Folders" edits the folders; the plug-in object gives
    // its local storage's editor.
    static void SetLocalFoldersEditor(std::function<void(QWidget* parent, const QString& info)> editor);

signals:
    void mouseCursorsSizeChanged(int in_newValue);

private slots:
    void onMouseCursorsSizeChanged(int in_iNewValue);
    void onLocalFoldersClicked();

private:
    QSlider* m_slider;
    QLabel* m_sizeLabel;
};

}  // namespace coop
