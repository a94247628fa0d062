// "Сохранить отчет..." in the report memo's context menu: the menu beside the edit's own items, the save
// dialog it asks, the exact file it writes, and saves that fail without harming the file that was there.

#include "CancelledWriting.h"
#include "MemoContextMenu.h"
#include "RefusedRename.h"
#include "platform/widgets/AppTitle.h"
#include "support/gui_RecordingMessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot read>");
}

ShownBox ErrorBox(const QString& text) {
    return {QStringLiteral("error"), ApplicationTitle(), text};
}

// The fiscal sign of document 5 of register 1234, as the Registration page reports a registration:
// a bare title, a separator, value lines, one of them ending in blanks, and an empty line.
const QStringList kReport = {
    "Регистрация ККТ",
    " ------------------------------------------",
    " Номер ФД                    : 5",
    " Фискальный признак          : 3000000000",
    " Режим: ",
    "",
    " Дата                        : 16.12.2026",
};

// Its lines end as the system's own text files' do: CR LF on Windows, LF elsewhere.
QByteArray WithSystemLineEnds(QByteArray text) {
#if defined(Q_OS_WIN)
    text.replace("\n", "\r\n");
#endif
    return text;
}

const QByteArray kReportFile = WithSystemLineEnds("Регистрация ККТ\n"
                                                  " ------------------------------------------\n"
                                                  " Номер ФД                    : 5\n"
                                                  " Фискальный признак          : 3000000000\n"
                                                  " Режим: \n"
                                                  "\n"
                                                  " Дата                        : 16.12.2026\n");

class ReportMemoSaveTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        memo.resize(400, 300);
        memo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    }
    void Fill(const QStringList& lines) {
        memo.Clear();
        for (const QString& line : lines)
            memo.AddLine(line);
    }
    // Chooses the item and answers the save dialog with the path.
    bool SaveTo(const QString& path) {
        boxes.FileNames.push_back(path);
        return ChooseSaveReport(memo);
    }
    QStringList FolderEntries() {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    RecordingMessageBoxes boxes;
    QTemporaryDir folder;
    TMemo memo;
};

TEST_F(ReportMemoSaveTest, TheMenuOffersSaveAfterTheEditsOwnItemsAndOnlyWithAReport) {
    Fill(kReport);
    QMenu* menu = OpenContextMenu(memo);
    ASSERT_NE(menu, nullptr);
    // The edit's own items come first, as a read-only edit offers them (in the language Qt speaks here).
    QPlainTextEdit plain;
    plain.setReadOnly(true);
    plain.setPlainText(kReport.join('\n'));
    const std::unique_ptr<QMenu> own(plain.createStandardContextMenu());
    EXPECT_EQ(MenuTexts(*menu), MenuTexts(*own) + QStringList({"-", "Сохранить отчет..."}));
    EXPECT_EQ(MenuTexts(*own).size(), 3) << MenuTexts(*own).join('|').toStdString();
    EXPECT_TRUE(MenuItem(*menu, "Сохранить отчет...")->isEnabled());
    menu->close();

    memo.Clear();
    menu = OpenContextMenu(memo);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(MenuItem(*menu, "Сохранить отчет...")->isEnabled());
    menu->close();
    EXPECT_TRUE(boxes.FileDialogs.isEmpty());
}

TEST_F(ReportMemoSaveTest, SavesExactlyTheMemosLinesAsUTF8ThroughTheSaveDialog) {
    Fill(kReport);
    const QString path = folder.filePath("отчет.txt");
    ASSERT_TRUE(SaveTo(path));

    EXPECT_EQ(ReadFile(path), kReportFile);
    EXPECT_TRUE(boxes.Shown.isEmpty());
    ASSERT_EQ(boxes.FileDialogs.size(), 1);
    const FileDialogOptions& dialog = boxes.FileDialogs.front();
    EXPECT_EQ(dialog.defaultSuffix, "txt");
    EXPECT_EQ(dialog.nameFilters, QStringList({"*.txt", "*.*"}));
    EXPECT_EQ(dialog.initialDirectory, ".");
    EXPECT_TRUE(dialog.confirmOverwrite);
    // the memo shows what it showed
    EXPECT_EQ(memo.Lines(), kReport);
}

TEST_F(ReportMemoSaveTest, CancellingTheDialogSavesNothing) {
    Fill(kReport);
    boxes.FileNames.push_back(std::nullopt);
    ASSERT_TRUE(ChooseSaveReport(memo));
    EXPECT_EQ(boxes.FileDialogs.size(), 1);
    EXPECT_TRUE(FolderEntries().isEmpty());
    EXPECT_TRUE(boxes.Shown.isEmpty());
}

TEST_F(ReportMemoSaveTest, SavingOverAFileReplacesItWhole) {
    const QString path = folder.filePath("report.txt");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(4096, 'x'));
    old.close();
    Fill(kReport);

    ASSERT_TRUE(SaveTo(path));

    EXPECT_EQ(ReadFile(path), kReportFile);
    EXPECT_EQ(FolderEntries(), QStringList({"report.txt"}));
}

TEST_F(ReportMemoSaveTest, ARefusedRenameSaysWhyAndLeavesTheOldFile) {
    const QString path = folder.filePath("report.txt");
    Fill(kReport);
    ASSERT_TRUE(SaveTo(path));
    Fill({" другой отчет"});
    {
        RefusedRename refused;
        ASSERT_TRUE(SaveTo(path));
        EXPECT_EQ(refused.Attempts, 1);
    }
    EXPECT_EQ(boxes.Shown,
              QList<ShownBox>({ErrorBox("Не удалось сохранить файл \"" + path + "\": Permission denied.")}));
    EXPECT_EQ(ReadFile(path), kReportFile);
    EXPECT_EQ(FolderEntries(), QStringList({"report.txt"}));
}

// The real commit refusing a file whose writing was cancelled: the user reads Qt's reason and the old
// report stays whole, with no temporary file beside it.
TEST_F(ReportMemoSaveTest, ACommitThatFailsSaysWhyAndLeavesTheOldFile) {
    const QString path = folder.filePath("report.txt");
    Fill(kReport);
    ASSERT_TRUE(SaveTo(path));
    Fill({" другой отчет"});
    {
        CancelledWriting cancelled;
        ASSERT_TRUE(SaveTo(path));
    }
    // The reason is Qt's own text, in the language Qt speaks then (Russian once its translation is loaded).
    EXPECT_EQ(boxes.Shown,
              QList<ShownBox>({ErrorBox("Не удалось сохранить файл \"" + path +
                                        "\": " + QSaveFile::tr("Writing canceled by application") + ".")}));
    EXPECT_EQ(ReadFile(path), kReportFile);
    EXPECT_EQ(FolderEntries(), QStringList({"report.txt"}));
}

TEST_F(ReportMemoSaveTest, ANameThatCannotBeWrittenSaysWhy) {
    Fill(kReport);
    const QString missingFolder = folder.filePath("нет папки/report.txt");
    ASSERT_TRUE(SaveTo(missingFolder));
    ASSERT_TRUE(SaveTo(folder.path()));
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox("Не удалось сохранить файл \"" + missingFolder +
                                                     "\": No such file or directory."),
                                            ErrorBox("Не удалось сохранить файл \"" + folder.path() +
                                                     "\": Filename refers to a directory.")}));
    EXPECT_TRUE(FolderEntries().isEmpty());
}

} // namespace
