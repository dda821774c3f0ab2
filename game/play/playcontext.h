// The gameplay's own singleton, held in one place: the unit converter. The play access of the
// game owns one (a test owns its own); while it lives UnitConverter::instance() forwards to it.
#pragma once

#include "foundation/singletons.h"

namespace Game
{

class UnitConverter;

class PlayContext
{
public:
    PlayContext();
    ~PlayContext();
    PlayContext(const PlayContext&) = delete;
    PlayContext& operator=(const PlayContext&) = delete;

    TCurrentContext<PlayContext> current;
    TSingletonSlot<UnitConverter> unitConverter;
};

}  // namespace Game
