#include "HttpUtils.h"

#include "HttpResponse.h"

#include <qvl/Result.h>
#include <qvl/helpers/Ref.h>
#include <qvl/utils/FileSystem.h>

#include <curl/curl.h>

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdlib>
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

// The header block of the last answer: a status line starts a new block,
// so that only the final answer's headers are kept.
size_t AppendHeader(char* data, size_t size, size_t count, void* headers)
{
    std::string& text = *static_cast<std::string*>(headers);
    const std::string line(data, size * count);
    if (line.compare(0, 5, "HTTP/") == 0)
        text.clear();
    if (text.size() + line.size() <= kMaxReplyBytes)
        text += line;
    return size * count;
}

bool IsCharsetCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The code page of the user's locale, as the system gives it.
std::string LocaleCodeset()
{
    locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0))
        return "ANSI_X3.4-1968";
    const std::string codeset = nl_langinfo_l(CODESET, user);
    freelocale(user);
    return codeset;
}

// The bytes as UTF-8 text, read in the code page given; a byte that does not
// convert becomes U+FFFD. Empty when the code page is unknown.
std::string DecodeToUtf8(const std::string& bytes, const std::string& codePage)
{
    iconv_t convert = iconv_open("UTF-8", codePage.c_str());
    if (convert == reinterpret_cast<iconv_t>(-1))
        return std::string();
    std::string text;
    std::string input = bytes;
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t done = iconv(convert, &in, &inLeft, &out, &outLeft);
        text.append(buffer, static_cast<size_t>(out - buffer));
        if (done != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // An invalid or cut-off sequence: one byte is replaced and skipped.
        text += "\xEF\xBF\xBD";
        ++in;
        --inLeft;
        iconv(convert, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(convert);
    return text;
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

std::string ToLowerCopy(const std::string& text)
{
    std::string lowered = text;
    for (char& c : lowered)
        c = LowerAscii(c);
    return lowered;
}

// A local path: only "/" separates its folders.
std::string FileNameOfPath(const std::string& path) { return FileSystem::GetFileName(path); }

std::string ExtensionOfPath(const std::string& path) { return FileSystem::GetExtension(path); }

std::string MimeTypeOfPath(const std::string& path)
{
    const std::string extension = ToLowerCopy(ExtensionOfPath(path));
    static const std::map<std::string, std::string> types = {
        {"json", "application/json"}, {"xml", "application/xml"},
        {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
        {"png", "image/png"},         {"zip", "application/zip"},
        {"svg", "image/svg+xml"},     {"qvlinclusions", "json/inclusions"},
        {"mme", "model/mme"},         {"vkx", "model/vkx"}};
    auto found = types.find(extension);
    return found != types.end() ? found->second : "video/mp4";
}

std::string CharsetOfHeaders(const std::string& headers)
{
    static const char kKey[] = "charset=";
    const size_t keyLength = sizeof kKey - 1;
    for (size_t at = 0; at + keyLength <= headers.size(); ++at) {
        size_t matched = 0;
        while (matched < keyLength && LowerAscii(headers[at + matched]) == kKey[matched])
            ++matched;
        if (matched < keyLength)
            continue;
        size_t end = at + keyLength;
        while (end < headers.size() && IsCharsetCharacter(headers[end]))
            ++end;
        if (end > at + keyLength)
            return headers.substr(at + keyLength, end - at - keyLength);
    }
    return std::string();
}

std::string DecodeReplyBody(const std::string& body, const std::string& charset)
{
    std::string prefix = charset.substr(0, 5);
    for (char& c : prefix)
        c = LowerAscii(c);
    const std::string ansi = LocaleCodeset();
    std::string text = DecodeToUtf8(body, prefix == "utf-8" ? std::string("UTF-8") : ansi);
    if (text.empty())
        text = DecodeToUtf8(body, ansi);
    return text;
}

std::string UserProxyFor(const std::string& address)
{
    const bool secure = address.compare(0, 8, "https://") == 0;
    const char* const names[] = {secure ? "https_proxy" : "http_proxy", secure ? "HTTPS_PROXY" : nullptr, "all_proxy",
                                 "ALL_PROXY"};
    for (const char* name : names) {
        const char* value = name != nullptr ? std::getenv(name) : nullptr;
        if (value != nullptr && *value != '\0')
            return value;
    }
    return std::string();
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
    // The request goes straight to the server first; once a send has
    // failed, through the proxy that the user has configured, if any.
    std::string proxy;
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
        std::string body, replyHeaders;
        curl_easy_setopt(curl.get(), CURLOPT_URL, form.address.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_PROXY, proxy.c_str());
        const char* noProxy = std::getenv("no_proxy") != nullptr ? std::getenv("no_proxy") : std::getenv("NO_PROXY");
        if (!proxy.empty() && noProxy != nullptr)
            curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, noProxy);
        curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, &AppendHeader);
        curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &replyHeaders);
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
            const std::string content = DecodeReplyBody(body, CharsetOfHeaders(replyHeaders));
            *reply = Ref<IHTTPResponse>(new CHTTPResponse(static_cast<int>(status), content)).Detach();
            return 0;
        }
        if (!NeverSent(code))
            break;
        // The next attempt goes through the user's proxy.
        if (proxy.empty())
            proxy = UserProxyFor(form.address);
    }
    QVL_CHECK_LINE_("QVL_RETURN_FAIL_IF", __FILE__, __LINE__);
    return -1;
}

}  // namespace coop
