// Backup of the database to a file the user chooses.
#include "earliertests.h"

void DoBackupDatabase() {}
