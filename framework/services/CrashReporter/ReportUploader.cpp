/*
 * Sends crash report folders to an HTTPS endpoint as multipart forms through libcurl and records
 * each success as a marker file in the folder itself. SendQueued collects the folders that carry
 * the report prefix but no marker and passes them one by one to Upload, which checks the URL and
 * the info file itself, so direct calls meet the same rules. No state is kept in memory between
 * calls: the markers on disk are the queue, and a failed report is tried again on the next run.
 * The C entry points run curl_global_init before they call in here.
 */
#include "ReportUploader.h"

#include "ReportWriter.h"

#include <curl/curl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Returning the full size tells libcurl that the data was taken; a smaller number would abort the
// transfer. Without a callback the answer would go to standard output.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

bool CReportUploader::IsAcceptableUrl(const std::string& url)
{
    const std::string scheme = "https://";
    if (url.size() <= scheme.size())
        return false;
    std::string head = url.substr(0, scheme.size());
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return head == scheme && url[scheme.size()] != '/';
}

int CReportUploader::Upload(const std::string& folder, const std::string& url, const std::string& caFile,
                            std::string* error)
{
    if (!IsAcceptableUrl(url)) {
        *error = "Reports are uploaded only over HTTPS; refused endpoint \"" + url + "\"";
        return -1;
    }
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(folder) / CReportWriter::kInfoFile, ec)) {
        *error = "\"" + folder + "\" is not a complete crash report";
        return -1;
    }
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        *error = "Cannot start an upload";
        return -1;
    }
    curl_mime* form = curl_mime_init(curl);
    const std::string report = fs::path(folder).filename().string();
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, "report");
    curl_mime_data(part, report.c_str(), CURL_ZERO_TERMINATED);

    std::vector<fs::path> files = {fs::path(folder) / CReportWriter::kInfoFile,
                                   fs::path(folder) / CReportWriter::kBacktraceFile};
    std::vector<fs::path> attached;
    // A missing attachments folder sets ec and ends the loop at once; the report is still sent
    // with its other files. The sort below is needed because directory order is unspecified.
    for (fs::directory_iterator it(fs::path(folder) / CReportWriter::kFilesFolder, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file(ec))
            attached.push_back(it->path());
    std::sort(attached.begin(), attached.end());
    files.insert(files.end(), attached.begin(), attached.end());
    for (const fs::path& file : files) {
        if (!fs::is_regular_file(file, ec))
            continue;
        part = curl_mime_addpart(form);
        curl_mime_name(part, "file");
        curl_mime_filedata(part, file.c_str());
    }

    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Nothing but HTTPS, also after a redirect, and a checked peer.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // Redirects are not followed, so a 302 reaches the status check below and counts as a failure.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    // Keeps libcurl from using signals for its timeouts, as uploads may run on a background
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_mime_free(form);
    curl_easy_cleanup(curl);

    if (result != CURLE_OK) {
        *error = std::string("Upload failed: ") + (message[0] != '\0' ? message : curl_easy_strerror(result));
        return -1;
    }
    // An HTTP error answer still gives CURLE_OK with these options, so the status has to be
    // checked as well.
    if (status < 200 || status >= 300) {
        *error = "The crash-report server answered " + std::to_string(status);
        return -1;
    }
    // Written only after a 2xx answer; Upload does not look for it, so a direct call can send the
    // same report again.
    std::ofstream(fs::path(folder) / kSentMarker) << url << "\n";
    return 0;
}

int CReportUploader::SendQueued(const std::string& base, const std::string& url, const std::string& caFile)
{
    std::error_code ec;
    std::vector<fs::path> reports;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(CReportWriter::kReportPrefix, 0) == 0 && it->is_directory(ec) &&
            !fs::exists(it->path() / kSentMarker, ec))
            reports.push_back(it->path());
    }
    std::sort(reports.begin(), reports.end());
    int sent = 0;
    // One failed upload does not stop the rest, and its message is dropped. With three reports of
    // which the second fails, the result is 2 and that one stays queued.
    for (const fs::path& report : reports) {
        std::string error;
        if (Upload(report.string(), url, caFile, &error) == 0)
            ++sent;
    }
    return sent;
}
