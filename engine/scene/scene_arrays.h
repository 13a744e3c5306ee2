#pragma once
// Helpers shared by the scene model and the mesh processing for the checked
// arrays of a Scene and a GeomObject.
#include <cstddef>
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

// Points each corner of a face at its element of `elements`, or at nothing
// when its index lies outside them: an index a file gets wrong must not turn
// into a pointer outside the array.
template <class Face, class Element>
void LinkFaceCorners(Face& face, Element* elements, uint32_t elementCount)
{
    for (int k = 0; k < 3; ++k) {
        uint32_t index = uint32_t(face.vertexIndex[k]);
        face.vertexPtr[k] = elements && index < elementCount ? &elements[index] : nullptr;
    }
}

// The same for every face of `faces`.
template <class Face, class Element>
void LinkCorners(Face* faces, uint32_t faceCount, Element* elements, uint32_t elementCount)
{
    for (uint32_t f = 0; faces && f < faceCount; ++f)
        LinkFaceCorners(faces[f], elements, elementCount);
}

