// KESTRIN: the program. It ignores its arguments.
#include "mainwindow.h"
#include "messagebox.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    tessutil::installDanishTranslations(&application);
    return launch();
}
