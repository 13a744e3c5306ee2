#pragma once
// Helpers shared by the scene model and the mesh processing for the checked
// arrays of a Scene and a GeomObject.
#include <cstdint>

// Frees one checked array, and through freeElement what each element owns;
// leaves it empty and not ready. True when it was ready.
template <class T, class FreeElement>
bool FreeCheckedArray(T*& array, uint32_t& count, uint8_t& ready, FreeElement freeElement)
{
    if (!ready)
        return false;
    for (uint32_t i = 0; array && i < count; ++i)
        freeElement(array[i]);
    delete[] array;
    array = nullptr;
    count = 0;
    ready = 0;
    return true;
}

template <class T>
bool FreeCheckedArray(T*& array, uint32_t& count, uint8_t& ready)
{
    return FreeCheckedArray(array, count, ready, [](T&) {});
}

// Points every corner of `faces` at its element of `elements`, or at nothing
// when its index lies outside them.
template <class Face, class Element>
void LinkCorners(Face* faces, uint32_t faceCount, Element* elements, uint32_t elementCount)
{
    for (uint32_t f = 0; faces && f < faceCount; ++f)
        for (int k = 0; k < 3; ++k) {
            uint32_t index = uint32_t(faces[f].vertexIndex[k]);
            faces[f].vertexPtr[k] = index < elementCount ? &elements[index] : nullptr;
        }
}
