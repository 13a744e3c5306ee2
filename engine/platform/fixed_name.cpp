/*
 * Zeroes the whole field before copying, so terminator and padding are already in place.
 */
#include "platform/fixed_name.h"

#include <cstring>

void CopyName(char* dst, size_t size, const char* src)
{
    if (size == 0)
        return;
    memset(dst, 0, size);
    if (src)
        memcpy(dst, src, strnlen(src, size - 1));
}
