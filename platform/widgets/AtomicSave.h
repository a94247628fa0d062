#pragma once
// Saving a file so that a failure never harms the file that was there: the bytes go to a temporary file
// beside it, and only the complete file replaces the old one, in one rename. Templates and reports are
// saved this way.

#include <QByteArray>
#include <QString>

class QSaveFile;

// Writes the bytes to the file, replacing it whole or leaving it as it was. Raises Exception
// "Не удалось сохранить файл "<name>": <the system's reason>" when anything fails, the final rename
// included.
void SaveFileAtomically(const QString& fileName, const QByteArray& bytes);

// The last step of a save: the finished temporary file takes the target's place. The program commits
// the QSaveFile; a test puts in a step that fails as a refused rename does, to see that the failure
// reaches the user and the old file stays.
class FileCommitSeam {
public:
    virtual ~FileCommitSeam() = default;
    // True when the file is in place; otherwise the reason, with the temporary file gone.
    virtual bool Commit(QSaveFile& file, QString& reason) = 0;
};

namespace AtomicSave {
// Installs the step that commits from now on; nullptr brings back the real one. Not owned.
void SetCommitSeam(FileCommitSeam* seam);
// The real step, QSaveFile's own commit, for a test step that upsets the file and then lets the real
// commit meet it.
FileCommitSeam& SystemCommit();
} // namespace AtomicSave
