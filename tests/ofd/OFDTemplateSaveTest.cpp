// Saving templates from the page: the exact file, a round trip of awkward texts, and saves that fail
// without harming the file that was there.

#include "OFDPageTest.h"
#include "platform/widgets/AtomicSave.h"
#include "widgets/RefusedRename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as a marker text and not as empty, so a comparison fails with
// a visible reason and a missing file does not pass for an empty one.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot read>");
}

// Server 10.0.0.1:900 with timeout 60 for the shop "Магазин", and the identity of register 1234567,
// which must stay out of any template.
const QStringList kShopPage = {
    "10.0.0.1",
    "900",
    "60",
    "Магазин",
    "Оператор 1",
    "ул. Центральная 1",
    "ОФД 1",
    "ofd-site",
    "7707083893",
    "tax-site",
    "0000000001234567",
    "7712345678",
    "0000000001012345",
    "9999078900012345",
};

// The first ten texts of kShopPage in page order, with the last four left out. Tests that make a
// save fail compare with this afterwards to show the old file survived byte for byte.
const QByteArray kShopFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<OFDParams>\n"
                             "  <OFDServer>10.0.0.1</OFDServer>\n"
                             "  <OFDPort>900</OFDPort>\n"
                             "  <OFDTimeout>60</OFDTimeout>\n"
                             "  <User>Магазин</User>\n"
                             "  <Operator>Оператор 1</Operator>\n"
                             "  <Address>ул. Центральная 1</Address>\n"
                             "  <OFDName>ОФД 1</OFDName>\n"
                             "  <OFDUrl>ofd-site</OFDUrl>\n"
                             "  <INNOFD>7707083893</INNOFD>\n"
                             "  <TaxOfficeURL>tax-site</TaxOfficeURL>\n"
                             "</OFDParams>\n";

