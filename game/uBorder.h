// The diamond frame over the floor window: an inner ring of Border1 and an
// outer ring of Border2, 82 whole-image draws relative to the anchor (AX, AY),
// the top of the diamond.
#pragma once

#include <cstdint>

#include "fwCustomEngine.h"

void DrawBorder(TfwCESurface *Target, TfwCESurface *Border1, TfwCESurface *Border2, int32_t AX, int32_t AY);
