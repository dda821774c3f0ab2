// The check that the game's data can be read before the framework starts, and the line a
// player sees when it cannot.
#include "requireddata.h"

#include <map>
#include <set>
#include <vector>

#include "foundation/file.h"
#include "foundation/pack.h"

namespace Game
{
namespace Frontend
{

const char* const kRequiredGameData[3] = {"strings.xml", "graphics/imagemaps.xml", "fonts/default.mvec"};

namespace
{

std::string Std(const str& s)
{
    return std::string(s.c_str(), s.length());
}

const char* const kHowToPoint = "set ZESTKIT_RESOURCES_DIR to the folder that holds the game's assets folder";

bool Readable(const char* name)
{
    TFile file;
    char byte = 0;
    return file.Open(str(name), kFileRead) && file.Read(&byte, 1) == 1;
}

}  // namespace

std::string CheckGameData()
{
    const str folder = TFile::DefaultResourcesDir();
    if (folder.empty())
    {
        const std::vector<str> looked = TFile::ResourcesFolderCandidates();
        std::string where;
        for (size_t i = 0; i < looked.size(); ++i)
        {
            if (i > 0)
                where += i + 1 == looked.size() ? " and " : ", ";
            where += Std(looked[i]);
        }
        return "wombixomnivora: the game's data was not found (no assets folder in " +
               (where.empty() ? std::string("the program's folder") : where) + "); " + kHowToPoint;
    }

    // The scan fills the resource map, the mask file's ignored names and the list of packs,
    // which later scans only add to: all of it is put back as it was, so the platform's own
    // start-up scans as if the check had never run (one mask file applied, the one its scan
    // reads; each pack listed once).
    const std::map<str, str> resourceMap = TFile::mResourceMap;
    const std::set<str> ignoredFiles = TFile::mIgnoredFiles;
    const std::vector<str> packs = TFlatFile::mFlatFiles;
    const str resourcesDir = TFile::GetResourcesDir();
    TFile::SetResourcesDir(folder);
    TFile::ScanForResources();
    std::string unreadable;
    for (const char* name : kRequiredGameData)
    {
        if (!Readable(name))
        {
            unreadable = name;
            break;
        }
    }
    TFile::mResourceMap = resourceMap;
    TFile::mIgnoredFiles = ignoredFiles;
    TFlatFile::mFlatFiles = packs;
    TFile::SetResourcesDir(resourcesDir);
    if (unreadable.empty())
        return std::string();
    return "wombixomnivora: cannot read the game's data in " + Std(folder) + "/assets (" + unreadable +
           " is missing or unreadable); " + kHowToPoint;
}

}  // namespace Frontend
}  // namespace Game
