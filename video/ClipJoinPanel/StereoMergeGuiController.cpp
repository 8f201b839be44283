/*
 * Turns the panel's input into one merge job at a time and reports its course back to the panel. A
 * press of the merge button checks the grid, fills the parameters and starts a task on another
 * thread; a timer on the GUI thread then polls the job until it has finished or failed, restores
 * the panel, plays the result if wanted and proposes the next file name. The grid, the flags of
 * the current run and the output name are used on the GUI thread, while the task works on its own
 * copy of the parameters. Settings are read when the dialog opens and written when it is closed by
 * its button.
 */
#include "StereoMergeGuiController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdlib.h>

namespace {

// The application's per-user store, in the user's configuration folder.
std::unique_ptr<QSettings> MergeSettings()
{
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "FacetDesk", "FacetDesk");
    settings->beginGroup("MovieMerger");
    return settings;
}

QString DefaultOutputFolder()
{
    // Without a movies folder value(0) gives an empty string, which stays empty rather than
    // becoming "/".
    QString folder = QStandardPaths::standardLocations(QStandardPaths::MoviesLocation).value(0);
    if (!folder.isEmpty() && !folder.endsWith('/') && !folder.endsWith('\\'))
        folder += '/';
    return folder;
}

// The panel's file name field holds a path, or a file URL when it came
// from the file dialog unchanged.
QString OutputPathOf(const QString& text)
{
    if (text.startsWith("file:"))
        return StereoMergeGuiController::LocalPath(text);
    return text;
}

}  // namespace

StereoMergeGuiController::StereoMergeGuiController(vk::IIntakeHub* hub, std::string libraryFolder)
    : m_job(std::make_shared<MovieMergerAgent>(hub, std::move(libraryFolder)))
{
    // The timer is started by OnBtnClickedMerge, not by Start: whoever calls Start directly has to
    // use Wait and read the job's status.
    connect(&m_pollTimer, &QTimer::timeout, this, &StereoMergeGuiController::onTimer);
}

StereoMergeGuiController::~StereoMergeGuiController()
{
    // Comes first, because a running preview merge may still be writing into the folder removed
    // below.
    Stop();
    // A preview handed to a player stays for it; the player may still be
    // reading it when the dialog closes.
    if (!m_previewFolder.isEmpty() && !m_previewPlayed)
        QDir(m_previewFolder).removeRecursively();
}

void StereoMergeGuiController::AddMovie(const QString&, const QString& fileName)
{
    // An empty cell is kept as an empty string, so that the movies after it keep their place in
    // the grid.
    if (fileName.startsWith("qrc:")) {
        m_movies.append(QString());
        return;
    }
    // A cell that names something other than a local file stays a cell with
    // a movie, which the merge cannot load; it never reaches the loader.
    const QString path = LocalPath(fileName);
    m_movies.append(path.isEmpty() ? fileName : path);
}

bool StereoMergeGuiController::AllCellsLoadable() const
{
    return std::all_of(m_movies.begin(), m_movies.end(),
                       [](const QString& m) { return m.isEmpty() || QDir::isAbsolutePath(m); });
}

QString StereoMergeGuiController::BrowseFolder(const QString& field) const
{
    const QString file = OutputPathOf(field);
    // absolutePath drops the last part without asking whether the file exists: "/data/out.mov"
    // gives "/data". An empty field would resolve to the current folder, which is why it is tested
    // for separately.
    const QFileInfo folder(QFileInfo(file).absolutePath());
    return QUrl::fromLocalFile(!file.isEmpty() && folder.isDir() ? folder.absoluteFilePath() : QDir::homePath())
        .toString();
}

QString StereoMergeGuiController::LocalPath(const QString& url)
{
    const QUrl parsed(url);
    return parsed.isLocalFile() ? parsed.toLocalFile() : QString();
}

QString StereoMergeGuiController::NextOutputName(const QString& folder, const QString& base, const QString& extension)
{
    QString candidate;
    // A folder of that name counts as taken too. The name is only looked up, not reserved, and the
    // bound ends the search after 10000 candidates with the last one tried.
    for (int k = 0; k <= 9999; ++k) {
        candidate = QDir(folder).filePath(base + (k == 0 ? QString() : QString::number(k)) + extension);
        if (!QFileInfo::exists(candidate))
            break;
    }
    return candidate;
}

