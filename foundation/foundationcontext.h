// The foundation's singletons, held in one place: the asset cache. The platform object owns one
// (through the framework core's context, which holds it) and a test that needs only the
// foundation owns its own; while it lives the asset cache's accessors forward to it. Made before
// the cache and deleted after it.
#pragma once

#include "foundation/singletons.h"

class TAssetManager;

class TFoundationContext
{
public:
    TFoundationContext() = default;
    TFoundationContext(const TFoundationContext&) = delete;
    TFoundationContext& operator=(const TFoundationContext&) = delete;

    // First: the others' destructors may still look up through this context.
    TCurrentContext<TFoundationContext> current{this, "TFoundationContext"};
    THandedSlot<TAssetManager> assets{"TAssetManager"};
};
