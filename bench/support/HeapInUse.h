#pragma once

#include <malloc.h>

#include <cstddef>

/** Bytes the C heap holds in allocated blocks now (glibc's count, large mapped blocks
    included): a benchmark reads it before and after building a list to report what
    the list keeps. */
inline double heapBytesInUse()
{
    const auto info = ::mallinfo2();
    return (double) (info.uordblks + info.hblkhd);
}
