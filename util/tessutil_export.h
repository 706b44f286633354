/*
 * Exports marked functions with default visibility while TESSUTIL_BUILD is defined; otherwise the
 * macro is empty.
 */
#pragma once

#if defined(TESSUTIL_BUILD)
#define TESSUTIL_EXPORT __attribute__((visibility("default")))
#else
#define TESSUTIL_EXPORT
#endif
