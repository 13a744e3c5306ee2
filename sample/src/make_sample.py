#!/usr/bin/env python3
"""Writes the sample production's scenes (data/escenas/intro.ase and
data/escenas/faro.ase, the source of faro.bin) and its checker texture
(data/texturas/cuadros.tga). Run from sample/; the outputs are committed, so
this is only needed to change them (then run make_sample_bin, see
src/make_bin.cpp, to convert faro.ase)."""
import math, os, struct

def tga(path, size=128, cell=16):
    rows = []
    for y in range(size):
        for x in range(size):
            on = ((x // cell) + (y // cell)) % 2
            r, g, b = (230, 200, 60) if on else (40, 60, 150)
            rows.append(bytes((b, g, r)))
    with open(path, 'wb') as f:
        f.write(struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, size, size, 24, 0))
        f.write(b''.join(rows))

def norm(v):
    l = math.sqrt(sum(c * c for c in v)) or 1.0
    return tuple(c / l for c in v)

def cross(a, b):
    return (a[1]*b[2]-a[2]*b[1], a[2]*b[0]-a[0]*b[2], a[0]*b[1]-a[1]*b[0])

def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))

class Mesh:
    def __init__(self):
        self.v, self.n, self.t, self.f, self.tf = [], [], [], [], []

def grid(size, cells, z):
    m = Mesh()
    for j in range(cells + 1):
        for i in range(cells + 1):
            m.v.append((-size + 2 * size * i / cells, -size + 2 * size * j / cells, z))
            m.n.append((0, 0, 1))
            m.t.append((4.0 * i / cells, 4.0 * j / cells))
    for j in range(cells):
        for i in range(cells):
            a = j * (cells + 1) + i
            b, c, d = a + 1, a + cells + 2, a + cells + 1
            m.f += [(a, b, c), (a, c, d)]
    m.tf = list(m.f)
    return m

def cube(h, cz):
    m = Mesh()
    sides = [((1,0,0),(0,1,0),(0,0,1)), ((-1,0,0),(0,-1,0),(0,0,1)), ((0,1,0),(-1,0,0),(0,0,1)),
             ((0,-1,0),(1,0,0),(0,0,1)), ((0,0,1),(1,0,0),(0,1,0)), ((0,0,-1),(-1,0,0),(0,1,0))]
    for n, u, w in sides:
        base = len(m.v)
        for (su, sw, tu, tv) in [(-1,-1,0,0), (1,-1,1,0), (1,1,1,1), (-1,1,0,1)]:
            p = tuple(h * (n[k] + su * u[k] + sw * w[k]) + (cz if k == 2 else 0) for k in range(3))
            m.v.append(p); m.n.append(n); m.t.append((tu, tv))
        m.f += [(base, base + 1, base + 2), (base, base + 2, base + 3)]
    m.tf = list(m.f)
    return m

def torus(R, r, nu, nv, cx, cz):
    m = Mesh()
    for i in range(nu):
        a = 2 * math.pi * i / nu
        for j in range(nv):
            b = 2 * math.pi * j / nv
            c = (math.cos(a), math.sin(a), 0)
            p = ((R + r * math.cos(b)) * c[0] + cx, (R + r * math.cos(b)) * c[1], r * math.sin(b) + cz)
            m.v.append(p); m.n.append(norm((math.cos(b) * c[0], math.cos(b) * c[1], math.sin(b))))
    for i in range(nu):
        for j in range(nv):
            a, b = i * nv + j, ((i + 1) % nu) * nv + j
            c, d = ((i + 1) % nu) * nv + (j + 1) % nv, i * nv + (j + 1) % nv
            m.f += [(a, b, c), (a, c, d)]
    return m

def sphere(r, nu, nv, cx, cz):
    m = Mesh()
    for j in range(nv + 1):
        th = math.pi * j / nv
        for i in range(nu):
            ph = 2 * math.pi * i / nu
            n = (math.sin(th) * math.cos(ph), math.sin(th) * math.sin(ph), math.cos(th))
            m.v.append((r * n[0] + cx, r * n[1], r * n[2] + cz)); m.n.append(n)
    for j in range(nv):
        for i in range(nu):
            a, b = j * nu + i, j * nu + (i + 1) % nu
            c, d = (j + 1) * nu + (i + 1) % nu, (j + 1) * nu + i
            m.f += [(a, d, c), (a, c, b)]
    return m