QString StereoMergeGuiController::PreviewFile() const
{
    // The folder is made on the first call and remembered, so the path given to the merge and the
    // one played afterwards are the same.
    if (m_previewFolder.isEmpty()) {
        QByteArray pattern = QDir(QDir::tempPath()).filePath("clipjoin-preview-XXXXXX").toLocal8Bit();
        // mkdtemp writes the final name over the X's in the buffer and creates the folder for this
        // user alone. On failure the member stays empty, and the next call tries again.
        if (::mkdtemp(pattern.data()) == nullptr)
            return QString();
        const_cast<StereoMergeGuiController*>(this)->m_previewFolder = QString::fromLocal8Bit(pattern);
    }
    return QDir(m_previewFolder).filePath("preview.mov");
}

bool StereoMergeGuiController::Start(MergeParameters parameters)
{
    // The job's status and the task are asked separately, as they need not change at the same
    // moment; either one refuses a second run.
    if (m_job->GetStatus() == MS_RUNNING || m_task.isRunning() || !AllCellsLoadable())
        return false;
    // Whatever the caller put into the list is dropped. Empty cells are passed on as empty
    // strings: an empty first cell and "/a.mp4" in the second give two entries, not one.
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
    // The lambda captures copies, so the grid may be cleared or refilled while the merge runs.
    m_task = QtConcurrent::run([job, parameters] { job->Merge(parameters); });
    return true;
}

// Blocks the calling thread until the task has returned. With no run so far, Wait returns at once.
void StereoMergeGuiController::Stop()
{
    if (m_task.isRunning() || m_job->GetStatus() == MS_RUNNING)
        m_job->RequestStop();
    Wait();
}

void StereoMergeGuiController::Wait() { m_task.waitForFinished(); }

void StereoMergeGuiController::OnBtnClickedMerge(int iColumnsCount, int iRowsCount, int iStereoShift, bool bForce16x9,
                                                 bool bNaturalSize, const QString& sMonoFrameHeight, int iRepeatCount,
                                                 bool bLoadToPlayer, bool bPreview, const QString& sOutFileName)
{
    // Not a number gives 0, which the job refuses as a frame height.
    const unsigned monoFrameHeight = sMonoFrameHeight.trimmed().toUInt();
    QString outputPath;
    if (bPreview) {
        outputPath = PreviewFile();
    } else {
        if (sOutFileName.isEmpty())
            return;
        m_outputFile = sOutFileName;
        outputPath = m_outputFile;
    }
    // During a run the same button reads "Stop". The poll timer is left active here; its next tick
    // finds the ended job, and onFinishedMerge restores the panel.
    if (m_job->GetStatus() == MS_RUNNING) {
        Stop();
        return;
    }
    if (std::none_of(m_movies.begin(), m_movies.end(), [](const QString& m) { return !m.isEmpty(); })) {
        if (m_dialog != nullptr)
            m_dialog->ShowError(true, "Nothing to merge. Please drag&drop files to the dialog at first");
        return;
    }
    if (!AllCellsLoadable()) {
        if (m_dialog != nullptr)
            m_dialog->ShowError(true, QString::fromStdString(GetMergerErrorText(ME_CANT_LOAD_MOVIE)));
        return;
    }
    // Reached with an empty path only for a preview whose folder could not be made.
    if (outputPath.isEmpty())
        return;
    // This disables the merge button as well. The first timer tick enables it again as "Stop"
    // through SetMergeRunning.
    if (m_dialog != nullptr) {
        m_dialog->ShowError(false, QString());
        m_dialog->EnablePanel(false);
    }
    // Kept in members because the run ends long after this call has returned, in onFinishedMerge.
    m_playAfterMerge = bLoadToPlayer;
    m_previewMode = bPreview;
    if (m_dialog != nullptr)
        m_dialog->ShowProgress(true);

    MergeParameters p;
    // Any other value counts as 0, and the shift is passed on for type 2 alone: type 1 with a
    // shift of 10 gives a frameShift of 0.
    p.splitType = m_splitType == 2 ? 2 : m_splitType == 1 ? 1 : 0;
    p.frameShift = p.splitType == 2 ? iStereoShift : 0;
    // An absolute path: a name that starts with "-" is never an option.
    p.outputPath = QFileInfo(outputPath).absoluteFilePath().toLocal8Bit().toStdString();
    // Clamped before the conversion, since unsigned(-1) would be 4294967295. Zero columns or rows
    // are left for the job to refuse, while a repeat count below 1 becomes 1.
    p.columns = unsigned(std::max(0, iColumnsCount));
    p.rows = unsigned(std::max(0, iRowsCount));
    p.monoFrameHeight = monoFrameHeight;
    p.force16x9 = bForce16x9;
    p.naturalSize = bNaturalSize;
    p.repeatCount = unsigned(std::max(1, iRepeatCount));
    p.preview = bPreview;
    // The previous task may still be returning although its status has changed, and Start would
    // then refuse. The timer can be started before the run, because its ticks come from the event
    // loop after this method has returned.
    Wait();
    m_pollTimer.start(100);
    Start(p);
}

