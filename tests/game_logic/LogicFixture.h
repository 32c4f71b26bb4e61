// A test engine installed as the global engine for the test's duration, and a
// cleared draw journal.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "TestEngine.h"
#include "fwRuntime.h"

class EngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetEngine(&Engine);
    DrawJournal().clear();
  }
  void TearDown() override { SetEngine(nullptr); }

  TTestEngine Engine;
};

// Runs Fn and gives the message of the framework error it raised ("" when none).
template <typename F> std::string ErrorOf(F Fn) {
  try {
    Fn();
  } catch (const EfwError &E) {
    return E.Message();
  }
  return "";
}
