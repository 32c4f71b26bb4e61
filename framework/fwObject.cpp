/*
 * Serial numbers start at 1 and come from one process-wide counter.
 */
#include "fwObject.h"

#include "fwRuntime.h"

static int32_t ObjectCounter = 0;

TfwObject::TfwObject() {
  ObjectCounter = WrapAdd(ObjectCounter, 1);
  FID = ObjectCounter;
}

int32_t GetObjectCounter() { return ObjectCounter; }