void StereoMergeGuiController::onTimer()
{
    if (m_job->GetStatus() != MS_RUNNING) {
        onFinishedMerge();
        return;
    }
    if (m_dialog == nullptr)
        return;
    m_dialog->SetMergeRunning(true);
    // Odd values are skipped to halve the updates: a progress of 0.426 gives 42 and moves the bar,
    // 0.437 gives 43 and leaves it.
    const int percent = int(m_job->GetProgress() * 100.0);
    if (percent % 2 == 0)
        m_dialog->SetProgress(percent);
}

void StereoMergeGuiController::onFinishedMerge()
{
    const MERGER_STATUS status = m_job->GetStatus();
    // A tick can come before the task has set its status. That is no end of a run, so polling goes
    // on.
    if (status != MS_FINISHED && status != MS_FAILED)
        return;
    m_pollTimer.stop();
    if (m_dialog != nullptr) {
        m_dialog->SetMergeRunning(false);
        m_dialog->EnablePanel(true);
        m_dialog->ShowProgress(false);
    }
    if (status == MS_FINISHED) {
        if (m_previewMode) {
            // Set before the player starts, and not cleared again, so the destructor leaves the
            // folder to the player.
            m_previewPlayed = true;
            PlayMovie(PreviewFile());
        } else if (m_playAfterMerge) {
            if (m_dialog != nullptr)
                m_dialog->SetOutputFileName(m_outputFile);
            PlayMovie(m_outputFile);
        }
    } else {
        const MERGER_ERROR error = m_job->GetError();
        // A merge the user stopped ends without a message. The error has to be read before
        // ResetError.
        if (error != ME_USER_TERMINATED && m_dialog != nullptr)
            m_dialog->ShowError(true, QString::fromStdString(GetMergerErrorText(error)));
        m_job->ResetError();
    }
    m_job->ResetStatus();
    // Follows the playing, which still needs the old name. As the finished file now exists,
    // "MergedVideo.mov" is followed by "MergedVideo1.mov". This also replaces a name typed into
    // the field, after a preview or a failed run as well.
    MakeNextOutputName();
    if (m_dialog != nullptr)
        m_dialog->SetOutputFileName(m_outputFile);
}

void StereoMergeGuiController::MakeNextOutputName()
{
    m_outputFile = NextOutputName(m_outputFolder, m_outputBaseName, m_outputExtension);
}

