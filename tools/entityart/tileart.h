// The tile pictures of the worlds: one sheet per world (see tileart.cpp for the layout).
#pragma once

#include <functional>
#include <string>

#include "canvas.h"

namespace art
{

// The worlds in play order; each has a sheet "tiles<world>.png".
extern const char* const kTileWorlds[12];
// Space's looks, each with a sheet of its own "tiles<look>" laid out as a world's: two for each
// of its groups of levels (the orbits, the moons, the stars, the nebulae, the galaxies), taking
// turns level by level.
extern const char* const kSpaceLooks[10];
// The leaf's and the tank's looks, each a sheet "tiles<look>" laid out as a world's: a spring
// leaf, a rose's petal and an orchid's beside the leaf's own; a weedy tank and a deep one beside the
// tank's own water (whose moving second frame is cell 3, as the world's).
extern const char* const kWorldLooks[5];
// The landmarks' sheets, each "tiles<name>" with four cells laid out as a world's: the places the
// levels' ideas name (the table's saucers and runners, the city's roads and park, the lawn's
// furrows, hedges and pond, the leaf's webs and pebbles), laid under the entities.
extern const char* const kLandmarkSheets[8];

// The light's sheet "tileslight" (an even veil, rain, the lawn's and the city's grounds fading)
// and the ways' sheets of small pieces on a fine grid: "tilesanttrail" (256 x 128, pieces
// kAntTrailPiece px wide) and "tilesfilament" (512 x 256, kFilamentPiece px), 81 pieces by the
// strengths at their corners and more looks of the full piece.
const int kAntTrailPiece = 16;
const int kFilamentPiece = 24;

// Draws every world's sheet and hands each to save(canvas, name).
void makeTileSheets(const std::function<void(const Canvas&, const std::string&)>& save);

// One world's ground tile (kGroundTile px square, seamless), for pictures that show a world.
Canvas groundTile(int world);
const int kGroundTile = 254;

}  // namespace art
