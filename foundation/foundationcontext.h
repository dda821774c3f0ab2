// The foundation's singletons, held in one place: the asset cache, and the saved files' memory of
// the run (savedstaterun.h). The platform object owns one (through the framework core's context,
// which holds it) and a test, benchmark or fuzz program that needs only the foundation owns its
// own; while it lives the asset cache's accessors and the saved-state calls forward to it. Made
// before the cache and deleted after it.
#pragma once

#include <memory>

#include "foundation/singletons.h"

class TAssetManager;
struct TSavedStateRun;

// The saved files' memory of a run, made and deleted with the context; only their own code
// looks inside (savedstaterun.h).
class TSavedStateRunHolder
{
public:
    TSavedStateRunHolder();
    ~TSavedStateRunHolder();
    TSavedStateRunHolder(const TSavedStateRunHolder&) = delete;
    TSavedStateRunHolder& operator=(const TSavedStateRunHolder&) = delete;
    TSavedStateRun& operator*() const { return *mRun; }

private:
    std::unique_ptr<TSavedStateRun> mRun;
};

class TFoundationContext
{
public:
    TFoundationContext() = default;
    TFoundationContext(const TFoundationContext&) = delete;
    TFoundationContext& operator=(const TFoundationContext&) = delete;

    // First: the others' destructors may still look up through this context.
    TCurrentContext<TFoundationContext> current{this, "TFoundationContext"};
    // Before the others: whatever saves as it goes still finds what the run's reads left.
    TSavedStateRunHolder savedState;
    THandedSlot<TAssetManager> assets{"TAssetManager"};
};
