#pragma once
// The error kinds of the runtime: each carries only its message text, in UTF-16 like every text of
// the program. Nothing in the pages catches them; the default error display shows the message.

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::u16string message);

    const std::u16string& Message() const noexcept { return FMessage; }
    // UTF-8 form of the message, for std::exception users (logs, test failure output).
    const char* what() const noexcept override { return FUtf8.c_str(); }

private:
    std::u16string FMessage;
    std::string FUtf8;
};

// A text that is not a number where a number is needed, or a format that does not fit its arguments.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An index outside a list: "List index out of bounds (%d)".
class EListError : public Exception {
public:
    using Exception::Exception;
};

// A variant that cannot be turned into the kind asked for.
class EVariantTypeCastError : public Exception {
public:
    using Exception::Exception;
};

// A failure of the automation call itself (a property or method the control does not know, a value of
// the wrong kind, a control that does not answer) as opposed to a result code of a call that ran.
class EOleException : public Exception {
public:
    using Exception::Exception;
};
