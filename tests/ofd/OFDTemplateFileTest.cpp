// Loading templates into the page: what a sound template, a template written by other hands, a broken
// file and a hostile file each do to the fourteen edits, and what the operator is told.

#include "OFDPageTest.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

const QByteArray kDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                                "\n";

// A template whose root holds the given lines.
QByteArray Template(const QByteArray& children) {
    return kDeclaration + "<OFDParams>\n" + children + "</OFDParams>\n";
}

// Server 10.0.0.1:900 with timeout 60 for the shop "Магазин" at ул. Центральная 1, OFD "ОФД 1".
const QByteArray kShopElements = "  <OFDServer>10.0.0.1</OFDServer>\n"
                                 "  <OFDPort>900</OFDPort>\n"
                                 "  <OFDTimeout>60</OFDTimeout>\n"
                                 "  <User>Магазин</User>\n"
                                 "  <Operator>Оператор 1</Operator>\n"
                                 "  <Address>ул. Центральная 1</Address>\n"
                                 "  <OFDName>ОФД 1</OFDName>\n"
                                 "  <OFDUrl>ofd-site</OFDUrl>\n"
                                 "  <INNOFD>7707083893</INNOFD>\n"
                                 "  <TaxOfficeURL>tax-site</TaxOfficeURL>\n";

// The last four are empty because these templates have no elements for the register's identity,
// and a load clears those edits as well.
const QStringList kShopTexts = {
    "10.0.0.1", "900",      "60",         "Магазин",  "Оператор 1", "ул. Центральная 1",
    "ОФД 1",    "ofd-site", "7707083893", "tax-site", "",           "",
    "",         ""};

// The shop's texts with some of the ten replaced.
QStringList ShopWith(std::initializer_list<std::pair<int, QString>> changes) {
    // Rows count from 0 in the order of kEditNames, so {1, "abc"} replaces the port, and 10 to 13
    // reach the identity edits. The list is indexed directly and does not grow, so a row must lie
    // between 0 and 13.
    QStringList texts = kShopTexts;
    for (const auto& [row, text] : changes)
        texts[row] = text;
    return texts;
}

// The fourteen edits, all empty (built up: Qt 5's list has no constructor for a count).
const QStringList kAllEmpty = [] {
    QStringList texts;
    // A null QString compares equal to an empty one, so these match the text of a cleared edit.
    for (int row = 0; row < 14; ++row)
        texts << QString();
    return texts;
}();

// Adds real files to the page fixture: a test writes bytes into a temporary folder and opens the
// result through the page's own button, with the file dialog answered in advance.
class OFDTemplateFileTest : public OFDPageTest {
protected:
    // The base runs first because it shows the page. The old texts then tell an edit left alone
    // from one that was emptied.
    void SetUp() override {
        OFDPageTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        SetTexts(OldTexts());
    }
    // The local QFile is closed, and its content flushed, by the time the caller has the path.
    // Opening for writing truncates, so the loops can reuse one name. ASSERT would not compile
    // here, as it returns without a value.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The name is queued before the click, because the dialog takes its answer during it. The load
    // is over when Press returns, so tests can check at once.
    void Open(const QString& path) {
        boxes.FileNames.push_back(path);
        Press("btnOpenFile");
    }

    QTemporaryDir folder;
};

enum class Outcome { Loads, ChangesNothing, Fails };

// The field texts is compared only for Loads, and error only for Fails.
struct TemplateCase {
    const char* what;
    QByteArray file;
    Outcome outcome;
    QStringList texts; // the fourteen edits after a load
    QString error;     // what the error display shows
};

