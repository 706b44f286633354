#pragma once

// Offers to continue a run that the program left unfinished, or to discard it; a damaged
// record of such a run is reported. Continuing runs the test to its end; the earlier-tests
// screen follows a run that ends with a result, the start screen any other. True when a run
// was continued (and so the screen chosen), false when there was none or it was discarded.
bool offerInterruptedRun();
