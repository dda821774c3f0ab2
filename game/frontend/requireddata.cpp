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

const TRequiredFile kRequiredGameData[3] = {
    {"strings.xml", false}, {"graphics/imagemaps.xml", false}, {"fonts/default.mvec", true}};

namespace
{

std::string Std(const str& s)
{
    return std::string(s.c_str(), s.length());
}

const char* const kHowToPoint =
    "set ZESTKIT_RESOURCES_DIR to the folder that holds the game's built assets folder "
    "(the build folder, such as build/release, or an install's share/wombixomnivora)";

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
    // The first file that cannot be read, and whether every written one can.
    std::string unreadable;
    bool writtenThere = true;
    for (const TRequiredFile& file : kRequiredGameData)
    {
        if (Readable(file.name))
            continue;
        if (unreadable.empty())
            unreadable = file.name;
        if (!file.built)
            writtenThere = false;
    }
    TFile::mResourceMap = resourceMap;
    TFile::mIgnoredFiles = ignoredFiles;
    TFlatFile::mFlatFiles = packs;
    TFile::SetResourcesDir(resourcesDir);
    if (unreadable.empty())
        return std::string();
    if (writtenThere)
        return "wombixomnivora: the game's data in " + Std(folder) + "/assets is not built (" + unreadable +
               " is missing or unreadable; only the written data is there, as in the source tree); " +
               kHowToPoint;
    return "wombixomnivora: cannot read the game's data in " + Std(folder) + "/assets (" + unreadable +
           " is missing or unreadable); " + kHowToPoint;
}

}  // namespace Frontend
}  // namespace Game
