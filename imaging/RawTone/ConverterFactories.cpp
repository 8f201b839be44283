/*
 * Creates the raw converters and rebuilds them from stored forms, handing each result out as an
 * IObject. Each CreateObject passes a default converter to HandOut. The table converters'
 * Deserialize goes through Rebuild, which lays the stored members over the defaults, checks the
 * result, restores it into a new converter and hands it out through HandOutAs. The linear
 * converter stores just its bit depth, so its Deserialize does these steps itself. On a failed
 * return the local Ref drops the converter.
 */
#include "ConverterFactories.h"

#include "GammaConstrastRawConverterAlgorithm.h"
#include "GammaCurvesRawConverterAlgorithm.h"
#include "GammaRawConverterAlgorithm.h"
#include "LinearRawConverterAlgorithm.h"
#include "SrgbRawConverterAlgorithm.h"

namespace rawtone {

namespace {

// A new converter as its object face, with the caller's one reference.
template <class Converter>
int HandOut(qvl::Ref<Converter> converter, qvl::IObject** out)
{
    // The cast settles which base the query starts from, since a converter inherits several
    // interfaces.
    qvl::Ref<qvl::IObject> object =
        qvl::QueryRef<qvl::IObject>(static_cast<vk::IRawConverterAlgorithm2*>(converter.Get()));
    QVL_RETURN_FAIL_IF_NULL(object);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = object.Detach();
    return qvl::STATUS_OK;
}

// A rebuilt converter as the face its class hands out, with the caller's one
// reference; callers query the interface they need from it.
template <class Face, class Converter>
int HandOutAs(qvl::Ref<Converter> converter, qvl::IObject** out)
{
    // Face settles which of the converter's IObject bases the caller receives; the pointer value
    // depends on that choice.
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = qvl::Ref<qvl::IObject>(static_cast<qvl::IObject*>(static_cast<Face*>(converter.Get()))).Detach();
    return qvl::STATUS_OK;
}

// Reads the members a table converter stores over its defaults and refuses
// a form no table can be built from.
template <class Converter, class Face>
int Rebuild(qvl::IDeserializer* in, qvl::IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(in);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<Converter> converter(new Converter());
    // The defaults of the new converter fill in for members the stored form lacks: a contrast form
    // without Contrast keeps 0.085.
    ToneParams p = converter->Params();
    bool automatic = false;
    ReadMembers(in, Converter::kMembers, &p, &automatic);
    // Must come before Restore, which checks nothing itself.
    QVL_CHECK_PRECOND(IsUsable(p, Converter::kMembers));
    // The branch is chosen at compile time because a converter without M_AUTO need not have a
    // Restore taking the flag; an ordinary if would have to compile both calls.
    if constexpr (Converter::kMembers & M_AUTO)
        converter->Restore(p, automatic);
    else
        converter->Restore(p);
    return HandOutAs<Face>(converter, out);
}

}  // namespace

int CLinearFactory::CreateObject(qvl::IObject** out)
{
    return HandOut<CLinearRawConverterAlgorithm>(new CLinearRawConverterAlgorithm(), out);
}

int CLinearFactory::Deserialize(qvl::IDeserializer* in, qvl::IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(in);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<CLinearRawConverterAlgorithm> converter(new CLinearRawConverterAlgorithm());
    // Holds when the form has no Bits entry.
    int bits = 16;
    in->ReadInt("Bits", &bits);
    // SetBits judges the depth here, in place of IsUsable, and its failure goes back to the caller
    // with out untouched.
    QVL_FORWARD_FAILURE(converter->SetBits(bits));
    return HandOutAs<qvl::IPluginRelated>(converter, out);
}

int CSrgbFactory::CreateObject(qvl::IObject** out)
{
    return HandOut<CSrgbRawConverterAlgorithm>(new CSrgbRawConverterAlgorithm(), out);
}

int CSrgbFactory::Deserialize(qvl::IDeserializer* in, qvl::IObject** out)
{
    return Rebuild<CSrgbRawConverterAlgorithm, vk::ILutConverterAlgorithm>(in, out);
}

int CGammaFactory::CreateObject(qvl::IObject** out)
{
    return HandOut<CGammaRawConverterAlgorithm>(new CGammaRawConverterAlgorithm(), out);
}

int CGammaFactory::Deserialize(qvl::IDeserializer* in, qvl::IObject** out)
{
    return Rebuild<CGammaRawConverterAlgorithm, vk::IRawConverterAlgorithm2>(in, out);
}

int CGammaContrastFactory::CreateObject(qvl::IObject** out)
{
    return HandOut<CGammaConstrastRawConverterAlgorithm>(new CGammaConstrastRawConverterAlgorithm(), out);
}

int CGammaContrastFactory::Deserialize(qvl::IDeserializer* in, qvl::IObject** out)
{
    // The object leaves as its IGammaContrastRAWConverterAlgorithm face, while CreateObject ends
    // on the IRawConverterAlgorithm2 one, so the two pointers must not be cast alike.
    return Rebuild<CGammaConstrastRawConverterAlgorithm, vk::IGammaContrastRAWConverterAlgorithm>(in, out);
}

int CGammaCurvesFactory::CreateObject(qvl::IObject** out)
{
    return HandOut<CGammaCurvesRawConverterAlgorithm>(new CGammaCurvesRawConverterAlgorithm(), out);
}

int CGammaCurvesFactory::Deserialize(qvl::IDeserializer* in, qvl::IObject** out)
{
    return Rebuild<CGammaCurvesRawConverterAlgorithm, vk::IRawConverterAlgorithm2>(in, out);
}

}  // namespace rawtone
