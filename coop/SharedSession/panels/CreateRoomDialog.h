// The room creation page of the cooperative dock panel: the title and the
// colour of a new online room. The session applies its own rules to the
// title and creates the room.
#pragma once

#include <QColor>
#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace coop {

class createroomdialog : public QDialog {
    Q_OBJECT
public:
    createroomdialog();

    std::string GetTitle() const;
    void SetTitle(const std::string& title);
    QColor GetColor() const { return m_color; }

signals:
    void okClicked();

private slots:
    void OnOKClick();
    bool CheckInputs(std::string title);
    void onChangeColorClick();

private:
    void ShowColor();

    QLineEdit* m_title;
    QPushButton* m_colorButton;
    QLabel* m_error;
    QColor m_color;
};

}  // namespace coop
