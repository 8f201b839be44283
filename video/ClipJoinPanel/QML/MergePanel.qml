// The "Merge Videos" panel: the grid of input movies, how they hold their
// stereo pair, the output options and file, and the buttons that call the
// dialog's controller (idGUIController).
import QtQuick 2.1
import QtQuick.Controls 1.1
import QtQuick.Controls.Styles 1.1
import QtQuick.Dialogs 1.1
import QtMultimedia 5.0
import QtQuick.Layouts 1.1

Rectangle {
    id: root
    // At least as wide as the movies group's title needs beside the rows
    // column and the split panel, so that no text of the panel is cut off.
    width: Math.max(580, 2 * idConstants.marginNormal + grpInput.contentItem.anchors.leftMargin +
                         grpInput.contentItem.anchors.rightMargin + txtRowCount.x + txtRowCount.width + 4 +
                         rightPanel.width + moviesTitle.implicitWidth + groupMovies.contentItem.anchors.leftMargin +
                         groupMovies.contentItem.anchors.rightMargin)
    height: 700
    color: idConstants.clAlmostWhite
    focus: true

    Keys.onEscapePressed: { event.accepted = true; btnClose.clicked() }
    Keys.onDeletePressed: event.accepted = true

    MouseArea {
        anchors.fill: parent
        onClicked: root.forceActiveFocus()
    }

    Constants {
        id: idConstants
        objectName: "idConstants"
    }

    // The movies group's title as the panel measures it.
    Text {
        id: moviesTitle
        visible: false
        text: groupMovies.title
    }

    ListModel {
        id: appModel
        property int rows: 2
        property int cols: 2

        ListElement { name: "Movie 1:1"; fileName: "qrc:Resources/Icons/MovieIcon.png" }
        ListElement { name: "Movie 1:2"; fileName: "qrc:Resources/Icons/MovieIcon.png" }
        ListElement { name: "Movie 2:1"; fileName: "qrc:Resources/Icons/MovieIcon.png" }
        ListElement { name: "Movie 2:2"; fileName: "qrc:Resources/Icons/MovieIcon.png" }
    }

    // The name of an empty cell: "Movie row:column", both from 1.
    function cellName(row, column) { return "Movie %1:%2".arg(row).arg(column) }
    function emptyName(i) {
        var r = Math.floor(i / appModel.cols) + 1
        return cellName(r, i - (r - 1) * appModel.cols + 1)
    }
    function setRows(n) {
        if (n > appModel.rows) {
            for (var i = appModel.rows; i < n; ++i)
                for (var j = 0; j < appModel.cols; ++j)
                    appModel.append({ name: cellName(i + 1, j + 1), fileName: idConstants.iconMovie })
        } else if (appModel.count > n * appModel.cols) {
            appModel.remove(n * appModel.cols, appModel.count - n * appModel.cols)
        }
        appModel.rows = n
    }
    // From the last row to the first, so the rows not yet visited keep
    // their indices.
    function setColumns(n) {
        var r
        if (n > appModel.cols) {
            for (r = appModel.rows - 1; r >= 0; --r)
                for (var c = appModel.cols; c < n; ++c)
                    appModel.insert(r * appModel.cols + c, { name: cellName(r + 1, c + 1), fileName: idConstants.iconMovie })
        } else if (n < appModel.cols) {
            for (r = appModel.rows - 1; r >= 0; --r)
                appModel.remove(r * appModel.cols + n, appModel.cols - n)
        }
        appModel.cols = n
    }
    function baseName(url) {
        var text = url.toString()
        return text.substring(Math.max(text.lastIndexOf("/"), text.lastIndexOf("\\")) + 1)
    }
    function setMovie(index, url) {
        appModel.setProperty(index, "fileName", url.toString())
        appModel.setProperty(index, "name", baseName(url))
    }
    function addMovies(urls) {
        var next = 0
        for (var i = 0; i < appModel.count && next < urls.length; ++i)
            if (appModel.get(i).fileName === idConstants.iconMovie)
                setMovie(i, urls[next++])
        for (; next < urls.length; ++next)
            appModel.append({ name: baseName(urls[next]), fileName: urls[next].toString() })
    }
    function clear(index) {
        if (index < 0)
            return
        appModel.setProperty(index, "name", emptyName(index))
        appModel.setProperty(index, "fileName", idConstants.iconMovie)
    }
    function splitType() { return rbSideBySide.checked ? 1 : rbFrameShift.checked ? 2 : 0 }
    function passMovies() {
        idGUIController.ClearMovieList()
        for (var i = 0; i < appModel.count; ++i)
            idGUIController.AddMovie(appModel.get(i).name, appModel.get(i).fileName)
    }
    function merge(preview) {
        passMovies()
        var repeat = chkRepeat.checked ? txtRepeat.value : 1
        if (preview)
            idGUIController.OnBtnClickedMerge(appModel.cols, appModel.rows, txtShift.value, chk16x9.checked,
                                              chkNaturalSize.checked, cbMonoHeight.editText, repeat,
                                              chkPlay.checked, true)
        else
            idGUIController.OnBtnClickedMerge(appModel.cols, appModel.rows, txtShift.value, chk16x9.checked,
                                              chkNaturalSize.checked, cbMonoHeight.editText, repeat,
                                              chkPlay.checked, false, txtFile.text)
    }
    function loadValues(rows, cols, split, shift, force16x9, naturalSize) {
        txtRowCount.value = rows
        txtColCount.value = cols
        rbMono.checked = split === 0
        rbSideBySide.checked = split === 1
        rbFrameShift.checked = split === 2
        txtShift.value = shift
        chk16x9.checked = force16x9
        chkNaturalSize.checked = naturalSize
    }
    function loadValues1(frameHeight, repeat, repeatCount, outputPath, play) {
        cbMonoHeight.currentIndex = cbMonoHeight.find(frameHeight)
        cbMonoHeight.editText = cbMonoHeight.currentIndex >= 0 ? frameHeight : ""
        chkRepeat.checked = repeat
        txtRepeat.value = repeatCount
        chkPlay.checked = play
    }

    GroupBox {
        id: grpInput
        objectName: "grpInput"
        title: "Input movies"
        // Sized by its anchors. The size a group box asks for by itself
        // comes from its contents, which are anchored to its edges or sized
        // from its height: asking would go round in a loop.
        implicitWidth: 0
        implicitHeight: 0
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: bottomPanel.top
                  margins: idConstants.marginNormal }

        Label {
            id: lblRows
            objectName: "lblRows"
            text: "Rows"
            anchors { top: parent.top; left: parent.left; topMargin: idConstants.marginNormalV
                      leftMargin: idConstants.marginNormalH }
        }
        SpinBox {
            id: txtRowCount
            objectName: "txtRowCount"
            // Never narrower than the value and its arrows.
            width: Math.max(36, implicitWidth)
            minimumValue: 1
            maximumValue: 50
            value: 2
            anchors { top: lblRows.bottom; horizontalCenter: lblRows.horizontalCenter }
            onValueChanged: if (gridView.ready) { sldRowCount.setCount(value); gridView.setRows(value) }
        }
        SliderEx {
            id: sldRowCount
            objectName: "sldRowCount"
            property bool inUpdate: false
            function setCount(n) { inUpdate = true; value = n; inUpdate = false }
            orientation: Qt.Vertical
            height: 300
            stepSize: 1
            minimumValue: txtRowCount.minimumValue
            maximumValue: txtRowCount.maximumValue
            value: txtRowCount.value
            anchors { top: txtRowCount.bottom; horizontalCenter: txtRowCount.horizontalCenter }
            onValueChanged: if (!inUpdate) txtRowCount.value = value
        }

        GroupBox {
            id: groupMovies
            objectName: "groupMovies"
            // The group box shows its title as written: one "&".
            title: "Drag&drop movies here or press '+' button to browse for a file"
            clip: true
            // Sized by its anchors, like the group around it: the movies'
            // grid is as high as this group.
            implicitWidth: 0
            implicitHeight: 0
            anchors { top: parent.top; left: txtRowCount.right; right: rightPanel.left; bottom: colCountPanel.top
                      margins: 2 }

            GridView {
                id: gridView
                objectName: "gridView"
                property bool ready: false
                function setRows(n) {
                    height = Math.max(n * cellHeight, groupMovies.height - 4)
                    root.setRows(n)
                }
                function setColumns(n) {
                    width = n * cellWidth
                    root.setColumns(n)
                }
                y: 4
                model: appModel
                delegate: appDelegate
                cellWidth: idConstants.widthMovieCell
                cellHeight: idConstants.heightMovieCell
                width: appModel.cols * cellWidth
                height: Math.max(appModel.rows * cellHeight, groupMovies.height - 4)
                flickableDirection: Flickable.HorizontalAndVerticalFlick
                boundsBehavior: Flickable.DragAndOvershootBounds
                highlight: Rectangle {
                    width: idConstants.widthMovieCell
                    height: idConstants.heightMovieCell
                    radius: 10
                    color: "lightsteelblue"
                }
                Component.onCompleted: ready = true
            }
        }

        Item {
            id: colCountPanel
            height: 30
            anchors { left: groupMovies.left; right: groupMovies.right; bottom: parent.bottom }
            Label {
                id: lblCols
                objectName: "lblCols"
                text: "Columns"
                anchors.verticalCenter: parent.verticalCenter
            }
            SpinBox {
                id: txtColCount
                objectName: "txtColCount"
                width: Math.max(36, implicitWidth)
                minimumValue: 1
                maximumValue: 100
                value: 2
                anchors { left: lblCols.right; leftMargin: 15; verticalCenter: parent.verticalCenter }
                onValueChanged: if (gridView.ready) { sldColCount.setCount(value); gridView.setColumns(value) }
            }
            SliderEx {
                id: sldColCount
            objectName: "sldColCount"
                property bool inUpdate: false
                function setCount(n) { inUpdate = true; value = n; inUpdate = false }
                width: 300
                stepSize: 1
                activeFocusOnPress: true
                minimumValue: txtColCount.minimumValue
                maximumValue: txtColCount.maximumValue
                value: txtColCount.value
                anchors { left: txtColCount.right; leftMargin: idConstants.spacingNormalH
                          verticalCenter: parent.verticalCenter }
                onValueChanged: if (!inUpdate) txtColCount.value = value
            }
        }

        Item {
            id: rightPanel
            objectName: "rightPanel"
            // Wide enough for the longest of its texts.
            width: Math.max(80, 6 + Math.max(rbMono.implicitWidth, rbSideBySide.implicitWidth,
                                             rbFrameShift.implicitWidth, txtShift.implicitWidth))
            anchors { top: groupMovies.top; bottom: groupMovies.bottom; right: parent.right }
            ExclusiveGroup { id: splitGroup }
            Button {
                id: btnAdd
                text: "+"
                width: 25; height: 25
                x: 6; y: 6
                onClicked: dlgAddFiles.open()
            }
            Button {
                id: btnRemove
                text: "-"
                width: 25; height: 25
                x: 6
                anchors { top: btnAdd.bottom; topMargin: 6 }
                onClicked: if (gridView.currentIndex >= 0) dlgRemove.open()
            }
            RadioButton {
                id: rbMono
                objectName: "rbMono"
                text: "Mono"
                exclusiveGroup: splitGroup
                x: 6
                anchors { top: btnRemove.bottom; topMargin: 15 }
                onClicked: { idGUIController.setSplitType(0); chk16x9.checked = false }
            }
            RadioButton {
                id: rbSideBySide
                objectName: "rbSideBySide"
                text: "Side-by-side"
                exclusiveGroup: splitGroup
                x: 6
                anchors { top: rbMono.bottom; topMargin: 2 }
                onClicked: idGUIController.setSplitType(1)
            }
            RadioButton {
                id: rbFrameShift
                objectName: "rbFrameShift"
                text: "Frame shift"
                exclusiveGroup: splitGroup
                x: 6
                anchors { top: rbSideBySide.bottom; topMargin: 2 }
                onClicked: idGUIController.setSplitType(2)
            }
            SpinBox {
                id: txtShift
                objectName: "txtShift"
                minimumValue: 0
                maximumValue: 1000
                value: 10
                enabled: rbFrameShift.checked
                x: 6
                anchors { top: rbFrameShift.bottom; topMargin: 2 }
            }
        }
    }

    Item {
        id: bottomPanel
        height: 150
        anchors { left: parent.left; right: parent.right; bottom: buttonRow.top }
        GroupBox {
            title: "Output  movie"
            anchors { fill: parent; margins: idConstants.marginNormal }
            CheckBox {
                id: chk16x9
                objectName: "chk16x9"
                text: "Force 16:9 (TV) proportion"
                enabled: !rbMono.checked
                anchors { top: parent.top; left: parent.left; topMargin: idConstants.marginNormalV
                          leftMargin: idConstants.marginNormalH }
            }
            Label {
                id: lblHeight
                objectName: "lblHeight"
                text: "Mono frame height (px)"
                anchors { left: chk16x9.right; leftMargin: 100; verticalCenter: chk16x9.verticalCenter }
            }
            ComboBox {
                id: cbMonoHeight
                objectName: "cbMonoHeight"
                width: Math.max(60, implicitWidth)
                editable: true
                model: ["1080", "720", "480", "360", "240"]
                currentIndex: 1
                enabled: !chkNaturalSize.checked
                anchors { left: lblHeight.right; leftMargin: idConstants.spacingNormalH
                          verticalCenter: chk16x9.verticalCenter }
            }
            SpinBox {
                id: txtRepeat
                objectName: "txtRepeat"
                minimumValue: 1
                maximumValue: 1000
                value: 1
                enabled: chkRepeat.checked
                anchors { top: cbMonoHeight.bottom; topMargin: idConstants.spacingNormalV; right: cbMonoHeight.right }
            }
            CheckBox {
                id: chkRepeat
                objectName: "chkRepeat"
                text: "Repeat"
                anchors { right: txtRepeat.left; rightMargin: idConstants.spacingNormalH
                          verticalCenter: txtRepeat.verticalCenter }
            }
            CheckBox {
                id: chkNaturalSize
                objectName: "chkNaturalSize"
                text: "Natural size"
                anchors { left: parent.left; leftMargin: idConstants.marginNormalH
                          verticalCenter: txtRepeat.verticalCenter }
            }
            Button {
                id: btnBrowse
                objectName: "btnBrowse"
                text: "Browse..."
                anchors { top: txtRepeat.bottom; topMargin: idConstants.spacingNormalV; right: cbMonoHeight.right }
                // The dialog's first opening makes the window that takes the
                // folder; before that the folder is not applied.
                onClicked: {
                    var folder = idGUIController.BrowseFolder(txtFile.text)
                    dlgBrowseFile.folder = folder
                    dlgBrowseFile.open()
                    dlgBrowseFile.folder = folder
                }
            }
            Label {
                id: lblFile
                objectName: "lblFile"
                text: "File name"
                anchors { left: parent.left; leftMargin: idConstants.marginNormalH
                          verticalCenter: btnBrowse.verticalCenter }
            }
            TextField {
                id: txtFile
                objectName: "idTxtFile"
                width: 210
                readOnly: true
                placeholderText: "Merge file name"
                anchors { right: btnBrowse.left; rightMargin: idConstants.spacingNormalH
                          verticalCenter: btnBrowse.verticalCenter }
            }
            CheckBox {
                id: chkPlay
                text: "Play video after export"
                visible: false
                enabled: false
                anchors { top: txtFile.bottom; left: txtFile.left }
            }
        }
    }

    Item {
        id: buttonRow
        height: 40
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        // The reason of a failed run ends before the buttons: a long one
        // wraps, and shrinks until all of it fits the row.
        Text {
            id: idErrorLabel
            objectName: "idErrorLabel"
            color: "red"
            visible: false
            wrapMode: Text.Wrap
            fontSizeMode: Text.Fit
            minimumPixelSize: 8
            verticalAlignment: Text.AlignVCenter
            anchors { left: parent.left; leftMargin: idConstants.marginNormalH; right: btnPreview.left
                      rightMargin: idConstants.marginNormalH; top: parent.top; bottom: parent.bottom }
        }
        ProgressBar {
            id: idProgressBar
            objectName: "idProgressBar"
            width: 300
            minimumValue: 0
            maximumValue: 100
            visible: false
            anchors { left: parent.left; leftMargin: idConstants.marginNormalH; verticalCenter: parent.verticalCenter }
        }
        Button {
            id: btnClose
            objectName: "btnClose"
            text: "Close"
            anchors { right: parent.right; rightMargin: idConstants.marginNormalH; verticalCenter: parent.verticalCenter }
            onClicked: idGUIController.OnBtnClickedClose(appModel.cols, appModel.rows, root.splitType(), txtShift.value,
                                                         chk16x9.checked, chkNaturalSize.checked, cbMonoHeight.editText,
                                                         chkRepeat.checked, txtRepeat.value, chkPlay.checked, txtFile.text)
        }
        Button {
            id: btnMerge
            objectName: "btnMerge"
            text: "Merge"
            isDefault: true
            anchors { right: btnClose.left; rightMargin: idConstants.marginNormalH; verticalCenter: parent.verticalCenter }
            onClicked: root.merge(false)
        }
        Button {
            id: btnPreview
            objectName: "btnPreview"
            text: "Preview"
            anchors { right: btnMerge.left; rightMargin: idConstants.marginNormalH; verticalCenter: parent.verticalCenter }
            onClicked: root.merge(true)
        }
    }

    FileDialog {
        id: dlgOpenFile
        title: "Open movie file"
        selectMultiple: false
        nameFilters: ["All supported files (*.mov *.mp4 *.avi *.jpg)", "Video files (*.mov *.mp4 *.avi)", "JPG files (*.jpg)"]
        onAccepted: root.setMovie(gridView.currentIndex, fileUrl)
    }
    FileDialog {
        id: dlgAddFiles
        title: "Open movie files"
        selectMultiple: true
        nameFilters: dlgOpenFile.nameFilters
        onAccepted: root.addMovies(fileUrls)
    }
    FileDialog {
        id: dlgBrowseFile
        title: "Save movie as"
        selectExisting: false
        nameFilters: ["MOV files (*.mov)"]
        // The field shows the chosen file's path, its leading "/" kept.
        onAccepted: txtFile.text = decodeURIComponent(fileUrl.toString().replace(/^file:\/\//, ""))
    }
    MessageDialog {
        id: dlgRemove
        title: "Remove movie"
        icon: StandardIcon.Question
        text: "Are you sure you want to remove selected movie from result video?"
        standardButtons: StandardButton.Yes | StandardButton.No
        onYes: root.clear(gridView.currentIndex)
    }

    Component {
        id: appDelegate
        Item {
            id: cell
            width: idConstants.widthMovie
            height: idConstants.heightMovie
            readonly property bool empty: fileName === idConstants.iconMovie

            Image {
                id: picture
                width: idConstants.widthVideo
                height: idConstants.heightVideo
                anchors.centerIn: parent
                source: idConstants.iconMovie
                fillMode: cell.empty ? Image.Pad : Image.PreserveAspectFit
                onStatusChanged: {
                    if (status === Image.Error)
                        errorText.visible = true
                    else if (status === Image.Ready)
                        visible = true
                }
                onSourceChanged: if (source.toString().length === 0) root.clear(index)
            }
            Video {
                id: video
                width: idConstants.widthVideo
                height: idConstants.heightVideo
                anchors.centerIn: parent
                volume: 0
                source: fileName
                onStatusChanged: showStatus(status)
                // What the cell shows for the state of its movie.
                function showStatus(mediaStatus) {
                    if (mediaStatus === MediaPlayer.Loaded) {
                        picture.visible = false
                        seek(duration / 2)
                        play()
                        pauseTimer.start()
                    } else if (mediaStatus === MediaPlayer.NoMedia) {
                        picture.visible = true
                    } else if (mediaStatus === MediaPlayer.InvalidMedia) {
                        var text = fileName.toString()
                        var ext = text.substring(text.lastIndexOf(".") + 1)
                        if (cell.empty)
                            picture.source = idConstants.iconMovie
                        else if (ext === "bmp" || ext === "jpg" || ext === "jpeg")
                            picture.source = fileName
                        else {
                            picture.visible = false
                            errorText.visible = true
                        }
                    }
                }
                Timer {
                    id: pauseTimer
                    interval: 50
                    repeat: false
                    onTriggered: video.pause()
                }
            }
            Text {
                text: name
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
            }
            Text {
                id: errorText
                text: "Preview is not available"
                visible: false
                anchors.centerIn: parent
            }
            MouseArea {
                anchors.fill: parent
                onClicked: gridView.currentIndex = index
                onDoubleClicked: { gridView.currentIndex = index; dlgOpenFile.open() }
            }
            DropArea {
                anchors.fill: parent
                keys: ["text/uri-list"]
                onEntered: {
                    drag.accepted = drag.hasUrls && /\.(mov|jpg|bmp)$/i.test(drag.urls[0].toString())
                }
                onDropped: {
                    if (drop.hasUrls && (drop.proposedAction === Qt.MoveAction || drop.proposedAction === Qt.CopyAction)) {
                        root.setMovie(index, drop.urls[0])
                        drop.acceptProposedAction()
                    }
                }
            }
        }
    }
}
