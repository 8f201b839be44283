// HTTP file transfer: the multipart form post of an upload, the escaping of
// the texts that go into its headers and into download addresses.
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

// Posts the form and waits for the answer on the calling thread (a Qt
// application must exist). 0 with a reply whenever the server answered,
// whatever the status; -7 for a null reply; -1 when a part is not a regular
// file or no answer came. A request that never reached the server is tried
// again, at most three times in all; one that may have reached it is not.
int PostMultipartForm(const MultipartForm& form, IHTTPResponse** reply);

// The value of a part's Content-Disposition header; double quotes, CR and
// LF in the names are percent-escaped as browsers do, so that no name can
// end the quoted text or the header line.
std::string FormDataDisposition(const std::string& partName, const std::string* fileName);
// The MIME type of a file part, by the extension of its path.
std::string MimeTypeOfPath(const std::string& path);
// Every byte but the unreserved characters of RFC 3986 as "%XX".
std::string PercentEncode(const std::string& text);

}  // namespace coop
