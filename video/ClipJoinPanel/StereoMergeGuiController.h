// The logic behind the merge dialog: the movies of the grid, the output
// name proposed next, and one merge job run on a task of its own while the
// GUI thread polls it. Owns the job; its destruction stops a running merge
// and waits for it.
#pragma once

#include "MovieMergerAgent.h"

#include <QFuture>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

// What the controller shows in the dialog; the dialog implements it.
class MergePanel {
public:
    struct Values {
        int rows = 2;
        int cols = 2;
        int splitType = 1;
        int stereoShift = 10;
        bool force16x9 = false;
        bool naturalSize = false;
        unsigned monoFrameHeight = 720;
        bool repeat = false;
        unsigned repeatCount = 1;
        QString outputPath;
        bool play = false;
    };
    virtual void ShowError(bool visible, const QString& text) = 0;
    virtual void ShowProgress(bool visible) = 0;
    virtual void SetProgress(int percent) = 0;
    virtual void EnablePanel(bool enabled) = 0;
    virtual void SetMergeRunning(bool running) = 0;
    virtual void SetOutputFileName(const QString& name) = 0;
    virtual void LoadValues(const Values& values) = 0;
    // The dialog's frame position and client size.
    virtual QRect Placement() const = 0;
    // The place and size as the settings hold them, which may be anything:
    // the dialog shows itself only where it lies on the screen.
    virtual void Place(qint64 left, qint64 top, qint64 width, qint64 height) = 0;
    virtual void Accept() = 0;

protected:
    ~MergePanel() = default;
};

class StereoMergeGuiController : public QObject {
    Q_OBJECT
public:
    explicit StereoMergeGuiController(vk::IIntakeHub* hub,
                                      std::string libraryFolder = qvl::CNamedLibrary::ProgramFolder());
    ~StereoMergeGuiController() override;

    Q_INVOKABLE void ClearMovieList() { m_movies.clear(); }
    // `fileName`: the cell's file URL; the panel marks an empty cell with a
    // "qrc:" picture URL. A cell is kept as its local path, or as the URL
    // itself when that names no local file.
    Q_INVOKABLE void AddMovie(const QString& name, const QString& fileName);
    QStringList Movies() const { return m_movies; }
    // Where "Browse..." opens, as a URL: the folder of the file name field
    // while it exists, else the user's home folder (never the folder the
    // program was started from).
    Q_INVOKABLE QString BrowseFolder(const QString& field) const;

    // The local file a URL names; empty for anything that is not a local
    // file, so that no text of the panel is taken as a path as it stands.
    static QString LocalPath(const QString& url);
    // folder/base + "", "1", "2", ... + extension: the first that is not there.
    static QString NextOutputName(const QString& folder, const QString& base, const QString& extension);

    // Starts a run on a task of its own; false when one runs already, no
    // cell holds a movie or a cell names no local file. `parameters.movies`
    // is filled from the grid.
    bool Start(MergeParameters parameters);
    // Asks a running merge to stop and waits for its task.
    void Stop();
    // Waits for the task of the last run.
    void Wait();
    MovieMergerAgent& Job() { return *m_job; }

    // Where a preview is written: a private folder made for this controller.
    QString PreviewFile() const;

    // The dialog: set by its constructor, which then loads the saved values
    // and shows the next free output name.
    void SetDialog(MergePanel* dialog) { m_dialog = dialog; }
    void LoadSettings();
    void MakeNextOutputName();
    QString OutputFile() const { return m_outputFile; }
    int SplitType() const { return m_splitType; }
    bool Polling() const { return m_pollTimer.isActive(); }
    // The arguments the application is started with to play `file`.
    QStringList PlayArguments(const QString& file) const;
    // The program that plays a result: the application itself unless set.
    void SetPlayerProgram(const QString& program) { m_playerProgram = program; }

public slots:
    void OnBtnClickedMerge(int iColumnsCount, int iRowsCount, int iStereoShift, bool bForce16x9, bool bNaturalSize,
                           const QString& sMonoFrameHeight, int iRepeatCount, bool bLoadToPlayer, bool bPreview,
                           const QString& sOutFileName);
    void OnBtnClickedMerge(int iColumnsCount, int iRowsCount, int iStereoShift, bool bForce16x9, bool bNaturalSize,
                           const QString& sMonoFrameHeight, int iRepeatCount, bool bLoadToPlayer, bool bPreview)
    {
        OnBtnClickedMerge(iColumnsCount, iRowsCount, iStereoShift, bForce16x9, bNaturalSize, sMonoFrameHeight,
                          iRepeatCount, bLoadToPlayer, bPreview, QString());
    }
    void OnBtnClickedClose(int iColumnsCount, int iRowsCount, int iStereoType, int iStereoShift, bool bForce16x9,
                           bool bNaturalSize, const QString& sMonoFrameHeight, bool bRepeat, int iRepeatCount,
                           bool bLoadToPlayer, const QString& sOutFileName);
    void setSplitType(int iSplitType) { m_splitType = iSplitType; }

private slots:
    void onTimer();
    void onFinishedMerge();

private:
    void PlayMovie(const QString& file);
    // Every cell is empty or names a local file the merge can try to load.
    bool AllCellsLoadable() const;

    std::shared_ptr<MovieMergerAgent> m_job;
    QFuture<void> m_task;
    QStringList m_movies;
    QString m_previewFolder;
    MergePanel* m_dialog = nullptr;
    QTimer m_pollTimer;
    bool m_playAfterMerge = false;
    bool m_previewMode = false;
    bool m_previewPlayed = false;
    int m_splitType = 1;
    QString m_outputFolder;
    QString m_outputBaseName = "MergedVideo";
    QString m_outputExtension = ".mov";
    QString m_outputFile;
    QString m_playerProgram;
};