def write_object(out, name, m, material):
    out.append('*GEOMOBJECT {\n\t*NODE_NAME "%s"\n\t*NODE_TM {\n\t\t*NODE_NAME "%s"\n\t\t*TM_POS 0.0000\t0.0000\t0.0000\n\t}\n' % (name, name))
    out.append('\t*MESH {\n\t\t*TIMEVALUE 0\n\t\t*MESH_NUMVERTEX %d\n\t\t*MESH_NUMFACES %d\n\t\t*MESH_VERTEX_LIST {\n' % (len(m.v), len(m.f)))
    for i, p in enumerate(m.v):
        out.append('\t\t\t*MESH_VERTEX %4d\t%.4f\t%.4f\t%.4f\n' % (i, *p))
    out.append('\t\t}\n\t\t*MESH_FACE_LIST {\n')
    for i, f in enumerate(m.f):
        out.append('\t\t\t*MESH_FACE %4d:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0\n' % (i, *f))
    out.append('\t\t}\n')
    if m.t:
        out.append('\t\t*MESH_NUMTVERTEX %d\n\t\t*MESH_TVERTLIST {\n' % len(m.t))
        for i, t in enumerate(m.t):
            out.append('\t\t\t*MESH_TVERT %d\t%.4f\t%.4f\t0.0000\n' % (i, *t))
        out.append('\t\t}\n\t\t*MESH_NUMTVFACES %d\n\t\t*MESH_TFACELIST {\n' % len(m.tf))
        for i, f in enumerate(m.tf):
            out.append('\t\t\t*MESH_TFACE %d\t%d\t%d\t%d\n' % (i, *f))
        out.append('\t\t}\n')
    out.append('\t\t*MESH_NORMALS {\n')
    for i, f in enumerate(m.f):
        fn = norm(cross(sub(m.v[f[1]], m.v[f[0]]), sub(m.v[f[2]], m.v[f[0]])))
        out.append('\t\t\t*MESH_FACENORMAL %d\t%.4f\t%.4f\t%.4f\n' % (i, *fn))
        for k in f:
            out.append('\t\t\t\t*MESH_VERTEXNORMAL %d\t%.4f\t%.4f\t%.4f\n' % (k, *m.n[k]))
    out.append('\t\t}\n\t}\n\t*MATERIAL_REF %d\n}\n' % material)

def material(out, index, name, colour, transparency=0.0, bitmap=None, tiling=1.0, two_sided=False):
    out.append('\t*MATERIAL %d {\n\t\t*MATERIAL_NAME "%s"\n\t\t*MATERIAL_CLASS "Standard"\n' % (index, name))
    out.append('\t\t*MATERIAL_AMBIENT %.4f\t%.4f\t%.4f\n' % tuple(c * 0.8 for c in colour))
    out.append('\t\t*MATERIAL_DIFFUSE %.4f\t%.4f\t%.4f\n' % colour)
    out.append('\t\t*MATERIAL_SPECULAR 0.9000\t0.9000\t0.9000\n\t\t*MATERIAL_SHINE 0.2500\n\t\t*MATERIAL_SHINESTRENGTH 77.0000\n')
    out.append('\t\t*MATERIAL_TRANSPARENCY %.4f\n' % transparency)
    if two_sided:
        out.append('\t\t*MATERIAL_TWOSIDED\n')
    out.append('\t\t*MATERIAL_SELFILLUM 0.0000\n')
    if bitmap:
        out.append('\t\t*MAP_DIFFUSE {\n\t\t\t*MAP_NAME "Map #1"\n\t\t\t*MAP_CLASS "Bitmap"\n\t\t\t*BITMAP "%s"\n\t\t\t*MAP_TYPE Screen\n' % bitmap)
        out.append('\t\t\t*UVW_U_OFFSET 0.0000\n\t\t\t*UVW_V_OFFSET 0.0000\n\t\t\t*UVW_U_TILING %.4f\n\t\t\t*UVW_V_TILING %.4f\n\t\t}\n' % (tiling, tiling))
    out.append('\t}\n')

