// TAssetManager: the name cache of shared assets by weak reference.
#include "foundation/assetmanager.h"

#include "foundation/foundationcontext.h"

TAssetManager::TAssetManager()
{
}

TAssetManager::~TAssetManager()
{
}

TAssetManager* TAssetManager::GetInstance()
{
    return qfFindHeld(&TFoundationContext::assets);
}

TAssetManager* TAssetManager::CreateInstance()
{
    return qfMakeHeld(&TFoundationContext::assets, "TAssetManager", [] { return new TAssetManager(); });
}

void TAssetManager::DeleteInstance()
{
    qfDeleteHeld(&TFoundationContext::assets, "TAssetManager");
}

void TAssetManager::AddAsset(str name, std::shared_ptr<TAsset> asset)
{
    // Overwrites any entry already under that name, and keeps only a weak reference, so the asset
    // lives only while callers hold it.
    mAssets[name] = asset;
}

std::shared_ptr<TAsset> TAssetManager::GetAsset(str name)
{
    // lock returns empty both for a fresh entry and for an asset whose last holder released it,
    // and the entry stays until RemoveAsset.
    return mAssets[name].lock();
}

void TAssetManager::RemoveAsset(str name)
{
    // Erasing an unknown name does nothing.
    mAssets.erase(name);
}
