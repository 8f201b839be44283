/*
 * Builds a multipart form in memory, posts it through a WinHttpClient and wraps the answer in a
 * CHTTPResponse. PostMultipartForm drives the upload: it checks the names, makes one boundary,
 * assembles the body, sets the headers from the body's final length and then sends. The builders
 * must all be given that same boundary, which the Content-Type header also announces. The other
 * helpers serve requests in general: they find the charset of an answer, convert its body to
 * UTF-8, choose a proxy from the environment and inspect local files.
 */
#include "HttpUtils.h"

#include "HttpResponse.h"
#include "WinHttpClient.h"

#include <qvl/Result.h>
#include <qvl/helpers/Ref.h>
#include <qvl/utils/FileSystem.h>

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

using namespace qvl;

namespace coop {

namespace {

const char kCrLf[] = "\r\n";

bool IsCharsetCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Independent of the locale, unlike tolower: bytes outside A to Z pass unchanged.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The code page of the user's locale, as the system gives it.
std::string LocaleCodeset()
{
    // The empty name selects the locale set in the environment, and newlocale does so without
    // changing the locale of the process, which other threads share.
    locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0))
        return "ANSI_X3.4-1968";
    // Copied into a string before freelocale, because the text nl_langinfo_l returns may belong to
    // the locale object.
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
        // iconv moves in and inLeft past what it has converted. A full buffer stops it with E2BIG;
        // the output so far is already appended, so the loop just goes on with an empty buffer.
        const size_t done = iconv(convert, &in, &inLeft, &out, &outLeft);
        text.append(buffer, static_cast<size_t>(out - buffer));
        if (done != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // An invalid or cut-off sequence: one byte is replaced and skipped.
        text += "\xEF\xBF\xBD";
        // Skipping one byte guarantees progress. A three-byte character cut after E2 82 at the end
        // of the input therefore gives two U+FFFD, one for each byte left.
        ++in;
        --inLeft;
        // Puts the converter back into its initial shift state, so that the bad sequence does not
        // affect the bytes after it.
        iconv(convert, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(convert);
    return text;
}

// A name goes into a part's header between double quotes, unchanged: one
// that holds a double quote or a line break would end it early.
bool FitsHeader(const std::string& text) { return text.find_first_of("\"\r\n") == std::string::npos; }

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
    // Lowered first, so "photo.JPG" finds "jpg". An unknown or missing extension falls through to
    // "video/mp4".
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
    // The bound is written as a sum because headers.size() - keyLength would wrap round for a
    // block shorter than the key.
    for (size_t at = 0; at + keyLength <= headers.size(); ++at) {
        size_t matched = 0;
        while (matched < keyLength && LowerAscii(headers[at + matched]) == kKey[matched])
            ++matched;
        if (matched < keyLength)
            continue;
        size_t end = at + keyLength;
        while (end < headers.size() && IsCharsetCharacter(headers[end]))
            ++end;
        // An empty run does not end the search: in charset="utf-8" the quote follows the key
        // directly, so a later "charset=" is tried instead.
        if (end > at + keyLength)
            return headers.substr(at + keyLength, end - at - keyLength);
    }
    return std::string();
}

std::string DecodeReplyBody(const std::string& body, const std::string& charset)
{
    // Only the first five characters count, so "UTF-8" and "utf-8-sig" both select UTF-8. Any
    // other charset, even a named one such as iso-8859-1, leads to the locale's code page.
    std::string prefix = charset.substr(0, 5);
    for (char& c : prefix)
        c = LowerAscii(c);
    const std::string ansi = LocaleCodeset();
    std::string text = DecodeToUtf8(body, prefix == "utf-8" ? std::string("UTF-8") : ansi);
    // DecodeToUtf8 gives an empty text when iconv cannot open the code page, so the locale's one
    // is tried next; for an empty body the second pass changes nothing.
    if (text.empty())
        text = DecodeToUtf8(body, ansi);
    return text;
}

std::string UserProxyFor(const std::string& address)
{
    const bool secure = address.compare(0, 8, "https://") == 0;
    // Tried from left to right, the specific names before the general ones. For a plain address
    // the second slot is null, so the uppercase HTTP_PROXY is not consulted.
    const char* const names[] = {secure ? "https_proxy" : "http_proxy", secure ? "HTTPS_PROXY" : nullptr, "all_proxy",
                                 "ALL_PROXY"};
    for (const char* name : names) {
        const char* value = name != nullptr ? std::getenv(name) : nullptr;
        // A variable that is set but empty counts as unset, and the search moves on to the next
        // name.
        if (value != nullptr && *value != '\0')
            return value;
    }
    return std::string();
}

bool IsRegularFile(const std::string& path)
{
    struct stat status {};
    // stat follows symbolic links, so a link to a regular file passes, while a folder or a pipe
    // does not.
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    return FileSystem::ReadRegularFile(path, bytes, static_cast<size_t>(INT_MAX));
}

uint32_t TickCount()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // The seconds are widened before the multiplication, and only the final cast cuts to 32 bits:
    // the count wraps to 0 after about 49.7 days. 12 s and 345678901 ns give 12345.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

std::string MakeBoundary(uint32_t tickCount) { return "---------------------" + std::to_string(tickCount); }

// A field "id" with value "7" becomes the delimiter line, the disposition line, an empty line and
// "7", each ended by CRLF. The closing line is returned apart from head because file parts may
// still have to go between them.
void BuildFieldParts(const std::string& boundary, const std::map<std::string, std::string>& formFields,
                     std::string& head, std::string& closing)
{
    head.clear();
    for (const auto& field : formFields) {
        head += "--" + boundary + kCrLf;
        head += "Content-Disposition: form-data; name=\"" + field.first + "\"" + kCrLf + kCrLf;
        head += field.second + kCrLf;
    }
    closing = "--" + boundary + "--" + kCrLf;
}

bool BuildFileParts(const std::string& boundary, const std::vector<std::string>& filePaths,
                    const std::vector<std::string>& partNames, const std::vector<std::string>& fileNames,
                    std::string& parts, std::string& closing)
{
    // Paths beyond the number of part names are not read; fewer paths would make the loop index
    // past the end.
    if (fileNames.size() != partNames.size() || filePaths.size() < partNames.size())
        return false;
    parts.clear();
    closing = "--" + boundary + "--" + kCrLf;
    for (size_t i = 0; i < partNames.size(); ++i) {
        // The status query takes the path as the system names it.
        std::string bytes;
        // On failure parts may already hold earlier files, so the caller must discard it.
        if (!IsRegularFile(filePaths[i]) || !ReadWholeFile(filePaths[i], bytes))
            return false;
        parts += "--" + boundary + kCrLf;
        parts +=
            "Content-Disposition: form-data; name=\"" + partNames[i] + "\"; filename=\"" + fileNames[i] + "\"" + kCrLf;
        parts += "Content-Type: " + MimeTypeOfPath(filePaths[i]) + kCrLf + kCrLf;
        // Appended by length, so zero bytes in the file survive.
        parts += bytes;
        parts += kCrLf;
    }
    return true;
}

bool AttachFileParts(WinHttpClient& client, const std::string& boundary, const std::vector<std::string>& filePaths,
                     const std::vector<std::string>& partNames, const std::vector<std::string>& fileNames, int& length)
{
    std::string parts, closing;
    if (!BuildFileParts(boundary, filePaths, partNames, fileNames, parts, closing))
        return false;
    parts += closing;
    // The length travels as an int, so a larger body is refused before the cast; length then keeps
    // its old value.
    if (parts.size() > static_cast<size_t>(INT_MAX))
        return false;
    length = static_cast<int>(parts.size());
    return client.SetRequestBody(parts.data(), static_cast<unsigned>(parts.size()));
}

std::string JoinHeaders(const std::map<std::string, std::string>& headers)
{
    std::string text;
    for (const auto& header : headers) {
        if (!text.empty())
            text += kCrLf;
        text += header.first + ": " + header.second;
    }
    return text;
}

void ApplyRequestHeaders(WinHttpClient& client, const std::map<std::string, std::string>& headers, int bodyLength)
{
    std::map<std::string, std::string> all = headers;
    // These four replace entries of the caller that have the same spelling. The map compares
    // letter case, so a "content-length" entry would stay beside this one.
    all["Content-Length"] = std::to_string(bodyLength);
    all["Cache-Control"] = "no-cache, no-store, must-revalidate";
    all["Pragma"] = "no-cache";
    all["Expires"] = "0";
    client.additionalHeaders = JoinHeaders(all);
}

int PostMultipartForm(const std::string& address, const std::vector<std::string>& filePaths,
                      const std::vector<std::string>& partNames, const std::vector<std::string>& fileNames,
                      const std::map<std::string, std::string>& formFields, IHTTPResponse** reply)
{
    QVL_CHECK_PRECOND(reply != nullptr);
    for (const std::string& name : partNames)
        QVL_RETURN_FAIL_IF(!FitsHeader(name));
    for (const std::string& name : fileNames)
        QVL_RETURN_FAIL_IF(!FitsHeader(name));
    // A value stands in the part's body, not between quotes, so a double quote is allowed there;
    // line breaks are refused.
    for (const auto& field : formFields)
        QVL_RETURN_FAIL_IF(!FitsHeader(field.first) || field.second.find_first_of("\r\n") != std::string::npos);
    WinHttpClient client(address);
    const std::string boundary = MakeBoundary(TickCount());
    int length = 0;
    if (!formFields.empty()) {
        std::string head, closing, parts;
        // BuildFileParts below overwrites closing with the same text, so the closing line enters
        // the body once, after the last file.
        BuildFieldParts(boundary, formFields, head, closing);
        QVL_RETURN_FAIL_IF(!BuildFileParts(boundary, filePaths, partNames, fileNames, parts, closing));
        parts += closing;
        const std::string body = head + parts;
        QVL_RETURN_FAIL_IF(body.size() > static_cast<size_t>(INT_MAX));
        length = static_cast<int>(body.size());
        QVL_RETURN_FAIL_IF_FALSE(client.SetRequestBody(body.data(), static_cast<unsigned>(body.size())));
    } else {
        QVL_RETURN_FAIL_IF(!AttachFileParts(client, boundary, filePaths, partNames, fileNames, length));
    }
    // Has to follow both branches, since Content-Length needs the final body size.
    ApplyRequestHeaders(client, {{"Content-Type", "multipart/form-data; boundary=" + boundary}}, length);
    client.resolveTimeout = 60000;
    client.connectTimeout = 20000;
    client.sendTimeout = 600000;
    client.receiveTimeout = 600000;
    // Any failure up to here leaves the caller's reply untouched.
    QVL_RETURN_FAIL_IF(!client.SendRequest("POST"));
    *reply = Ref<IHTTPResponse>(new CHTTPResponse(client)).Detach();
    return 0;
}

}  // namespace coop
