// The template file itself, without the page: the exact bytes each awkward value is written as and what
// it reads back as, and what each kind of document, sound or broken, reads as, with the exact message.

#include "pages/OFDTemplate.h"
#include "platform/runtime/Exception.h"
#include "platform/widgets/QtText.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A file of ten empty elements but the address, whose line is given whole.
QByteArray FileWithAddressLine(const QByteArray& addressLine) {
    // The whole expected file is spelled out because the comparison is of bytes: line feeds alone,
    // two blanks of indent, an empty value as a start and an end tag and not as one self-closing
    // tag. The address line brings its own indent and may span lines.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<OFDParams>\n"
           "  <OFDServer></OFDServer>\n"
           "  <OFDPort></OFDPort>\n"
           "  <OFDTimeout></OFDTimeout>\n"
           "  <User></User>\n"
           "  <Operator></Operator>\n" +
           addressLine +
           "\n"
           "  <OFDName></OFDName>\n"
           "  <OFDUrl></OFDUrl>\n"
           "  <INNOFD></INNOFD>\n"
           "  <TaxOfficeURL></TaxOfficeURL>\n"
           "</OFDParams>\n";
}

// The ten values as one line each, to show which of them differ.
QString Describe(const std::optional<OFDTemplateValues>& values) {
    // A document whose root is some other element parses without error to no values. It gets a
    // text of its own here, so it cannot be mistaken for a root with ten empty values.
    if (!values)
        return QStringLiteral("no OFDParams");
    QString text;
    // The table pairs an element's name with a pointer to the member that holds its value. The
    // brackets make outer blanks visible: a user of " a " gives the line User=[ a ], and an empty
    // or a null string gives User=[].
    for (const auto& element : kOFDTemplateElements)
        text += QLatin1String(element.name) + QLatin1String("=[") + (*values).*element.value +
                QLatin1String("]\n");
    return text;
}

// What reading gives: the values, or the message of the refusal.
QString ReadOutcome(const QByteArray& file) {
    // Both results end up as one string, so a row can expect values or a message in the same
    // field. An exception not derived from Exception is not caught and fails the test.
    try {
        return Describe(ParseOFDTemplate(file));
    } catch (const Exception& error) {
        return ToQString(error.Message());
    }
}

OFDTemplateValues WithAddress(const QString& address) {
    OFDTemplateValues values;
    values.Address = address;
    return values;
}

// The reading rows fill no element but the user. A row that expects WithUser("") therefore expects
// ten empty values, the same as a root without children gives.
OFDTemplateValues WithUser(const QString& user) {
    OFDTemplateValues values;
    values.User = user;
    return values;
}

struct WrittenValue {
    const char* what;
    QString value;
    QByteArray line;   // the address's line in the file
    QString readsBack; // what loading that file gives for the address
};

