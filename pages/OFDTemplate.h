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
// line indented by two blanks; a value of blanks alone in a character-data section, so that it reads
// back as it is. Raises Exception when a value holds a character that XML 1.0 cannot carry, or is of
// blanks alone with a carriage return, since such a file could never be read back the same.
QByteArray BuildOFDTemplate(const OFDTemplateValues& values);

// The values of a template, or nothing when the document has no top-level OFDParams element. Each value
// is the text of the root's first child of that exact name (a prefix is part of the name), in any
// order; other elements, attributes and repeats are ignored. A missing or empty element gives the empty
// text, else the element holds one piece of text or of character data, references resolved; text of
// blanks alone outside character data lays out the file and counts as nothing.
// Raises Exception with the reader's reason, line and position for a document that is not well-formed
// (a character it stops at named as U+XXXX); or, when elements hold anything beside their one piece (a
// second piece, a comment, a processing instruction, an element, a reference left unresolved), refer
// to an external entity, or hold a character that XML 1.0 cannot carry (half of a surrogate pair from a
// UTF-16 or UTF-7 file), naming the first of them in the order the page is filled (OFDServer, OFDPort,
// Operator, OFDTimeout, then the rest as written), not in the order of the file, with the line its
// start tag ends on. Either way no values come back, so a caller applies a template whole or not at
// all.
std::optional<OFDTemplateValues> ParseOFDTemplate(const QByteArray& data);

// Replaces the file atomically: either the whole new template is in place, or the file that was there
// stays as it was. Raises Exception with the system's reason, and for a template larger than loading
// takes.
void SaveOFDTemplateFile(const QString& fileName, const OFDTemplateValues& values);
// Reads and parses the file, which must be a file on the disk (not a folder, FIFO or device) of at
// most 256 KB; raises Exception when it cannot be opened or read ("Не удалось открыть файл "<name>":
// <reason>"), and otherwise "Файл "<name>": " followed by why it is no template, or by the message of
// ParseOFDTemplate.
std::optional<OFDTemplateValues> LoadOFDTemplateFile(const QString& fileName);
