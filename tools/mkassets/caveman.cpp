// The caveman's sprite sheet: 40 x 44 frames where the game's animation
// table puts them, magenta everywhere else.
#include "assets.h"
#include "detmath.h"
#include "sprite3d.h"

namespace mk {
namespace {

enum Mat { Skin, Hair, Fur, FurSpot, Wood, Eye, EyeWhite, MatCount };
enum Part { PBody, PHead, PHair, PLegL, PLegR, PArmL, PArmR, PClub, PFootL, PFootR, PFace };

double deg(double D) { return D * dm::Pi / 180.0; }

struct Pose {
  double LegL = 0, LegR = 0;   // thigh swing, degrees forward
  double KneeL = 4, KneeR = 4; // knee bend, degrees
  double ArmL = 4;             // left arm swing, degrees forward
  double Lean = 0;             // torso lean forward, degrees
  double Twist = 0;            // shoulders turn, degrees
  double Bob = 0;              // extra height of the body
};

// A leg from the hip: thigh Swing degrees forward of straight down, the shin
// bent back by Knee degrees. Gives knee and ankle.
void legPoints(Vec3 Hip, double Swing, double Knee, Vec3 &KneeP, Vec3 &Ankle) {
  const double Thigh = 6.6, Shin = 6.4;
  KneeP = Hip + v3(0, dm::sin(deg(Swing)), -dm::cos(deg(Swing))) * Thigh;
  Ankle = KneeP + v3(0, dm::sin(deg(Swing - Knee)), -dm::cos(deg(Swing - Knee))) * Shin;
}

double legDrop(double Swing, double Knee) {
  Vec3 K, A;
  legPoints(v3(0, 0, 0), Swing, Knee, K, A);
  return -A.Z;
}

Model buildCaveman(const Pose &P) {
  Model M;
  const double AnkleZ = 2.3;
  // The body stands on the lower of the two feet.
  const double HipZ = AnkleZ + std::max(legDrop(P.LegL, P.KneeL), legDrop(P.LegR, P.KneeR)) + P.Bob;
  const double Up = HipZ - 15.0; // how far the body is above its rest height

  // Legs and feet.
  for (int Side = -1; Side <= 1; Side += 2) {
    const bool Left = Side < 0;
    const Vec3 Hip = v3(Side * 3.1, 0, HipZ);
    Vec3 Knee, Ankle;
    legPoints(Hip, Left ? P.LegL : P.LegR, Left ? P.KneeL : P.KneeR, Knee, Ankle);
    const int Part = Left ? PLegL : PLegR;
    M.limb(Hip, Knee, 2.6, 2.3, Skin, Part);
    M.limb(Knee, Ankle, 2.3, 1.9, Skin, Part);
    // A big bare foot, flat, toes forward.
    const int FootPart = Left ? PFootL : PFootR;
    M.limb(Ankle + v3(0, -1.0, -0.5), Ankle + v3(Side * 0.3, 3.6, -0.7), 1.7, 1.85, Skin, FootPart);
  }

  // The body turns about the hips for the lean and the twist.
  const Vec3 Pivot = v3(0, 0, HipZ);
  auto Body = [&](Vec3 Rest) {
    Vec3 Q = Rest + v3(0, 0, Up) - Pivot;
    Q = rotX(Q, P.Lean);
    Q = rotZ(Q, P.Twist);
    return Q + Pivot;
  };
  auto BodyDir = [&](Vec3 D) { return rotZ(rotX(D, P.Lean), P.Twist); };

  // Fur tunic: a skirt with a ragged hem, and the chest.
  M.ellipsoid(Body(v3(0, 0.2, 16.8)), BodyDir(v3(1, 0, 0)), BodyDir(v3(0, 1, 0)), 5.9, 4.7, 4.4, Fur, PBody);
  for (int K = 0; K < 10; ++K) {
    const double A = deg(K * 36.0 + 10);
    const double Z = (K % 2) ? 13.2 : 12.5;
    M.sphere(Body(v3(5.0 * dm::sin(A), 0.2 + 4.0 * dm::cos(A), Z)), 1.35, Fur, PBody);
  }
  M.ellipsoid(Body(v3(0, 0, 23.2)), BodyDir(v3(1, 0, 0)), BodyDir(v3(0, 1, 0)), 6.3, 4.5, 5.9, Fur, PBody);
  // Neck and head.
  M.sphere(Body(v3(0, 0.6, 28.8)), 2.6, Skin, PHead);
  const Vec3 HeadC = Body(v3(0, 1.2, 34.4));
  M.ellipsoid(HeadC, BodyDir(v3(1, 0, 0)), BodyDir(v3(0, 1, 0)), 5.9, 5.7, 5.9, Skin, PHead);
  M.sphere(Body(v3(0, 3.2, 31.3)), 3.7, Skin, PHead);            // heavy jaw
  M.sphere(Body(v3(0, 6.9, 33.8)), 1.7, Skin, PFace);            // nose
  for (int Side = -1; Side <= 1; Side += 2) { // eyes
    M.sphere(Body(v3(Side * 2.4, 5.5, 35.6)), 1.3, EyeWhite, PFace);
    M.sphere(Body(v3(Side * 2.3, 6.3, 35.3)), 0.8, Eye, PFace);
  }
  M.sphere(Body(v3(-5.8, 1.0, 34.0)), 1.4, Skin, PHead);         // ears
  M.sphere(Body(v3(5.8, 1.0, 34.0)), 1.4, Skin, PHead);
  // A shaggy mop of hair and a heavy brow.
  M.ellipsoid(Body(v3(0, 5.2, 37.4)), BodyDir(v3(1, 0, 0)), BodyDir(v3(0, 1, 0)), 5.0, 1.5, 1.2, Hair, PHair);
  M.ellipsoid(Body(v3(0, -1.9, 38.0)), BodyDir(v3(1, 0, 0)), BodyDir(v3(0, 1, 0)), 6.9, 6.5, 5.7, Hair, PHair);
  const double Tufts[][4] = {{0, -0.5, 42.4, 2.6},  {-3.6, -1.0, 42.0, 2.4}, {3.6, -1.0, 42.0, 2.4},
                             {-5.6, -1.8, 38.6, 2.3}, {5.6, -1.8, 38.6, 2.3}, {0, -5.2, 39.5, 2.6},
                             {-3.2, -5.0, 36.0, 2.4}, {3.2, -5.0, 36.0, 2.4}, {0, -5.0, 32.6, 2.8},
                             {-4.2, -3.6, 32.8, 2.3}, {4.2, -3.6, 32.8, 2.3}, {-2.7, 4.1, 39.4, 2.1},
                             {2.7, 4.1, 39.4, 2.1},   {0, 4.5, 39.7, 2.1},
                             {-4.9, 3.0, 38.6, 1.9},  {4.9, 3.0, 38.6, 1.9}};
  for (const auto &T : Tufts)
    M.sphere(Body(v3(T[0], T[1], T[2])), T[3], Hair, PHair);

  // Left arm swings; the right one holds the club on his shoulder.
  {
    const Vec3 Shoulder = Body(v3(-7.0, 0, 27.2));
    const double A = deg(P.ArmL);
    const Vec3 Elbow = Shoulder + BodyDir(v3(-0.18, dm::sin(A), -dm::cos(A))) * 5.6;
    const double B = deg(P.ArmL + 18 + (P.ArmL > 0 ? P.ArmL * 0.6 : 0));
    const Vec3 Hand = Elbow + BodyDir(v3(-0.05, dm::sin(B), -dm::cos(B))) * 5.0;
    M.limb(Shoulder, Elbow, 2.3, 2.0, Skin, PArmL);
    M.limb(Elbow, Hand, 2.0, 1.8, Skin, PArmL);
    M.sphere(Hand, 2.2, Skin, PArmL);
  }
  {
    const Vec3 Shoulder = Body(v3(7.0, 0, 27.2));
    const Vec3 Elbow = Body(v3(8.6, 1.6, 21.8));
    const Vec3 Hand = Body(v3(7.0, 5.4, 24.6));
    M.limb(Shoulder, Elbow, 2.3, 2.0, Skin, PArmR);
    M.limb(Elbow, Hand, 2.0, 1.8, Skin, PArmR);
    M.sphere(Hand, 2.2, Skin, PArmR);
    // The club: from below the fist, up over the shoulder, thick at the end.
    const Vec3 Grip = Hand + BodyDir(v3(0.0, 1.0, -1.2)) * 1.8;
    const Vec3 Tip = Hand + BodyDir(v3(0.25, -0.68, 0.69)) * 13.0;
    M.limb(Grip, Hand + BodyDir(v3(0.25, -0.68, 0.69)) * 5.0, 1.05, 1.5, Wood, PClub);
    M.limb(Hand + BodyDir(v3(0.25, -0.68, 0.69)) * 5.0, Tip, 1.5, 3.0, Wood, PClub);
    M.sphere(Tip + BodyDir(v3(0.6, 0.3, 0.5)) * 1.6, 1.5, Wood, PClub); // knobs
    M.sphere(Tip + BodyDir(v3(-0.6, 0.2, 0.4)) * 1.7, 1.4, Wood, PClub);
  }
  return M;
}

RenderStyle cavemanStyle() {
  RenderStyle S;
  S.Materials.resize(MatCount);
  S.Materials[Skin] = {{0x6A3224, 0xA65A40, 0xD08464, 0xECAC88}};
  S.Materials[Hair] = {{0x120A08, 0x221410, 0x362218, 0x4E3224}};
  S.Materials[Fur] = {{0x8C5C12, 0xCC9626, 0xEDC048, 0xFAE08A}};
  S.Materials[FurSpot] = {{0x2E1A0C, 0x452812, 0x5A3618, 0x6E4420}};
  S.Materials[Wood] = {{0x3A2412, 0x5C3A1C, 0x7E5428, 0x9C6C36}};
  S.Materials[Eye] = {{0x0A0A0A, 0x141414, 0x1E1E1E, 0x2A2A2A}};
  S.Materials[EyeWhite] = {{0xC8BEB2, 0xD8D0C4, 0xEAE4DA, 0xF8F4EE}};
  S.Outline = 0x140C08;
  S.Pattern = [](const Hit &H) {
    if (H.P->Mat != Fur || H.P->R[0] < 5.0)
      return H.P->Mat;
    // Leopard spots on the tunic.
    static const double Spots[][3] = {{0.7, 0.5, 0.3},  {-0.6, 0.6, -0.1}, {0.1, 0.9, -0.5}, {-0.2, 0.8, 0.5},
                                      {0.8, -0.2, -0.4}, {-0.9, -0.1, 0.3}, {0.3, -0.8, 0.3}, {-0.4, -0.7, -0.5},
                                      {0.9, 0.3, -0.1}, {-0.8, 0.4, 0.4}, {0.0, 0.6, 0.0},   {0.5, 0.6, -0.6}};
    for (const auto &Sp : Spots) {
      const Vec3 D = H.Local - normalize(v3(Sp[0], Sp[1], Sp[2]));
      if (dot(D, D) < 0.07)
        return int(FurSpot);
    }
    return int(Fur);
  };
  return S;
}

// Where the caveman's feet stand in a frame: the bottom centre.
constexpr double FrameOX = 20.0, FrameOY = 41.5, Zoom = 0.94;

Image renderFrame(const Pose &P, int Code) {
  Image F(40, 44);
  double FU, FW;
  directionFacing(Code, FU, FW);
  renderModel(buildCaveman(P), cavemanStyle(), FU, FW, F, FrameOX, FrameOY, Zoom);
  return F;
}

Pose walkPose(int Frame) {
  const double Phi = dm::TwoPi * Frame / 8.0;
  Pose P;
  auto Leg = [](double Ph, double &Swing, double &Knee) {
    Swing = 27.0 * dm::sin(Ph);
    const double C = dm::cos(Ph);
    Knee = 6.0 + (C > 0 ? 48.0 * C : 0.0); // bends while it swings forward
  };
  Leg(Phi, P.LegL, P.KneeL);
  Leg(Phi + dm::Pi, P.LegR, P.KneeR);
  P.ArmL = -26.0 * dm::sin(Phi);
  P.Lean = 5.0;
  P.Twist = -5.0 * dm::sin(Phi);
  return P;
}

Pose standPose() {
  Pose P;
  P.LegL = -2;
  P.LegR = 2;
  P.ArmL = 6;
  return P;
}

} // namespace

Image makeCavemanSheet() {
  Image Sheet(320, 1496);
  // Standing poses on row y 748: x = 40 i shows standing id 7, 8, 1, 2, ..., 6,
  // that is the direction codes 6, 7, 8, 1, 2, 3, 4, 5.
  static const int StandCodes[8] = {6, 7, 8, 1, 2, 3, 4, 5};
  for (int I = 0; I < 8; ++I)
    Sheet.blit(renderFrame(standPose(), StandCodes[I]), 40 * I, 748);
  // Walking rows: the row of direction code d holds sequence d + 9 (9 for d = 8).
  static const int WalkRows[8][2] = {{1144, 4}, {1188, 2}, {1232, 3}, {1276, 1},
                                     {1320, 6}, {1364, 5}, {1408, 7}, {1452, 8}};
  for (const auto &Row : WalkRows)
    for (int K = 0; K < 8; ++K)
      Sheet.blit(renderFrame(walkPose(K), Row[1]), 40 * K, Row[0]);
  return Sheet;
}

} // namespace mk
