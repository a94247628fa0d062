#include "pages/OFDTemplate.h"

#include "platform/runtime/Exception.h"
#include "platform/widgets/AtomicSave.h"
#include "platform/widgets/QtCompat.h"
#include "platform/widgets/QtText.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QStringDecoder>
#else
#include <QTextCodec>
#endif

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString kRootName = QStringLiteral("OFDParams");
const QLatin1String kIndent("  ");

[[noreturn]] void Fail(const QString& message) {
    throw Exception(FromQString(message));
}

// XML 1.0 carries tab, line feed, carriage return and everything from the blank up, except the
// surrogates standing alone and the two non-characters at the top of the basic plane.
bool IsXmlChar(char32_t code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// A character as messages name it: U+ and at least four hexadecimal digits, since a control character
// or half of a surrogate pair shows as nothing at all.
QString CodeName(char32_t code) {
    return QStringLiteral("U+") + QString::number(code, 16).toUpper().rightJustified(4, u'0');
}

// Calls the visitor with each character of the text and where it starts, a surrogate pair as one
// character and a surrogate standing alone as itself.
template <typename Visitor> void ForEachCharacter(QStringView text, Visitor visit) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype start = i;
        char32_t code = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        visit(code, start, i + 1 - start);
    }
}

// The first character of the text that XML 1.0 cannot carry.
std::optional<char32_t> FirstNonXmlCharacter(QStringView text) {
    std::optional<char32_t> found;
    ForEachCharacter(text, [&found](char32_t code, qsizetype, qsizetype) {
        if (!found && !IsXmlChar(code))
            found = code;
    });
    return found;
}

void RequireXmlText(const char* element, const QString& value) {
    if (const auto code = FirstNonXmlCharacter(value))
        Fail(QStringLiteral("Значение %1 содержит символ %2, недопустимый в файле XML")
                 .arg(QLatin1String(element), CodeName(*code)));
}

// The reader quotes the character it stopped at as it is: a control character would read as "''".
QString WithControlCharactersNamed(const QString& text) {
    QString named;
    ForEachCharacter(text, [&](char32_t code, qsizetype start, qsizetype length) {
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || !IsXmlChar(code))
            named += CodeName(code);
        else
            named += text.mid(start, length);
    });
    return named;
}

// A reader takes text of blanks alone for layout unless it is character data (see HoldsText), so the
// writer puts such a value in a character-data section. QString::trimmed is the one rule of blanks for
// both.
bool IsBlanksAlone(const QString& value) {
    return !value.isEmpty() && value.trimmed().isEmpty();
}

// The order in which a template fills the page: the operator comes straight after the port, as it always
// has. The check of each element follows this order, so of several broken elements the one named is the
// same whatever their order in the file.
const std::array<OFDTemplateElement, 10> kReadOrder = {{
    {"OFDServer", &OFDTemplateValues::OFDServer},
    {"OFDPort", &OFDTemplateValues::OFDPort},
    {"Operator", &OFDTemplateValues::Operator},
    {"OFDTimeout", &OFDTemplateValues::OFDTimeout},
    {"User", &OFDTemplateValues::User},
    {"Address", &OFDTemplateValues::Address},
    {"OFDName", &OFDTemplateValues::OFDName},
    {"OFDUrl", &OFDTemplateValues::OFDUrl},
    {"INNOFD", &OFDTemplateValues::INNOFD},
    {"TaxOfficeURL", &OFDTemplateValues::TaxOfficeURL},
}};

// Character data in the one form every template has been written in: the less-than and the ampersand
// always escaped, the greater-than only where it would close "]]>", and a carriage return as a
// reference, since a reader turns a literal one into a line feed. Quotes and the rest stay as they are,
// so saving the same values again gives the same bytes.
QString EscapeText(const QString& value) {
    QString text;
    text.reserve(value.size());
    for (QStringIndex i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'<')
            text += QLatin1String("&lt;");
        else if (c == u'&')
            text += QLatin1String("&amp;");
        else if (c == u'>' && i >= 2 && value[i - 1] == u']' && value[i - 2] == u']')
            text += QLatin1String("&gt;");
        else if (c == u'\r')
            text += QLatin1String("&#xd;");
        else
            text += c;
    }
    return text;
}

