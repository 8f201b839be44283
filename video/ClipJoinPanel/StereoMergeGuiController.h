// The logic behind the merge dialog: the movies of the grid, the output
// name proposed next, and one merge job run on a task of its own while the
// GUI thread polls it. Owns the job; its destruction stops a running merge
// and waits for it.
#pragma once

#include "MovieMergerAgent.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class StereoMergeGuiController : public QObject {
    Q_OBJECT
public:
    explicit StereoMergeGuiController(vk::IIntakeHub* hub,
                                      std::string libraryFolder = qvl::CNamedLibrary::ProgramFolder());
    ~StereoMergeGuiController() override;

    Q_INVOKABLE void ClearMovieList() { m_movies.clear(); }
    // `fileName`: the cell's file URL; the panel marks an empty cell with a
    // "qrc:" picture URL.
    Q_INVOKABLE void AddMovie(const QString& name, const QString& fileName);
    QStringList Movies() const { return m_movies; }

    // The local file a URL names; empty for anything that is not a local
    // file, so that no text of the panel is taken as a path as it stands.
    static QString LocalPath(const QString& url);
    // folder/base + "", "1", "2", ... + extension: the first that is not there.
    static QString NextOutputName(const QString& folder, const QString& base, const QString& extension);

    // Starts a run on a task of its own; false when one runs already or no
    // cell holds a movie. `parameters.movies` is filled from the grid.
    bool Start(MergeParameters parameters);
    // Asks a running merge to stop and waits for its task.
    void Stop();
    // Waits for the task of the last run.
    void Wait();
    MovieMergerAgent& Job() { return *m_job; }

    // Where a preview is written: a private folder made for this controller.
    QString PreviewFile() const;

private:
    std::shared_ptr<MovieMergerAgent> m_job;
    QFuture<void> m_task;
    QStringList m_movies;
    QString m_previewFolder;
};