// Tests drive the page as a user would: queue a file name, press a button, then look at the disk,
// the edits and the boxes shown. The folder belongs to the one test and is removed with the
// fixture, so file names can repeat between tests.
class OFDTemplateSaveTest : public OFDPageTest {
protected:
    void SetUp() override {
        OFDPageTest::SetUp();
        ASSERT_TRUE(folder.isValid());
    }
    void Save(const QString& path) {
        boxes.FileNames.push_back(path);
        Press("btnSaveFile");
    }
    void Open(const QString& path) {
        boxes.FileNames.push_back(path);
        Press("btnOpenFile");
    }
    // Without QDir::System the list leaves out FIFOs and the like, which is why the FIFO test
    // makes its own list.
    QStringList FolderEntries() {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder;
};

TEST_F(OFDTemplateSaveTest, TheShopsSettingsGiveThisFileExactly) {
    SetTexts(kShopPage);
    const QString path = folder.filePath("shop.xml");

    Save(path);

    EXPECT_EQ(ReadFile(path), kShopFile);
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_EQ(Texts(), kShopPage);
    EXPECT_TRUE(fake.Log.empty());
}

TEST_F(OFDTemplateSaveTest, EmptyEditsGiveTenEmptyElementsThatLoadAsEmpty) {
    const QString path = folder.filePath("empty.xml");
    Save(path);
    EXPECT_EQ(ReadFile(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<OFDParams>\n"
                              "  <OFDServer></OFDServer>\n"
                              "  <OFDPort></OFDPort>\n"
                              "  <OFDTimeout></OFDTimeout>\n"
                              "  <User></User>\n"
                              "  <Operator></Operator>\n"
                              "  <Address></Address>\n"
                              "  <OFDName></OFDName>\n"
                              "  <OFDUrl></OFDUrl>\n"
                              "  <INNOFD></INNOFD>\n"
                              "  <TaxOfficeURL></TaxOfficeURL>\n"
                              "</OFDParams>\n");

    // Other texts go in first, so that empty edits afterwards are the work of the load and not
    // left from the start.
    SetTexts(OldTexts());
    Open(path);
    // Fourteen empties: ten from the file, and the four of the register's identity, which a load
    // clears although the file says nothing of them.
    EXPECT_EQ(Texts(), QStringList(14));
    EXPECT_TRUE(boxes.Shown.isEmpty());
}

TEST_F(OFDTemplateSaveTest, CyrillicAndTheCharactersXmlReservesComeBackUnchanged) {
    const QStringList awkward = {
        "<ofd>&amp;\"10.0.0.1\"",
        "'900'",
        "]]> 60",
        "ООО \"Ромашка\" & сыновья",
        " Оператор с пробелами ",
        "ул. Ленина, д. 1 <корп. 2>",
        "ОФД «Первый»",
        "https://ofd.example/?a=1&b=2",
        "7707083893",
        "tax\tsite",
        "0000000001234567",
        "7712345678",
        "0000000001012345",
        "9999078900012345",
    };
    SetTexts(awkward);
    const QString path = folder.filePath("awkward.xml");
    Save(path);
    // The streamed part runs only when the assertion fails, and then the list has a first box to
    // show.
    ASSERT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.front().text.toStdString();

    SetTexts(OldTexts());
    Open(path);

    EXPECT_TRUE(boxes.Shown.isEmpty());
    // the ten come back as typed; the register's identity was never in the file
    EXPECT_EQ(Texts(), awkward.mid(0, 10) + QStringList(4));
    EXPECT_FALSE(ReadFile(path).contains("0000000001234567"));
}

TEST_F(OFDTemplateSaveTest, SavingOverATemplateReplacesItWhole) {
    const QString path = folder.filePath("shop.xml");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Longer than the new template, so a save that wrote over the start without cutting the rest
    // would leave a tail of x.
    old.write(QByteArray(4096, 'x'));
    old.close();
    SetTexts(kShopPage);

    Save(path);

    EXPECT_EQ(ReadFile(path), kShopFile);
    EXPECT_EQ(FolderEntries(), QStringList({"shop.xml"}));
}

TEST_F(OFDTemplateSaveTest, AHundredThousandCharacterTextGoesThroughReadSaveAndLoadWhole) {
    // an address of 100 000 characters, far past Qt's default edit limit of 32767, and a serial number
    // of 40 000 in a read-only edit
    QString address;
    // Each piece carries the length reached so far: the first says 0 and is 19 characters long, so
    // the second says 19. The pieces therefore differ, and a stretch lost or moved would show.
    while (address.size() < 100000)
        address += QStringLiteral("ул. Центральная %1, ").arg(address.size());
    address.truncate(100000);
    const QString serial(40000, QChar(u'7'));
    // The strings follow the page's order, with the port and the timeout missing because they are
    // queued as integers below. The long address is fourth, the long serial number ninth.
    fake.QueueValues(DispId::ValueOfFieldString,
                     {u"10.0.0.1", u"Магазин", u"Оператор 1", address.toStdU16String(), u"ОФД 1", u"ofd-site",
                      u"7707083893", u"tax-site", serial.toStdU16String(), u"7712345678", u"", u""});
    fake.QueueValues(DispId::ValueOfFieldInteger, {900, 60});

    Press("btnRead");
    ASSERT_EQ(Edit("edtAddress")->text().size(), 100000);
    EXPECT_EQ(Edit("edtAddress")->text(), address);
    EXPECT_EQ(Edit("edtKKTSerial")->text(), serial);
    // the operator can type on past the end
    Edit("edtAddress")->end(false);
    // Typed keys obey the edit's maximum length, so an edit filled exactly to its limit would
    // ignore this one; it has to become character 100 001.
    QTest::keyClicks(Edit("edtAddress"), "!");
    EXPECT_EQ(Edit("edtAddress")->text(), address + "!");

    const QString path = folder.filePath("long.xml");
    Save(path);
    // The address's characters take at most two bytes each in UTF-8, so it needs no more than
    // about 200 000 bytes and the file stays within the 256 KB a template may have.
    EXPECT_TRUE(ReadFile(path).contains(("<Address>" + address + "!</Address>").toUtf8()));

    SetTexts(OldTexts());
    Open(path);
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_EQ(Edit("edtAddress")->text(), address + "!");
}

// Files grow no larger than the limit while the guard lives, as on a full disk; a write beyond it fails
// instead of raising the signal that would end the process.
class FileSizeLimit {
public:
    // The limit holds for the whole process, so the guard should live just as long as the save
    // under test.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &FPrevious);
        // By default this signal ends the process; ignored, it leaves the write to fail with the
        // error File too large.
        FPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FPrevious;
        // Only the soft limit is lowered. The hard one stays, since a process without privileges
        // could not raise it again in the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back first, so the signal is still ignored for as long as the low limit
        // is in force.
        setrlimit(RLIMIT_FSIZE, &FPrevious);
        std::signal(SIGXFSZ, FPreviousHandler);
    }

private:
    rlimit FPrevious{};
    void (*FPreviousHandler)(int) = nullptr;
};

TEST_F(OFDTemplateSaveTest, AFailedSaveLeavesTheOldTemplateAsItWas) {
    const QString path = folder.filePath("shop.xml");
    SetTexts(kShopPage);
    Save(path);
    ASSERT_EQ(ReadFile(path), kShopFile);

    const QStringList other = {"10.0.0.2", "901", "61", "Другой магазин", "", "", "", "", "", ""};
    SetTexts(other);
    {
        // The declaration with its line feed takes 39 bytes, so 64 end inside the template
        // whatever the values are. The block ends the guard before the files are read and
        // compared.
        FileSizeLimit fullDisk(64);
        Save(path);
    }
    EXPECT_EQ(boxes.Shown,
              QList<ShownBox>({ErrorBox("Не удалось сохранить файл \"" + path + "\": File too large.")}));
    EXPECT_EQ(ReadFile(path), kShopFile);
    // no half-written file is left behind beside it
    EXPECT_EQ(FolderEntries(), QStringList({"shop.xml"}));
    EXPECT_EQ(Texts(), other + QStringList(4));
}

TEST_F(OFDTemplateSaveTest, ARefusedRenameTellsTheUserAndLeavesTheOldTemplate) {
    const QString path = folder.filePath("shop.xml");
    SetTexts(kShopPage);
    Save(path);
    ASSERT_EQ(ReadFile(path), kShopFile);

    const QStringList other = {"10.0.0.2", "901", "61", "Другой магазин", "", "", "", "", "", ""};
    SetTexts(other);
    // Made after the first save, which needs a rename that works.
    RefusedRename refused;
    Save(path);

    // One attempt: the save gives up at the first refusal, and the checks below show it does not
    // fall back to writing over the old file.
    EXPECT_EQ(refused.Attempts, 1);
    EXPECT_EQ(boxes.Shown,
              QList<ShownBox>({ErrorBox("Не удалось сохранить файл \"" + path + "\": Permission denied.")}));
    EXPECT_EQ(ReadFile(path), kShopFile);
    EXPECT_EQ(FolderEntries(), QStringList({"shop.xml"}));
}

TEST_F(OFDTemplateSaveTest, ANameThatCannotBeWrittenSaysWhy) {
    SetTexts(kShopPage);
    const QString missingFolder = folder.filePath("нет папки/shop.xml");
    Save(missingFolder);
    Save(folder.path());

    EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox("Не удалось сохранить файл \"" + missingFolder +
                                                     "\": No such file or directory."),
                                            ErrorBox("Не удалось сохранить файл \"" + folder.path() +
                                                     "\": Filename refers to a directory.")}));
    EXPECT_TRUE(FolderEntries().isEmpty());
    EXPECT_EQ(Texts(), kShopPage);
}

