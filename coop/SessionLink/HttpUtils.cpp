#include "HttpUtils.h"

#include "HttpResponse.h"

#include <qvl/Result.h>
#include <qvl/helpers/Ref.h>
#include <qvl/utils/FileSystem.h>

#include <curl/curl.h>

#include <memory>
#include <mutex>

using namespace qvl;

namespace coop {

namespace {

constexpr int kAttempts = 3;
constexpr long kConnectTimeoutMs = 20000;
// A transfer that moves no byte for this long has stalled.
constexpr long kStallSeconds = 600;
// The server answers an upload with the stored file's short record: a
// longer reply is no such answer, and is not read on.
constexpr size_t kMaxReplyBytes = 1 << 20;

size_t AppendBody(char* data, size_t size, size_t count, void* body)
{
    std::string& text = *static_cast<std::string*>(body);
    if (text.size() + size * count > kMaxReplyBytes)
        return 0;  // ends the transfer with a write error
    text.append(data, size * count);
    return size * count;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void InitialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Errors after which the request cannot have reached the server.
bool NeverSent(CURLcode code)
{
    return code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY;
}

}  // namespace

std::string MimeTypeOfPath(const std::string& path)
{
    std::string name = path;
    ToBackslashes(name);
    name = name.substr(name.rfind('\\') == std::string::npos ? 0 : name.rfind('\\') + 1);
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    static const std::map<std::string, std::string> types = {
        {"json", "application/json"}, {"xml", "application/xml"},
        {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
        {"png", "image/png"},         {"zip", "application/zip"},
        {"svg", "image/svg+xml"},     {"qvlinclusions", "json/inclusions"},
        {"mme", "model/mme"},         {"vkx", "model/vkx"}};
    auto found = types.find(extension);
    return found != types.end() ? found->second : "video/mp4";
}

std::string PercentEncode(const std::string& text)
{
    InitialiseCurl();
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (escaped == nullptr)
        return std::string();
    std::string result = escaped;
    curl_free(escaped);
    return result;
}

int PostMultipartForm(const MultipartForm& form, IHTTPResponse** reply)
{
    QVL_CHECK_PRECOND(reply != nullptr);
    for (const FilePart& file : form.files)
        QVL_RETURN_FAIL_IF(!FileSystem::IsFile(file.path));
    InitialiseCurl();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Each attempt is a request of its own, with its own headers.
        std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
        QVL_RETURN_FAIL_IF(!curl);
        std::unique_ptr<curl_mime, CurlDeleter> mime(curl_mime_init(curl.get()));
        for (const auto& field : form.fields) {
            curl_mimepart* part = curl_mime_addpart(mime.get());
            curl_mime_name(part, field.first.c_str());
            curl_mime_data(part, field.second.data(), field.second.size());
        }
        for (const FilePart& file : form.files) {
            curl_mimepart* part = curl_mime_addpart(mime.get());
            curl_mime_name(part, file.partName.c_str());
            QVL_RETURN_FAIL_IF(curl_mime_filedata(part, file.path.c_str()) != CURLE_OK);
            curl_mime_filename(part, file.fileName.c_str());
            curl_mime_type(part, MimeTypeOfPath(file.path).c_str());
        }
        curl_slist* list = nullptr;
        for (const char* header :
             {"Cache-Control: no-cache, no-store, must-revalidate", "Expires: 0", "Pragma: no-cache", "Expect:"})
            list = curl_slist_append(list, header);
        std::unique_ptr<curl_slist, CurlDeleter> headers(list);
        std::string body;
        curl_easy_setopt(curl.get(), CURLOPT_URL, form.address.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, mime.get());
        curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &AppendBody);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
        curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, kStallSeconds);
        curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
        const CURLcode code = curl_easy_perform(curl.get());
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
            *reply = Ref<IHTTPResponse>(new CHTTPResponse(static_cast<int>(status), std::move(body))).Detach();
            return 0;
        }
        if (!NeverSent(code))
            break;
    }
    QVL_CHECK_LINE_("QVL_RETURN_FAIL_IF", __FILE__, __LINE__);
    return -1;
}

}  // namespace coop
