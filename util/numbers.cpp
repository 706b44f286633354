// Rounding, the library's version number and the random number.
#include "tessutil.h"

#include <climits>
#include <cmath>
#include <ctime>
#include <random>

extern "C" {

int cDoRound(double value)
{
    // The integer part, truncated toward zero; values outside the 32-bit range are held
    // at its ends rather than left undefined.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    const int whole = static_cast<int>(value);
    const double fraction = value - whole;
    // An even integer part rounds up from just below a half, an odd one from a half.
    if (whole % 2 == 0)
        return fraction > 0.4999 ? whole + 1 : whole;
    return fraction >= 0.5 ? whole + 1 : whole;
}

int cDoDllVersion()
{
    return 11219;
}

int cDoRND()
{
    // Seeded anew from the time in seconds at every call: calls within one second give
    // the same number.
    return tessutil::randomForSecond(static_cast<long long>(std::time(nullptr)));
}
}

namespace tessutil {

int randomForSecond(long long seconds)
{
    std::mt19937 generator(static_cast<std::mt19937::result_type>(seconds));
    return static_cast<int>(generator() % 9999u);
}

} // namespace tessutil