TEST_F(OFDTemplateSaveTest, AValueXmlCannotCarryIsRefusedAndTheOldTemplateStays) {
    const QString path = folder.filePath("shop.xml");
    SetTexts(kShopPage);
    Save(path);

    // a control character pasted into the user's name, and half of a surrogate pair in the address
    Edit("edtUser")->setText(QString("Мага") + QChar(0x01) + "зин");
    Save(path);
    // The user is mended before the address is spoiled, so the second box can only be about the
    // address.
    Edit("edtUser")->setText("Магазин");
    Edit("edtAddress")->setText(QString("ул. ") + QChar(0xD83D));
    Save(path);

    EXPECT_EQ(
        boxes.Shown,
        QList<ShownBox>({ErrorBox("Значение User содержит символ U+0001, недопустимый в файле XML."),
                         ErrorBox("Значение Address содержит символ U+D83D, недопустимый в файле XML.")}));
    EXPECT_EQ(ReadFile(path), kShopFile);
}

TEST_F(OFDTemplateSaveTest, BlanksTypedAloneComeBackAsTyped) {
    // the user, the operator and the address of blanks alone, in the kinds a text may have
    const QStringList blanks = {
        "10.0.0.1", "900",      "60",         " ",        "\t \n", QString(QChar(0xA0)) + QChar(0x3000),
        "ОФД 1",    "ofd-site", "7707083893", "tax-site", "",      "",
        "",         ""};
    SetTexts(blanks);
    const QString path = folder.filePath("blanks.xml");
    Save(path);
    ASSERT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.front().text.toStdString();
    EXPECT_TRUE(ReadFile(path).contains("  <User><![CDATA[ ]]></User>\n"));

    SetTexts(OldTexts());
    Open(path);

    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_EQ(Texts(), blanks);
}

