// The game's assets, made from scratch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace mk {

// Border blocks: 32 x 32 images, footprint (a 32 x 16 diamond) on rows 16 to
// 31, top face this many pixels above it.
constexpr int InnerBorderHeight = 7;
constexpr int OuterBorderHeight = 16;

Image makeFloorTile();
Image makeInnerBorder();
Image makeOuterBorder();
Image makeCavemanSheet();
Image makeSpiderSheet();

// Mono 16-bit PCM at 22050 Hz.
std::vector<int16_t> makeFootstep();
// Stereo interleaved 16-bit PCM at 22050 Hz.
std::vector<int16_t> makeMusic();
std::vector<uint8_t> encodeWav(const std::vector<int16_t> &Samples, int Channels, int Rate);

// The scene as the game draws its first frame (floor window at scroll 0, the
// sprites at their start, the 82 border draws), for looking at the assets.
// The canvas shows the screen's (0, 0) at (Margin, Margin).
Image composeScene(const Image &Floor, const Image &Border1, const Image &Border2, const Image &Caveman,
                   const Image &Spider, int Margin, bool WithHole, bool WithSprites);

} // namespace mk
