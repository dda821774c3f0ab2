// The asset cache: remembers each asset under a name through a weak reference only, so an asset
// lives exactly as long as some user holds it, and a second request for the same name while it
// lives returns the same object. Names are case-sensitive and used exactly as passed.
//
// Factories: GetAsset(name); when empty, create the asset, wrap it in a shared_ptr, AddAsset.
#pragma once

#include <map>
#include <memory>

#include "foundation/asset.h"
#include "foundation/str.h"

class TAssetManager
{
public:
    TAssetManager();
    ~TAssetManager();  // drops the weak references; destroys no asset

    // The one manager, held by the foundation's context (foundationcontext.h): the platform
    // object makes it with itself and deletes it as it goes. Null before it is made and after it
    // is deleted, and with no context.
    static TAssetManager* GetInstance();
    // Makes it when there is none; returns the one held.
    static TAssetManager* CreateInstance();
    static void DeleteInstance();

    void AddAsset(str name, std::shared_ptr<TAsset> asset);
    // The live asset of that name, or empty. An unknown name leaves an empty entry behind.
    std::shared_ptr<TAsset> GetAsset(str name);
    void RemoveAsset(str name);

    size_t GetEntryCount() const { return mAssets.size(); }

private:
    std::map<str, std::weak_ptr<TAsset>> mAssets;
};
