// An empty top-level window: the least any Qt Widgets program pays to show a window of this size.

#include "FloorSize.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(FloorSize(argc, argv));
    window.show();
    return application.exec();
}
