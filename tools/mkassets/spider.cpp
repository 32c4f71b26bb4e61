// The red spider's sprite sheet: 36 x 36 frames where the spider's table
// puts them, magenta everywhere else.
#include "assets.h"
#include "detmath.h"
#include "sprite3d.h"

namespace mk {
namespace {

enum Mat { Red, Leg, Mark, Eye, MatCount };

double deg(double D) { return D * dm::Pi / 180.0; }

// Phase 0 to 2 pi of the walk; Walking false gives the resting stance.
Model buildSpider(double Phase, bool Walking) {
  Model M;
  const double Bob = Walking ? 0.35 * dm::cos(2 * Phase) : 0.0;
  const Vec3 Ceph = v3(0, 2.6, 6.6 + Bob);
  // Body: cephalothorax in front, a big abdomen behind, tilted up at the back.
  M.ellipsoid(Ceph, v3(1, 0, 0), v3(0, 1, 0), 3.9, 4.3, 2.9, Red, 0);
  M.ellipsoid(v3(0, -5.6, 8.2 + Bob), v3(1, 0, 0), rotX(v3(0, 1, 0), -14), 5.7, 6.8, 5.0, Red, 1);
  // Eyes, fangs and feelers.
  M.sphere(v3(-1.0, 6.1, 8.7 + Bob), 1.0, Eye, 2);
  M.sphere(v3(1.0, 6.1, 8.7 + Bob), 1.0, Eye, 2);
  M.sphere(v3(-2.2, 5.4, 8.6 + Bob), 0.8, Eye, 2);
  M.sphere(v3(2.2, 5.4, 8.6 + Bob), 0.8, Eye, 2);
  M.sphere(v3(-1.0, 6.5, 5.0 + Bob), 1.15, Leg, 3);
  M.sphere(v3(1.0, 6.5, 5.0 + Bob), 1.15, Leg, 3);
  const double Palp = Walking ? 0.6 * dm::sin(Phase) : 0.0;
  for (int Side = -1; Side <= 1; Side += 2) {
    const Vec3 A = v3(Side * 1.9, 6.0, 5.6 + Bob);
    const Vec3 B = v3(Side * 3.0, 8.6 + Side * Palp, 4.8 + Bob);
    const Vec3 C = v3(Side * 3.2, 9.8 + Side * Palp, 2.0);
    M.limb(A, B, 0.75, 0.7, Leg, 4);
    M.limb(B, C, 0.7, 0.6, Leg, 4);
  }
  // Eight legs, four a side; in the walk, legs L1 R2 L3 R4 step together
  // and then the other four.
  static const double Angles[4] = {34, 70, 108, 146};
  static const double Reach[4] = {13.4, 12.3, 12.1, 13.2};
  for (int I = 0; I < 4; ++I)
    for (int Side = -1; Side <= 1; Side += 2) {
      const double A = deg(Angles[I]);
      const Vec3 Out = v3(Side * dm::sin(A), dm::cos(A), 0);
      const int Group = (I + (Side > 0 ? 1 : 0)) % 2;
      const double P = Phase + Group * dm::Pi;
      const double Stride = Walking ? 2.4 * dm::sin(P) : 0.0;
      const double Lift = Walking ? 2.6 * std::max(0.0, dm::cos(P)) : 0.0;
      const Vec3 Centre = v3(0, 2.0, 0);
      const Vec3 Root = Ceph + v3(Out.X * 2.9, Out.Y * 2.6, -1.0);
      // Up to a high knee, out and down to the ankle, and a short foot to the ground.
      const Vec3 Knee = Centre + Out * (Reach[I] * 0.5) + v3(0, Stride * 0.45, 7.4 + Bob + Lift * 0.5);
      const Vec3 Ankle = Centre + Out * (Reach[I] * 0.84) + v3(0, Stride * 0.85, 2.8 + Lift * 0.9);
      const Vec3 Tip = Centre + Out * Reach[I] + v3(0, Stride, 0.35 + Lift);
      const int Part = 10 + I * 2 + (Side > 0);
      M.limb(Root, Knee, 0.95, 0.8, Leg, Part);
      M.limb(Knee, Ankle, 0.8, 0.6, Leg, Part);
      M.limb(Ankle, Tip, 0.6, 0.45, Leg, Part);
    }
  return M;
}

RenderStyle spiderStyle() {
  RenderStyle S;
  S.Materials.resize(MatCount);
  S.Materials[Red] = {{0x6A0C0C, 0xAE1818, 0xDC2C24, 0xFF7A5A}};
  S.Materials[Leg] = {{0x200404, 0x3C0808, 0x62100E, 0x8E2A22}};
  S.Materials[Mark] = {{0x1E0606, 0x2C0A0A, 0x3A0F0F, 0x4C1616}};
  S.Materials[Eye] = {{0x080808, 0x141414, 0x242424, 0xF0F0F0}};
  S.Outline = 0x1A0404;
  S.NoOutline = {Leg};
  S.LineDepth = 1.6;
  S.Pattern = [](const Hit &H) {
    if (H.P->Part != 1)
      return H.P->Mat;
    // Black spots in two rows along the abdomen's back.
    const Vec3 L = H.Local;
    static const double Spots[][3] = {{0.35, 0.55, 0.75}, {-0.35, 0.55, 0.75}, {0.42, 0.0, 0.9},
                                      {-0.42, 0.0, 0.9},  {0.35, -0.55, 0.75}, {-0.35, -0.55, 0.75}};
    for (const auto &Sp : Spots) {
      const Vec3 D = L - normalize(v3(Sp[0], Sp[1], Sp[2]));
      if (dot(D, D) < 0.05)
        return int(Mark);
    }
    return int(Red);
  };
  return S;
}

constexpr double FrameOX = 18.0, FrameOY = 26.0, Zoom = 1.0;

Image renderFrame(double Phase, bool Walking, int Code) {
  Image F(36, 36);
  double FU, FW;
  directionFacing(Code, FU, FW);
  renderModel(buildSpider(Phase, Walking), spiderStyle(), FU, FW, F, FrameOX, FrameOY, Zoom);
  return F;
}

} // namespace

Image makeSpiderSheet() {
  Image Sheet(288, 1476);
  // Standing poses on row y 864: x = 36 i shows standing id 5, 6, 7, 8, 1, 2, 3, 4,
  // that is the direction codes 4, 5, 6, 7, 8, 1, 2, 3.
  static const int StandCodes[8] = {4, 5, 6, 7, 8, 1, 2, 3};
  for (int I = 0; I < 8; ++I)
    Sheet.blit(renderFrame(0, false, StandCodes[I]), 36 * I, 864);
  // Walking rows: the row of direction code d holds sequence d + 9 (9 for d = 8).
  static const int WalkRows[8][2] = {{1188, 4}, {1224, 2}, {1260, 3}, {1296, 1},
                                     {1332, 6}, {1368, 5}, {1404, 7}, {1440, 8}};
  for (const auto &Row : WalkRows)
    for (int K = 0; K < 8; ++K)
      Sheet.blit(renderFrame(dm::TwoPi * K / 8.0, true, Row[1]), 36 * K, Row[0]);
  return Sheet;
}

} // namespace mk
