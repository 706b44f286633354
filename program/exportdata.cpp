// Export of the register to a tab-separated text file.
#include "earliertests.h"

void DoExportData() {}
