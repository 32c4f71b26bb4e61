// The run time's error types and arithmetic, written once for the whole system.
// Integer division truncates toward zero, a zero divisor raises EDivByZero, 0/0 in
// floating point raises EInvalidOp, and 32-bit sums wrap.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// The common error type: carries a message text; the program body catches it.
class EfwError : public std::runtime_error {
public:
  explicit EfwError(const std::string &Msg) : std::runtime_error(Msg) {}
  std::string Message() const { return what(); }
};

class EDivByZero : public EfwError {
public:
  EDivByZero() : EfwError("Division by zero") {}
};

class EInvalidOp : public EfwError {
public:
  EInvalidOp() : EfwError("Invalid floating point operation") {}
};

class ERangeError : public EfwError {
public:
  ERangeError() : EfwError("Range check error") {}
};

class EInvalidCast : public EfwError {
public:
  EInvalidCast() : EfwError("Invalid type cast") {}
};

class EListError : public EfwError {
public:
  explicit EListError(int32_t Index);
};

class EInOutError : public EfwError {
public:
  explicit EInOutError(const std::string &Msg) : EfwError(Msg) {}
};

// 32-bit arithmetic that wraps modulo 2^32 instead of overflowing.
inline int32_t WrapAdd(int32_t A, int32_t B) {
  return static_cast<int32_t>(static_cast<uint32_t>(A) + static_cast<uint32_t>(B));
}
inline int32_t WrapSub(int32_t A, int32_t B) {
  return static_cast<int32_t>(static_cast<uint32_t>(A) - static_cast<uint32_t>(B));
}
inline int32_t WrapMul(int32_t A, int32_t B) {
  return static_cast<int32_t>(static_cast<uint32_t>(A) * static_cast<uint32_t>(B));
}
inline int32_t WrapNeg(int32_t A) { return static_cast<int32_t>(0u - static_cast<uint32_t>(A)); }

// IntDiv and IntMod truncate toward zero; the remainder takes the dividend's sign.
int32_t IntDiv(int32_t A, int32_t B);
int32_t IntMod(int32_t A, int32_t B);

// Floating-point division: x / 0 raises "Division by zero", 0 / 0 (and any NaN
// result) "Invalid floating point operation".
double FloatDiv(double A, double B);
float SingleDiv(float A, float B);

// Float to integer by truncation toward zero; NaN or out of range raises EInvalidOp.
int32_t TruncToInt(double V);
