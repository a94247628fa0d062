#include "platform/widgets/ComboBoxAccessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace {

// What Qt's own interface of a drop-down list offers (the popup list as its one child, opening and
// closing it, its expanded state, the current item as value), with the name of any other widget.
class AccessibleDropDownList : public QAccessibleWidget {
public:
    explicit AccessibleDropDownList(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return Box()->currentText();
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == Box()->view() ? 0 : -1;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = Box()->view()->isVisible();
        return state;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (Box()->view()->isVisible())
            Box()->hidePopup();
        else
            Box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(object()); }
};

QAccessibleInterface* DropDownListFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QComboBox"))
        return nullptr;
    auto* box = qobject_cast<QComboBox*>(object);
    // A list the operator can type into keeps Qt's interface, whose value is the text typed.
    if (!box || box->isEditable())
        return nullptr;
    return new AccessibleDropDownList(box);
}

} // namespace

void InstallComboBoxAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(DropDownListFactory);
        return true;
    }();
    (void)installed;
}
