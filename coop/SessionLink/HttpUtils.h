// HTTP file transfer: the multipart form post of an upload and the escaping
// of the texts that go into download addresses.
#pragma once

#include <coop/ICooperativeClient.h>

#include <map>
#include <string>
#include <vector>

namespace coop {

struct FilePart {
    std::string path;      // the local file
    std::string partName;  // the form's name of the part
    std::string fileName;  // the name the server is told
};

struct MultipartForm {
    std::string address;
    std::vector<FilePart> files;
    std::map<std::string, std::string> fields;
};

// Posts the form and waits for the answer on the calling thread. 0 with a
// reply whenever the server answered, whatever the status; -7 for a null
// reply; -1 when a part is not a regular file or no answer came, or the
// answer is longer than a file record can be (1 MiB). The reply's content
// is the body decoded by the charset its headers name. Names go
// into the part headers percent-escaped as browsers do, so that none can end
// its quoted text or its header line. A request that cannot have reached
// the server (no connection) is tried again, at most three times in all,
// through the user's proxy after the first failure; one that may have
// reached it never is, so that no file is stored twice.
int PostMultipartForm(const MultipartForm& form, IHTTPResponse** reply);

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
// Every byte but the unreserved characters of RFC 3986 as "%XX".
std::string PercentEncode(const std::string& text);

}  // namespace coop
