// A slider that a double click sets back to 0, or to its lower end when
// its range holds no 0.
import QtQuick 2.1
import QtQuick.Controls 1.1

Slider {
    id: slider
    signal doubleClick()
    property bool inDoubleClick: false

    Timer {
        id: doubleClickTimer
        interval: 500
        repeat: false
        onTriggered: slider.inDoubleClick = false
    }
    onPressedChanged: {
        if (!pressed)
            return
        if (inDoubleClick) {
            doubleClick()
        } else {
            inDoubleClick = true
            doubleClickTimer.start()
        }
    }
    onDoubleClick: value = minimumValue * maximumValue <= 0 ? 0 : minimumValue
}
