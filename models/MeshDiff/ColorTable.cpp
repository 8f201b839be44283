/*
 * Turns a signed value into a colour by sampling the middle pixel row of a scale image held in Qt
 * resources. SetType picks the image through the table of paths and loads it; GetColor then reads
 * from that image. Zero sits at the centre column, and the negative and positive sides are
 * stretched separately, by the minimum and the maximum. Without a loaded image the result is
 * opaque black.
 */
#include "ColorTable.h"

#include <QFile>

// Stays outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void InitScaleResources() { Q_INIT_RESOURCE(MeshDiffScales); }

namespace meshdiff {

namespace {

struct TableEntry {
    const char* name;
    const char* path;
};

// The type is the row index, so the order must match the case numbers in GetLabelColor and the
// bound in EntryOf.
const TableEntry kTables[] = {
    {"Unknown set", ""},
    {"Blue-White-Orange-Red", ":/Scales/BlueWhiteOrangeRed_labelbar.png"},
    {"Blue-Grey-Orange-Red", ":/Scales/BlueGreyOrangeRed_labelbar2.png"},
    {"Blue-Grey-Red", ":/Scales/Blue_Grey_Red_labelbar2.png"},
    {"GMT Polar", ":/Scales/GMT_polar_labelbar.png"},
    {"MPL seismic", ":/Scales/MPL_seismic_labelbar.png"},
    {"MPL seismic Grey", ":/Scales/MPL_seismic_grey.png"},
    {"Blue-Green-White-Yellow-Red", ":/Scales/BlueGreenWhiteYellowRed.png"},
    {"Anomaly Color Table", ":/Scales/Anomaly_Color_Table3.png"},
    {"Temp Diff Color Table", ":/Scales/temp_diff_18lev_labelbar2.png"},
    {"MeshLab Jet", ":/Scales/MeshLabJet.png"},
};

const TableEntry& EntryOf(ColorTableType type) { return kTables[type >= 1 && type <= 10 ? type : 0]; }

}  // namespace

std::string GetColorTableName(ColorTableType type) { return EntryOf(type).name; }

std::string GetColorTableImagePath(ColorTableType type) { return EntryOf(type).path; }

CColorTable::CColorTable(ColorTableType type, double min, double max, double sensitivity)
    : m_min(min), m_max(max), m_sensitivity(sensitivity), m_valid(min <= max)
{
    if (m_valid)
        SetType(type);
}

bool CColorTable::SetType(ColorTableType type)
{
    // The same type again does not reload, even if its image failed to load before.
    if (type != m_type) {
        static const bool resources = (InitScaleResources(), true);
        (void)resources;
        m_type = type;
        const std::string path = GetColorTableImagePath(type);
        m_image.reset();
        if (!path.empty()) {
            auto image = std::make_unique<QImage>(QString::fromStdString(path));
            if (!image->isNull())
                m_image = std::move(image);
        }
    }
    m_valid = m_image != nullptr;
    return m_valid;
}

// A negative or NaN value switches the neutral band around zero off and returns false.
bool CColorTable::SetSensitivity(double value)
{
    if (value >= 0) {
        m_sensitivity = value;
        return true;
    }
    m_sensitivity = 0;
    return false;
}

RGBA CColorTable::GetColor(double value) const
{
    if (!m_valid || !m_image)
        return RGBA{0, 0, 0, 1};
    if (value < m_min)
        value = m_min;
    if (value > m_max)
        value = m_max;
    const int width = m_image->width();
    const int row = m_image->height() / 2;
    const int half = width / 2;
    double column = half;
    if (!(m_sensitivity > 0 && -m_sensitivity <= value && value <= m_sensitivity)) {
        if (value < 0) {
            double t = value / m_min;
            if (!(t > 0))
                t = 0;
            column = half - half * t;
        } else {
            // With range -2 to 4 and width 200, value 1 gives t = 0.25 and column 125, while -1
            // gives column 50. A maximum of 0 makes 0/0, which the negated test below turns into
            // the centre.
            double t = value / m_max;
            if (!(t > 0))
                t = 0;
            column = half * t + half;
        }
    }
    int c = static_cast<int>(column);
    // A value at the maximum gives column 200 of 200, one past the last pixel.
    if (c >= width)
        c = width - 1;
    if (c < 0)
        c = 0;
    return GetPixelColor(c, row);
}

RGBA CColorTable::GetPixelColor(int column, int row) const
{
    const QRgb pixel = m_image->pixel(column, row);
    return RGBA{qRed(pixel) / 255.0, qGreen(pixel) / 255.0, qBlue(pixel) / 255.0, 1.0};
}

RGBA CColorTable::GetLabelColor() const
{
    switch (m_type) {
    case 6:
    case 9:
        return RGBA{0.1, 0.7, 0.7, 1};
    case 1:
    case 2:
    case 4:
    case 5:
    case 7:
    case 10:
        return RGBA{0.5, 0.5, 0.5, 1};
    // Types 3 and 8, and those outside the table, get white.
    default:
        return RGBA{1, 1, 1, 1};
    }
}

}  // namespace meshdiff
