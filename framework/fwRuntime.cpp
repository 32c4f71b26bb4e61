/*
 * Tests operands before each integer division and float conversion, and float results afterwards,
 * so bad values raise the run time's errors instead of reaching undefined behaviour.
 */
#include "fwRuntime.h"

#include <cmath>
#include <cstdio>
#include <limits>

EListError::EListError(int32_t Index) : EfwError([Index] {
  char Buf[64];
  std::snprintf(Buf, sizeof Buf, "List index (%d) out of bounds", static_cast<int>(Index));
  return std::string(Buf);
}()) {}

int32_t IntDiv(int32_t A, int32_t B) {
  if (B == 0) throw EDivByZero();
  // The one quotient that does not fit wraps, as the processor's does.
  if (B == -1) return WrapNeg(A);
  return A / B;
}

int32_t IntMod(int32_t A, int32_t B) {
  if (B == 0) throw EDivByZero();
  // Answered without dividing, since the lowest int32_t % -1 overflows in C++.
  if (B == -1) return 0;
  return A % B;
}

template <typename T> static T CheckedDiv(T A, T B) {
  if (B == T(0)) {
    if (A == T(0) || std::isnan(A)) throw EInvalidOp();
    throw EDivByZero();
  }
  T R = A / B;
  if (std::isnan(R)) throw EInvalidOp();
  return R;
}

double FloatDiv(double A, double B) { return CheckedDiv<double>(A, B); }
float SingleDiv(float A, float B) { return CheckedDiv<float>(A, B); }

int32_t TruncToInt(double V) {
  if (std::isnan(V)) throw EInvalidOp();
  double T = std::trunc(V);
  // Truncation comes first, so 2147483647.9 still passes as 2147483647, while 2147483648.0 raises.
  if (T < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
      T > static_cast<double>(std::numeric_limits<int32_t>::max()))
    throw EInvalidOp();
  return static_cast<int32_t>(T);
}