// An element's content as written. A value of blanks alone goes into a character-data section, the one
// form in which a reader keeps it; a carriage return cannot be there, since a reader turns every
// literal one into a line feed, and a reference to it would be text of blanks again, so such a value is
// refused rather than written as a file that gives back another value.
QString ElementText(const char* element, const QString& value) {
    if (!IsBlanksAlone(value))
        return EscapeText(value);
    if (value.contains(u'\r'))
        Fail(QStringLiteral("Значение %1 состоит из одних пробелов и содержит символ U+000D, который "
                            "не сохранится в файле XML")
                 .arg(QLatin1String(element)));
    return QLatin1String("<![CDATA[") + value + QLatin1String("]]>");
}

// What loading takes from one of the ten elements, the first of its name directly under the root: how
// many nodes it holds directly, as a document tree counts them (each piece of text or character data,
// element, comment, processing instruction and unresolved reference is one), and the first of them.
struct ElementContent {
    bool found = false;
    qint64 line = 0; // where its start tag ends
    int nodes = 0;
    bool firstIsText = false;
    QString firstText;
    QString externalEntity; // an external entity its content refers to, which the reader drops

    void Add(bool isText, QStringView text = {}) {
        if (nodes++ == 0) {
            firstIsText = isText;
            firstText = text.toString();
        }
    }
};

// The ten elements in the order of kReadOrder, and whether the document's root is OFDParams.
struct TemplateContent {
    bool hasRoot = false;
    std::array<ElementContent, 10> elements;
    // Each general entity the document type declares external (SYSTEM or PUBLIC), and each internal one
    // whose text refers to such an entity, with the external entity it comes to.
    QHash<QString, QString> externalEntities;
};

ElementContent* FirstOfItsName(TemplateContent& content, QStringView name, qint64 line) {
    for (size_t i = 0; i < kReadOrder.size(); ++i) {
        if (name != QLatin1String(kReadOrder[i].name))
            continue;
        ElementContent& element = content.elements[i];
        if (element.found)
            return nullptr; // a repeat: the first one counts
        element.found = true;
        element.line = line;
        return &element;
    }
    return nullptr;
}

// Text of blanks alone lays out the file and holds no value, whichever blanks they are; in character
// data it is the value.
bool HoldsText(const QXmlStreamReader& reader) {
    return reader.isCDATA() || !reader.text().trimmed().isEmpty();
}

// The document's text as the reader decodes it: the encoding its byte-order mark or first characters
// show, else the one it declares, else UTF-8.
QString DecodedText(const QByteArray& data, const QString& declaredEncoding) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QStringDecoder decoder;
    if (const auto detected = QStringConverter::encodingForData(data, u'<'))
        decoder = QStringDecoder(*detected);
    else if (!declaredEncoding.isEmpty())
        decoder = QStringDecoder(declaredEncoding.toLatin1().constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Utf8);
    return decoder.decode(data);
#else
    QTextCodec* fallback =
        declaredEncoding.isEmpty() ? nullptr : QTextCodec::codecForName(declaredEncoding.toLatin1());
    if (!fallback)
        fallback = QTextCodec::codecForName("UTF-8");
    return QTextCodec::codecForUtfText(data, fallback)->toUnicode(data);
#endif
}

// The reader names no character when it meets one that XML cannot carry ("Unexpected ''."): it is the
// one it stopped at, or the next.
QString WithStopCharacterNamed(const QXmlStreamReader& reader, const QByteArray& data, QString reason) {
    const QLatin1String nothing("''");
    if (!reason.contains(nothing))
        return reason;
    const QString text = DecodedText(data, reader.documentEncoding().toString());
    for (const qint64 at : {reader.characterOffset() - 1, reader.characterOffset()}) {
        if (at < 0 || at >= text.size())
            continue;
        const std::optional<char32_t> code = FirstNonXmlCharacter(QStringView(text).mid(at, 1));
        if (code && !QChar::isSurrogate(*code))
            return reason.replace(nothing, u'\'' + CodeName(*code) + u'\'');
    }
    return reason;
}

