#pragma once
// Keys on buttons as the desktop the forms were designed for handles them: a push button that has the
// focus is pressed by Enter as well as by Space, while Enter typed into an edit presses nothing, since
// no button of the forms is a default button.

class QWidget;

// Makes Enter (either key) press whichever push button of the form has the focus. Space already does.
void EnterPressesFocusedButton(QWidget* form);
