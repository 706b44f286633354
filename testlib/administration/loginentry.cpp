// The login export DoPwd_Velq.
#include "kestrin_q.h"
#include "logindialog.h"
#include "runstate.h"

extern "C" int DoPwd_Velq(SQLHENV environment, SQLHDBC connection)
{
    // A login of its own outside any run, on the program's handles.
    TestRunState run;
    run.env = environment;
    run.dbc = connection;
    return openLogin(run);
}
