#pragma once
// What each record a scene file asks for costs once the scene is set up for
// drawing: the scene readers take these from the production's ReadBudget.
#include "scene/corner_arrays.h"
#include "scene/scene.h"

#include <cstddef>
#include <cstdint>

// What the allocator adds to each block it hands out.
const size_t HEAP_BLOCK_BYTES = 16;

// A vertex and the saved copy the set-up makes of it.
const size_t SCENE_VERTEX_BYTES = 2 * sizeof(MeshVertex);
// A face, a face-normal reference per corner, and its three drawn corners:
// the vertex each comes from, and its position, normal and two units'
// texture coordinates in the driver's buffers.
const size_t SCENE_FACE_BYTES = sizeof(MeshFace) + 3 * sizeof(float*) + 3 * (sizeof(uint32_t) + 10 * sizeof(float));
// An object and the arrays record the set-up gives every object, empty ones too.
const size_t SCENE_OBJECT_BYTES = sizeof(GeomObject) + sizeof(CornerArrays) + HEAP_BLOCK_BYTES;
