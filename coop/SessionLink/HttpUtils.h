// HTTP file transfer: the multipart form post of an upload, its body and
// header builders, and the helpers of the request client.
#pragma once

#include <coop/ICooperativeClient.h>

#include <map>
#include <string>
#include <vector>

namespace coop {

class WinHttpClient;

// Posts the files with the form fields to the address and waits for the
// answer on the calling thread. The three lists run in parallel, one entry
// per file part; the fields come before the files, in the map's order. 0
// with a new reply whenever an answer came, whatever its status; -7 for a
// null reply; -1 when a path is not a regular file that can be read, a name
// cannot stand in a part's header (a double quote, CR or LF), the body would
// reach 2 GiB, or no answer came.
int PostMultipartForm(const std::string& address, const std::vector<std::string>& filePaths,
                      const std::vector<std::string>& partNames, const std::vector<std::string>& fileNames,
                      const std::map<std::string, std::string>& formFields, IHTTPResponse** reply);

// The boundary of a form: 21 hyphens and the decimal tick count.
std::string MakeBoundary(uint32_t tickCount);
// Milliseconds since the machine started, in 32 bits.
uint32_t TickCount();

// The field parts into head, the closing line into closing.
void BuildFieldParts(const std::string& boundary, const std::map<std::string, std::string>& formFields,
                     std::string& head, std::string& closing);
// The file parts into parts, the closing line into closing; false when the
// lists differ in length or a path is not a regular file that can be read.
bool BuildFileParts(const std::string& boundary, const std::vector<std::string>& filePaths,
                    const std::vector<std::string>& partNames, const std::vector<std::string>& fileNames,
                    std::string& parts, std::string& closing);
// The file parts and the closing line, handed to the client as its body.
bool AttachFileParts(WinHttpClient& client, const std::string& boundary, const std::vector<std::string>& filePaths,
                     const std::vector<std::string>& partNames, const std::vector<std::string>& fileNames, int& length);
// The headers with "Content-Length" and the three cache entries, joined as
// the client's additional header lines.
void ApplyRequestHeaders(WinHttpClient& client, const std::map<std::string, std::string>& headers, int bodyLength);
// The header lines, name ": " value, separated by CRLF in the map's order.
std::string JoinHeaders(const std::map<std::string, std::string>& headers);

// The charset an answer's header block names: the first run of letters,
// digits, "-" and "_" that directly follows "charset=" (in any letter case);
// empty without one.
std::string CharsetOfHeaders(const std::string& headers);
// The body of an answer as UTF-8 text: read as UTF-8 when the charset begins
// with "utf-8" (in any letter case), otherwise in the code page of the
// user's locale, which stands for the system's ANSI code page; bytes that do
// not convert become U+FFFD.
std::string DecodeReplyBody(const std::string& body, const std::string& charset);
// The proxy that the user has configured for the address ("http_proxy",
// "https_proxy", "all_proxy" in the environment); empty for none.
std::string UserProxyFor(const std::string& address);

// The MIME type of a file part, by the extension of its path.
std::string MimeTypeOfPath(const std::string& path);
// A copy of the text with only the letters A to Z lowered.
std::string ToLowerCopy(const std::string& text);
// The text after the local path's last "/", or the whole path.
std::string FileNameOfPath(const std::string& path);
// The text after the last "." of FileNameOfPath, or "".
std::string ExtensionOfPath(const std::string& path);
// True when the path names an existing regular file.
bool IsRegularFile(const std::string& path);
// Every byte of the file, zeros included; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace coop
