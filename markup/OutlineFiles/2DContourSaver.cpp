/*
 * Writes a markup item to disk in three stages: look for a point that cannot be stored, serialize
 * to a string in memory, then replace the target file. A failure in the first two stages returns
 * before the path is touched. The helpers in the unnamed namespace serve the first stage and word
 * its log message.
 */
#include "2DContourSaver.h"

#include <qvl/interfaces/ISerializer.h>
#include <qvl/utils/FileSystem.h>
#include <qvl/utils/StringUtils.h>
#include <vk/IContour2dData.h>
#include <vk/IData.h>

#include <cmath>

using namespace qvl;

int C2DContourSaver::QueryInterface(const char* id, void** out)
{
    // Each row pairs an identifier with the base class whose pointer answers it. The two general
    // object identifiers go through the IDataSaver base, so asking for either gives that one
    // pointer and not one that depends on the base asked.
    return QueryFromTable(
        id, out,
        {QueryPart<vk::IDataSaver>(vk::IDataSaver::IID(), this), QueryPart<vk::IDataSaver>(IObject::IID(), this),
         QueryPart<vk::IDataSaver>(IObjectBase::IID(), this),
         QueryPart<IImportsContainer>(IImportsContainer::IID(), this), QueryPart<IQVLPlugin>(IQVLPlugin::IID(), this),
         QueryPart<IQVLPlugin>(IConstQVLPlugin::IID(), this)});
}

int C2DContourSaver::ReplaceFile(const std::string& path, const std::string& text)
{
    // Every outcome but Replaced becomes the same status, so the caller learns that the write
    // failed but not why.
    return FileSystem::ReplaceFile(path, text) == FileSystem::ReplaceResult::Replaced ? STATUS_OK : STATUS_FILE_ERROR;
}

namespace {

std::string CoordinateText(float value)
{
    // Spelled out here because printf's text for these values differs between platforms.
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // Reached for the finite half of a bad point as well: 12.5 gives "12.5" whatever the user's
    // locale.
    return utils::FormatInCLocale("%g", value);
}

// The first point of the markup that no file can hold, as a reason tells it:
// an infinity or a NaN that no file gives, made by a computation on the
// points. Empty when every point can be written, and for data that is no
// markup.
std::string UnwritablePoint(vk::IData* data)
{
    Ref<vk::IContour2dData> markup = QueryRef<vk::IContour2dData>(data);
    Ref<vk::I2dContourContainerIterator> containers;
    if (!markup || markup->CreateIterator(containers.OutParam()) < 0 || !containers)
        return std::string();
    // A failing IsEnd ends the walk like a true end, and the continue below still runs Next, so a
    // skipped container cannot stall the loop.
    for (bool end = false; containers->IsEnd(&end) >= 0 && !end; containers->Next()) {
        int frame = 0, view = 0;
        Ref<vk::I2dContourContainer> container;
        if (containers->GetKey(&frame, &view) < 0 || containers->GetContainer(container.OutParam()) < 0 || !container)
            continue;
        for (int c = 0; c < container->GetCount(); ++c) {
            Ref<vk::I2dPointFArray> points;
            Ref<vk::I2dContour> contour = container->GetContour(c);
            if (!contour || contour->GetPoints(points.OutParam()) < 0 || !points)
                continue;
            int count = 0;
            points->GetCount(&count);
            for (int i = 0; i < count; ++i) {
                vk::PointF p{};
                // One bad coordinate is enough. Indices count from zero, as in "the point 3 of
                // contour 0 in frame 12, view 1 lies at (nan, 4.5)".
                if (points->GetAt(i, &p) >= 0 && !(std::isfinite(p.x) && std::isfinite(p.y)))
                    return "the point " + std::to_string(i) + " of contour " + std::to_string(c) + " in frame " +
                           std::to_string(frame) + ", view " + std::to_string(view) + " lies at (" +
                           CoordinateText(p.x) + ", " + CoordinateText(p.y) + "), where no file holds a point";
            }
        }
    }
    return std::string();
}

}  // namespace

int C2DContourSaver::SaveData(const char* path, vk::IData* data)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    QVL_RETURN_EPOINTER_IF_NULL(data);
    // The serializer would refuse the point too, but only this can say which
    // one it is; the earlier file stays as it was.
    const std::string unwritable = UnwritablePoint(data);
    if (!unwritable.empty()) {
        QVL_LOG_ERROR(C2DContourSaver) << "Cannot write the markup file \"" << path << "\": " << unwritable << ".";
        return STATUS_FAIL;
    }
    Ref<ISerializerFactory> serializers = GetImport<ISerializerFactory>("SerializerFactory");
    QVL_RETURN_FAIL_IF_NULL(serializers);
    Ref<ISerializer> serializer;
    QVL_FORWARD_FAILURE(serializers->CreateSerializer(serializer.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(serializer);
    // A serializer without this interface is used as it is.
    if (Ref<ICompessableSerializer> envelope = QueryRef<ICompessableSerializer>(serializer.Get()))
        envelope->SetCompressed(false);
    // The same serializer seen through a second interface: this one opens, closes and returns the
    // text, while the object goes in through ISerializer between BeginDocument and Finish.
    Ref<IStringSerializer> document = QueryRef<IStringSerializer>(serializer.Get());
    QVL_RETURN_EPOINTER_IF_NULL(document);
    QVL_FORWARD_FAILURE(document->BeginDocument());
    // The member name must stay "data": MarkupDocumentCheck looks for the markup item under that
    // key.
    QVL_FORWARD_FAILURE(serializer->WriteObject("data", data));
    QVL_FORWARD_FAILURE(document->Finish());
    Ref<IString> text;
    QVL_FORWARD_FAILURE(document->GetString(text.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(text);
    const int result = ReplaceFile(path, text->GetString() != nullptr ? text->GetString() : "");
    if (result < 0)
        QVL_LOG_ERROR(C2DContourSaver) << "Cannot write the markup file \"" << path << "\".";
    return result;
}
