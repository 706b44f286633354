// The login export DoPwd_Velq.
#include "kestrin_q.h"
#include "logindialog.h"
#include "runstate.h"

extern "C" int DoPwd_Velq(SQLHENV environment, SQLHDBC connection)
{
    // The program's handles become the library's database handles, so a login made before
    // any run also prepares the library's statements.
    TestRunState& rs = runState();
    rs.env = environment;
    rs.dbc = connection;

    int result = 0;
    {
        LoginDialog dialog; // sets the login-open flag
        result = dialog.exec() == 1 ? 1 : 0;
    }
    rs.loginOpen = false;
    return result;
}
