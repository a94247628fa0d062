#pragma once
// The OFD settings template: the ten editable OFD settings as an XML file. Building and reading the file
// live here, apart from the page, so the same code turns values into file bytes and back without a
// window.

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

// The ten texts of a template, each exactly as the operator typed it: numbers are texts here too.
struct OFDTemplateValues {
    QString OFDServer;
    QString OFDPort;
    QString OFDTimeout;
    QString User;
    QString Operator;
    QString Address;
    QString OFDName;
    QString OFDUrl;
    QString INNOFD;
    QString TaxOfficeURL;

    bool operator==(const OFDTemplateValues&) const = default;
};

struct OFDTemplateElement {
    const char* name;
    QString OFDTemplateValues::*value;
};

// The ten elements, in the order a written file holds them.
extern const std::array<OFDTemplateElement, 10> kOFDTemplateElements;

// The file's bytes: the UTF-8 declaration, the root OFDParams and its ten children, each on its own
// line indented by two blanks. Raises Exception when a value holds a character that XML 1.0 cannot
// carry, since such a file could never be read back.
QByteArray BuildOFDTemplate(const OFDTemplateValues& values);

// The values of a template, or nothing when the document has no top-level OFDParams element. Raises
// Exception with the reader's reason and line for a document that is not well-formed, or naming the
// first of the ten elements that holds anything but a single piece of text, first in the order the page
// is filled (OFDServer, OFDPort, Operator, OFDTimeout, then the rest as written), not in the order of
// the file. Either way no values come
// back, so a caller applies a template whole or not at all. Elements are found by their exact names,
// in any order; other elements, attributes and repeated elements are ignored.
// Each value is the text of the first child of the root with that exact name: the empty text when
// there is none or it holds nothing, else its single piece of text or character data, references
// resolved. Text of blanks alone outside character data is layout and holds nothing; a comment, a
// processing instruction, an element or a second piece of character data makes the element broken.
std::optional<OFDTemplateValues> ParseOFDTemplate(const QByteArray& data);

// Replaces the file atomically: either the whole new template is in place, or the file that was there
// stays as it was. Raises Exception with the system's reason.
void SaveOFDTemplateFile(const QString& fileName, const OFDTemplateValues& values);
// Reads and parses the file; raises Exception when it cannot be read, see ParseOFDTemplate otherwise.
std::optional<OFDTemplateValues> LoadOFDTemplateFile(const QString& fileName);