// A row is checked twice: the bytes written, then what those same bytes read back as. The round
// trip alone would let a writer and a reader that share a mistake agree with each other.
TEST(OFDTemplateFormat, EachAwkwardValueIsWrittenAsThisLineAndReadsBackSo) {
    const QString nbsp(QChar(0xA0));
    // The characters < and & are escaped wherever they stand, and > where two closing brackets
    // come before it, as XML text may not hold that sequence. So in a]]>b]>]]]> the first and the
    // last > are escaped and the middle one is left alone. A carriage return inside text becomes a
    // character reference, since an XML reader turns a bare CR, or a CR LF, into a line feed.
    const WrittenValue cases[] = {
        {"empty", "", "  <Address></Address>", ""},
        {"less-than", "<", "  <Address>&lt;</Address>", "<"},
        {"ampersand", "&", "  <Address>&amp;</Address>", "&"},
        {"an escaped ampersand typed as text", "&amp;", "  <Address>&amp;amp;</Address>", "&amp;"},
        {"greater-than alone", "a > b", "  <Address>a > b</Address>", "a > b"},
        {"greater-than closing two brackets", "a]]>b]>]]]>", "  <Address>a]]&gt;b]>]]]&gt;</Address>",
         "a]]>b]>]]]>"},
        {"quotes and apostrophes", "\"ООО\" 'Ромашка'", "  <Address>\"ООО\" 'Ромашка'</Address>",
         "\"ООО\" 'Ромашка'"},
        {"character-data markup typed as text", "<![CDATA[x]]>", "  <Address>&lt;![CDATA[x]]&gt;</Address>",
         "<![CDATA[x]]>"},
        {"line feed inside", "ул. Ленина\nд. 1", "  <Address>ул. Ленина\nд. 1</Address>", "ул. Ленина\nд. 1"},
        {"carriage return inside", "a\rb", "  <Address>a&#xd;b</Address>", "a\rb"},
        {"CR LF inside", "a\r\nb", "  <Address>a&#xd;\nb</Address>", "a\r\nb"},
        {"tab inside", "a\tb", "  <Address>a\tb</Address>", "a\tb"},
        {"blanks around", "  ул. Ленина  ", "  <Address>  ул. Ленина  </Address>", "  ул. Ленина  "},
        // text of blanks alone is taken for layout when read, whatever the blanks are
        {"a blank alone", " ", "  <Address> </Address>", ""},
        {"a line feed alone", "\n", "  <Address>\n</Address>", ""},
        {"a carriage return alone", "\r", "  <Address>&#xd;</Address>", ""},
        {"a tab alone", "\t", "  <Address>\t</Address>", ""},
        {"a no-break space alone", nbsp, "  <Address>\xC2\xA0</Address>", ""},
        {"Cyrillic and guillemets", "ОФД «Первый»", "  <Address>ОФД «Первый»</Address>", "ОФД «Первый»"},
        {"a letter beyond the basic plane", QString::fromUtf8("\xF0\x9F\x98\x80"),
         "  <Address>\xF0\x9F\x98\x80</Address>", QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"the last characters XML carries", QString(QChar(0xFFFD)) + QChar(0xE000),
         "  <Address>\xEF\xBF\xBD\xEE\x80\x80</Address>", QString(QChar(0xFFFD)) + QChar(0xE000)},
    };
    for (const auto& example : cases) {
        const QByteArray file = BuildOFDTemplate(WithAddress(example.value));
        EXPECT_EQ(file, FileWithAddressLine(example.line)) << example.what;
        EXPECT_EQ(ReadOutcome(file), Describe(WithAddress(example.readsBack))) << example.what;
    }
}

// XML 1.0 has no way to carry some characters, not even as a reference, so the writer throws
// instead of producing a file that no reader would accept. The rows take a control character, a
// non-character and half of a surrogate pair.
TEST(OFDTemplateFormat, AValueXmlCannotCarryIsRefusedNamingItsElementAndCharacter) {
    const struct {
        QString OFDTemplateValues::*field;
        QString value;
        // The code is given as U+ and four hexadecimal digits, so 0x1F shows as U+001F. There is
        // no full stop here; the page's box shows such a message with one.
        const char* message;
    } cases[] = {
        {&OFDTemplateValues::Operator, QString("a") + QChar(0x1F) + "b",
         "Значение Operator содержит символ U+001F, недопустимый в файле XML"},
        {&OFDTemplateValues::INNOFD, QString(QChar(0xFFFF)),
         "Значение INNOFD содержит символ U+FFFF, недопустимый в файле XML"},
        {&OFDTemplateValues::TaxOfficeURL, QString("tax") + QChar(0xDC00),
         "Значение TaxOfficeURL содержит символ U+DC00, недопустимый в файле XML"},
    };
    for (const auto& example : cases) {
        OFDTemplateValues values;
        values.*example.field = example.value;
        try {
            BuildOFDTemplate(values);
            // Reached when nothing is thrown. Without it a writer that accepted the character
            // would pass, because the comparison stands in the handler.
            ADD_FAILURE() << example.message << ": nothing was refused";
        } catch (const Exception& error) {
            EXPECT_EQ(ToQString(error.Message()), QString::fromUtf8(example.message));
        }
    }
}

