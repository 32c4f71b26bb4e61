// A tiny ray caster that turns a model made of spheres and ellipsoids into a
// pixel-art sprite frame: flat colour ramps picked by the light, a dark outline
// round the figure and darker lines where a near part crosses a far one.
//
// The camera is the game's: an orthographic view from 30 degrees above the
// ground, so that the ground's 2:1 diamonds come out as on the floor tiles.
// World axes: u to the screen's right, w away from the viewer (up the
// screen), z up. A model is built in its own axes, x its right, y its front,
// z up, and turned to face a direction (fu, fw) on the ground.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "image.h"

namespace mk {

struct Vec3 {
  double X = 0, Y = 0, Z = 0;
};
inline Vec3 v3(double X, double Y, double Z) { return Vec3{X, Y, Z}; }
inline Vec3 operator+(Vec3 A, Vec3 B) { return {A.X + B.X, A.Y + B.Y, A.Z + B.Z}; }
inline Vec3 operator-(Vec3 A, Vec3 B) { return {A.X - B.X, A.Y - B.Y, A.Z - B.Z}; }
inline Vec3 operator*(Vec3 A, double S) { return {A.X * S, A.Y * S, A.Z * S}; }
inline double dot(Vec3 A, Vec3 B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }
Vec3 normalize(Vec3 A);
Vec3 cross(Vec3 A, Vec3 B);
// Rotations about the model's axes (angles in degrees).
Vec3 rotX(Vec3 P, double Deg);
Vec3 rotY(Vec3 P, double Deg);
Vec3 rotZ(Vec3 P, double Deg);

// A shading ramp: shadow, base, light, highlight.
struct Ramp {
  uint32_t C[4];
};

struct Prim {
  Vec3 C;        // centre
  Vec3 Ax[3];    // unit axes (model axes)
  double R[3];   // radii along the axes
  int Mat = 0;   // index into the material table
  int Part = 0;  // parts meeting at a depth step get a line between them
};

struct Model {
  std::vector<Prim> Prims;

  void sphere(Vec3 C, double R, int Mat, int Part);
  void ellipsoid(Vec3 C, Vec3 AxX, Vec3 AxY, double RX, double RY, double RZ, int Mat, int Part);
  // A tapered limb from A (radius RA) to B (radius RB), as a row of spheres.
  void limb(Vec3 A, Vec3 B, double RA, double RB, int Mat, int Part);
};

struct Hit {
  const Prim *P;
  Vec3 Local; // the hit point in the primitive's own axes, divided by its radii (on the unit sphere)
};

struct RenderStyle {
  std::vector<Ramp> Materials;
  std::vector<int> NoOutline; // materials drawn without the outline round them (thin dark legs)
  uint32_t Outline = 0x101010;
  Vec3 Light = {-0.55, -0.45, 0.75}; // towards the light, world axes
  double Thresholds[3] = {0.34, 0.62, 0.9};
  double Ambient = 0.22;
  double LineDepth = 2.2; // depth step (model units) that draws a line between two parts
  // Optional: a different material for a hit (patterns such as spots); returns the material to use.
  std::function<int(const Hit &)> Pattern;
};

// Renders the model turned to face (FU, FW) into Frame, whose pixel edge
// (OX, OY) is where the model's origin (0, 0, 0) appears; a model unit is Zoom pixels.
void renderModel(const Model &M, const RenderStyle &S, double FU, double FW, Image &Frame, double OX, double OY,
                 double Zoom = 1.0);

// The facing on the ground (u, w) of a direction code 1 to 8:
// the world step (X, Y) seen on the screen as (X - Y, (X + Y) / 2).
void directionFacing(int Code, double &FU, double &FW);

} // namespace mk
