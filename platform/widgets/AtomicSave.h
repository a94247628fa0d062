#pragma once
// Saving a file so that a failure never harms the file that was there: the bytes go to a temporary file
// beside it, and only the complete file replaces the old one, in one rename. Templates and reports are
// saved this way.

#include <QByteArray>
#include <QString>

class QSaveFile;

// Writes the bytes to the file, replacing it whole or leaving it as it was, and puts them on the disk
// before the file takes the old one's place. Raises Exception
// "Не удалось сохранить файл "<name>": <the system's reason>" when anything fails, the sync and the final
// rename included, and with the reason "это не обычный файл, а канал или устройство" when the name is
// that of a FIFO or a device (or a link to one), which is left as it is.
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

// The system call that puts a file's data on the disk, given the open temporary file: fdatasync, which
// gives 0 or -1 with errno; on Windows FlushFileBuffers, which gives non-zero or 0 with the last error.
// A test puts in a call that fails as a failing disk does, or one that looks at the file and then
// makes the real call.
#ifdef _WIN32
using SyncCall = int (*)(void* handle);
#else
using SyncCall = int (*)(int descriptor);
#endif
// Installs the call used from now on; nullptr brings back the system's.
void SetSyncCall(SyncCall call);
} // namespace AtomicSave