TEST_F(OFDTemplateSaveTest, BlanksWithACarriageReturnAreRefusedAndTheOldTemplateStays) {
    const QString path = folder.filePath("shop.xml");
    SetTexts(kShopPage);
    Save(path);

    Edit("edtAddress")->setText(" \r\n ");
    Save(path);

    EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox("Значение Address состоит из одних пробелов и содержит "
                                                     "символ U+000D, который не сохранится в файле XML.")}));
    EXPECT_EQ(ReadFile(path), kShopFile);
}

TEST_F(OFDTemplateSaveTest, ATemplateTooLargeToLoadIsNotSaved) {
    const QString path = folder.filePath("shop.xml");
    SetTexts(kShopPage);
    Save(path);

    // 65 536 less-than signs, four bytes each as written: just over 256 KB
    Edit("edtAddress")->setText(QString(65536, u'<'));
    // 65 536 times four is 262 144 bytes, exactly 256 KB, so it is the tags and the other values
    // that carry the file over. The size that counts is that of the file as written, not the
    // number of characters typed.
    Save(path);

    EXPECT_EQ(boxes.Shown,
              QList<ShownBox>({ErrorBox("Не удалось сохранить файл \"" + path +
                                        "\": шаблон больше 256 КБ, такой файл не загрузится.")}));
    EXPECT_EQ(ReadFile(path), kShopFile);
}

TEST_F(OFDTemplateSaveTest, AFifoOrADeviceIsNeverReplaced) {
    SetTexts(kShopPage);
    const QString fifo = folder.filePath("fifo.xml");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString linkToFifo = folder.filePath("link-to-fifo.xml");
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));
    // A device is refused by the same check; no row saves over one, since a save that got past the
    // check would replace that device for the whole machine.
    for (const QString& path : {fifo, linkToFifo}) {
        boxes.Shown.clear();
        // Opening a FIFO for writing normally waits for a reader, and there is none here, so the
        // refusal has to come before such an open or the test would hang.
        Save(path);
        EXPECT_EQ(boxes.Shown,
                  QList<ShownBox>({ErrorBox("Не удалось сохранить файл \"" + path +
                                            "\": это не обычный файл, а канал или устройство.")}))
            << path.toStdString();
    }
    struct stat status {};
    // This looks at the entry itself and follows no link, so a link or a plain file in the FIFO's
    // place would show.
    ASSERT_EQ(lstat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(QFileInfo(linkToFifo).symLinkTarget(), fifo);
    // no temporary file is left, and nothing took the FIFO's place
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList({"fifo.xml", "link-to-fifo.xml"}));
}