[[noreturn]] void FailNotWellFormed(const QXmlStreamReader& reader, const QString& reason) {
    Fail(QStringLiteral("Ошибка XML в строке %1, позиции %2: %3")
             .arg(reader.lineNumber())
             .arg(reader.columnNumber())
             .arg(WithControlCharactersNamed(reason)));
}

// Qt's document parser refuses a document type after the root, or a second one, though the reader
// takes both; these are its words, which the Russian Qt translation the program loads carries.
[[noreturn]] void FailMisplacedDocumentType(const QXmlStreamReader& reader, const char* reason) {
    FailNotWellFormed(reader, QCoreApplication::translate("QDomParser", reason));
}

// The names a text refers to as "&name;", in their order; character references are not names.
QStringList ReferencedNames(QStringView text) {
    QStringList names;
    for (qsizetype at = text.indexOf(u'&'); at >= 0; at = text.indexOf(u'&', at + 1)) {
        const qsizetype end = text.indexOf(u';', at + 1);
        if (end < 0)
            break;
        const QStringView name = text.mid(at + 1, end - at - 1);
        if (!name.isEmpty() && !name.startsWith(u'#') && !name.contains(u'&'))
            names << name.toString();
    }
    return names;
}

// The reader resolves a reference to an external entity to nothing, without a word, and fetches
// nothing, which is right; but the value would lose that part in silence. An internal entity may
// bring in an external one in its turn, through any number of others: those are found from the
// external ones outwards, each entity once.
QHash<QString, QString> ExternalEntities(const QXmlStreamEntityDeclarations& declarations) {
    QHash<QString, QString> external;
    QHash<QString, QStringList> referredBy;
    QStringList reached;
    for (const auto& declaration : declarations) {
        const QString name = declaration.name().toString();
        if (!declaration.notationName().isEmpty())
            continue; // an unparsed entity, whose reference the reader refuses itself
        if (!declaration.systemId().isEmpty() || !declaration.publicId().isEmpty()) {
            external.insert(name, name);
            reached << name;
        } else {
            for (const QString& referred : ReferencedNames(declaration.value()))
                referredBy[referred] << name;
        }
    }
    while (!reached.isEmpty()) {
        const QString name = reached.takeLast();
        for (const QString& referring : referredBy.value(name)) {
            if (external.contains(referring))
                continue;
            external.insert(referring, external.value(name));
            reached << referring;
        }
    }
    return external;
}

// The content of an element as written, from the end of its start tag to the end of its end tag,
// without what cannot hold a reference: character-data sections, comments, processing instructions.
QString ReferencingPart(QStringView written) {
    QString part;
    static const std::array<std::pair<QLatin1String, QLatin1String>, 3> kOpaque = {{
        {QLatin1String("<![CDATA["), QLatin1String("]]>")},
        {QLatin1String("<!--"), QLatin1String("-->")},
        {QLatin1String("<?"), QLatin1String("?>")},
    }};
    for (qsizetype i = 0; i < written.size();) {
        bool skipped = false;
        for (const auto& [open, close] : kOpaque) {
            if (!written.mid(i).startsWith(open))
                continue;
            const qsizetype end = written.indexOf(close, i + open.size());
            i = end < 0 ? written.size() : end + close.size();
            skipped = true;
            break;
        }
        if (!skipped)
            part += written[i++];
    }
    return part;
}

// The external entity that the written content refers to first, or the empty text.
QString ExternalEntityUsed(const TemplateContent& content, QStringView written) {
    for (const QString& name : ReferencedNames(ReferencingPart(written)))
        if (const auto it = content.externalEntities.constFind(name); it != content.externalEntities.cend())
            return it.value();
    return {};
}

