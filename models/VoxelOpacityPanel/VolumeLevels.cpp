/*
 * Converts the panel's four levels between their three forms: the opacity table, the slider
 * positions and labels, and the property record kept with a volume layer. LevelSliders() is the
 * single table behind the labels and the record; its member pointers let WriteLevels() and
 * ReadLevels() loop over the levels without naming them.
 */
#include "VolumeLevels.h"

#include "OSGUtils.h"
#include "Spline.h"

#include <osg/ValueObject>
#include <osgVolume/Property>

#include <cmath>
#include <cstdio>

namespace voxelopacity {

namespace {

const char* const kLayerRecord = "VolumeLayerProperties";
const char* const kAlphaRecord = "VolumeAlphaProperties";

}  // namespace

std::vector<float> ComputeLut(const VolumeLevels& levels, int size)
{
    // The order of the points is free, as the spline sorts them. The ends stay at 0 and 1 while
    // the shifts move the three inner points up or down.
    CSpline spline;
    spline.AddPoint(0.0, 0.0);
    spline.AddPoint(1.0, 1.0);
    spline.AddPoint(0.25, 0.25 + levels.shadowsShift);
    spline.AddPoint(0.5, 0.5 + levels.midtonesShift);
    spline.AddPoint(0.75, 0.75 + levels.highlightsShift);
    std::vector<float> table(size > 0 ? size : 0);
    for (int i = 0; i < size; ++i) {
        // The offset slides the curve to the right: with an offset of 0.1 the entry at 0.3 takes
        // the curve's value at 0.2. Inputs below 0 are held at 0, where the curve is 0. A single
        // entry uses 0, which avoids dividing by zero.
        double u = (size > 1 ? double(i) / double(size - 1) : 0.0) - levels.offset;
        if (u < 0.0)
            u = 0.0;
        table[i] = static_cast<float>(spline.Evaluate(u));
    }
    return table;
}

const std::vector<LevelSlider>& LevelSliders()
{
    // The ranges keep each inner point between 0 and 1: Shadows runs from 0.25 - 0.25 to 0.25 +
    // 0.75. The keys are the names stored in the record, so renaming one makes levels saved
    // earlier unreadable.
    static const std::vector<LevelSlider> sliders = {
        {"Shadows", "ShadowsShift", -250, 750, 10, 1000.0, 0.25, 2, &VolumeLevels::shadowsShift},
        {"Midtones", "MidtonesShift", -500, 500, 10, 1000.0, 0.5, 2, &VolumeLevels::midtonesShift},
        {"Highlights", "HighlightsShift", -750, 250, 10, 1000.0, 0.75, 2, &VolumeLevels::highlightsShift},
        {"Offset", "Offset", 0, 100, 1, 100.0, 0.0, 1, &VolumeLevels::offset},
    };
    return sliders;
}

// Halves go up for either sign: 2.5 gives 3 and -2.5 gives -2.
int RoundHalfUp(double x) { return static_cast<int>(std::floor(x + 0.5)); }

// Rounding matters: 0.29 * 100 comes out just below 29 in double precision, and truncation would
// give 28.
int SliderPosition(const LevelSlider& slider, double value) { return RoundHalfUp(value * slider.scale); }

std::string LevelLabelForValue(const LevelSlider& slider, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", slider.decimals, value + slider.labelOffset);
    return text;
}

std::string LevelLabel(const LevelSlider& slider, int position)
{
    // Midtones at position 100 is a shift of 0.1, shown as 0.1 + 0.5 = "0.60": the height of the
    // point, not the shift.
    return LevelLabelForValue(slider, position / slider.scale);
}

osg::ref_ptr<osgVolume::CompositeProperty> WriteLevels(osgVolume::Property* layerProperty, const VolumeLevels& levels)
{
    osg::ref_ptr<osgVolume::CompositeProperty> record = meshdiff::CastToCompositeProperty(layerProperty);
    // May return a different object from the one passed in, so the caller has to keep the result.
    if (!record || record->getName() != kLayerRecord) {
        record = new osgVolume::CompositeProperty;
        record->setName(kLayerRecord);
    }
    osg::ref_ptr<osgVolume::CompositeProperty> alpha = new osgVolume::CompositeProperty;
    alpha->setName(kAlphaRecord);
    for (const LevelSlider& slider : LevelSliders()) {
        const std::string name = slider.key;
        osg::ref_ptr<osgVolume::Property> value = new osgVolume::Property;
        value->setName(name);
        // The name serves both as the property's name and as the key of its value; ReadLevels()
        // looks the value up by the property's name, so the two must agree.
        value->setUserValue(name, levels.*slider.level);
        alpha->addProperty(value.get());
    }
    // An existing alpha record is replaced at its index, so repeated writes do not pile up copies.
    const unsigned index = meshdiff::FindVolumeAlphaPropertiesIndex(record.get());
    if (index != meshdiff::kNoVolumeAlphaProperties)
        record->setProperty(index, alpha.get());
    else
        record->addProperty(alpha.get());
    return record;
}

void ReadLevels(const osgVolume::Property* layerProperty, VolumeLevels& levels)
{
    // Levels that the record lacks keep the value the caller passed in, so fill in defaults first.
    // A null property fails the cast and changes nothing.
    const auto* record = dynamic_cast<const osgVolume::CompositeProperty*>(layerProperty);
    if (record == nullptr || record->getName() != kLayerRecord)
        return;
    for (unsigned i = 0; i < record->getNumProperties(); ++i) {
        const auto* alpha = dynamic_cast<const osgVolume::CompositeProperty*>(record->getProperty(i));
        if (alpha == nullptr || !meshdiff::IsVolumeAlphaPropertiesName(alpha->getName()))
            continue;
        for (unsigned j = 0; j < alpha->getNumProperties(); ++j) {
            const osgVolume::Property* child = alpha->getProperty(j);
            const std::string& name = child->getName();
            const auto* container = child->getUserDataContainer();
            // Only values stored as double are accepted; a number of another type is skipped.
            const auto* value = container != nullptr
                                    ? dynamic_cast<const osg::DoubleValueObject*>(container->getUserObject(name))
                                    : nullptr;
            if (value == nullptr)
                continue;
            for (const LevelSlider& slider : LevelSliders())
                if (name == slider.key)
                    levels.*slider.level = value->getValue();
        }
    }
}

}  // namespace voxelopacity