// The root must be called exactly OFDParams, without a prefix; a well-formed file with another
// root is ignored silently. Of the root's direct children the first with the exact name counts, so
// later repeats, nested elements and prefixed ones are passed over. An absent element empties its
// edit. A value must be a single run of text, plain or in one character-data section; a child,
// comment or instruction inside it refuses the whole file.
TEST_F(OFDTemplateFileTest, EachKindOfTemplateDoesWhatItShould) {
    const TemplateCase cases[] = {
        {"the shop's template", Template(kShopElements), Outcome::Loads, kShopTexts, {}},
        {"elements reversed, extra elements and attributes, a repeated element",
         kDeclaration + "<OFDParams version=\"2\" xmlns:x=\"urn:other\">\n"
                        "  <Comment>не из шаблона</Comment>\n"
                        "  <TaxOfficeURL kind=\"url\">tax-site</TaxOfficeURL>\n"
                        "  <INNOFD>7707083893</INNOFD>\n"
                        "  <OFDUrl>ofd-site</OFDUrl>\n"
                        "  <OFDName>ОФД 1</OFDName>\n"
                        "  <x:Address>другой адрес</x:Address>\n"
                        "  <Address>ул. Центральная 1</Address>\n"
                        "  <Operator>Оператор 1</Operator>\n"
                        "  <User>Магазин</User>\n"
                        "  <OFDTimeout>60</OFDTimeout>\n"
                        "  <OFDPort>900</OFDPort>\n"
                        "  <OFDServer>10.0.0.1</OFDServer>\n"
                        "  <OFDServer>второй сервер</OFDServer>\n"
                        "  <Nested><OFDPort>1</OFDPort></Nested>\n"
                        "</OFDParams>\n",
         Outcome::Loads,
         kShopTexts,
         {}},
        {"a broken repeat of the operator after a sound one",
         Template(kShopElements + "  <Operator><Value>Оператор 2</Value></Operator>\n"),
         Outcome::Loads,
         kShopTexts,
         {}},
        {"a root without children empties all fourteen edits",
         kDeclaration + "<OFDParams/>\n",
         Outcome::Loads,
         kAllEmpty,
         {}},
        {"an element in another letter case is not found",
         Template(QByteArray(kShopElements).replace("OFDServer", "ofdserver")),
         Outcome::Loads,
         ShopWith({{0, ""}}),
         {}},
        {"a template of the port alone empties the rest",
         Template("  <OFDPort>abc</OFDPort>\n"),
         Outcome::Loads,
         QStringList({"", "abc", "", "", "", "", "", "", "", "", "", "", "", ""}),
         {}},
        {"byte-order mark and CR LF line ends",
         "\xEF\xBB\xBF" + Template(kShopElements).replace("\n", "\r\n"),
         Outcome::Loads,
         kShopTexts,
         {}},
        {"a value in a character-data section",
         Template("  <OFDServer><![CDATA[<сервер & порт>]]></OFDServer>\n"),
         Outcome::Loads,
         QStringList({"<сервер & порт>", "", "", "", "", "", "", "", "", "", "", "", "", ""}),
         {}},
        {"character and entity references",
         Template("  <OFDName>&lt;&#x41;&amp;&#1041;&quot;&apos;&gt;</OFDName>\n"),
         Outcome::Loads,
         QStringList({"", "", "", "", "", "", "<A&Б\"'>", "", "", "", "", "", "", ""}),
         {}},
        {"an entity declared inside the file",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE OFDParams [\n<!ENTITY srv \"10.0.0.1\">\n]>\n"
         "<OFDParams><OFDServer>&srv;</OFDServer></OFDParams>\n",
         Outcome::Loads,
         QStringList({"10.0.0.1", "", "", "", "", "", "", "", "", "", "", "", "", ""}),
         {}},
        {"another root",
         kDeclaration + "<Settings>\n" + kShopElements + "</Settings>\n",
         Outcome::ChangesNothing,
         {},
         {}},
        {"the root only deeper",
         kDeclaration + "<Settings>\n<OFDParams>\n" + kShopElements + "</OFDParams>\n</Settings>\n",
         Outcome::ChangesNothing,
         {},
         {}},
        {"the root in another letter case",
         kDeclaration + "<ofdparams>\n" + kShopElements + "</ofdparams>\n",
         Outcome::ChangesNothing,
         {},
         {}},
        {"the root with a namespace prefix",
         kDeclaration + "<x:OFDParams xmlns:x=\"urn:x\">\n" + kShopElements + "</x:OFDParams>\n",
         Outcome::ChangesNothing,
         {},
         {}},
        {"tags that do not match",
         Template("  <OFDServer>10.0.0.1</OFDPort>\n"),
         Outcome::Fails,
         {},
         "Ошибка XML в строке 3, позиции 31: Opening and ending tag mismatch."},
        {"an empty file",
         "",
         Outcome::Fails,
         {},
         "Ошибка XML в строке 1, позиции 0: Premature end of document."},
        {"plain text",
         "10.0.0.1 900 60\n",
         Outcome::Fails,
         {},
         "Ошибка XML в строке 1, позиции 1: Start tag expected."},
        {"a file cut short",
         Template(kShopElements).left(120),
         Outcome::Fails,
         {},
         "Ошибка XML в строке 5, позиции 10: Premature end of document."},
        // the good elements before the bad one change nothing either: a template applies whole or not at all
        {"a child element inside a value",
         Template("  <OFDServer>10.0.0.1</OFDServer>\n  <OFDPort><Value>900</Value></OFDPort>\n"),
         Outcome::Fails,
         {},
         "Ошибка XML в строке 4: элемент OFDPort должен содержать только текст."},
        {"a comment inside a value",
         Template(QByteArray(kShopElements).replace("ОФД 1<", "ОФД<!-- 1 -->1<")),
         Outcome::Fails,
         {},
         "Ошибка XML в строке 9: элемент OFDName должен содержать только текст."},
        {"a processing instruction inside a value",
         Template("  <TaxOfficeURL><?page 1?></TaxOfficeURL>\n"),
         Outcome::Fails,
         {},
         "Ошибка XML в строке 3: элемент TaxOfficeURL должен содержать только текст."},
        // of several broken elements the one named is the first the page fills, whatever the file's order
        {"the timeout and, after it in the file, the operator broken",
         Template(QByteArray(kShopElements)
                      .replace("<OFDTimeout>60<", "<OFDTimeout><Value>60</Value><")
                      .replace("<Operator>Оператор 1<", "<Operator>Оператор<!-- 1 --><")),
         Outcome::Fails,
         {},
         "Ошибка XML в строке 7: элемент Operator должен содержать только текст."},
        {"all ten broken, in the file from the last to the first",
         Template("  <TaxOfficeURL><b/></TaxOfficeURL>\n  <INNOFD><b/></INNOFD>\n  <OFDUrl><b/></OFDUrl>\n"
                  "  <OFDName><b/></OFDName>\n  <Address><b/></Address>\n  <Operator><b/></Operator>\n"
                  "  <User><b/></User>\n  <OFDTimeout><b/></OFDTimeout>\n  <OFDPort><b/></OFDPort>\n"
                  "  <OFDServer><b/></OFDServer>\n"),
         Outcome::Fails,
         {},
         "Ошибка XML в строке 12: элемент OFDServer должен содержать только текст."},
        {"the timeout and, before it in the file, the user broken",
         Template("  <User><b/></User>\n  <OFDTimeout><b/></OFDTimeout>\n"),
         Outcome::Fails,
         {},
         "Ошибка XML в строке 4: элемент OFDTimeout должен содержать только текст."},
        {"text and a character-data section in one value",
         Template("  <User>Мага<![CDATA[зин]]></User>\n"),
         Outcome::Fails,
         {},
         "Ошибка XML в строке 3: элемент User должен содержать только текст."},
    };
    // One page serves all the cases, so the old texts are put back each time; otherwise a case
    // that changes nothing would be compared with the last load.
    for (const auto& example : cases) {
        boxes.Shown.clear();
        SetTexts(OldTexts());

        Open(Write("template.xml", example.file));

        switch (example.outcome) {
        case Outcome::Loads:
            EXPECT_EQ(Texts(), example.texts) << example.what;
            EXPECT_TRUE(boxes.Shown.isEmpty()) << example.what;
            break;
        case Outcome::ChangesNothing:
            // A foreign root does not count as an error, so no box appears either.
            EXPECT_EQ(Texts(), OldTexts()) << example.what;
            EXPECT_TRUE(boxes.Shown.isEmpty()) << example.what;
            break;
        case Outcome::Fails:
            EXPECT_EQ(Texts(), OldTexts()) << example.what;
            EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox(example.error)})) << example.what;
            break;
        }
    }
    // loading reads files only: the register hears nothing
    EXPECT_TRUE(fake.Log.empty());
}

