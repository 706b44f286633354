// Accelerator table 113 of the main window. The keys of the last rows reach the main
// window and no screen acts on them.
#include "commands.h"

const Accelerator kAcceleratorTable[] = {
    {"Alt+N", CmdNewTest},  {"Alt+T", CmdEarlierTests}, {"Alt+A", CmdCancel},
    {"Esc", CmdEscape},     {"Alt+B", CmdContinueB},    {"Alt+F", CmdAltF},
    {"Alt+S", CmdAltS},     {"Alt+V", CmdShowResult},   {"Alt+E", CmdExport},
    {"Alt+L", CmdRemoveL},  {"Alt+1", CmdAlt1},         {"Alt+2", CmdAlt1 + 1},
    {"Alt+3", CmdAlt1 + 2}, {"Alt+4", CmdAlt1 + 3},     {"Alt+5", CmdAlt1 + 4},
    {"Alt+I", CmdAltI},     {"Alt+R", CmdAltR},         {"Alt+K", CmdAltK},
    {"Alt+Tab", CmdAltTab},
};
const int kAcceleratorCount =
    static_cast<int>(sizeof kAcceleratorTable / sizeof *kAcceleratorTable);
