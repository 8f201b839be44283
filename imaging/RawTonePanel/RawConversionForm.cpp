/*
 * Builds the form with which a user sets a converter's parameters. Which rows appear depends on
 * the interfaces the converter answers and on the custom processor: gamma comes first, then the
 * colour space, the level rows and the table's curve. Each control takes its start position from
 * the converter and is connected for writing back after that, so opening the form changes nothing.
 * The handlers share one weak reference to the converter, and with a processor present the
 * registered controls are disabled together while the colour space is not 0.
 */
#include "RawConversionForm.h"

#include "LutWidget.h"

#include <vk/ICustomRawProcessor.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace rawpanel {

// The order is that of the combo box, and the first entry is also the one shown for a converter
// whose space is not listed.
const ColourSpaceEntry kColourSpaces[5] = {
    {"RGB", vk::RAW_COLORSPACE_RGB}, {"YCbCr", vk::RAW_COLORSPACE_YCBCR}, {"HSV", vk::RAW_COLORSPACE_HSV},
    {"HSL", vk::RAW_COLORSPACE_HSL}, {"Luv", vk::RAW_COLORSPACE_LUV},
};

// Sliders hold whole steps and the division gives the value to show: 1250 with divisor 100 reads
// "12.5".
QString OneDecimal(int v, int divisor) { return QString::number(static_cast<double>(v) / divisor, 'f', 1); }

const char* const kGpuNote = "When using GPU, this parameter is used only for RGB space";

// The list mixes sliders with their labels. All are switched, but the explaining tooltip goes to
// sliders alone and is cleared when they are enabled again. Entries whose widget has been deleted
// read as null and are skipped, so the list may outlive a form.
void SetRestrictedControlsEnabled(const RestrictedControls& controls, bool enable)
{
    for (const QPointer<QWidget>& control : controls) {
        if (control.isNull())
            continue;
        control->setEnabled(enable);
        if (qobject_cast<QSlider*>(control.data()) != nullptr)
            control->setToolTip(enable ? QString() : QString(kGpuNote));
    }
}

namespace {

using Target = std::shared_ptr<qvl::WeakRef<vk::IGammaRawConverterAlgorithm>>;

// Runs `fn` on the converter's face I when the converter still lives and
// answers it.
template <class I, class Fn>
void WithFace(const Target& target, Fn fn)
{
    // The lock holds a strong reference for the length of the call, so the converter cannot vanish
    // while fn runs.
    qvl::Ref<vk::IGammaRawConverterAlgorithm> converter = target->Lock();
    if (qvl::Ref<I> face = qvl::QueryRef<I>(converter.Get()))
        fn(face.Get());
}

template <class I>
bool Answers(vk::IGammaRawConverterAlgorithm* converter)
{
    return static_cast<bool>(qvl::QueryRef<I>(converter));
}

// Describes one slider row. Positions are whole numbers, and initial, label and changed each
// convert between them and the converter's unit, so the three have to agree on the scale.
struct SliderRow {
    const char* text;
    int lowest, highest;
    std::function<bool(int*)> initial;  // false: the range decides
    std::function<QString(int)> label;
    std::function<void(int)> changed;
};

// The widgets are made without a parent; adding them to the grid gives them to the widget it lays
// out. valueLabel hands the label back for further styling, and a list passed as restricted
// receives all three widgets of the row.
QSlider* AddSlider(QGridLayout* grid, int row, const SliderRow& spec, QLabel** valueLabel = nullptr,
                   RestrictedControls* restricted = nullptr)
{
    auto* name = new QLabel(spec.text);
    grid->addWidget(name, row, 0);
    auto* slider = new QSlider;
    grid->addWidget(slider, row, 1);
    // The range has to precede the position, because QSlider bounds a position at once: a gamma
    // position of 220 would become 99 in the default range of 0 to 99.
    slider->setMinimum(spec.lowest);
    slider->setMaximum(spec.highest);
    auto* value = new QLabel;
    // The label follows the slider from before the first position, so that a
    // position equal to the one the range left shows no text yet.
    QObject::connect(slider, &QSlider::valueChanged, value,
                     [value, label = spec.label](int v) { value->setText(label(v)); });
    grid->addWidget(value, row, 2);
    int initial = 0;
    if (spec.initial(&initial))
        slider->setValue(initial);
    slider->setOrientation(Qt::Horizontal);
    // Connected after setValue, so the start position is not sent to the converter. If the slider
    // had to bound it, the converter keeps its own value until the user moves the slider.
    QObject::connect(slider, &QSlider::valueChanged, slider, spec.changed);
    if (valueLabel != nullptr)
        *valueLabel = value;
    if (restricted != nullptr) {
        restricted->push_back(slider);
        restricted->push_back(value);
        restricted->push_back(name);
    }
    return slider;
}

// A getter of a face I as the initial position of a row; 0 when it fails.
template <class I, class Get>
std::function<bool(int*)> Initial(vk::IGammaRawConverterAlgorithm* converter, Get get)
{
    // This reference is strong, but the function holding it goes with the row description, a
    // temporary of the AddSlider call. The handlers that live on use the weak target instead.
    qvl::Ref<I> face = qvl::QueryRef<I>(converter);
    return [face, get](int* out) {
        if (!face)
            return false;
        *out = get(face.Get());
        // True whenever the face exists, whatever the getter returned. A 0 below the range is
        // bounded by the slider, so a depth of 0 bits shows as position 2.
        return true;
    };
}

std::function<QString(int)> Decimals(int divisor)
{
    return [divisor](int v) { return OneDecimal(v, divisor); };
}

QString Decimal(int v) { return QString::number(v); }

// Black and white level, bits, automatic contrast, the equalisation's limit
// and size, contrast and the tone curves, from `row` on.
void AddLevelRows(QGridLayout* grid, int& row, vk::IGammaRawConverterAlgorithm* converter, const Target& target,
                  bool autoContrast, RestrictedControls* registered);

}  // namespace

