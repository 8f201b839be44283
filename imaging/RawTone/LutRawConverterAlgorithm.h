// The base of the four table converters: the parameters behind one
// reader-writer lock, the table built from them, its application in a
// colour plane, and automatic contrast for the converters that offer it.
//
// A table is never changed in place: every change builds a new table and
// swaps it in under the exclusive lock, and a conversion maps with the table
// it took under the shared lock, so a setter on the GUI thread and any
// number of conversions never meet inside one table.
#pragma once

#include "AutoContrast.h"
#include "SimpleRawConverterAlgorithm.h"

#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace rawtone {

template <class F>
class CLutRawConverterAlgorithm : public CSimpleRawConverterAlgorithm<F>,
                                  public vk::IColorPlaneBasedConverterAlgorithm,
                                  public vk::ILutConverterAlgorithm {
public:
    // -- the bit depth rebuilds the table
    int SetBits(int bits) override
    {
        QVL_CHECK_PRECOND(ValidBits(bits));
        Change([bits](ToneParams& p) { p.bits = bits; });
        return qvl::STATUS_OK;
    }

    // -- IColorPlaneBasedConverterAlgorithm
    int SetTargetColorSpace(int code) override
    {
        const int internal = InternalColorSpace(code);
        QVL_CHECK_PRECOND(internal > 0);
        Change([this, internal](ToneParams& p) {
            if (qvl::Ref<rawprocessors::IRaw16Processor1> processor = this->m_processor.Lock()) {
                processor->SetTargetColorSpace(internal);
                if (auto converting = qvl::QueryRef<rawprocessors::IRaw16Processor4>(processor.Get()))
                    converting->SetRgbTarget(internal == CS_RGB);
            }
            p.colorSpace = internal;
        });
        return qvl::STATUS_OK;
    }
    int GetTargetColorSpace(int* out) override
    {
        QVL_CHECK_PRECOND(out != nullptr);
        *out = PublicColorSpace(Params().colorSpace);
        return qvl::STATUS_OK;
    }

    // -- ILutConverterAlgorithm
    int GetLutLevels(const int32_t** out) override
    {
        QVL_CHECK_PRECOND(out != nullptr);
        *out = HandOut()->table.levels.data();
        return qvl::STATUS_OK;
    }
    int GetLutValues(const int32_t** out) override
    {
        QVL_CHECK_PRECOND(out != nullptr);
        *out = HandOut()->table.values.data();
        return qvl::STATUS_OK;
    }
    int SetLutSize(int count) override
    {
        QVL_CHECK_PRECOND(ValidLevels(count));
        Change([count](ToneParams& p) { p.levels = count; });
        return qvl::STATUS_OK;
    }
    int GetLutSize(int* out) override
    {
        QVL_CHECK_PRECOND(out != nullptr);
        *out = Params().levels;
        return qvl::STATUS_OK;
    }

    // -- rawprocessors::ICustomRawProcessorClient1: a processor gets the
    // colour space, the gamma and the table
    int SetCustomRawProcessor(qvl::IObject* object) override
    {
        if (qvl::Ref<rawprocessors::IRaw16Processor1> old = this->m_processor.Lock()) {
            old->SetTargetColorSpace(0);
            if (auto converting = qvl::QueryRef<rawprocessors::IRaw16Processor4>(old.Get()))
                converting->SetRgbTarget(false);
        }
        bool changed = false;
        qvl::Ref<rawprocessors::IRaw16Processor1> processor = this->AttachProcessor(object, &changed);
        auto converting = processor ? qvl::QueryRef<rawprocessors::IRaw16Processor4>(processor.Get())
                                    : qvl::Ref<rawprocessors::IRaw16Processor4>();
        {
            std::unique_lock<std::shared_mutex> guard(m_lock);
            if (processor) {
                processor->SetTargetColorSpace(m_params.colorSpace);
                processor->SetGamma(m_params.gamma);
            }
            UpdateLut();
            if (converting)
                converting->SetRgbTarget(m_params.colorSpace == CS_RGB);
        }
        this->m_cpuConversion.store(!converting);
        this->RaiseCustomRawProcessorChanged(processor.Get());
        return qvl::STATUS_OK;
    }

    // -- the class operations
    int MapSamples(const SampleRegion& region) override
    {
        std::shared_ptr<const Built> built;
        ToneParams params;
        bool automatic;
        {
            std::shared_lock<std::shared_mutex> guard(m_lock);
            built = m_built;
            params = m_params;
            automatic = m_autoContrast;
        }
        if (automatic) {
            // The points of this image give this image's table; they are
            // published for the panel afterwards, never changed under
            // another conversion.
            Points found;
            QVL_FORWARD_FAILURE(
                FindAutoContrastPoints(region, params.bits, {params.blackPoint, params.whitePoint}, &found));
            params.blackPoint = found.black;
            params.whitePoint = found.white;
            built = Build(params);
            std::unique_lock<std::shared_mutex> guard(m_lock);
            if (m_autoContrast) {
                m_params.blackPoint = found.black;
                m_params.whitePoint = found.white;
                if (SameTable(m_params, params)) {
                    m_built = built;
                    SendLutToProcessor(*m_built, m_params);
                }
            }
        }
        QVL_RETURN_FAIL_IF(!built || !built->dense);
        QVL_RETURN_FAIL_IF(MapThroughTable(*built->dense, params.colorSpace, region) < 0);
        return qvl::STATUS_OK;
    }

    ToneParams Params() const
    {
        std::shared_lock<std::shared_mutex> guard(m_lock);
        return m_params;
    }

protected:
    struct Built {
        ToneTable table;
        std::shared_ptr<const DenseTable> dense;
    };

    explicit CLutRawConverterAlgorithm(const ToneParams& defaults) : m_params(defaults) {}
    ~CLutRawConverterAlgorithm() = default;

    // The converter's own curve.
    virtual ToneTable BuildTable(const ToneParams& p) const = 0;
    // The parameters of the curve while a processor is attached that
    // converts only the gamma itself, or not in RGB: those a processor does
    // not honour take their neutral values.
    virtual ToneParams WithoutProcessorParams(ToneParams p) const { return p; }

    // Stores the gamma and passes it to an attached processor.
    void ChangeGamma(double gamma)
    {
        Change([this, gamma](ToneParams& p) {
            p.gamma = gamma;
            if (qvl::Ref<rawprocessors::IRaw16Processor1> processor = this->m_processor.Lock())
                processor->SetGamma(gamma);
        });
    }

    // To be called by the final constructor, once the curve can be built.
    void BuildInitialTable()
    {
        std::unique_lock<std::shared_mutex> guard(m_lock);
        UpdateLut();
    }

    // Rebuilds the table from the parameters and hands it to a processor
    // that converts on its own; the caller holds the lock exclusively.
    void UpdateLut()
    {
        m_built = Build(m_params);
        SendLutToProcessor(*m_built, m_params);
    }

    // Changes parameters when `fn` agrees (returns true), rebuilds, and
    // raises "ParamsUpdated" after the lock is released.
    template <class Fn>
    bool ChangeIf(Fn fn, bool raise = true)
    {
        {
            std::unique_lock<std::shared_mutex> guard(m_lock);
            if (!fn(m_params))
                return false;
            this->m_bits.store(m_params.bits);
            UpdateLut();
        }
        if (raise)
            this->RaiseParamsUpdated();
        return true;
    }
    template <class Fn>
    void Change(Fn fn, bool raise = true)
    {
        ChangeIf(
            [&fn](ToneParams& p) {
                fn(p);
                return true;
            },
            raise);
    }

    bool ProcessorRestricts(const ToneParams& p) const
    {
        return this->HasProcessor() && (!this->ConvertingProcessor() || p.colorSpace != CS_RGB);
    }

    // A processor that converts on its own gets the table as its curve, the
    // same for the three channels.
    void SendLutToProcessor(const Built& built, const ToneParams& p) const
    {
        qvl::Ref<rawprocessors::IRaw16Processor4> converting = this->ConvertingProcessor();
        if (!converting)
            return;
        const std::vector<uint16_t> curve = BuildProcessorCurve(built.dense.get(), MaxLevel(p.bits, p.colorSpace));
        converting->SetCurves(curve.data(), curve.data(), curve.data());
    }

    std::shared_ptr<const Built> Build(const ToneParams& p) const
    {
        auto built = std::make_shared<Built>();
        built->table = BuildTable(ProcessorRestricts(p) ? WithoutProcessorParams(p) : p);
        built->dense = Expand(built->table, p.bits);
        return built;
    }

    // The switch and the manual points remembered while it is on.
    bool m_autoContrast = false;
    double m_savedBlack = -1.0;
    double m_savedWhite = -1.0;

    mutable std::shared_mutex m_lock;
    ToneParams m_params;

private:
    static bool SameTable(const ToneParams& a, const ToneParams& b)
    {
        return a.gamma == b.gamma && a.levels == b.levels && a.bits == b.bits && a.colorSpace == b.colorSpace &&
               a.blackPoint == b.blackPoint && a.whitePoint == b.whitePoint;
    }

    // The table handed to a reader of its arrays stays alive until that
    // reader asks again, even when a conversion swaps a new one in meanwhile.
    std::shared_ptr<const Built> HandOut()
    {
        std::unique_lock<std::shared_mutex> guard(m_lock);
        m_handedOut.push_back(m_built);
        while (m_handedOut.size() > 2)
            m_handedOut.pop_front();
        return m_built;
    }

    std::shared_ptr<const Built> m_built;
    std::deque<std::shared_ptr<const Built>> m_handedOut;
};

}  // namespace rawtone
