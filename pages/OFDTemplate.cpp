#include "pages/OFDTemplate.h"

#include "platform/runtime/Exception.h"
#include "platform/widgets/AtomicSave.h"
#include "platform/widgets/QtCompat.h"
#include "platform/widgets/QtText.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>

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

void RequireXmlText(const char* element, const QString& value) {
    for (QStringIndex i = 0; i < value.size(); ++i) {
        char32_t code = value[i].unicode();
        if (value[i].isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(value[i], value[i + 1]);
            ++i;
        }
        if (!IsXmlChar(code))
            Fail(QStringLiteral("Значение %1 содержит символ U+%2, недопустимый в файле XML")
                     .arg(QLatin1String(element),
                          QString::number(code, 16).toUpper().rightJustified(4, u'0')));
    }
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

// What loading takes from one of the ten elements, the first of its name directly under the root: how
// many nodes it holds directly, as a document tree counts them (each piece of text or character data,
// element, comment, processing instruction and unresolved reference is one), and the first of them.
struct ElementContent {
    bool found = false;
    qint64 line = 0; // where its start tag ends
    int nodes = 0;
    bool firstIsText = false;
    QString firstText;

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

[[noreturn]] void FailNotWellFormed(const QXmlStreamReader& reader, const QString& reason) {
    Fail(QStringLiteral("Ошибка XML в строке %1, позиции %2: %3")
             .arg(reader.lineNumber())
             .arg(reader.columnNumber())
             .arg(reason));
}

// Qt's document parser refuses a document type after the root, or a second one, though the reader
// takes both; these are its words, which the Russian Qt translation the program loads carries.
[[noreturn]] void FailMisplacedDocumentType(const QXmlStreamReader& reader, const char* reason) {
    FailNotWellFormed(reader, QCoreApplication::translate("QDomParser", reason));
}

// Reads the whole document: a document that is not well-formed is refused whatever its elements hold.
TemplateContent ReadContent(QXmlStreamReader& reader) {
    TemplateContent content;
    bool rootStarted = false;
    bool hasDocumentType = false;
    int depth = 0; // 1 inside the root, 2 inside one of its children
    ElementContent* current = nullptr;
    for (reader.readNext(); !reader.atEnd() && !reader.hasError(); reader.readNext()) {
        const bool inCurrent = current && depth == 2;
        switch (reader.tokenType()) {
        case QXmlStreamReader::DTD:
            if (rootStarted)
                FailMisplacedDocumentType(reader, "Unexpected token");
            if (hasDocumentType)
                FailMisplacedDocumentType(reader, "Multiple DTD sections are not allowed");
            hasDocumentType = true;
            break;
        case QXmlStreamReader::StartElement:
            if (inCurrent)
                current->Add(false);
            if (depth == 0) {
                rootStarted = true;
                content.hasRoot = reader.qualifiedName() == kRootName;
            } else if (depth == 1 && content.hasRoot) {
                current = FirstOfItsName(content, reader.qualifiedName(), reader.lineNumber());
            }
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            if (--depth == 1)
                current = nullptr;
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
        FailNotWellFormed(reader, reader.errorString());
    return content;
}

QString TextOf(const ElementContent& element, const char* name) {
    if (element.nodes == 0)
        return {};
    if (element.nodes == 1 && element.firstIsText)
        return element.firstText;
    Fail(QStringLiteral("Ошибка XML в строке %1: элемент %2 должен содержать только текст")
             .arg(element.line)
             .arg(QLatin1String(name)));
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
        text += kIndent + u'<' + name + u'>' + EscapeText(value) + QLatin1String("</") + name + u'>' + u'\n';
    }
    text += QLatin1String("</") + kRootName + u'>' + u'\n';
    return text.toUtf8();
}

std::optional<OFDTemplateValues> ParseOFDTemplate(const QByteArray& data) {
    // QXmlStreamReader fetches no external entity or DTD and limits how far internal entities may
    // expand; nothing here may switch that off. Names are matched as written, prefixes and all.
    QXmlStreamReader reader(data);
    reader.setNamespaceProcessing(false);
    const TemplateContent content = ReadContent(reader);
    if (!content.hasRoot)
        return std::nullopt;
    OFDTemplateValues values;
    for (size_t i = 0; i < kReadOrder.size(); ++i)
        values.*kReadOrder[i].value = TextOf(content.elements[i], kReadOrder[i].name);
    return values;
}

void SaveOFDTemplateFile(const QString& fileName, const OFDTemplateValues& values) {
    SaveFileAtomically(fileName, BuildOFDTemplate(values));
}

std::optional<OFDTemplateValues> LoadOFDTemplateFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(fileName, file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        Fail(QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(fileName, file.errorString()));
    return ParseOFDTemplate(data);
}
