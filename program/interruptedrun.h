#pragma once

// Offers to continue a run that the program left unfinished, or to discard it; a damaged
// record of such a run is reported. Continuing runs the test to its end; the earlier-tests
// screen follows a run that ends with a result, the start screen any other.
void DoOfferInterruptedRun();