TEST_F(OFDTemplateSaveTest, SavingThroughALinkToATemplateReplacesTheTemplateAndKeepsTheLink) {
    const QString target = folder.filePath("shop.xml");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const QString link = folder.filePath("link.xml");
    ASSERT_TRUE(QFile::link(target, link));
    SetTexts(kShopPage);

    Save(link);

    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_EQ(ReadFile(target), kShopFile);
    // A save that renamed its new file over the link would leave no link here and the old bytes in
    // the target.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
}

// What the data sync met, recorded by a sync call that looks at the file it is given and then makes the
// real call, or fails as a disk that refuses the data does.
struct SyncWitness {
    int calls = 0;
    qint64 size = -1;        // the size of the file handed to the sync
    QByteArray targetAtSync; // what the target held at that moment
    QString target;
    bool fail = false;

    // The hook is a plain function that gets nothing but a descriptor, so it finds its witness
    // through this pointer. It is set while a WitnessedSync lives; Sync uses it unchecked.
    static SyncWitness* current;
    static int Sync(int descriptor) {
        SyncWitness& witness = *current;
        ++witness.calls;
        struct stat status {};
        // Only a regular file sets the size, so a sync of a folder would add to the calls and
        // leave the size alone.
        if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
            witness.size = status.st_size;
        witness.targetAtSync = ReadFile(witness.target);
        if (witness.fail) {
            // Set last, after the file calls above that may change errno, because the user is
            // shown the reason that belongs to this value: EIO reads as Input/output error.
            errno = EIO;
            return -1;
        }
        return ::fdatasync(descriptor);
    }
};
SyncWitness* SyncWitness::current = nullptr;

class WitnessedSync {
public:
    explicit WitnessedSync(SyncWitness& witness) {
        // The witness is in place before the hook can be called, and the destructor undoes the two
        // in the opposite order.
        SyncWitness::current = &witness;
        AtomicSave::SetSyncCall(&SyncWitness::Sync);
    }
    ~WitnessedSync() {
        AtomicSave::SetSyncCall(nullptr);
        SyncWitness::current = nullptr;
    }
    WitnessedSync(const WitnessedSync&) = delete;
    WitnessedSync& operator=(const WitnessedSync&) = delete;
};

TEST_F(OFDTemplateSaveTest, TheNewTemplateIsOnTheDiskBeforeItTakesTheOldOnesPlace) {
    const QString path = folder.filePath("shop.xml");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    SetTexts(kShopPage);

    SyncWitness witness;
    witness.target = path;
    {
        WitnessedSync sync(witness);
        Save(path);
    }

    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_EQ(ReadFile(path), kShopFile);
    // one sync, of the whole new file, while the old one was still in place
    EXPECT_EQ(witness.calls, 1);
    // The size was taken from the descriptor at the sync, so equality shows the whole text had
    // left the program's buffers by then; bytes still buffered would be missing from what the sync
    // puts on the disk.
    EXPECT_EQ(witness.size, kShopFile.size());
    EXPECT_EQ(witness.targetAtSync, "old");
}

TEST_F(OFDTemplateSaveTest, ASyncThatFailsFailsTheSaveAndTheOldTemplateStays) {
    const QString path = folder.filePath("shop.xml");
    SetTexts(kShopPage);
    Save(path);
    ASSERT_EQ(ReadFile(path), kShopFile);

    const QStringList other = {"10.0.0.2", "901", "61", "Другой магазин", "", "", "", "", "", ""};
    SetTexts(other);
    SyncWitness witness;
    witness.target = path;
    witness.fail = true;
    {
        WitnessedSync sync(witness);
        Save(path);
    }

    // The sync was really reached, so the box below comes from its failure and not from an earlier
    // step; one call also means no second try.
    EXPECT_EQ(witness.calls, 1);
    EXPECT_EQ(boxes.Shown,
              QList<ShownBox>({ErrorBox("Не удалось сохранить файл \"" + path + "\": Input/output error.")}));
    EXPECT_EQ(ReadFile(path), kShopFile);
    EXPECT_EQ(FolderEntries(), QStringList({"shop.xml"}));
}

} // namespace
