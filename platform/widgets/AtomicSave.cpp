#include "platform/widgets/AtomicSave.h"

#include "platform/runtime/Exception.h"
#include "platform/widgets/QtText.h"

#include <QFile>
#include <QSaveFile>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

class QSaveFileCommit : public FileCommitSeam {
public:
    bool Commit(QSaveFile& file, QString& reason) override {
        // The commit closes the file first, which clears an error recorded while writing (a cancelled
        // write, say) though the commit still refuses the file for it: its text is taken beforehand, or
        // the user would read "Unknown error".
        const bool failedBefore = file.error() != QFileDevice::NoError;
        const QString reasonBefore = file.errorString();
        if (file.commit())
            return true;
        reason = failedBefore && file.error() == QFileDevice::NoError ? reasonBefore : file.errorString();
        return false;
    }
};

QSaveFileCommit gRealCommit;
FileCommitSeam* gCommitSeam = nullptr;

#ifdef _WIN32
int SystemSync(void* handle) {
    return FlushFileBuffers(handle);
}
#else
int SystemSync(int descriptor) {
    return ::fdatasync(descriptor);
}
#endif

AtomicSave::SyncCall gSync = SystemSync;

// QSaveFile's commit syncs the file but goes on with the rename when the sync fails, so a file the disk
// never took would be reported as saved. The data is put on the disk here, and a failure ends the save
// with the old file in place. True on success, else the system's reason.
bool SyncToDisk(QSaveFile& file, QString& reason) {
#ifdef _WIN32
    const auto handle = reinterpret_cast<void*>(_get_osfhandle(file.handle()));
    if (handle != INVALID_HANDLE_VALUE && gSync(handle) != 0)
        return true;
    reason = qt_error_string(static_cast<int>(GetLastError()));
#else
    int result;
    do
        result = gSync(file.handle());
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return true;
    reason = qt_error_string(errno);
#endif
    return false;
}

// The rename would put a plain file in the place of a FIFO or a device, and the program or service that
// reads there would lose it. A link to a regular file is followed by QSaveFile, and a folder is refused
// by it with its own reason.
bool IsFileOrNothing(const QString& fileName) {
#ifdef _WIN32
    // COM1.xml or NUL.xml name devices whatever the folder: only a file on the disk may be replaced.
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(fileName.utf16()), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return true;
    const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
    CloseHandle(handle);
    return disk;
#else
    struct stat status {};
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0)
        return true;
    return S_ISREG(status.st_mode) || S_ISDIR(status.st_mode);
#endif
}

} // namespace

void SaveFileAtomically(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    const auto fail = [&fileName](const QString& reason) {
        throw Exception(
            FromQString(QStringLiteral("Не удалось сохранить файл \"%1\": %2").arg(fileName, reason)));
    };
    if (!IsFileOrNothing(fileName))
        fail(QStringLiteral("это не обычный файл, а канал или устройство"));
    // Unbuffered, so that every write reports its own outcome: a short write while the buffer is flushed
    // at commit goes unnoticed, and the commit would put a cut-off file in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(file.errorString());
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            fail(reason);
        }
        done += written;
    }
    QString reason;
    if (!SyncToDisk(file, reason)) {
        file.cancelWriting();
        fail(reason);
    }
    // The old file is replaced only now, by the complete new one; a refused rename leaves it as it was
    // and must be told, or the user would believe the file saved.
    if (!(gCommitSeam ? *gCommitSeam : gRealCommit).Commit(file, reason))
        fail(reason);
}

namespace AtomicSave {
void SetCommitSeam(FileCommitSeam* seam) {
    gCommitSeam = seam;
}

FileCommitSeam& SystemCommit() {
    return gRealCommit;
}

void SetSyncCall(SyncCall call) {
    gSync = call ? call : SystemSync;
}
} // namespace AtomicSave
