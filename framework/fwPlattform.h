// Binds the engine class the game creates to the build's platform engine.
#pragma once

#if defined(FW_TARGET_CAANOO)
#include "caanoo/fwCaanooSDLEngine.h"
#define FW_PLATFORM_ENGINE TfwCaanooSDLEngine
#elif defined(FW_TARGET_PANDORA)
#include "pandora/fwPandoraSDLEngine.h"
#define FW_PLATFORM_ENGINE TfwPandoraSDLEngine
#elif defined(FW_TARGET_WINDOWS)
#include "windows/fwWindowsSDLEngine.h"
#define FW_PLATFORM_ENGINE TfwSDLEngine
#else
#error "no target defined: FW_TARGET_CAANOO, FW_TARGET_PANDORA or FW_TARGET_WINDOWS"
#endif

class TfwEngine final : public FW_PLATFORM_ENGINE {
public:
  using FW_PLATFORM_ENGINE::FW_PLATFORM_ENGINE;
};

#undef FW_PLATFORM_ENGINE
