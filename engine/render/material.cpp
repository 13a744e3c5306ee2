// The GL state of one material: blending, culling, colours, emission and the
// two texture units.
#include <GL/glew.h>

#include "render/blend_table.h"
#include "render/material_defaults.h"
#include "scene/scene.h"

static void SetSphereMapGeneration(bool on)
{
    if (on) {
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    } else {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
}

void Material::Apply() const
{
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_TEXTURE_2D);

    if (info.ambient[3] >= 1.0f) {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    } else {
        // Translucent surfaces are drawn after the opaque ones and must not
        // hide each other.
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        ApplyBlendEntry(info.blendMode, MATERIAL_BLEND_MODES);  // other modes keep the function in force
    }

    if (info.twoSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);

    glColor4fv(info.ambient);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, info.ambient);
    glMaterialfv(GL_FRONT, GL_SPECULAR, info.specular);
    glMaterialf(GL_FRONT, GL_SHININESS, info.shininess);

    if (info.selfIllum[0] > 0.0f) {
        glColorMaterial(GL_FRONT, GL_EMISSION);  // colour material itself stays disabled
        glMaterialfv(GL_FRONT, GL_EMISSION, info.diffuse);
    } else {
        static const float noEmission[4] = {0, 0, 0, 0};
        glMaterialfv(GL_FRONT, GL_EMISSION, noEmission);
    }

    if (info.textureCount >= 1) {
        glEnable(GL_TEXTURE_2D);
        maps[0].Bind();
        SetSphereMapGeneration(maps[0].sphereMap != 0);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
    }
    if (info.textureCount >= 2) {
        glActiveTextureARB(GL_TEXTURE1_ARB);  // stays active on return
        glEnable(GL_TEXTURE_2D);
        maps[1].Bind();
        SetSphereMapGeneration(maps[1].sphereMap != 0);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
    }
}

static Material MakeNeutralMaterial()
{
    Material m;
    MaterialInfo& i = m.info;
    for (int k = 0; k < 3; ++k) {
        i.ambient[k] = 0.8f;  // GL's own default diffuse grey
        i.diffuse[k] = 0.8f;
        i.specular[k] = 0.0f;
        i.selfIllum[k] = 0.0f;
    }
    i.ambient[3] = i.diffuse[3] = i.specular[3] = 1.0f;
    i.twoSided = 0;
    i.textureCount = 0;
    i.shininess = 0.0f;
    i.blendMode = 0;
    return m;
}

const Material& NeutralMaterial()
{
    static const Material neutral = MakeNeutralMaterial();
    return neutral;
}