// The message quotes the whole path, so the blank and the Cyrillic letters in the name have to
// come through unchanged, and it ends with the system's text for a missing file.
TEST_F(OFDTemplateFileTest, AFileThatIsNotThereSaysSoAndChangesNothing) {
    const QString path = folder.filePath("нет такого.xml");
    Open(path);
    EXPECT_EQ(Texts(), OldTexts());
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox("Не удалось открыть файл \"" + path +
                                                     "\": No such file or directory.")}));
}

// The parser has to give up at its expansion limit, and the page reports that like other XML
// errors, with the edits kept.
TEST_F(OFDTemplateFileTest, EntitiesThatExpandWithoutEndAreRefused) {
    // ten levels of ten: 10^10 letters if it were expanded
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE OFDParams [\n<!ENTITY l0 \"ha\">\n";
    for (int level = 1; level <= 10; ++level) {
        laughs += "<!ENTITY l" + QByteArray::number(level) + " \"";
        // Each entity is ten references to the one before it: l1 stands for ten times "ha", l2 for
        // a hundred times.
        for (int i = 0; i < 10; ++i)
            laughs += "&l" + QByteArray::number(level - 1) + ";";
        laughs += "\">\n";
    }
    laughs += "]>\n<OFDParams><OFDServer>&l10;</OFDServer></OFDParams>\n";

    Open(Write("laughs.xml", laughs));

    EXPECT_EQ(Texts(), OldTexts());
    EXPECT_EQ(boxes.Shown,
              QList<ShownBox>({ErrorBox("Ошибка XML в строке 15, позиции 27: Entity expands to more "
                                        "characters than the entity expansion limit.")}));
}

// The files pointed at exist, so a parser that followed the references would find the text and it
// would turn up in the server edit. The port beside it tells a load that only lost the reference
// from a refused file.
TEST_F(OFDTemplateFileTest, ExternalEntitiesAndDocumentTypesAreNeverFetched) {
    const QString secret = Write("secret.txt", "СЕКРЕТ");
    const QByteArray secretUrl = "file://" + secret.toUtf8();
    // Declares the entity name the cases refer to, so fetching this file would be enough to make
    // &stolen; give the text looked for.
    const QString externalDtd = Write("entities.dtd", "<!ENTITY stolen \"СЕКРЕТ\">\n");
    const QByteArray dtdUrl = "file://" + externalDtd.toUtf8();

    struct Hostile {
        const char* what;
        QByteArray file;
        QStringList texts;
        QList<ShownBox> shown;
    };
    const Hostile cases[] = {
        // a declared external entity is skipped: its reference gives no text
        {"an external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE OFDParams [\n<!ENTITY stolen SYSTEM \"" + secretUrl +
             "\">\n]>\n<OFDParams><OFDServer>&stolen;</OFDServer><OFDPort>900</OFDPort></OFDParams>\n",
         QStringList({"", "900", "", "", "", "", "", "", "", "", "", "", "", ""}),
         {}},
        // the entity would be declared only in the document type that is not fetched, so its reference
        // stays unresolved inside the value and the template is refused
        {"an external document type",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE OFDParams SYSTEM \"" + dtdUrl +
             "\">\n<OFDParams><OFDServer>&stolen;</OFDServer><OFDPort>900</OFDPort></OFDParams>\n",
         OldTexts(),
         {ErrorBox("Ошибка XML в строке 3: элемент OFDServer должен содержать только текст.")}},
        {"an external parameter entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE OFDParams [\n<!ENTITY % remote SYSTEM \"" + dtdUrl +
             "\">\n%remote;\n]>\n<OFDParams><OFDServer>&stolen;</OFDServer><OFDPort>900</OFDPort></"
             "OFDParams>\n",
         OldTexts(),
         {ErrorBox("Ошибка XML в строке 6: элемент OFDServer должен содержать только текст.")}},
    };
    for (const auto& hostile : cases) {
        boxes.Shown.clear();
        SetTexts(OldTexts());

        Open(Write("hostile.xml", hostile.file));

        EXPECT_EQ(Texts(), hostile.texts) << hostile.what;
        EXPECT_EQ(boxes.Shown, hostile.shown) << hostile.what;
        EXPECT_FALSE(Texts().join("").contains("СЕКРЕТ")) << hostile.what;
    }
}

// Follows a template with a bad port through the page: loading accepts it, writing refuses it, and
// once the port is corrected by hand the write succeeds.
TEST_F(OFDTemplateFileTest, ALoadedTemplateReachesTheRegisterOnlyThroughWrite) {
    // the identity of the register last read is on the page
    SetTexts(ShopWith(
        {{10, "0000000001234567"}, {11, "7712345678"}, {12, "0000000001012345"}, {13, "9999078900012345"}}));
    Open(Write("port.xml", Template(QByteArray(kShopElements).replace("<OFDPort>900<", "<OFDPort>abc<"))));
    // ShopWith is given no rows 10 to 13, so they are expected empty: the identity numbers set
    // above are gone after the load.
    EXPECT_EQ(Texts(), ShopWith({{1, "abc"}}));
    EXPECT_TRUE(fake.Log.empty());

    Press("btnWrite");
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox("'abc' is not a valid integer value.")}));
    // The conversion failed before the first driver call, so not even a read was logged.
    EXPECT_TRUE(fake.Log.empty());

    // Without this the earlier error would still stand before the success message in the list.
    boxes.Shown.clear();
    Edit("edtOFDPort")->setText("900");
    Press("btnWrite");
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({SuccessBox()}));
    // the ten fields and no field of the register's identity
    QStringList written;
    QString table;
    for (const std::string& entry : fake.Log) {
        const QString text = QString::fromStdString(entry);
        if (text.startsWith("put TableNumber="))
            table = text.mid(16);
        if (text.startsWith("put FieldNumber="))
            written << table + "." + text.mid(16);
    }
    EXPECT_EQ(written, QStringList({"19.1", "19.2", "19.3", "18.7", "18.8", "18.9", "18.10", "18.11", "18.12",
                                    "18.13"}));
}

} // namespace
