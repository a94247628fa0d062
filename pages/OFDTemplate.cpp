#include "pages/OFDTemplate.h"

#include "platform/runtime/Exception.h"
#include "platform/widgets/AtomicSave.h"
#include "platform/widgets/QtText.h"

#include <QDomDocument>
#include <QFile>

namespace {

const QString kRootName = QStringLiteral("OFDParams");
constexpr int kIndent = 2;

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
    for (qsizetype i = 0; i < value.size(); ++i) {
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

QDomElement FindTopLevelRoot(const QDomDocument& document) {
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling())
        if (node.isElement() && node.toElement().tagName() == kRootName)
            return node.toElement();
    return {};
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
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral(R"(version="1.0" encoding="UTF-8")")));
    QDomElement root = document.createElement(kRootName);
    document.appendChild(root);
    for (const auto& element : kOFDTemplateElements) {
        const QString& value = values.*element.value;
        RequireXmlText(element.name, value);
        QDomElement child = document.createElement(QLatin1String(element.name));
        // An empty text node keeps the element as a start and an end tag, the form of every other value.
        child.appendChild(document.createTextNode(value));
        root.appendChild(child);
    }
    return document.toByteArray(kIndent);
}

QString GetChildText(const QDomElement& element, const QString& name) {
    const QDomElement child = element.firstChildElement(name);
    if (child.isNull())
        return {};
    const QDomNode content = child.firstChild();
    if (content.isNull())
        return {};
    if ((content.isText() || content.isCDATASection()) && content.nextSibling().isNull())
        return content.nodeValue();
    Fail(QStringLiteral("Ошибка XML в строке %1: элемент %2 должен содержать только текст")
             .arg(child.lineNumber())
             .arg(name));
}

std::optional<OFDTemplateValues> ParseOFDTemplate(const QByteArray& data) {
    // QDomDocument reads through QXmlStreamReader, which fetches no external entity or DTD and limits
    // how far internal entities may expand; nothing here may switch that off.
    QDomDocument document;
    QString reason;
    int line = 0;
    int column = 0;
    if (!document.setContent(data, false, &reason, &line, &column))
        Fail(QStringLiteral("Ошибка XML в строке %1, позиции %2: %3").arg(line).arg(column).arg(reason));

    const QDomElement root = FindTopLevelRoot(document);
    if (root.isNull())
        return std::nullopt;
    OFDTemplateValues values;
    for (const auto& element : kReadOrder)
        values.*element.value = GetChildText(root, QLatin1String(element.name));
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
