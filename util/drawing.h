#pragma once
// Everything a screen or a report section draws with: fonts and their metrics, the text
// writers, the logical page and device kind, the off-screen page, and the exported
// painters of the library.

#include "devicecontext.h"
#include "fonts.h"
#include "logicalpage.h"
#include "offscreen.h"
#include "tessutil.h"
#include "textout.h"
