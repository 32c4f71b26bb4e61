// The SDL tests run on real SDL with no display and no sound card.
#include "SdlTestSupport.h"

int main(int argc, char **argv) {
  UseDummyDrivers();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
