#pragma once
// Whether the four-lane SSE2 paths are compiled in. Every such path has a plain loop beside it
// that gives the same bits; SL_SCALAR (the CMake option of that name) builds the plain loops only,
// so that a check can hold the two to each other on one machine.

#if defined(__SSE2__) && !defined(SL_SCALAR)
#define SL_SSE2 1
#include <emmintrin.h>
#endif
