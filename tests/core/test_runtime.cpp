/*
 * Checks the run-time helpers that give arithmetic a fixed result or a named error where plain C++
 * would be undefined or silent, then the object base class and the owning list built on it.
 * Tracked objects write their serial number to a shared vector when destroyed, which lets the list
 * tests compare the order of destruction; those tests clear the vector first.
 */
#include <gtest/gtest.h>

#include <limits>

#include "fwObjectlist.h"
#include "fwRuntime.h"

TEST(Runtime, IntegerDivisionTruncatesTowardZero) {
  // The remainder takes the sign of the dividend: -7 is -3 * 2 - 1. INT32_MIN divided by -1 does
  // not fit into 32 bits and is undefined in plain C++; here it must wrap to INT32_MIN with
  // remainder 0.
  struct Case {
    int32_t A, B, Div, Mod;
  } Cases[] = {
      {7, 2, 3, 1},     {-7, 2, -3, -1},  {7, -2, -3, 1},  {-7, -2, 3, -1},
      {0, 5, 0, 0},     {-1, 4, 0, -1},   {INT32_MIN, -1, INT32_MIN, 0},
  };
  for (const auto &C : Cases) {
    EXPECT_EQ(IntDiv(C.A, C.B), C.Div) << C.A << " div " << C.B;
    EXPECT_EQ(IntMod(C.A, C.B), C.Mod) << C.A << " mod " << C.B;
  }
}

TEST(Runtime, ZeroDivisorsRaiseTheRunTimesErrors) {
  // Runs Fn and gives back the text of its error. Only EfwError and its descendants are caught;
  // another exception type escapes and fails the test.
  auto Message = [](auto Fn) {
    try {
      Fn();
    } catch (const EfwError &E) {
      return std::string(E.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(Message([] { IntDiv(1, 0); }), "Division by zero");
  EXPECT_EQ(Message([] { IntMod(0, 0); }), "Division by zero");
  EXPECT_EQ(Message([] { FloatDiv(10.0, 0.0); }), "Division by zero");
  // Zero divided by zero has no value at all and gets a different error from a nonzero number
  // divided by zero.
  EXPECT_EQ(Message([] { FloatDiv(0.0, 0.0); }), "Invalid floating point operation");
  EXPECT_EQ(Message([] { SingleDiv(0.0f, 0.0f); }), "Invalid floating point operation");
  EXPECT_EQ(Message([] { TruncToInt(std::numeric_limits<double>::quiet_NaN()); }),
            "Invalid floating point operation");
  // 3e10 lies beyond the largest int32_t, 2147483647, so it raises an error and does not wrap.
  EXPECT_EQ(Message([] { TruncToInt(3e10); }), "Invalid floating point operation");
}

TEST(Runtime, FloatResultsTruncateAndSumsWrap) {
  EXPECT_EQ(TruncToInt(-2.9), -2);
  EXPECT_EQ(TruncToInt(2.9), 2);
  EXPECT_FLOAT_EQ(SingleDiv(16.0f, 1.5f), 16.0f / 1.5f);
  EXPECT_EQ(WrapAdd(INT32_MAX, 1), INT32_MIN);
  EXPECT_EQ(WrapSub(INT32_MIN, 1), INT32_MAX);
  // The product is 2 to the power of 32, whose low 32 bits are all 0.
  EXPECT_EQ(WrapMul(65536, 65536), 0);
  EXPECT_EQ(WrapNeg(INT32_MIN), INT32_MIN);
}

namespace {
// Records the order in which objects are destroyed.
std::vector<int32_t> DestroyedIds;
class TTracked : public TfwObject {
public:
  // The TfwObject part is destroyed after this body, so ID() can still be read here.
  ~TTracked() override { DestroyedIds.push_back(ID()); }
};
class TOther : public TfwObject {};
}  // namespace

TEST(Objects, SerialNumbersRiseAndAreNeverReused) {
  int32_t Before = GetObjectCounter();
  auto *A = new TTracked();
  auto *B = new TOther();
  EXPECT_EQ(A->ID(), Before + 1);
  EXPECT_EQ(B->ID(), Before + 2);
  delete A;
  TTracked C;
  // A is already gone, yet its number is not given out again.
  EXPECT_EQ(C.ID(), Before + 3);
  delete B;
}

TEST(ObjectList, DestroysItsItemsLastFirst) {
  DestroyedIds.clear();
  std::vector<int32_t> Ids;
  {
    TfwObjectList List;
    for (int I = 0; I < 3; ++I) {
      auto *T = new TTracked();
      Ids.push_back(T->ID());
      EXPECT_EQ(List.Add(T), I);
    }
    EXPECT_EQ(List.Count(), 3);
  }
  EXPECT_EQ(DestroyedIds, (std::vector<int32_t>{Ids[2], Ids[1], Ids[0]}));
}

TEST(ObjectList, DeleteDestroysOneItemAndClosesTheGap) {
  DestroyedIds.clear();
  TfwObjectList List;
  auto *A = new TTracked(), *B = new TTracked(), *C = new TTracked();
  List.Add(A);
  List.Add(B);
  List.Add(C);
  int32_t BId = B->ID();
  // Only B at index 1 is destroyed, and C moves down from index 2 to 1.
  List.Delete(1);
  EXPECT_EQ(DestroyedIds, std::vector<int32_t>{BId});
  EXPECT_EQ(List.Count(), 2);
  EXPECT_EQ(List.GetItem(1), C);
}

TEST(ObjectList, BadIndexAndForeignClassRaiseTheirErrors) {
  TfwObjectList List;
  List.Add(new TOther());
  // A null item is accepted and counted, so index 2 is the first one past the end.
  List.Add(nullptr);
  for (int32_t Index : {-1, 2, 1000}) {
    try {
      List.GetItem(Index);
      ADD_FAILURE() << "no error for " << Index;
    } catch (const EListError &E) {
      EXPECT_EQ(std::string(E.what()), "List index (" + std::to_string(Index) + ") out of bounds");
    }
  }
  // The checked cast lets null through; only an object of another class raises the error.
  EXPECT_EQ(fwCheckedCast<TTracked>(List.GetItem(1)), nullptr);
  try {
    fwCheckedCast<TTracked>(List.GetItem(0));
    ADD_FAILURE() << "no error for a foreign class";
  } catch (const EInvalidCast &E) {
    EXPECT_STREQ(E.what(), "Invalid type cast");
  }
}
