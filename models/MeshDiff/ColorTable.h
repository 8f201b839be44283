// The ten named colour tables: a signed distance picks a column of a table
// image's middle row, zero in the middle, with a dead zone around zero.
#pragma once

#include <QImage>

#include <memory>
#include <string>

namespace meshdiff {

struct RGBA {
    double r = 0, g = 0, b = 0, a = 0;
};

using ColorTableType = int;

std::string GetColorTableName(ColorTableType type);
std::string GetColorTableImagePath(ColorTableType type);

class CColorTable {
public:
    CColorTable(ColorTableType type, double min, double max, double sensitivity);

    bool SetType(ColorTableType type);
    ColorTableType GetType() const { return m_type; }
    void SetMin(double value) { m_min = value; }
    void SetMax(double value) { m_max = value; }
    bool SetSensitivity(double value);
    bool IsValid() const { return m_valid; }

    RGBA GetColor(double value) const;
    RGBA GetPixelColor(int column, int row) const;
    RGBA GetLabelColor() const;

private:
    ColorTableType m_type = 0;
    double m_min = 0;
    double m_max = 0;
    double m_sensitivity = 0;
    bool m_valid = false;
    std::unique_ptr<QImage> m_image;
};

}  // namespace meshdiff
