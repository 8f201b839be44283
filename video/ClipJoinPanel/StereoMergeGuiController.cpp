#include "StereoMergeGuiController.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <stdlib.h>

StereoMergeGuiController::StereoMergeGuiController(vk::IIntakeHub* hub, std::string libraryFolder)
    : m_job(std::make_shared<MovieMergerAgent>(hub, std::move(libraryFolder)))
{
}

StereoMergeGuiController::~StereoMergeGuiController()
{
    Stop();
    if (!m_previewFolder.isEmpty())
        QDir(m_previewFolder).removeRecursively();
}

void StereoMergeGuiController::AddMovie(const QString&, const QString& fileName)
{
    m_movies.append(fileName.startsWith("qrc:") ? QString() : LocalPath(fileName));
}

QString StereoMergeGuiController::LocalPath(const QString& url)
{
    const QUrl parsed(url);
    return parsed.isLocalFile() ? parsed.toLocalFile() : QString();
}

QString StereoMergeGuiController::NextOutputName(const QString& folder, const QString& base, const QString& extension)
{
    QString candidate;
    for (int k = 0; k <= 9999; ++k) {
        candidate = QDir(folder).filePath(base + (k == 0 ? QString() : QString::number(k)) + extension);
        if (!QFileInfo::exists(candidate))
            break;
    }
    return candidate;
}

QString StereoMergeGuiController::PreviewFile() const
{
    if (m_previewFolder.isEmpty()) {
        QByteArray pattern = QDir(QDir::tempPath()).filePath("clipjoin-preview-XXXXXX").toLocal8Bit();
        if (::mkdtemp(pattern.data()) == nullptr)
            return QString();
        const_cast<StereoMergeGuiController*>(this)->m_previewFolder = QString::fromLocal8Bit(pattern);
    }
    return QDir(m_previewFolder).filePath("preview.mov");
}

bool StereoMergeGuiController::Start(MergeParameters parameters)
{
    if (m_job->GetStatus() == MS_RUNNING || m_task.isRunning())
        return false;
    parameters.movies.clear();
    bool any = false;
    for (const QString& movie : m_movies) {
        parameters.movies.push_back(movie.toLocal8Bit().toStdString());
        any = any || !movie.isEmpty();
    }
    if (!any)
        return false;
    // The task holds the job too, so that it outlives a controller that
    // would go before the task ended.
    std::shared_ptr<MovieMergerAgent> job = m_job;
    m_task = QtConcurrent::run([job, parameters] { job->Merge(parameters); });
    return true;
}

void StereoMergeGuiController::Stop()
{
    if (m_task.isRunning() || m_job->GetStatus() == MS_RUNNING)
        m_job->RequestStop();
    Wait();
}

void StereoMergeGuiController::Wait() { m_task.waitForFinished(); }
