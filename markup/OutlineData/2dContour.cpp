/*
 * Wraps one shared point array and passes its changes on as the contour's own. Edits go straight
 * to the array, whose "Updated" returns through m_pointsListener and leaves again from
 * FireUpdated. SetPoints is where the array and its subscription change hands, and the constructor
 * and Deserialize go through it too. Cloning runs over serialisation.
 */
#include "2dContour.h"

#include "2dPointFArray.h"
#include "OutlineDataFactory.h"
#include "OutlineDeserializers.h"

#include <qvl/utils/QVLCloneUtils.h>

using namespace qvl;

C2dContour::C2dContour()
{
    // The first, empty array comes from the factory, as every other does.
    Ref<COutlineDataFactory> factory;
    Ref<vk::I2dPointFArray> empty;
    if (COutlineDataFactory::GetInstance(&factory) >= 0)
        factory->CreatePointArray(0, empty.OutParam());
    // SetPoints also subscribes the listener. The "Updated" it fires here reaches nobody, as no
    // caller can have subscribed yet.
    SetPoints(empty.Get());
}

C2dContour::~C2dContour()
{
    // Others may hold the array longer than the contour lives, so it must not keep a listener that
    // points back here.
    if (m_points)
        m_points->UpdatedEvent(&m_pointsListener, 0, false);
}

int C2dContour::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<vk::I2dContour1>(vk::I2dContour::IID(), this),
         QueryPart<vk::I2dContour1>(vk::I2dContour1::IID(), this),
         QueryPart<IUserDataContainer>(IUserDataContainer::IID(), this),
         QueryPart<ISerializable>(ISerializable::IID(), this), QueryPart<ICloneable>(ICloneable::IID(), this),
         QueryPart<vk::I2dContour1>(IObject::IID(), this), QueryPart<vk::I2dContour1>(IObjectBase::IID(), this)});
}

void C2dContour::FireUpdated(IObject* argument)
{
    m_events.Fire(vk::I2dContour::IID(), "Updated", static_cast<vk::I2dContour*>(this), argument);
}

// The count of events is kept: an Append that makes the array fire twice makes the contour fire
// twice.
void C2dContour::OnPointsUpdated(IObject*) { FireUpdated(nullptr); }

// Hands out the contour's own array, not a copy, with a reference that the caller must release.
// Edits made through it are reported by this contour as well.
int C2dContour::GetPoints(vk::I2dPointFArray** out)
{
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = Ref<vk::I2dPointFArray>(m_points).Detach();
    return STATUS_OK;
}

int C2dContour::SetPoints(vk::I2dPointFArray* points)
{
    // Null is refused before anything changes, so the old array and its subscription survive a
    // failed call.
    QVL_CHECK_PRECOND_AT(points != nullptr, C2dContour::kCheckSource, __LINE__);
    if (m_points)
        m_points->UpdatedEvent(&m_pointsListener, 0, false);
    // The assignment holds the new array before it lets the old one go, so
    // handing the contour its own array again keeps it alive.
    m_points = points;
    m_points->UpdatedEvent(&m_pointsListener, 0, true);
    FireUpdated(nullptr);
    return STATUS_OK;
}

int C2dContour::Offset(const vk::PointF* delta)
{
    // Offset belongs to the newer array interface; an array without it stays where it is and the
    // call still succeeds. Nothing is fired here because the array reports its own move.
    Ref<vk::I2dPointFArray1> points = QueryRef<vk::I2dPointFArray1>(m_points.Get());
    return points ? points->Offset(delta) : STATUS_OK;
}

int C2dContour::GetFormatId(IString** out) { return C2dContourFactory::NewFormatId(vk::outline::kContourFormat, out); }

int C2dContour::Serialize(ISerializer* serializer)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(serializer, C2dContour::kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(serializer->WriteObject("points", m_points.Get()), C2dContour::kCheckSource, __LINE__);
    return STATUS_OK;
}

int C2dContour::Deserialize(IDeserializer* source)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(source, C2dContour::kCheckSource, __LINE__);
    Ref<IObject> object;
    QVL_FORWARD_FAILURE_AT(source->ReadObject("points", object.OutParam()), C2dContour::kCheckSource, __LINE__);
    Ref<vk::I2dPointFArray> points = QueryRef<vk::I2dPointFArray>(object.Get());
    QVL_RETURN_EPOINTER_IF_NULL_AT(points, C2dContour::kCheckSource, __LINE__);
    // The old points stay in place until the new array has been read and recognised.
    return SetPoints(points.Get());
}

int C2dContour::Clone(IObject** out)
{
    // The copy is made through the serialiser, so a field added to this class reaches a clone only
    // if Serialize and Deserialize carry it.
    Ref<ISerializerFactory> serializers = C2dContourFactory::GetImport<ISerializerFactory>("SerializerFactory");
    QVL_RETURN_FAIL_IF_NULL_AT(serializers, C2dContour::kCheckSource, __LINE__);
    Ref<IObject> copy;
    QVL_FORWARD_FAILURE_AT(CloneSerializable(static_cast<vk::I2dContour*>(this), serializers.Get(), copy.OutParam()),
                           C2dContour::kCheckSource, __LINE__);
    Ref<vk::I2dContour> contour = QueryRef<vk::I2dContour>(copy.Get());
    QVL_RETURN_EPOINTER_IF_NULL_AT(contour, C2dContour::kCheckSource, __LINE__);
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = Ref<IObject>(static_cast<IObject*>(contour.Get())).Detach();
    return STATUS_OK;
}