// A document whose root holds the given lines; the root's start tag is on line 2, its first child on 3.
QByteArray Document(const QByteArray& children) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OFDParams>\n" + children + "</OFDParams>\n";
}

const QByteArray kEntities = "<?xml version=\"1.0\"?>\n"
                             "<!DOCTYPE OFDParams [\n"
                             "<!ENTITY shop \"Магазин\">\n"
                             "<!ENTITY blanks \"  \">\n"
                             "<!ENTITY markup \"<b/>x\">\n"
                             "]>\n";

// A template written by a text editor that saves in UTF-16 with a byte-order mark.
QByteArray Utf16WithMark(const QString& text) {
    // The length is given explicitly, so the array holds exactly the two bytes of the mark. FF FE
    // announces the low byte first, which is the order the loop writes.
    QByteArray bytes("\xFF\xFE", 2);
    // This goes by UTF-16 code units, so a letter beyond the basic plane would come out as its two
    // surrogates, as the encoding requires. The letter М, U+041C, gives the bytes 1C 04.
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// The reader's reasons for a document type out of place, which Qt 5 words otherwise than Qt 6.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
const char* const kDocumentTypeAfterRoot = "Unexpected token";
const char* const kSecondDocumentType = "Multiple DTD sections are not allowed";
#else
const char* const kDocumentTypeAfterRoot = "Unexpected token type DTD in Body.";
const char* const kSecondDocumentType = "Found second DTD token in Prolog.";
#endif

struct ReadDocument {
    const char* what;
    // Raw bytes, since rows need encodings other than UTF-8 and bytes that are no valid text at
    // all.
    QByteArray file;
    QString outcome; // the ten values as Describe shows them, or the message
};

TEST(OFDTemplateFormat, EachDocumentReadsAsTheseValuesOrThisMessage) {
    const QString nothing = Describe(std::nullopt);
    // An element's value is one piece of text or one character-data section. Text keeps its outer
    // blanks, but text of blanks alone counts as layout and gives an empty value, even when it
    // comes from a reference or an entity. A section is taken as it is, so two blanks inside one
    // stay two blanks, and the layout around it is dropped. A comment, an instruction, a child
    // element or a second section makes the element refused. Of two elements with the same name
    // the first counts, and one deeper down or with a prefix is passed over.
    const ReadDocument cases[] = {
        // what is taken for the text of an element
        {"blanks alone", Document("  <User>   </User>\n"), Describe(WithUser(""))},
        {"blanks around a word", Document("  <User> a </User>\n"), Describe(WithUser(" a "))},
        {"lines around a word", Document("  <User>\n    Магазин\n  </User>\n"),
         Describe(WithUser("\n    Магазин\n  "))},
        {"a no-break space alone, as a reference", Document("  <User>&#160;</User>\n"),
         Describe(WithUser(""))},
        {"a no-break space alone, as a character", Document("  <User>\xC2\xA0</User>\n"),
         Describe(WithUser(""))},
        {"an ideographic space alone", Document("  <User>\xE3\x80\x80</User>\n"), Describe(WithUser(""))},
        {"a blank alone, as a reference", Document("  <User>&#32;</User>\n"), Describe(WithUser(""))},
        {"blanks alone in a character-data section", Document("  <User><![CDATA[  ]]></User>\n"),
         Describe(WithUser("  "))},
        {"an empty character-data section", Document("  <User><![CDATA[]]></User>\n"),
         Describe(WithUser(""))},
        {"a character-data section between lines", Document("  <User>\n    <![CDATA[a<b]]>\n  </User>\n"),
         Describe(WithUser("a<b"))},
        {"text around references is one piece", Document("  <User>a &amp; b&lt;c&#13;&#10;d&gt;</User>\n"),
         Describe(WithUser("a & b<c\r\nd>"))},
        {"a reference alone", Document("  <User>&amp;</User>\n"), Describe(WithUser("&"))},
        {"CR LF inside a value becomes a line feed", Document("  <User>a\r\nb\rc</User>\n"),
         Describe(WithUser("a\nb\nc"))},
        {"an entity of the file amid text is one piece",
         kEntities + "<OFDParams><User>ООО &shop;!</User></OFDParams>", Describe(WithUser("ООО Магазин!"))},
        {"an entity of blanks alone", kEntities + "<OFDParams><User>&blanks;</User></OFDParams>",
         Describe(WithUser(""))},
        {"an entity holding an element", kEntities + "<OFDParams>\n<User>&markup;</User>\n</OFDParams>",
         "Ошибка XML в строке 8: элемент User должен содержать только текст"},
        {"a comment amid blanks", Document("  <User> <!-- Магазин --> </User>\n"),
         "Ошибка XML в строке 3: элемент User должен содержать только текст"},
        {"a processing instruction after text", Document("  <User>Магазин<?page 2?></User>\n"),
         "Ошибка XML в строке 3: элемент User должен содержать только текст"},
        {"two character-data sections", Document("  <User><![CDATA[Мага]]><![CDATA[зин]]></User>\n"),
         "Ошибка XML в строке 3: элемент User должен содержать только текст"},
        {"text and an empty character-data section", Document("  <User>Магазин<![CDATA[]]></User>\n"),
         "Ошибка XML в строке 3: элемент User должен содержать только текст"},
        {"an element amid blanks", Document("  <User>\n    <b/>\n  </User>\n"),
         "Ошибка XML в строке 3: элемент User должен содержать только текст"},
        {"an element inside an element inside", Document("  <User><b><i>Магазин</i></b></User>\n"),
         "Ошибка XML в строке 3: элемент User должен содержать только текст"},
        // which element counts, and the line named
        {"the first of two counts", Document("  <User>Магазин</User>\n  <User>Склад</User>\n"),
         Describe(WithUser("Магазин"))},
        {"a broken first of two counts", Document("  <User><b/></User>\n  <User>Склад</User>\n"),
         "Ошибка XML в строке 3: элемент User должен содержать только текст"},
        {"an empty first of two counts", Document("  <User/>\n  <User>Склад</User>\n"),
         Describe(WithUser(""))},
        {"a user deeper down is not the user",
         Document("  <Shop><User>Склад</User></Shop>\n  <User>Магазин</User>\n"),
         Describe(WithUser("Магазин"))},
        {"a prefixed user is not the user, and its prefix need not be declared",
         Document("  <x:User>Склад</x:User>\n  <User>Магазин</User>\n"), Describe(WithUser("Магазин"))},
        {"the line of a start tag across lines is the line it ends on",
         Document("  <Other/>\n  <User\n    kind=\"shop\"\n  ><!-- Магазин --></User>\n"),
         "Ошибка XML в строке 6: элемент User должен содержать только текст"},
        {"lines counted across CR LF line ends",
         QByteArray("<OFDParams>\r\n\r\n  <Other/>\r\n  <User>\r\n<b/></User>\r\n</OFDParams>\r\n"),
         "Ошибка XML в строке 4: элемент User должен содержать только текст"},
        {"comments, instructions and a document type before the root",
         "<?xml version=\"1.0\"?>\n<!-- шаблон -->\n<?editor v=2?>\n<!DOCTYPE OFDParams>\n"
         "<OFDParams><User>Магазин</User></OFDParams>\n<!-- конец -->\n",
         Describe(WithUser("Магазин"))},
        {"a root with an undeclared prefix is not the root",
         "<x:OFDParams><User>Магазин</User></x:OFDParams>", nothing},
        {"a document of the root alone", "<OFDParams/>", Describe(OFDTemplateValues{})},
        {"a Latin-1 document",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><OFDParams><User>caf\xE9</User></OFDParams>",
         Describe(WithUser(QString::fromUtf8("caf\xC3\xA9")))},
        {"a UTF-16 document",
         Utf16WithMark("<?xml version=\"1.0\"?>\n<OFDParams><User>Магазин</User></OFDParams>\n"),
         Describe(WithUser("Магазин"))},
        // documents that are not well-formed: the reader's reason and where it stopped
        {"an element left open", Document("  <User>Магазин\n"),
         "Ошибка XML в строке 4, позиции 12: Opening and ending tag mismatch."},
        {"a broken element before the document breaks",
         Document("  <User><b/></User>\n  <OFDPort>1</Port>\n"),
         "Ошибка XML в строке 4, позиции 19: Opening and ending tag mismatch."},
        {"the root left open", "<OFDParams>\n  <User>Магазин</User>\n",
         "Ошибка XML в строке 3, позиции 0: Premature end of document."},
        {"a bare ampersand", Document("  <User>Рога & копыта</User>\n"),
         "Ошибка XML в строке 3, позиции 15: Expected '#' or '[a-zA-Z]', but got ' '."},
        {"a reference without its semicolon", Document("  <User>a &amp b</User>\n"),
         "Ошибка XML в строке 3, позиции 15: Expected ';', but got ' '."},
        {"an undeclared entity", Document("  <User>a&nbsp;b</User>\n"),
         "Ошибка XML в строке 3, позиции 15: Entity 'nbsp' not declared."},
        {"a reference to a character XML cannot carry", Document("  <User>a&#1;b</User>\n"),
         "Ошибка XML в строке 3, позиции 13: Invalid character reference."},
        {"a control character",
         Document("  <User>a\x01"
                  "b</User>\n"),
         "Ошибка XML в строке 3, позиции 10: Unexpected ''."},
        {"a less-than inside text", Document("  <User>a<b</User>\n"),
         "Ошибка XML в строке 3, позиции 12: Expected '>' or '/', but got '<'."},
        {"two brackets and a greater-than inside text", Document("  <User>a]]>b</User>\n"),
         "Ошибка XML в строке 3, позиции 12: Sequence ']]>' not allowed in content."},
        {"two roots", "<OFDParams/>\n<OFDParams/>\n",
         "Ошибка XML в строке 2, позиции 12: Extra content at end of document."},
        {"text after the root", "<OFDParams/>\nконец\n",
         "Ошибка XML в строке 2, позиции 1: Extra content at end of document."},
        {"a character-data section after the root", "<OFDParams/>\n<![CDATA[конец]]>\n",
         "Ошибка XML в строке 2, позиции 9: Expected '-' or 'DOCTYPE', but got '[CDATA['."},
        {"a document type after the root", "<OFDParams/>\n<!DOCTYPE OFDParams>\n",
         QStringLiteral("Ошибка XML в строке 2, позиции 20: ") + kDocumentTypeAfterRoot},
        {"two document types", "<!DOCTYPE OFDParams>\n<!DOCTYPE OFDParams>\n<OFDParams/>\n",
         QStringLiteral("Ошибка XML в строке 2, позиции 20: ") + kSecondDocumentType},
        {"the declaration after a blank", " <?xml version=\"1.0\"?><OFDParams/>",
         "Ошибка XML в строке 1, позиции 22: XML declaration not at start of document."},
        {"an unknown encoding", "<?xml version=\"1.0\" encoding=\"KOI-9\"?><OFDParams/>",
         "Ошибка XML в строке 1, позиции 38: Encoding KOI-9 is unsupported"},
        {"bytes that are not UTF-8", Document("  <User>caf\xE9</User>\n"),
         "Ошибка XML в строке 1, позиции 38: Encountered incorrectly encoded content."},
        {"blanks alone", "  \n  ", "Ошибка XML в строке 2, позиции 2: Premature end of document."},
        {"a byte-order mark alone", "\xEF\xBB\xBF",
         "Ошибка XML в строке 1, позиции 0: Premature end of document."},
    };
    for (const auto& example : cases)
        EXPECT_EQ(ReadOutcome(example.file), example.outcome) << example.what;
}

} // namespace
