#include "platform/widgets/AtomicSave.h"

#include "platform/runtime/Exception.h"
#include "platform/widgets/QtText.h"

#include <QSaveFile>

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

} // namespace

void SaveFileAtomically(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    const auto fail = [&fileName](const QString& reason) {
        throw Exception(
            FromQString(QStringLiteral("Не удалось сохранить файл \"%1\": %2").arg(fileName, reason)));
    };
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
    // The old file is replaced only now, by the complete new one; a refused rename leaves it as it was
    // and must be told, or the user would believe the file saved.
    QString reason;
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
} // namespace AtomicSave