def main():
    os.makedirs('data/escenas', exist_ok=True)
    os.makedirs('data/texturas', exist_ok=True)
    tga('data/texturas/cuadros.tga')
    last = 120
    out = ['*3DSMAX_ASCIIEXPORT\t200\n*COMMENT "Tesmar sample scene"\n']
    out.append('*SCENE {\n\t*SCENE_FILENAME "intro.max"\n\t*SCENE_FIRSTFRAME 0\n\t*SCENE_LASTFRAME %d\n\t*SCENE_FRAMESPEED 30\n\t*SCENE_TICKSPERFRAME 160\n' % last)
    out.append('\t*SCENE_BACKGROUND_STATIC 0.0200\t0.0200\t0.0800\n\t*SCENE_AMBIENT_STATIC 0.1000\t0.1000\t0.1000\n}\n')
    out.append('*MATERIAL_LIST {\n\t*MATERIAL_COUNT 3\n')
    material(out, 0, "Cuadros", (1.0, 1.0, 1.0), bitmap="DATA\\texturas\\cuadros.tga")
    material(out, 1, "Metal", (0.9, 0.3, 0.2))
    material(out, 2, "Cristal", (0.3, 0.8, 1.0), transparency=0.5, two_sided=True)
    out.append('}\n')
    write_object(out, "Suelo", grid(120, 8, 0), 0)
    write_object(out, "Cubo", cube(15, 15), 0)
    write_object(out, "Toro", torus(25, 8, 32, 16, -55, 30), 1)
    write_object(out, "Esfera", sphere(18, 24, 12, 55, 25), 2)
    # An orbiting camera looking at the middle of the scene.
    out.append('*CAMERAOBJECT {\n\t*NODE_NAME "Orbita"\n\t*CAMERA_TYPE Target\n\t*NODE_TM {\n\t\t*NODE_NAME "Orbita"\n\t\t*TM_POS 0.0000\t-160.0000\t80.0000\n\t}\n')
    out.append('\t*NODE_TM {\n\t\t*NODE_NAME "Orbita.Target"\n\t\t*TM_POS 0.0000\t0.0000\t20.0000\n\t}\n')
    out.append('\t*CAMERA_SETTINGS {\n\t\t*TIMEVALUE 0\n\t\t*CAMERA_NEAR 0.0000\n\t\t*CAMERA_FAR 1000.0000\n\t\t*CAMERA_FOV 0.9000\n\t\t*CAMERA_TDIST 160.0000\n\t}\n')
    out.append('\t*TM_ANIMATION {\n\t\t*NODE_NAME "Orbita"\n\t\t*CONTROL_POS_TRACK {\n')
    for i in range(last + 1):
        a = 2 * math.pi * i / (last + 1) - math.pi / 2
        out.append('\t\t\t*CONTROL_POS_SAMPLE %d\t%.4f\t%.4f\t%.4f\n' % (i * 160, 170 * math.cos(a), 170 * math.sin(a), 70 + 20 * math.sin(2 * a)))
    out.append('\t\t}\n\t}\n}\n')
    # A fixed camera from above.
    out.append('*CAMERAOBJECT {\n\t*NODE_NAME "Cenital"\n\t*CAMERA_TYPE Target\n\t*NODE_TM {\n\t\t*NODE_NAME "Cenital"\n\t\t*TM_POS 0.0000\t-40.0000\t220.0000\n\t}\n')
    out.append('\t*NODE_TM {\n\t\t*NODE_NAME "Cenital.Target"\n\t\t*TM_POS 0.0000\t0.0000\t0.0000\n\t}\n')
    out.append('\t*CAMERA_SETTINGS {\n\t\t*TIMEVALUE 0\n\t\t*CAMERA_FOV 0.7854\n\t}\n}\n')
    out.append('*LIGHTOBJECT {\n\t*NODE_NAME "Omni01"\n\t*LIGHT_TYPE Omni\n\t*NODE_TM {\n\t\t*NODE_NAME "Omni01"\n\t\t*TM_POS 80.0000\t-120.0000\t160.0000\n\t}\n')
    out.append('\t*LIGHT_SHADOWS Off\n\t*LIGHT_USEGLOBAL 0\n\t*LIGHT_SETTINGS {\n\t\t*TIMEVALUE 0\n\t\t*LIGHT_COLOR 1.0000\t0.9500\t0.8500\n\t\t*LIGHT_INTENS 1.0000\n\t}\n}\n')
    with open('data/escenas/intro.ase', 'w', newline='\r\n') as f:
        f.write(''.join(out))
    faro()

