// Sends complete report folders to the crash-report server's upload script,
// over HTTPS with the peer's certificate and host name checked.
#pragma once

#include <string>

class CReportUploader {
public:
    // True when url can be used at all: https:// and a host.
    static bool IsAcceptableUrl(const std::string& url);
    // 0 when the server answered 2xx; otherwise -1 and the reason in error.
    static int Upload(const std::string& folder, const std::string& url, const std::string& caFile, std::string* error);
    // Uploads each report of base not marked as sent; returns the number sent.
    static int SendQueued(const std::string& base, const std::string& url, const std::string& caFile);

    static constexpr const char* kSentMarker = "uploaded";
};
