/*
 * Turns a contour project in XML into a markup item. LoadData parses the document, takes the image
 * height from the first photo, counts the contours against the markup limit, then builds them one
 * by one through the imported factory. The contours of all inclusions land in a single container,
 * which is filed in the item at the end. ReadInteger supplies each number, with -1 for an absent
 * element. The caller's pointer is written only on success, so a project that fails halfway yields
 * no partial item.
 */
#include "WexalProjectLoader.h"

#include "MarkupDocumentCheck.h"

#include <libmanager/BoundedXml.h>
#include <qvl/utils/FileSystem.h>
#include <vk/IContour2dData.h>

#include <tinyxml.h>

#include <cctype>
#include <climits>
#include <vector>

using namespace qvl;

int CWexalProjectLoader::QueryInterface(const char* id, void** out)
{
    // The IDataLoader3 pointer also answers for the older IDataLoader2, so callers that know just
    // that interface can use this loader.
    return QueryFromTable(
        id, out,
        {QueryPart<vk::IDataLoader3>(vk::IDataLoader3::IID(), this),
         QueryPart<vk::IDataLoader3>(vk::IDataLoader2::IID(), this), QueryPart<vk::IDataLoader3>(IObject::IID(), this),
         QueryPart<vk::IDataLoader3>(IObjectBase::IID(), this),
         QueryPart<IImportsContainer>(IImportsContainer::IID(), this), QueryPart<IQVLPlugin>(IQVLPlugin::IID(), this),
         QueryPart<IQVLPlugin>(IConstQVLPlugin::IID(), this)});
}

// Tells an absent element from an unusable one: absent gives true with -1, while an element that
// has no text or does not start with a number gives false, also with -1 left in the output. The
// parent must not be null.
bool CWexalProjectLoader::ReadInteger(const TiXmlElement* parent, const char* name, int* out)
{
    *out = -1;
    const TiXmlElement* element = parent->FirstChildElement(name);
    if (element == nullptr)
        return true;
    const char* text = element->GetText();
    if (text == nullptr)
        return false;
    // The casts to unsigned char matter here and below: passing a negative char to these functions
    // is undefined, and bytes above 127 can be negative.
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    if (!std::isdigit(static_cast<unsigned char>(*text)))
        return false;
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        value = value * 10 + (*text - '0');
        // Checked at each digit so that a very long number cannot overflow the long long. One more
        // than INT_MAX is let through because its negative, -2147483648, is a valid int; without
        // the minus sign, the range check after the loop refuses 2147483648.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    value = negative ? -value : value;
    if (value > INT_MAX || value < INT_MIN)
        return false;
    *out = static_cast<int>(value);
    return true;
}