def faro():
    """A lighthouse: a tower on a checker floor, with a flared light circling
    its top. Loaded from data/escenas/faro.bin, converted from this file."""
    last = 89
    out = ['*3DSMAX_ASCIIEXPORT\t200\n*COMMENT "Tesmar sample scene: lighthouse"\n']
    out.append('*SCENE {\n\t*SCENE_FILENAME "faro.max"\n\t*SCENE_FIRSTFRAME 0\n\t*SCENE_LASTFRAME %d\n\t*SCENE_FRAMESPEED 30\n\t*SCENE_TICKSPERFRAME 160\n' % last)
    out.append('\t*SCENE_BACKGROUND_STATIC 0.0100\t0.0100\t0.0400\n\t*SCENE_AMBIENT_STATIC 0.1000\t0.1000\t0.1000\n}\n')
    out.append('*MATERIAL_LIST {\n\t*MATERIAL_COUNT 2\n')
    material(out, 0, "Cuadros", (1.0, 1.0, 1.0), bitmap="data\\texturas\\cuadros.tga", tiling=2.0)
    material(out, 1, "Piedra", (0.8, 0.75, 0.7))
    out.append('}\n')
    write_object(out, "Suelo", grid(90, 6, 0), 0)
    write_object(out, "Torre", cube(10, 10), 1)
    write_object(out, "Linterna", cube(6, 26), 1)
    out.append('*CAMERAOBJECT {\n\t*NODE_NAME "Vista"\n\t*CAMERA_TYPE Target\n\t*NODE_TM {\n\t\t*NODE_NAME "Vista"\n\t\t*TM_POS 0.0000\t-140.0000\t60.0000\n\t}\n')
    out.append('\t*NODE_TM {\n\t\t*NODE_NAME "Vista.Target"\n\t\t*TM_POS 0.0000\t0.0000\t20.0000\n\t}\n')
    out.append('\t*CAMERA_SETTINGS {\n\t\t*TIMEVALUE 0\n\t\t*CAMERA_FOV 0.9000\n\t}\n}\n')
    # The lamp: a flared light (USEGLOBAL 1) circling the lantern, one sample a frame.
    out.append('*LIGHTOBJECT {\n\t*NODE_NAME "Faro"\n\t*LIGHT_TYPE Omni\n\t*NODE_TM {\n\t\t*NODE_NAME "Faro"\n\t\t*TM_POS 30.0000\t0.0000\t40.0000\n\t}\n')
    out.append('\t*LIGHT_USEGLOBAL 1\n\t*LIGHT_SETTINGS {\n\t\t*TIMEVALUE 0\n\t\t*LIGHT_COLOR 1.0000\t0.9000\t0.6000\n\t\t*LIGHT_INTENS 1.0000\n\t}\n')
    out.append('\t*TM_ANIMATION {\n\t\t*NODE_NAME "Faro"\n\t\t*CONTROL_POS_TRACK {\n')
    for i in range(last + 1):
        a = 2 * math.pi * i / (last + 1)
        out.append('\t\t\t*CONTROL_POS_SAMPLE %d\t%.4f\t%.4f\t%.4f\n' % (i * 160, 35 * math.cos(a), 35 * math.sin(a), 28.0))
    out.append('\t\t}\n\t}\n}\n')
    with open('data/escenas/faro.ase', 'w', newline='\r\n') as f:
        f.write(''.join(out))

if __name__ == '__main__':
    main()
