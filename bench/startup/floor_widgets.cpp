// A plain window with the widget kinds kktreg's first page shows, in default fonts and without logic: a
// list of three items on the left, four buttons and a read-only text memo on the right.

#include "FloorSize.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    const QSize size = FloorSize(argc, argv);
    window.resize(size);

    auto* list = new QTreeWidget(&window);
    list->setGeometry(4, 7, 197, size.height() - 17);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    for (const char* text : {"01. One", "02. Two", "03. Three"})
        new QTreeWidgetItem(list, QStringList{QString::fromLatin1(text)});
    list->setCurrentItem(list->topLevelItem(0));

    const char* captions[] = {"Button 1", "Button 2", "Button 3", "Button 4"};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(captions[i]), &window);
        button->setGeometry(208 + (i / 2) * 200, 7 + (i % 2) * 39, 177, 33);
    }
    auto* memo = new QPlainTextEdit(&window);
    memo->setReadOnly(true);
    memo->setGeometry(208, 87, size.width() - 215, size.height() - 94);

    window.show();
    return application.exec();
}