// The form is returned without a parent, so it belongs to the caller. When no list is passed, one
// is made here.
QWidget* BuildRawConversionForm(vk::IGammaRawConverterAlgorithm* converter, qvl::IObject* processor,
                                std::shared_ptr<RestrictedControls> restricted)
{
    if (!restricted)
        restricted = std::make_shared<RestrictedControls>();
    // Used just while the rows are built; the colour space handler, which outlives this call,
    // holds the shared pointer.
    RestrictedControls* registered = restricted.get();
    // Shared by the handlers, so that an open form does not keep the converter alive.
    auto target = std::make_shared<qvl::WeakRef<vk::IGammaRawConverterAlgorithm>>(converter);
    auto* form = new QWidget;
    form->setObjectName("RawConversion");
    auto* outer = new QVBoxLayout(form);
    outer->setSpacing(0);
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame, 0);
    auto* grid = new QGridLayout(frame);

    using namespace vk;
    // Positions are hundredths: gamma 2.2 gives 220, reads "2.2" and is written back as 220 /
    // 100.0. No list is passed, so this row stays enabled in every colour space.
    AddSlider(grid, 0,
              {"Gamma", 100, 500,
               Initial<IGammaRawConverterAlgorithm>(converter,
                                                    [](IGammaRawConverterAlgorithm* f) {
                                                        double gamma = 0.0;
                                                        f->GetGamma(&gamma);
                                                        return static_cast<int>(gamma * 100.0);
                                                    }),
               Decimals(100), [target](int v) {
                   WithFace<IGammaRawConverterAlgorithm>(
                       target, [v](IGammaRawConverterAlgorithm* f) { f->SetGamma(v / 100.0); });
               }});
    int row = 1;
    // Stays 0 for a converter without a colour plane, and then nothing is disabled at the end.
    int rememberedSpace = 0;

    if (Answers<IColorPlaneBasedConverterAlgorithm>(converter)) {
        grid->addWidget(new QLabel("Target color space"), row, 0);
        auto* spaces = new QComboBox;
        grid->addWidget(spaces, row, 1);
        for (const ColourSpaceEntry& entry : kColourSpaces)
            spaces->addItem(entry.text, entry.value);
        int current = 0;
        qvl::QueryRef<IColorPlaneBasedConverterAlgorithm>(converter)->GetTargetColorSpace(&current);
        // Searched by the value stored with each item, not by its text. An unlisted space selects
        // the first entry and is remembered as 0; the signal is connected further down, so the
        // converter is not written to.
        const int index = spaces->findData(current, Qt::UserRole, Qt::MatchExactly);
        spaces->setCurrentIndex(index < 0 ? 0 : index);
        rememberedSpace = index < 0 ? 0 : current;
        // held keeps the processor referenced as long as the combo box lives, and without a
        // processor the controls stay enabled. The list is still empty here; sharing it lets the
        // handler see the controls that later rows add.
        QObject::connect(spaces, QOverload<int>::of(&QComboBox::currentIndexChanged), spaces,
                         [target, spaces, restricted, held = qvl::Ref<qvl::IObject>(processor)](int index) {
                             if (index < 0)
                                 return;
                             const int value = spaces->itemData(index, Qt::UserRole).toInt();
                             WithFace<IColorPlaneBasedConverterAlgorithm>(
                                 target,
                                 [value](IColorPlaneBasedConverterAlgorithm* f) { f->SetTargetColorSpace(value); });
                             if (held)
                                 SetRestrictedControlsEnabled(*restricted, value == 0);
                         });
        ++row;
    }

    // A processor that leaves the conversion to the converter honours the
    // gamma and the colour space alone.
    const bool converts =
        processor == nullptr || static_cast<bool>(qvl::QueryRef<rawprocessors::IRaw16Processor4>(processor));
    // row goes in by reference and comes back as the next free row, where the curve is placed.
    if (converts)
        AddLevelRows(grid, row, converter, target, processor == nullptr, registered);
    // Spans the three columns that name, slider and value take up in the other rows.
    if (qvl::Ref<ILutConverterAlgorithm> lut = qvl::QueryRef<ILutConverterAlgorithm>(converter))
        grid->addWidget(new CLutWidget(lut.Get()), row, 0, 1, 3);
    // Comes last because the level rows fill the list as they are made. This covers the space the
    // form opens with; the combo box handler covers later changes.
    if (processor != nullptr && rememberedSpace != 0)
        SetRestrictedControlsEnabled(*restricted, false);
    return form;
}