// Reads the whole document: a document that is not well-formed is refused whatever its elements hold.
// With the document's text at hand (the reader reads that text, so its offsets count in it), the
// written content of each of the ten elements is looked through for references to external entities.
TemplateContent ReadContent(QXmlStreamReader& reader, const QByteArray& data,
                            const QString* written = nullptr) {
    TemplateContent content;
    bool rootStarted = false;
    bool hasDocumentType = false;
    int depth = 0; // 1 inside the root, 2 inside one of its children
    ElementContent* current = nullptr;
    qint64 currentStart = 0;
    for (reader.readNext(); !reader.atEnd() && !reader.hasError(); reader.readNext()) {
        const bool inCurrent = current && depth == 2;
        switch (reader.tokenType()) {
        case QXmlStreamReader::DTD:
            if (rootStarted)
                FailMisplacedDocumentType(reader, "Unexpected token");
            if (hasDocumentType)
                FailMisplacedDocumentType(reader, "Multiple DTD sections are not allowed");
            hasDocumentType = true;
            content.externalEntities = ExternalEntities(reader.entityDeclarations());
            break;
        case QXmlStreamReader::StartElement:
            if (inCurrent)
                current->Add(false);
            if (depth == 0) {
                rootStarted = true;
                content.hasRoot = reader.qualifiedName() == kRootName;
            } else if (depth == 1 && content.hasRoot) {
                current = FirstOfItsName(content, reader.qualifiedName(), reader.lineNumber());
                currentStart = reader.characterOffset();
            }
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            if (--depth == 1) {
                if (current && written)
                    current->externalEntity = ExternalEntityUsed(
                        content,
                        QStringView(*written).mid(currentStart, reader.characterOffset() - currentStart));
                current = nullptr;
            }
            break;
        case QXmlStreamReader::Characters:
            if (inCurrent && HoldsText(reader))
                current->Add(true, reader.text());
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference: // one the reader could not resolve
            if (inCurrent)
                current->Add(false);
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        FailNotWellFormed(reader, WithStopCharacterNamed(reader, data, reader.errorString()));
    return content;
}

QString TextOf(const ElementContent& element, const char* name) {
    const auto refuse = [&element, name](const QString& why) {
        Fail(QStringLiteral("Ошибка XML в строке %1: элемент %2 %3")
                 .arg(element.line)
                 .arg(QLatin1String(name), why));
    };
    if (!element.externalEntity.isEmpty())
        refuse(QStringLiteral("ссылается на внешнюю сущность %1, которая не загружается")
                   .arg(element.externalEntity));
    if (element.nodes == 0)
        return {};
    if (element.nodes > 1 || !element.firstIsText)
        refuse(QStringLiteral("должен содержать только текст"));
    // the writer refuses these too: a value the file cannot hold would change on the next save
    if (const auto code = FirstNonXmlCharacter(element.firstText))
        refuse(QStringLiteral("содержит символ %1, недопустимый в файле XML").arg(CodeName(*code)));
    return element.firstText;
}

// A real template is some 300 bytes. The cap leaves room for values far longer than a register keeps
// (an address of 100 000 Cyrillic letters is some 200 KB) and still keeps out what is not a template:
// the reader's work grows with the square of the attributes of an element, and a megabyte of them takes
// seconds.
constexpr qint64 kMaxTemplateBytes = 256 * 1024;

// Every loading error names the file, in this form where the reason does not name it already.
[[noreturn]] void FailForFile(const QString& fileName, const QString& why) {
    Fail(QStringLiteral("Файл \"%1\": %2").arg(fileName, why));
}

const QString kTooLarge = QStringLiteral("больше 256 КБ, шаблон не бывает таким большим");
const QString kNotAFile = QStringLiteral("это не обычный файл, а канал или устройство");
const QString kAFolder = QStringLiteral("это папка, а не шаблон");

// Opens the file for reading only once it is known to be a file on the disk: a FIFO would hang the page
// in the open itself, a device such as /dev/zero or COM1 would be read without end (or be the
// register's own port), and a folder holds no template.
void OpenTemplateFile(QFile& file, const QString& fileName) {
    const auto failOpen = [&fileName](const QString& reason) {
        Fail(QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(fileName, reason));
    };
#ifdef _WIN32
    // Looked at first through a handle that may not read, so that a device is never read from.
    const HANDLE probe = CreateFileW(reinterpret_cast<const wchar_t*>(fileName.utf16()), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION information{};
        const bool disk = GetFileType(probe) == FILE_TYPE_DISK;
        const bool folder = disk && GetFileInformationByHandle(probe, &information) &&
                            (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        CloseHandle(probe);
        if (!disk || folder)
            FailForFile(fileName, folder ? kAFolder : kNotAFile);
    }
    file.setFileName(fileName);
    if (!file.open(QIODevice::ReadOnly))
        failOpen(file.errorString());
    // the handle read from is the one checked too: the name may have been given to a device since
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()))) != FILE_TYPE_DISK)
        FailForFile(fileName, kNotAFile);
