/*
 * Turns a caught exception into text and shows it in the error box. RunGuarded catches,
 * ShowCurrentException rethrows to learn the type, and ShowException picks the message.
 */
#include "platform/widgets/ErrorDisplay.h"

#include "platform/runtime/Exception.h"
#include "platform/widgets/AppTitle.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/QtText.h"

QString ErrorDisplayText(const QString& message) {
    // Compared by character code: letters, digits and "?" sort after "." and get a full stop,
    // while "!", ")" and "." itself do not.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void ShowException(const std::exception& error) {
    const auto* own = dynamic_cast<const Exception*>(&error);
    const QString message = own ? ToQString(own->Message()) : QString::fromUtf8(error.what());
    MessageBoxes::ShowError(ApplicationTitle(), ErrorDisplayText(message));
}

void ShowCurrentException() {
    try {
        // Rethrows the error being handled; with none in flight this would end the program.
        throw;
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(Exception(u"Неизвестная ошибка"));
    }
}

void RunGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        ShowCurrentException();
    }
}
