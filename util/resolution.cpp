/*
 * Returns the window's colour depth, else the primary screen's, or 0 without a screen.
 */
#include "tessutil.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

extern "C" int CDoCheckResolution(QWidget* window)
{
    if (window)
        return window->depth();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 0;
}
