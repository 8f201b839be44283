/*
 * Moves four values between the object and the settings store. Load and Save share the same keys,
 * so what one writes the other reads back. Load changes the object only at its end, while Save
 * hands over key by key, and both stop at the first failing store call.
 */
#include "RecognitionVoxelRegistratorParams.h"

#include <config/IConfig.h>
#include <qvl/helpers/Ref.h>

#include <string>

namespace inclusionscan {

namespace {

// The source its check lines name, as its readers know it.
const char* const kSource = "RecognitionVoxelRegistratorParams.cpp";

// The four keys below are built from this one. Statics in a file are initialised in order of
// definition, so it must stay first.
const std::string kPrefix = "RecognitionVoxelRegistratorData\\";
const std::string kThreshold = kPrefix + "Threshold";
const std::string kAccuracy = kPrefix + "SimplificationAccuracy";
// The stored names differ from the fields: ScaleDiff carries the centre and ScaleError the half
// range. Renaming a key would cut off settings already saved.
const std::string kScaleCentre = kPrefix + "ScaleDiff";
const std::string kScaleHalfRange = kPrefix + "ScaleError";

}  // namespace

int CRecognitionVoxelRegistratorParams::QueryInterface(const char* id, void** out)
{
    using I = InclusionScan::IRecognitionVoxelRegistratorParams;
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<I>(I::IID(), this), qvl::QueryPart<I>(qvl::IObject::IID(), this),
                                qvl::QueryPart<I>(qvl::IObjectBase::IID(), this)});
}

int CRecognitionVoxelRegistratorParams::Load(config::IConfig* config)
{
    QVL_CHECK_PRECOND_AT(config != nullptr, kSource, __LINE__);
    // Reading into locals means that a failure at the fourth key, or a negative threshold, leaves
    // all four members as they were.
    int threshold = 0;
    double accuracy = 0, centre = 0, halfRange = 0;
    QVL_FORWARD_FAILURE_AT(config->GetInt(kThreshold.c_str(), &threshold, 0), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(config->GetDouble(kAccuracy.c_str(), &accuracy, 0), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(config->GetDouble(kScaleCentre.c_str(), &centre, 0), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(config->GetDouble(kScaleHalfRange.c_str(), &halfRange, 0), kSource, __LINE__);
    QVL_CHECK_PRECOND_AT(threshold >= 0, kSource, __LINE__);
    m_threshold = threshold;
    m_accuracy = accuracy;
    m_scaleCentre = centre;
    m_scaleHalfRange = halfRange;
    return qvl::STATUS_OK;
}

int CRecognitionVoxelRegistratorParams::Save(config::IConfig* config)
{
    QVL_CHECK_PRECOND_AT(config != nullptr, kSource, __LINE__);
    // If the third call fails, the threshold and accuracy have already been passed to the store.
    QVL_FORWARD_FAILURE_AT(config->SetInt(kThreshold.c_str(), m_threshold), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(config->SetDouble(kAccuracy.c_str(), m_accuracy), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(config->SetDouble(kScaleCentre.c_str(), m_scaleCentre), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(config->SetDouble(kScaleHalfRange.c_str(), m_scaleHalfRange), kSource, __LINE__);
    return qvl::STATUS_OK;
}

}  // namespace inclusionscan
