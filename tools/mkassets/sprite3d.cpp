/*
 * Builds models from ellipsoids and draws them as shaded sprite frames. Spheres and limbs also end
 * up as ellipsoid primitives, so the renderer needs a single ray test. It finds the nearest
 * primitive per pixel, shades the hits into a buffer, then draws colours, outline and inner lines.
 * That last pass reads neighbouring pixels, so the whole buffer must be shaded first. Pixels given
 * neither colour nor outline keep what the frame held.
 */
#include "sprite3d.h"

#include "detmath.h"

#include <algorithm>
#include <limits>

namespace mk {

Vec3 normalize(Vec3 A) {
  const double L = dm::sqrt(dot(A, A));
  return L > 0 ? A * (1.0 / L) : A;
}
Vec3 cross(Vec3 A, Vec3 B) { return {A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X}; }

static double rad(double Deg) { return Deg * dm::Pi / 180.0; }
Vec3 rotX(Vec3 P, double Deg) {
  const double C = dm::cos(rad(Deg)), S = dm::sin(rad(Deg));
  return {P.X, P.Y * C - P.Z * S, P.Y * S + P.Z * C};
}
Vec3 rotY(Vec3 P, double Deg) {
  const double C = dm::cos(rad(Deg)), S = dm::sin(rad(Deg));
  return {P.X * C + P.Z * S, P.Y, -P.X * S + P.Z * C};
}
Vec3 rotZ(Vec3 P, double Deg) {
  const double C = dm::cos(rad(Deg)), S = dm::sin(rad(Deg));
  return {P.X * C - P.Y * S, P.X * S + P.Y * C, P.Z};
}

void Model::sphere(Vec3 C, double R, int Mat, int Part) {
  ellipsoid(C, v3(1, 0, 0), v3(0, 1, 0), R, R, R, Mat, Part);
}

// AxX and AxY must be perpendicular, since only their lengths are corrected here. The radii must
// not be zero, because the renderer divides by them.
void Model::ellipsoid(Vec3 C, Vec3 AxX, Vec3 AxY, double RX, double RY, double RZ, int Mat, int Part) {
  Prim P;
  P.C = C;
  P.Ax[0] = normalize(AxX);
  P.Ax[1] = normalize(AxY);
  P.Ax[2] = normalize(cross(P.Ax[0], P.Ax[1]));
  P.R[0] = RX;
  P.R[1] = RY;
  P.R[2] = RZ;
  P.Mat = Mat;
  P.Part = Part;
  Prims.push_back(P);
}

void Model::limb(Vec3 A, Vec3 B, double RA, double RB, int Mat, int Part) {
  const Vec3 D = B - A;
  const double Len = dm::sqrt(dot(D, D));
  // A Len of 1 gives int(2.86) = 2 steps, so three spheres 0.5 apart. The minimum of 1 keeps T
  // defined when both ends coincide.
  const int N = std::max(1, int(Len / 0.35));
  for (int I = 0; I <= N; ++I) {
    const double T = double(I) / N;
    sphere(A + D * T, RA + (RB - RA) * T, Mat, Part);
  }
}

// Code 1 steps (-1, 0), so U = -1 and W = 1, normalised to about (-0.71, 0.71): up and to the
// left. Entry 0 has no direction and a zero length to divide by, so Code must be 1 to 8.
void directionFacing(int Code, double &FU, double &FW) {
  static const int DX[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};
  static const int DY[9] = {0, 0, -1, -1, -1, 0, 1, 1, 1};
  const double U = DX[Code] - DY[Code], W = -(DX[Code] + DY[Code]);
  const double L = dm::sqrt(U * U + W * W);
  FU = U / L;
  FW = W / L;
}

namespace {

struct Pixel {
  bool Covered = false;
  double T = 0;
  int Part = -1;
  int Mat = 0;
  int Level = 0;
};

} // namespace

void renderModel(const Model &M, const RenderStyle &S, double FU, double FW, Image &Frame, double OX, double OY,
                 double Zoom) {
  // Camera in world axes: right, screen-down and the viewing direction.
  const double SinT = 0.5, CosT = dm::sqrt(0.75);
  const Vec3 CamR = {1, 0, 0}, CamS = {0, -SinT, -CosT}, CamF = {0, CosT, -SinT};
  // The model's axes in world axes; world to model is the transpose.
  const Vec3 MR = {FW, -FU, 0}, MF = {FU, FW, 0}, MU = {0, 0, 1};
  auto ToModel = [&](Vec3 P) { return Vec3{dot(P, MR), dot(P, MF), dot(P, MU)}; };
  const Vec3 DirM = ToModel(CamF);
  // The light is fixed in the world; turning it into model axes keeps it on the same side of the
  // screen whichever way the figure faces.
  const Vec3 LightM = normalize(ToModel(S.Light));

  const int W = Frame.W, H = Frame.H;
  std::vector<Pixel> Buf(size_t(W) * H);
  std::vector<const Prim *> Front(size_t(W) * H, nullptr);
  std::vector<double> Depth(size_t(W) * H, std::numeric_limits<double>::max());
  // Rays pass through pixel centres and start 200 units back from the origin's plane, so depths
  // are in model units whatever the Zoom.
  auto RayOrigin = [&](int PX, int PY) {
    const double X = (PX + 0.5 - OX) / Zoom, Y = (PY + 0.5 - OY) / Zoom;
    return ToModel(CamR * X + CamS * Y - CamF * 200.0);
  };
  // Each primitive is tested only on the pixels its bounding sphere covers.
  for (const Prim &P : M.Prims) {
    const Vec3 World = MR * P.C.X + MF * P.C.Y + MU * P.C.Z;
    const double SX = dot(World, CamR), SY = dot(World, CamS);
    const double Rad = std::max(P.R[0], std::max(P.R[1], P.R[2]));
    const int X0 = std::max(0, int(std::floor(OX + (SX - Rad) * Zoom)) - 1);
    const int X1 = std::min(W - 1, int(std::floor(OX + (SX + Rad) * Zoom)) + 1);
    const int Y0 = std::max(0, int(std::floor(OY + (SY - Rad) * Zoom)) - 1);
    const int Y1 = std::min(H - 1, int(std::floor(OY + (SY + Rad) * Zoom)) + 1);
    for (int PY = Y0; PY <= Y1; ++PY)
      for (int PX = X0; PX <= X1; ++PX) {
        const Vec3 Q = RayOrigin(PX, PY) - P.C;
        // Scaled by the radii, the surface is a unit sphere, so the hit solves A*T^2 + B*T + C =
        // 0, with the sphere's 1 already subtracted in C. The smaller root is the side facing the
        // camera.
        double A = 0, B = 0, C = -1;
        for (int K = 0; K < 3; ++K) {
          const double QD = dot(Q, P.Ax[K]) / P.R[K], DD = dot(DirM, P.Ax[K]) / P.R[K];
          A += DD * DD;
          B += 2 * QD * DD;
          C += QD * QD;
        }
        const double Disc = B * B - 4 * A * C;
        if (Disc < 0)
          continue;
        const double T = (-B - dm::sqrt(Disc)) / (2 * A);
        const size_t I = size_t(PY) * W + PX;
        if (T < Depth[I]) {
          Depth[I] = T;
          Front[I] = &P;
        }
      }
  }
  for (int PY = 0; PY < H; ++PY)
    for (int PX = 0; PX < W; ++PX) {
      const size_t I = size_t(PY) * W + PX;
      const Prim *BestP = Front[I];
      if (!BestP)
        continue;
      const double Best = Depth[I];
      const Vec3 HitPt = RayOrigin(PX, PY) + DirM * Best;
      Hit H2;
      H2.P = BestP;
      Vec3 N = {0, 0, 0};
      const Vec3 Q = HitPt - BestP->C;
      double L[3];
      for (int K = 0; K < 3; ++K) {
        L[K] = dot(Q, BestP->Ax[K]) / BestP->R[K];
        // Dividing by the radius a second time gives the ellipsoid's gradient, hence its normal;
        // Local alone would do only for a sphere.
        N = N + BestP->Ax[K] * (L[K] / BestP->R[K]);
      }
      H2.Local = {L[0], L[1], L[2]};
      N = normalize(N);
      const double Diffuse = std::max(0.0, dot(N, LightM));
      const double Intensity = S.Ambient + (1 - S.Ambient) * Diffuse;
      // With the default style a Diffuse of 0.5 gives 0.22 + 0.78 * 0.5 = 0.61, past 0.34 but not
      // 0.62, so Level 1. Stopping at 3 keeps the index inside the ramp.
      int Level = 0;
      while (Level < 3 && Intensity >= S.Thresholds[Level])
        ++Level;
      Pixel &Px = Buf[I];
      Px.Covered = true;
      Px.T = Best;
      Px.Part = BestP->Part;
      Px.Mat = S.Pattern ? S.Pattern(H2) : BestP->Mat;
      Px.Level = Level;
    }

  auto At = [&](int X, int Y) -> const Pixel * {
    if (X < 0 || Y < 0 || X >= W || Y >= H)
      return nullptr;
    return &Buf[size_t(Y) * W + X];
  };
  static const int NX[4] = {1, -1, 0, 0}, NY[4] = {0, 0, 1, -1};
  for (int PY = 0; PY < H; ++PY)
    for (int PX = 0; PX < W; ++PX) {
      const Pixel &P = Buf[size_t(PY) * W + PX];
      if (!P.Covered) {
        // The outline: every empty pixel next to the figure.
        for (int K = 0; K < 4; ++K) {
          const Pixel *Q = At(PX + NX[K], PY + NY[K]);
          if (Q && Q->Covered &&
              std::find(S.NoOutline.begin(), S.NoOutline.end(), Q->Mat) == S.NoOutline.end()) {
            Frame.set(PX, PY, S.Outline);
            break;
          }
        }
        continue;
      }
      uint32_t C = S.Materials[P.Mat].C[P.Level];
      // A line where a nearer, different part lies next to this one.
      for (int K = 0; K < 4; ++K) {
        const Pixel *Q = At(PX + NX[K], PY + NY[K]);
        // The line falls on the farther part only: with LineDepth 2.2, depths 203 and 200 darken
        // the pixel at 203, while the one at 200 sees -3 and keeps its colour.
        if (Q && Q->Covered && Q->Part != P.Part && P.T - Q->T > S.LineDepth) {
          C = mix(S.Materials[P.Mat].C[0], S.Outline, 0.55);
          break;
        }
      }
      Frame.set(PX, PY, C);
    }
}

} // namespace mk
