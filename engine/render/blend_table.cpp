/*
 * Holds the blend factor pairs and applies one by number. An entry's position is its number, so
 * reordering the table changes what existing numbers select.
 */
#include "render/blend_table.h"

#include <GL/gl.h>

const BlendPair blendTable[BLEND_TABLE_SIZE] = {
    {GL_ONE, GL_ONE},
    {GL_SRC_ALPHA, GL_ONE},
    {GL_SRC_ALPHA, GL_ONE_MINUS_DST_COLOR},
    {GL_ONE, GL_DST_COLOR},
    {GL_ONE_MINUS_DST_COLOR, GL_DST_COLOR},
    // GL may refuse SRC_ALPHA_SATURATE as a destination factor; a refused
    // call leaves the previous function in force.
    {GL_ONE, GL_SRC_ALPHA_SATURATE},
    {GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    {GL_DST_COLOR, GL_SRC_COLOR},
    {GL_DST_COLOR, GL_ZERO},
    {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR},
    {GL_SRC_ALPHA_SATURATE, GL_ZERO},
    {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA},
    {GL_SRC_ALPHA_SATURATE, GL_ZERO},
    {GL_SRC_ALPHA_SATURATE, GL_ZERO},
};

bool ApplyBlendEntry(int32_t number, int32_t usable)
{
    // The cap keeps the index inside the table whatever the caller passes. Number 10 is refused
    // with usable 10 but applied with 11.
    if (usable > BLEND_TABLE_SIZE)
        usable = BLEND_TABLE_SIZE;
    if (number < 0 || number >= usable)
        return false;
    glBlendFunc(blendTable[number].source, blendTable[number].destination);
    return true;
}
