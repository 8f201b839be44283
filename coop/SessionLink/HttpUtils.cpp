#include "HttpUtils.h"

#include "HttpResponse.h"

#include <qvl/Result.h>
#include <qvl/helpers/Ref.h>
#include <qvl/utils/FileSystem.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <memory>

using namespace qvl;

namespace coop {

namespace {

constexpr int kAttempts = 3;
constexpr int kTransferTimeoutMs = 600000;

std::string EscapeQuoted(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '"')
            escaped += "%22";
        else if (c == '\r')
            escaped += "%0D";
        else if (c == '\n')
            escaped += "%0A";
        else
            escaped += c;
    }
    return escaped;
}

// Errors after which the request cannot have reached the server.
bool NeverSent(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError ||
           error == QNetworkReply::TemporaryNetworkFailureError || error == QNetworkReply::NetworkSessionFailedError;
}

QByteArray Bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

// A new form for one attempt: its file parts read from freshly opened
// files. Null when a file cannot be opened.
QHttpMultiPart* BuildForm(const MultipartForm& form)
{
    auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const auto& field : form.fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", Bytes(FormDataDisposition(field.first, nullptr)));
        part.setBody(Bytes(field.second));
        multipart->append(part);
    }
    for (const FilePart& file : form.files) {
        auto device = new QFile(QString::fromLocal8Bit(file.path.c_str()), multipart.get());
        if (!device->open(QIODevice::ReadOnly))
            return nullptr;
        QHttpPart part;
        part.setRawHeader("Content-Disposition", Bytes(FormDataDisposition(file.partName, &file.fileName)));
        part.setRawHeader("Content-Type", Bytes(MimeTypeOfPath(file.path)));
        part.setBodyDevice(device);
        multipart->append(part);
    }
    return multipart.release();
}

}  // namespace

std::string FormDataDisposition(const std::string& partName, const std::string* fileName)
{
    std::string value = "form-data; name=\"" + EscapeQuoted(partName) + "\"";
    if (fileName != nullptr)
        value += "; filename=\"" + EscapeQuoted(*fileName) + "\"";
    return value;
}

std::string MimeTypeOfPath(const std::string& path)
{
    std::string name = path;
    ToBackslashes(name);
    name = name.substr(name.rfind('\\') == std::string::npos ? 0 : name.rfind('\\') + 1);
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    static const std::map<std::string, std::string> types = {
        {"json", "application/json"}, {"xml", "application/xml"},  {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},       {"png", "image/png"},        {"zip", "application/zip"},
        {"svg", "image/svg+xml"},     {"qvlinclusions", "json/inclusions"}, {"mme", "model/mme"},
        {"vkx", "model/vkx"}};
    auto found = types.find(extension);
    return found != types.end() ? found->second : "video/mp4";
}

std::string PercentEncode(const std::string& text)
{
    const QByteArray encoded = Bytes(text).toPercentEncoding();
    return std::string(encoded.constData(), static_cast<size_t>(encoded.size()));
}

int PostMultipartForm(const MultipartForm& form, IHTTPResponse** reply)
{
    QVL_CHECK_PRECOND(reply != nullptr);
    for (const FilePart& file : form.files)
        QVL_RETURN_FAIL_IF(!FileSystem::IsFile(file.path));
    QVL_RETURN_FAIL_IF(QCoreApplication::instance() == nullptr);
    const QUrl url(QString::fromUtf8(form.address.c_str()));
    QVL_RETURN_FAIL_IF(!url.isValid() || (url.scheme() != "http" && url.scheme() != "https"));

    QNetworkAccessManager network;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        QHttpMultiPart* multipart = BuildForm(form);
        QVL_RETURN_FAIL_IF(multipart == nullptr);
        // Each attempt is a request of its own with its own headers.
        QNetworkRequest request(url);
        request.setRawHeader("Cache-Control", "no-cache, no-store, must-revalidate");
        request.setRawHeader("Expires", "0");
        request.setRawHeader("Pragma", "no-cache");
        request.setTransferTimeout(kTransferTimeoutMs);
        QNetworkReply* answer = network.post(request, multipart);
        multipart->setParent(answer);
        qint64 sent = 0;
        QObject::connect(answer, &QNetworkReply::uploadProgress, [&sent](qint64 bytes, qint64) { sent = bytes; });
        QEventLoop loop;
        QObject::connect(answer, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!answer->isFinished())
            loop.exec();
        const QVariant status = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = answer->error();
        if (status.isValid()) {
            const QByteArray body = answer->readAll();
            answer->deleteLater();
            *reply = Ref<IHTTPResponse>(new CHTTPResponse(
                                            status.toInt(), std::string(body.constData(), static_cast<size_t>(body.size()))))
                         .Detach();
            return 0;
        }
        answer->deleteLater();
        // Once any byte may have reached the server, trying again could
        // store the file twice.
        if (!NeverSent(error) || sent > 0)
            break;
    }
    QVL_CHECK_LINE_("QVL_RETURN_FAIL_IF", __FILE__, __LINE__);
    return -1;
}

}  // namespace coop
