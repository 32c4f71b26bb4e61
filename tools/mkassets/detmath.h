// Deterministic math for the asset generator.
//
// The generated files must be the same bytes on every build, whatever the
// compiler's optimisation level or the C library's version. Everything here
// is built from IEEE 754 additions, multiplications, divisions and square
// roots (all correctly rounded), so the results do not depend on the
// platform's libm. Accuracy is far beyond what 8-bit pixels and 16-bit
// samples need.
#pragma once

#include <cmath>
#include <cstdint>

namespace dm {

constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 6.28318530717958647692;
constexpr double Ln2 = 0.69314718055994530942;

// Round to nearest integer (ties away from zero), without libm.
inline double roundNearest(double X) {
  return X >= 0 ? std::floor(X + 0.5) : -std::floor(-X + 0.5);
}

// sin on [-pi/2, pi/2] by its Taylor series.
inline double sinKernel(double X) {
  const double X2 = X * X;
  double Term = X, Sum = X;
  for (int N = 1; N <= 11; ++N) {
    Term *= -X2 / ((2.0 * N) * (2.0 * N + 1.0));
    Sum += Term;
  }
  return Sum;
}

inline double sin(double X) {
  X -= TwoPi * roundNearest(X / TwoPi); // now in [-pi, pi]
  if (X > Pi / 2)
    X = Pi - X;
  else if (X < -Pi / 2)
    X = -Pi - X;
  return sinKernel(X);
}

inline double cos(double X) { return dm::sin(X + Pi / 2); }

inline double exp(double X) {
  if (X < -700)
    return 0.0;
  const double K = roundNearest(X / Ln2);
  const double R = X - K * Ln2; // |R| <= ln2 / 2
  double Term = 1.0, Sum = 1.0;
  for (int N = 1; N <= 16; ++N) {
    Term *= R / N;
    Sum += Term;
  }
  return std::ldexp(Sum, static_cast<int>(K));
}

// 2^X, for pitches.
inline double exp2(double X) { return dm::exp(X * Ln2); }

inline double sqrt(double X) { return std::sqrt(X); } // IEEE correctly rounded

inline double clamp(double X, double Lo, double Hi) { return X < Lo ? Lo : (X > Hi ? Hi : X); }

inline double smoothstep(double E0, double E1, double X) {
  const double T = clamp((X - E0) / (E1 - E0), 0.0, 1.0);
  return T * T * (3.0 - 2.0 * T);
}

// Small deterministic random generator (splitmix64).
class Rng {
public:
  explicit Rng(uint64_t Seed) : FState(Seed) {}
  uint64_t next() {
    uint64_t Z = (FState += 0x9E3779B97F4A7C15ull);
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    return Z ^ (Z >> 31);
  }
  // Uniform in [0, 1).
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double range(double Lo, double Hi) { return Lo + (Hi - Lo) * uniform(); }
  int below(int N) { return static_cast<int>(next() % static_cast<uint64_t>(N)); }

private:
  uint64_t FState;
};

// Hash of integer coordinates to [0, 1), for lattice noise.
inline double hash01(int32_t X, int32_t Y, uint32_t Seed) {
  uint64_t H = static_cast<uint64_t>(static_cast<uint32_t>(X)) * 0x9E3779B1ull;
  H ^= static_cast<uint64_t>(static_cast<uint32_t>(Y)) * 0x85EBCA77ull + Seed * 0xC2B2AE3Dull;
  H ^= H >> 29;
  H *= 0xBF58476D1CE4E5B9ull;
  H ^= H >> 32;
  return static_cast<double>(H & 0xFFFFFFull) / 16777216.0;
}

} // namespace dm
