#pragma once
// A save whose final rename the system refuses, for as long as the object lives: the finished temporary
// file is thrown away, as QSaveFile does when its rename fails, and the reason is the system's text for
// a folder that may not be changed.

#include "platform/widgets/AtomicSave.h"

#include <QSaveFile>

class RefusedRename : public FileCommitSeam {
public:
    RefusedRename() { AtomicSave::SetCommitSeam(this); }
    ~RefusedRename() override { AtomicSave::SetCommitSeam(nullptr); }
    RefusedRename(const RefusedRename&) = delete;
    RefusedRename& operator=(const RefusedRename&) = delete;

    bool Commit(QSaveFile& file, QString& reason) override {
        ++Attempts;
        file.cancelWriting();
        // A cancelled file removes its temporary file when committed.
        file.commit();
        reason = QStringLiteral("Permission denied");
        return false;
    }

    int Attempts = 0;
};
