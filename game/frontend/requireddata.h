// The game's data must be there before anything starts: without its texts, picture maps and
// font the game would run blind. A player who moved or damaged the data folder gets one line
// that says where the game looked and how to point it elsewhere.
#pragma once

#include <string>

namespace Game
{
namespace Frontend
{

// A file every start reads, relative to the assets folder, and whether the build makes it (the
// others are the written data, copied as they are from the source tree's assets folder).
struct TRequiredFile
{
    const char* name;
    bool built;
};
extern const TRequiredFile kRequiredGameData[3];

// Finds the resources folder as the platform will (TFile::DefaultResourcesDir), scans it and
// reads the first byte of every required file. "" when all of them can be read; otherwise the
// one line (without a line feed) to show the player, which says so apart when the written data
// is there but the built data is not (the source tree's assets folder, or a build not finished). Leaves the file layer as it found it: the
// resource map, the mask file's ignored names, the list of packs and the resources folder.
std::string CheckGameData();

}  // namespace Frontend
}  // namespace Game
