/*
 * Holds the beep switch and the warning count as process-wide state behind four plain functions.
 */
#include "systembeep.h"

#include <QApplication>

namespace {
bool s_beepOn = true;
int s_beeps = 0;
} // namespace

bool systemBeep()
{
    return s_beepOn;
}

void setSystemBeep(bool on)
{
    s_beepOn = on;
}

void warningBeep()
{
    s_beepOn = true;
    QApplication::beep();
    ++s_beeps;
    s_beepOn = false;
}

int warningBeeps()
{
    return s_beeps;
}