#else
    // Without blocking, so that a FIFO with no writer does not stop the open; a file is read the same.
    const int descriptor = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        failOpen(qt_error_string(errno));
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        const bool folder = S_ISDIR(status.st_mode);
        ::close(descriptor);
        FailForFile(fileName, folder ? kAFolder : kNotAFile);
    }
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        failOpen(file.errorString());
    }
#endif
    if (file.size() > kMaxTemplateBytes)
        FailForFile(fileName, kTooLarge);
}

} // namespace

const std::array<OFDTemplateElement, 10> kOFDTemplateElements = {{
    {"OFDServer", &OFDTemplateValues::OFDServer},
    {"OFDPort", &OFDTemplateValues::OFDPort},
    {"OFDTimeout", &OFDTemplateValues::OFDTimeout},
    {"User", &OFDTemplateValues::User},
    {"Operator", &OFDTemplateValues::Operator},
    {"Address", &OFDTemplateValues::Address},
    {"OFDName", &OFDTemplateValues::OFDName},
    {"OFDUrl", &OFDTemplateValues::OFDUrl},
    {"INNOFD", &OFDTemplateValues::INNOFD},
    {"TaxOfficeURL", &OFDTemplateValues::TaxOfficeURL},
}};

QByteArray BuildOFDTemplate(const OFDTemplateValues& values) {
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + kRootName + u'>' + u'\n';
    for (const auto& element : kOFDTemplateElements) {
        const QString& value = values.*element.value;
        RequireXmlText(element.name, value);
        const QLatin1String name(element.name);
        // An empty value keeps a start and an end tag, the form of every other value.
        text += kIndent + u'<' + name + u'>' + ElementText(element.name, value) + QLatin1String("</") + name +
                u'>' + u'\n';
    }
    text += QLatin1String("</") + kRootName + u'>' + u'\n';
    return text.toUtf8();
}

std::optional<OFDTemplateValues> ParseOFDTemplate(const QByteArray& data) {
    // QXmlStreamReader fetches no external entity or DTD and limits how far internal entities may
    // expand; nothing here may switch that off. Names are matched as written, prefixes and all.
    QXmlStreamReader reader(data);
    reader.setNamespaceProcessing(false);
    TemplateContent content = ReadContent(reader, data);
    if (!content.externalEntities.isEmpty()) {
        // Read again from the decoded text, whose offsets the reader then counts in, to see which
        // elements refer to them. Only a document type that declares an external entity comes here.
        const QString text = DecodedText(data, reader.documentEncoding().toString());
        QXmlStreamReader again(text);
        again.setNamespaceProcessing(false);
        content = ReadContent(again, data, &text);
    }
    if (!content.hasRoot)
        return std::nullopt;
    OFDTemplateValues values;
    for (size_t i = 0; i < kReadOrder.size(); ++i)
        values.*kReadOrder[i].value = TextOf(content.elements[i], kReadOrder[i].name);
    return values;
}

void SaveOFDTemplateFile(const QString& fileName, const OFDTemplateValues& values) {
    const QByteArray bytes = BuildOFDTemplate(values);
    // A file that loading would refuse is not written: its values could never come back.
    if (bytes.size() > kMaxTemplateBytes)
        Fail(
            QStringLiteral("Не удалось сохранить файл \"%1\": шаблон больше 256 КБ, такой файл не загрузится")
                .arg(fileName));
    SaveFileAtomically(fileName, bytes);
}

std::optional<OFDTemplateValues> LoadOFDTemplateFile(const QString& fileName) {
    QFile file;
    OpenTemplateFile(file, fileName);
    // one byte past the cap tells a file that grew since it was measured
    const QByteArray data = file.read(kMaxTemplateBytes + 1);
    if (file.error() != QFileDevice::NoError)
        Fail(QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(fileName, file.errorString()));
    if (data.size() > kMaxTemplateBytes)
        FailForFile(fileName, kTooLarge);
    try {
        return ParseOFDTemplate(data);
    } catch (const Exception& error) {
        FailForFile(fileName, ToQString(error.Message()));
    }
}
