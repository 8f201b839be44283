// The four levels of the volume opacity curve, the lookup table sampled from
// them, the slider mapping of each level and the property record that keeps
// the levels with the volume layer.
#pragma once

#include <osg/ref_ptr>

#include <string>
#include <vector>

namespace osgVolume {
class Property;
class CompositeProperty;
}  // namespace osgVolume

namespace voxelopacity {

struct VolumeLevels {
    double shadowsShift = 0.0;
    double midtonesShift = 0.0;
    double highlightsShift = 0.0;
    double offset = 0.0;
};

// The curve through (0, 0), (0.25, 0.25 + shadows), (0.5, 0.5 + midtones),
// (0.75, 0.75 + highlights) and (1, 1), shifted right by the offset and
// sampled at i / (size - 1); entries are not clamped.
std::vector<float> ComputeLut(const VolumeLevels& levels, int size);

// One slider row: its range, step, how a value maps to a position and back,
// and the text of its value label.
struct LevelSlider {
    const char* name;
    const char* key;  // the property and user value that keep the level
    int lowest;
    int highest;
    int step;
    double scale;        // positions per unit of value
    double labelOffset;  // the curve point's input, added to the value for the label
    int decimals;
    double VolumeLevels::*level;
};
const std::vector<LevelSlider>& LevelSliders();
// Nearest integer with halves going up.
int RoundHalfUp(double x);
int SliderPosition(const LevelSlider& slider, double value);
std::string LevelLabel(const LevelSlider& slider, int position);
std::string LevelLabelForValue(const LevelSlider& slider, double value);

// The layer record with the levels written into it: the given property when
// it is the "VolumeLayerProperties" composite (changed in place), else a new
// record. Other children of the record stay as they are.
osg::ref_ptr<osgVolume::CompositeProperty> WriteLevels(osgVolume::Property* layerProperty, const VolumeLevels& levels);
// Copies the levels found in the record into levels; other levels keep
// their values.
void ReadLevels(const osgVolume::Property* layerProperty, VolumeLevels& levels);

}  // namespace voxelopacity
