#include "appstate.h"

ProgramState& app()
{
    static ProgramState state;
    return state;
}