void StereoMergeGuiController::LoadSettings()
{
    if (m_dialog == nullptr)
        return;
    std::unique_ptr<QSettings> settings = MergeSettings();
    MergePanel::Values v;
    v.rows = settings->value("Rows", 2).toInt();
    v.cols = settings->value("Cols", 2).toInt();
    v.force16x9 = settings->value("16by9", 0).toInt() != 0;
    v.monoFrameHeight = settings->value("FrameHeight", 720).toUInt();
    v.naturalSize = settings->value("NaturalSize", 0).toInt() != 0;
    // Kept as stored; OnBtnClickedMerge narrows it to 0, 1 or 2.
    m_splitType = settings->value("InputVideoType", 1).toInt();
    v.splitType = m_splitType;
    v.stereoShift = settings->value("InputiStereoShift", 10).toInt();
    m_outputFolder = DefaultOutputFolder();
    m_outputBaseName = "MergedVideo";
    m_outputExtension = ".mov";
    v.outputPath = settings->value("OutputPath", m_outputFolder).toString();
    // A stored folder that is gone leaves the movies folder in use for new names.
    if (QFileInfo::exists(v.outputPath))
        m_outputFolder = v.outputPath;
    m_outputBaseName = settings->value("OutputFilename", m_outputBaseName).toString();
    m_outputExtension = settings->value("OutputExtension", m_outputExtension).toString();
    v.play = settings->value("LoadToPlayer", 0).toInt() != 0;
    v.repeat = settings->value("Repeat", 0).toInt() != 0;
    v.repeatCount = settings->value("RepeatCount", 1).toUInt();
    m_dialog->LoadValues(v);
    const int left = settings->value("DialogLeftPos", -1).toInt();
    const int top = settings->value("DialogTopPos", -1).toInt();
    const int right = settings->value("DialogRightPos", -1).toInt();
    const int bottom = settings->value("DialogBottomPos", -1).toInt();
    // A left of -1 means that no position was saved, and the dialog stays where it is. The right
    // and bottom edges are inclusive: 100 to 739 is a width of 640. The 64-bit arithmetic keeps
    // stored extremes from overflowing, as 0 to 2147483647 is one more than an int holds.
    if (left >= 0)
        m_dialog->Place(left, top, qint64(right) - left + 1, qint64(bottom) - top + 1);
}

void StereoMergeGuiController::OnBtnClickedClose(int iColumnsCount, int iRowsCount, int iStereoType, int iStereoShift,
                                                 bool bForce16x9, bool bNaturalSize, const QString& sMonoFrameHeight,
                                                 bool bRepeat, int iRepeatCount, bool bLoadToPlayer,
                                                 const QString& /*sOutFileName*/)
{
    {
        // The block ends the life of the settings object, which writes its values out, before the
        // dialog is accepted.
        std::unique_ptr<QSettings> settings = MergeSettings();
        settings->setValue("Rows", iRowsCount);
        settings->setValue("Cols", iColumnsCount);
        settings->setValue("16by9", int(bForce16x9));
        settings->setValue("FrameHeight", sMonoFrameHeight.trimmed().toInt());
        settings->setValue("NaturalSize", int(bNaturalSize));
        m_splitType = iStereoType;
        settings->setValue("InputVideoType", iStereoType);
        settings->setValue("InputiStereoShift", iStereoShift);
        settings->setValue("OutputPath", m_outputFolder);
        settings->setValue("OutputFilename", m_outputBaseName);
        settings->setValue("OutputExtension", m_outputExtension);
        settings->setValue("LoadToPlayer", int(bLoadToPlayer));
        settings->setValue("Repeat", int(bRepeat));
        settings->setValue("RepeatCount", iRepeatCount);
        if (m_dialog != nullptr) {
            const QRect placement = m_dialog->Placement();
            settings->setValue("DialogLeftPos", placement.left());
            settings->setValue("DialogTopPos", placement.top());
            // QRect's right edge is left + width - 1, so left 100 and width 640 store 739;
            // LoadSettings adds the 1 back.
            settings->setValue("DialogRightPos", placement.right());
            settings->setValue("DialogBottomPos", placement.bottom());
        }
    }
    if (m_dialog != nullptr)
        m_dialog->Accept();
}

QStringList StereoMergeGuiController::PlayArguments(const QString& file) const
{
    // An absolute path, so that the program never takes the file for an
    // option.
    return {QFileInfo(file).absoluteFilePath(), QString("-split=") + (m_splitType == 0 ? "m" : "s")};
}

void StereoMergeGuiController::PlayMovie(const QString& file)
{
    const QString program = m_playerProgram.isEmpty() ? QCoreApplication::applicationFilePath() : m_playerProgram;
    // The player is detached, so it goes on after the dialog and even the application have closed.
    if (!QProcess::startDetached(program, PlayArguments(file))) {
        std::printf("Failed creating process (%d).\n", errno);
        std::fflush(stdout);
    }
}
