// The framework core's singletons, held in one place: the window manager, the renderer, the font
// cache and the vector-shape rasteriser, the sound manager and the game-state store, beside the
// foundation's (the asset cache). The platform object owns one and makes and deletes what it
// holds in the start-up's and the shut-down's order; a test without a platform object owns its
// own and makes what it uses in the same order. While it lives, those classes' accessors forward
// to it.
//
// Most are handed over by their own constructors (the window and sound managers, the game-state
// store) or by the call that makes them with what they are made from (the renderer with its
// display handler); the classes live in the libraries above this one, so the context only
// declares them. What the owner left when the context goes is deleted, in the order below from
// the last to the first.
#pragma once

#include "foundation/foundationcontext.h"
#include "foundation/singletons.h"

class TGameState;
class TFontData;
class TRenderer;
class TQfMiniVecDraw;
class TSoundManager;
class TWindowManager;

class TCoreContext
{
public:
    TCoreContext() = default;
    TCoreContext(const TCoreContext&) = delete;
    TCoreContext& operator=(const TCoreContext&) = delete;

    // First: the others' destructors may still look up through these.
    TFoundationContext foundation;
    TCurrentContext<TCoreContext> current{this, "TCoreContext"};
    THandedSlot<TGameState> gameState{"TGameState"};
    THandedSlot<TFontData> fonts{"TFontData"};
    THandedSlot<TRenderer> renderer{"TRenderer"};
    THandedSlot<TQfMiniVecDraw> rasteriser{"TQfMiniVecDraw"};
    THandedSlot<TSoundManager> soundManager{"TSoundManager"};
    THandedSlot<TWindowManager> windowManager{"TWindowManager"};
};