namespace {

// row advances just for rows that are built, so an interface the converter lacks leaves no gap in
// the grid.
void AddLevelRows(QGridLayout* grid, int& row, vk::IGammaRawConverterAlgorithm* converter, const Target& target,
                  bool autoContrast, RestrictedControls* registered)
{
    using namespace vk;
    // Decides how the black level is written and whether there is a white level row at all.
    const bool fractions = Answers<IGammaRawConverterAlgorithm1>(converter);
    AddSlider(grid, row++,
              {"Black level", 0, 5000,
               Initial<IGammaRawConverterAlgorithm>(converter,
                                                    [](IGammaRawConverterAlgorithm* f) {
                                                        int percent = 0;
                                                        f->GetBlackPoint(&percent);
                                                        return percent * 100;
                                                    }),
               Decimals(100),
               [target, fractions](int v) {
                   // Positions are hundredths of a percent. Position 1250 is 12.5 percent, written
                   // as the fraction 0.125 here, while the other branch passes whole percent and
                   // writes 12.
                   if (fractions)
                       WithFace<IGammaRawConverterAlgorithm1>(target, [v](IGammaRawConverterAlgorithm1* f) {
                           f->SetBlackPointFraction((v / 100.0) / 100.0);
                       });
                   else
                       WithFace<IGammaRawConverterAlgorithm>(target, [v](IGammaRawConverterAlgorithm* f) {
                           f->SetBlackPoint(static_cast<int>(v / 100.0));
                       });
               }},
              nullptr, registered);

    if (fractions) {
        QLabel* value = nullptr;
        const int highest = 10000;
        // White 1.0 gives position 10000, labelled "100" without a decimal; position 7550 reads
        // "75.5" and is written as 0.755.
        AddSlider(grid, row++,
                  {"White level", 5000, highest,
                   Initial<IGammaRawConverterAlgorithm1>(converter,
                                                         [](IGammaRawConverterAlgorithm1* f) {
                                                             double white = 0.0;
                                                             f->GetWhitePoint(&white);
                                                             return static_cast<int>(white * 100.0 * 100.0);
                                                         }),
                   [highest](int v) { return v == highest ? QString("100") : OneDecimal(v, 100); },
                   [target](int v) {
                       WithFace<IGammaRawConverterAlgorithm1>(
                           target, [v](IGammaRawConverterAlgorithm1* f) { f->SetWhitePoint((v / 100.0) / 100.0); });
                   }},
                  &value, registered);
        // The label is empty while the slider rests where its range left it, so a minimum width
        // taken from "50.0" plus 5 pixels holds the column open.
        value->setMinimumWidth(QFontMetrics(value->font()).horizontalAdvance("50.0") + 5);
    }

    // Written unscaled. The curve reads the same depth for its horizontal scale: 12 bits make 4095
    // the largest input.
    AddSlider(grid, row++,
              {"Bits", 2, 16,
               Initial<IRawConverterAlgorithm1>(converter,
                                                [](IRawConverterAlgorithm1* f) {
                                                    int bits = 0;
                                                    f->GetBits(&bits);
                                                    return bits;
                                                }),
               Decimal,
               [target](int v) {
                   WithFace<IRawConverterAlgorithm1>(target, [v](IRawConverterAlgorithm1* f) { f->SetBits(v); });
               }},
              nullptr, registered);

    if (autoContrast && Answers<IAutoContrastConverterAlgorithm>(converter)) {
        grid->addWidget(new QLabel("Auto Contrast"), row, 0);
        auto* box = new QCheckBox;
        bool on = false;
        qvl::QueryRef<IAutoContrastConverterAlgorithm>(converter)->GetAutoContrast(&on);
        // Set before the connection, so showing the state does not write it back. The box needs no
        // place in the list: it exists without a processor, and controls are disabled just with
        // one.
        box->setChecked(on);
        QObject::connect(box, &QCheckBox::toggled, box, [target](bool checked) {
            WithFace<IAutoContrastConverterAlgorithm>(
                target, [checked](IAutoContrastConverterAlgorithm* f) { f->SetAutoContrast(checked); });
        });
        grid->addWidget(box, row++, 1);
    }

    if (Answers<ICLAHEConverterAlgorithm>(converter)) {
        // The rows differ in text, range and accessors, so member pointers drive one loop. The
        // lambdas copy those pointers, because this table is gone when the block ends while the
        // handlers live on.
        const struct {
            const char* text;
            int lowest, highest;
            int (ICLAHEConverterAlgorithm::*get)(int*);
            int (ICLAHEConverterAlgorithm::*set)(int);
        } clahe[] = {{"Limit", 2, 100, &ICLAHEConverterAlgorithm::GetLimit, &ICLAHEConverterAlgorithm::SetLimit},
                     {"Size", 4, 40, &ICLAHEConverterAlgorithm::GetSize, &ICLAHEConverterAlgorithm::SetSize}};
        // No list is passed, so these sliders stay enabled whatever the colour space.
        for (const auto& c : clahe)
            AddSlider(grid, row++,
                      {c.text, c.lowest, c.highest,
                       Initial<ICLAHEConverterAlgorithm>(converter,
                                                         [get = c.get](ICLAHEConverterAlgorithm* f) {
                                                             int value = 0;
                                                             (f->*get)(&value);
                                                             return value;
                                                         }),
                       Decimal, [target, set = c.set](int v) {
                           WithFace<ICLAHEConverterAlgorithm>(target,
                                                              [v, set](ICLAHEConverterAlgorithm* f) { (f->*set)(v); });
                       }});
    }

    // Positions are thousandths, so the range of 0 to 100 covers a contrast of 0 to 0.1.
    if (Answers<IGammaContrastRAWConverterAlgorithm>(converter))
        AddSlider(grid, row++,
                  {"Contrast", 0, 100,
                   Initial<IGammaContrastRAWConverterAlgorithm>(converter,
                                                                [](IGammaContrastRAWConverterAlgorithm* f) {
                                                                    double contrast = 0.0;
                                                                    f->GetContrast(&contrast);
                                                                    return static_cast<int>(contrast * 1000.0);
                                                                }),
                   Decimals(1000),
                   [target](int v) {
                       WithFace<IGammaContrastRAWConverterAlgorithm>(
                           target, [v](IGammaContrastRAWConverterAlgorithm* f) { f->SetContrast(v / 1000.0); });
                   }},
                  nullptr, registered);

    if (Answers<IGammaCurvesRAWConverterAlgorithm>(converter)) {
        using Curves = IGammaCurvesRAWConverterAlgorithm;
        const struct {
            const char* text;
            int (Curves::*get)(double*);
            int (Curves::*set)(double);
        } curves[] = {{"Highlights", &Curves::GetHighlights, &Curves::SetHighlights},
                      {"Midtones", &Curves::GetMidtones, &Curves::SetMidtones},
                      {"Shadows", &Curves::GetShadows, &Curves::SetShadows}};
        // Thousandths around zero: -500 to 500 stands for shifts of -0.5 to 0.5. The slider
        // already rests at 0 once its range is set, so a shift of 0 shows no text until it is
        // moved.
        for (const auto& curve : curves)
            AddSlider(grid, row++,
                      {curve.text, -500, 500,
                       Initial<Curves>(converter,
                                       [get = curve.get](Curves* f) {
                                           double shift = 0.0;
                                           (f->*get)(&shift);
                                           return static_cast<int>(shift * 1000.0);
                                       }),
                       Decimals(1000),
                       [target, set = curve.set](int v) {
                           WithFace<Curves>(target, [v, set](Curves* f) { (f->*set)(v / 1000.0); });
                       }},
                      nullptr, registered);
    }
}

}  // namespace

}  // namespace rawpanel
