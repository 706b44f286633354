#pragma once
// Command numbers of the main window: the shared buttons and the accelerator table.

enum Command : int {
    CmdButton90 = 90,
    CmdButton91 = 91,
    CmdButton92 = 92,
    CmdButton93 = 93,
    CmdButton94 = 94,
    CmdNewTest = 63,      // Alt+N
    CmdEarlierTests = 64, // Alt+T
    CmdAltI = 65,         // Alt+I
    CmdAltR = 66,         // Alt+R
    CmdContinueB = 101,   // Alt+B
    CmdCancel = 102,      // Alt+A
    CmdEscape = 103,      // Esc
    CmdShowResult = 104,  // Alt+V
    CmdAltF = 106,        // Alt+F
    CmdAltS = 107,        // Alt+S
    CmdAltTab = 109,      // Alt+Tab
    CmdAltK = 110,        // Alt+K
    CmdRemoveL = 111,     // Alt+L
    CmdAlt1 = 112,        // Alt+1 .. Alt+5: 112 .. 116
    CmdExport = 118,      // Alt+E
};

// The accelerator table: key sequence and command.
struct Accelerator {
    const char* keys;
    int command;
};
extern const Accelerator kAcceleratorTable[];
extern const int kAcceleratorCount;
