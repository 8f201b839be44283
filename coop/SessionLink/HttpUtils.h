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
// answer is longer than a file record can be (1 MiB). Names go
// into the part headers percent-escaped as browsers do, so that none can end
// its quoted text or its header line. A request that cannot have reached
// the server (no connection) is tried again, at most three times in all; one
// that may have reached it never is, so that no file is stored twice.
int PostMultipartForm(const MultipartForm& form, IHTTPResponse** reply);

// The MIME type of a file part, by the extension of its path.
std::string MimeTypeOfPath(const std::string& path);
// Every byte but the unreserved characters of RFC 3986 as "%XX".
std::string PercentEncode(const std::string& text);

}  // namespace coop
