// The gameplay's own singleton, held in one place: the unit converter. The game's composition
// root owns one (a test owns its own; the play access owns none, as a test often holds a play
// access beside its own context); while it lives UnitConverter::instance() forwards to it.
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

    // First: the others' destructors may still look up through this context.
    TCurrentContext<PlayContext> current;
    TSingletonSlot<UnitConverter> unitConverter;
};

}  // namespace Game
