// Sizes and colours of the merge panel; lengths are scaled for the screen.
import QtQuick 2.1

Item {
    property real fDPIScalingX: 1.0
    property real fDPIScalingY: 1.0

    readonly property int widthMovieCell: Math.round(210 * fDPIScalingX)
    readonly property int heightMovieCell: Math.round(210 * fDPIScalingY)
    readonly property int widthMovie: Math.round(200 * fDPIScalingX)
    readonly property int heightMovie: Math.round(200 * fDPIScalingY)
    readonly property int widthVideo: Math.round(200 * fDPIScalingX)
    readonly property int heightVideo: Math.round(200 * fDPIScalingY)
    readonly property string iconMovie: "qrc:Resources/Icons/MovieIcon.png"
    readonly property int marginNormal: Math.round(8 * fDPIScalingX)
    readonly property int marginNormalH: Math.round(10 * fDPIScalingX)
    readonly property int marginNormalV: Math.round(8 * fDPIScalingY)
    readonly property int spacingNormalH: Math.round(10 * fDPIScalingX)
    readonly property int spacingNormalV: Math.round(8 * fDPIScalingY)
    readonly property color clAlmostWhite: "#f0f0f0"
}
