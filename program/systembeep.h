#pragma once
// The system's warning beep, which the registration screen switches off while it is
// current, and the warning beeps its key filter sounds (counted, so they can be checked).

// Whether the system warning beep is on.
bool systemBeep();
void setSystemBeep(bool on);
// Sounds one warning beep: the system beep on, a simple beep, the system beep off again.
void warningBeep();
// The warning beeps sounded so far.
int warningBeeps();
