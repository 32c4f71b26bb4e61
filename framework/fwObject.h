// Root class of the framework's objects: every instance gets a serial number.
#pragma once

#include <cstdint>

class TfwObject {
public:
  TfwObject();
  virtual ~TfwObject() = default;

  TfwObject(const TfwObject &) = delete;
  TfwObject &operator=(const TfwObject &) = delete;

  int32_t ID() const { return FID; }

private:
  int32_t FID;
};

// How many framework objects the process has constructed; never lowered.
int32_t GetObjectCounter();
