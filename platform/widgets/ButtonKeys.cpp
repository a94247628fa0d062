#include "platform/widgets/ButtonKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {

class EnterOnButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // Held down, Enter presses once, as Space does.
        auto* button = static_cast<QPushButton*>(watched);
        if (!key->isAutoRepeat() && button->isEnabled())
            button->click();
        return true;
    }
};

} // namespace

void EnterPressesFocusedButton(QWidget* form) {
    auto* filter = new EnterOnButton(form);
    // Key events go to the focused widget, so a filter on a button sees only the keys typed while it
    // has the focus.
    for (QPushButton* button : form->findChildren<QPushButton*>())
        button->installEventFilter(filter);
}
