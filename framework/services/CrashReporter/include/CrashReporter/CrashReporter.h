/* FacetDesk's crash reporter: on a fatal signal it writes a report folder
 * with a backtrace, an information record and copies of the files added to
 * every report; complete reports go to a configured HTTPS endpoint, never
 * anywhere else. All functions return 0 for success unless said otherwise. */
#ifndef FACETDESK_CRASHREPORTER_H
#define FACETDESK_CRASHREPORTER_H

#include <stdint.h>

#define CRASHREPORTER_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Flag bits of CrashReporterInstallInfo::flags. */
enum {
    CRASHREPORTER_ALL_HANDLERS = 0x1FFF,         /* SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT */
    CRASHREPORTER_RESTART_APP = 0x10000,         /* not supported: ignored */
    CRASHREPORTER_SEND_QUEUED_REPORTS = 0x40000, /* upload reports of earlier runs at install */
    CRASHREPORTER_ADDITIONAL_INFO = 0x200000,    /* accepted; there is no dialog */
    CRASHREPORTER_ALLOW_ATTACH_MORE = 0x400000,  /* accepted; there is no dialog */
    CRASHREPORTER_NO_EMAIL_CHECK = 0x800000      /* accepted; nothing is mailed */
};

/* Flag bits of CrashReporterAddFile. */
enum {
    CRASHREPORTER_FILE_COPY_AT_CRASH = 1,
    CRASHREPORTER_FILE_ALLOW_MISSING = 2,
    CRASHREPORTER_FILE_ALLOW_DELETE = 4
};

/* Transports of CrashReporterInstallInfo::priorities; -1 never used. */
enum { CRASHREPORTER_HTTP = 0, CRASHREPORTER_SMTP = 1, CRASHREPORTER_MAPI = 2 };

typedef struct CrashReporterInstallInfo {
    uint32_t size; /* sizeof(CrashReporterInstallInfo) */
    const char* appName;
    const char* appVersion;
    const char* uploadUrl;    /* null or empty: reports stay local; only https:// is used */
    const char* uploadCaFile; /* optional CA bundle that the endpoint's certificate must chain to */
    int32_t priorities[3];    /* HTTP first; only HTTP is supported */
    uint32_t flags;
    const char* reportFolder; /* null: crash-reports in $QVL_LOG_DIR, else in $XDG_CACHE_HOME (or ~/.cache)/FacetDesk */
} CrashReporterInstallInfo;

/* Installs the handlers for the process; non-zero when not installed. */
CRASHREPORTER_API int CrashReporterInstall(const CrashReporterInstallInfo* info);
/* Restores the handlers found at installation. */
CRASHREPORTER_API int CrashReporterUninstall(void);
/* Copies the last error text, zero-terminated, into buffer. */
CRASHREPORTER_API int CrashReporterGetLastError(char* buffer, int size);
/* Adds a file to every later report. destName null keeps the file's name. */
CRASHREPORTER_API int CrashReporterAddFile(const char* path, const char* destName, const char* description,
                                           uint32_t flags);
/* The folder that reports are written to; empty before installation. */
CRASHREPORTER_API const char* CrashReporterGetReportFolder(void);
/* Uploads one report folder; 0 when the endpoint accepted it. */
CRASHREPORTER_API int CrashReporterUploadReport(const char* reportFolder, const char* url, const char* caFile);
/* Uploads every complete report not sent before to the installed endpoint;
 * returns the number sent, or -1 when there is no endpoint. */
CRASHREPORTER_API int CrashReporterSendQueuedReports(void);

#ifdef __cplusplus
}
#endif

#endif
