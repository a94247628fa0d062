#pragma once
// A save whose writing is cancelled just before its commit, for as long as the object lives: the real
// commit then meets a file it must not put in place, as it meets one after a failed write, and has to
// refuse it with its own reason.

#include "platform/widgets/AtomicSave.h"

#include <QSaveFile>

class CancelledWriting : public FileCommitSeam {
public:
    CancelledWriting() { AtomicSave::SetCommitSeam(this); }
    ~CancelledWriting() override { AtomicSave::SetCommitSeam(nullptr); }
    CancelledWriting(const CancelledWriting&) = delete;
    CancelledWriting& operator=(const CancelledWriting&) = delete;

    bool Commit(QSaveFile& file, QString& reason) override {
        file.cancelWriting();
        return AtomicSave::SystemCommit().Commit(file, reason);
    }
};
