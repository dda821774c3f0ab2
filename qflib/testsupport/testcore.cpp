/*
 * Creates the asset cache after the context member has been constructed.
 */
#include "testcore.h"

#include "foundation/assetmanager.h"

namespace qftest
{

TTestCore::TTestCore()
{
    TAssetManager::CreateInstance();
}

}  // namespace qftest
