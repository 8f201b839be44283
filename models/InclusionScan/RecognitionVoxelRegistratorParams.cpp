#include "RecognitionVoxelRegistratorParams.h"

#include <config/IConfig.h>
#include <qvl/helpers/Ref.h>

#include <string>

namespace inclusionscan {

namespace {

const std::string kPrefix = "RecognitionVoxelRegistratorData\\";
const std::string kThreshold = kPrefix + "Threshold";
const std::string kAccuracy = kPrefix + "SimplificationAccuracy";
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
    QVL_CHECK_PRECOND(config != nullptr);
    int threshold = 0;
    double accuracy = 0, centre = 0, halfRange = 0;
    QVL_FORWARD_FAILURE(config->GetInt(kThreshold.c_str(), &threshold, 0));
    QVL_FORWARD_FAILURE(config->GetDouble(kAccuracy.c_str(), &accuracy, 0));
    QVL_FORWARD_FAILURE(config->GetDouble(kScaleCentre.c_str(), &centre, 0));
    QVL_FORWARD_FAILURE(config->GetDouble(kScaleHalfRange.c_str(), &halfRange, 0));
    QVL_CHECK_PRECOND(threshold >= 0);
    m_threshold = threshold;
    m_accuracy = accuracy;
    m_scaleCentre = centre;
    m_scaleHalfRange = halfRange;
    return qvl::STATUS_OK;
}

int CRecognitionVoxelRegistratorParams::Save(config::IConfig* config)
{
    QVL_CHECK_PRECOND(config != nullptr);
    QVL_FORWARD_FAILURE(config->SetInt(kThreshold.c_str(), m_threshold));
    QVL_FORWARD_FAILURE(config->SetDouble(kAccuracy.c_str(), m_accuracy));
    QVL_FORWARD_FAILURE(config->SetDouble(kScaleCentre.c_str(), m_scaleCentre));
    QVL_FORWARD_FAILURE(config->SetDouble(kScaleHalfRange.c_str(), m_scaleHalfRange));
    return qvl::STATUS_OK;
}

}  // namespace inclusionscan