int CWexalProjectLoader::LoadData(const char* path, vk::IData** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(path);
    TiXmlDocument document;
    std::string why;
    if (!libmanager::BoundedXml::LoadFile(document, path, &why)) {
        QVL_LOG_ERROR(CWexalProjectLoader) << "The contour project \"" << path << "\" cannot be read: " << why << ".";
        return STATUS_FILE_ERROR;
    }
    TiXmlElement* project = document.FirstChildElement("WexalProject");
    // Each step passes a null on, so a project lacking any of the three levels ends at the one
    // check below.
    const TiXmlElement* photos = project != nullptr ? project->FirstChildElement("Photos") : nullptr;
    const TiXmlElement* photo = photos != nullptr ? photos->FirstChildElement("Photo") : nullptr;
    QVL_RETURN_FAIL_IF(photo == nullptr);
    // Only the first photo's height turns the rows over; a photo without
    // one counts as -1, as every missing value does.
    int height = -1;
    if (!ReadInteger(photo, "ImageHeight", &height)) {
        QVL_LOG_ERROR(CWexalProjectLoader)
            << "The contour project \"" << path << "\" gives a height of its first photo that is no integer.";
        return STATUS_FAIL;
    }

    Ref<IQVLPlugin> plugin = GetImport<IQVLPlugin>("Contour2dDataFactory");
    // The cast is unchecked: the import must be bound to a plug-in that really implements
    // IOutlineDataFactory.
    QVL_RETURN_FAIL_IF_NULL(plugin);
    // The factory has no identifier of its own: its plug-in face is it.
    auto* factory = static_cast<vk::IOutlineDataFactory*>(plugin.Get());
    Ref<vk::IContour2dData> data;
    QVL_FORWARD_FAILURE(factory->CreateData(data.OutParam()));
    Ref<vk::I2dContourContainer> container;
    QVL_FORWARD_FAILURE(factory->CreateContainer(container.OutParam()));

    // A project of more contours than a markup may hold is refused before
    // any is built.
    TiXmlElement* inclusions = project->FirstChildElement("Inclusions");
    // Taken from the defaults of MarkupLimits, so that changing the limit there changes it here
    // too. The count runs over all inclusions together, and a project with exactly the limit still
    // passes.
    const size_t maxContours = MarkupLimits().contours;
    size_t contours = 0;
    for (const TiXmlElement* inclusion = inclusions != nullptr ? inclusions->FirstChildElement("Inclusion") : nullptr;
         inclusion != nullptr; inclusion = inclusion->NextSiblingElement("Inclusion")) {
        for (const TiXmlElement* contour = inclusion->FirstChildElement("Contour"); contour != nullptr;
             contour = contour->NextSiblingElement("Contour"))
            ++contours;
    }
    if (contours > maxContours) {
        QVL_LOG_ERROR(CWexalProjectLoader) << "The contour project \"" << path << "\" holds " << contours
                                           << " contours, more than the " << maxContours << " a markup may hold.";
        return STATUS_FAIL;
    }
    // Each contour's elements are freed once it is built, so that the
    // document and the markup made of it are not both held whole.
    for (TiXmlElement* inclusion = inclusions != nullptr ? inclusions->FirstChildElement("Inclusion") : nullptr;
         inclusion != nullptr; inclusion = inclusion->NextSiblingElement("Inclusion")) {
        // The loop header has no step, because the body removes the current element and must move
        // on by itself.
        for (TiXmlElement* contourElement = inclusion->FirstChildElement("Contour"); contourElement != nullptr;) {
            std::vector<vk::PointF> points;
            for (const TiXmlElement* point = contourElement->FirstChildElement("Point"); point != nullptr;
                 point = point->NextSiblingElement("Point")) {
                int x = -1, y = -1;
                if (!ReadInteger(point, "X", &x) || !ReadInteger(point, "Y", &y)) {
                    QVL_LOG_ERROR(CWexalProjectLoader)
                        << "The contour project \"" << path << "\" has a point whose X or Y is no integer, on line "
                        << point->Row() << ".";
                    return STATUS_FAIL;
                }
                // Rows are counted from the opposite edge: with a height of 100, row 0 becomes 99
                // and row 99 becomes 0. A negative y, such as the -1 of a missing Y, is kept as it
                // is.
                if (y >= 0)
                    y = height - y - 1;
                // A float holds integers exactly up to 16777216; larger coordinates may be
                // rounded.
                points.push_back(vk::PointF{static_cast<float>(x), static_cast<float>(y)});
            }
            Ref<vk::I2dContour> contour;
            QVL_FORWARD_FAILURE(factory->CreateContour(contour.OutParam()));
            Ref<vk::I2dPointFArray> array;
            // The array is created with its final size, which is why the points are gathered in a
            // vector first. A contour without points still gets an array, of size zero.
            QVL_FORWARD_FAILURE(factory->CreatePointArray(static_cast<int>(points.size()), array.OutParam()));
            QVL_FORWARD_FAILURE(array->BeginWrite());
            vk::PointF* write = nullptr;
            if (array->GetWritePointer(&write) >= 0)
                std::copy(points.begin(), points.end(), write);
            QVL_FORWARD_FAILURE(array->EndAccess());
            QVL_FORWARD_FAILURE(contour->SetPoints(array.Get()));
            QVL_FORWARD_FAILURE(container->Add(contour.Get()));
            // The sibling must be fetched before RemoveChild, which deletes the element and
            // everything below it.
            TiXmlElement* next = contourElement->NextSiblingElement("Contour");
            inclusion->RemoveChild(contourElement);
            contourElement = next;
        }
    }
    // The whole project goes under the single key 0, 0, so which inclusion a contour came from is
    // not kept.
    data->SetContainer(0, 0, container.Get());
    data->SetName(FileSystem::GetFileName(path).c_str());
    data->SetFileName(path);
    // Filing the container marked the item modified, and it stays so: unlike
    // a markup file, a project is not the markup's own format.
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = Ref<vk::IData>(static_cast<vk::IData*>(data.Get())).Detach();
    return STATUS_OK;
}
