// The tile pictures of the worlds: one sheet per world (see tileart.cpp for the layout).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "canvas.h"

namespace art
{

// The worlds in play order; each has a sheet "tiles<world>.png".
extern const char* const kTileWorlds[12];
// Space's looks, each with a sheet of its own "tiles<look>" laid out as a world's: two for each
// of its groups of levels (the orbits, the moons, the stars, the nebulae, the galaxies), taking
// turns level by level, and a third for the moons by the black hole.
extern const char* const kSpaceLooks[11];
// The leaf's and the tank's looks, each a sheet "tiles<look>" laid out as a world's: a spring
// leaf, a rose's petal and an orchid's beside the leaf's own; a weedy tank and a deep one beside the
// tank's own water (whose moving second frame is cell 3, as the world's).
extern const char* const kWorldLooks[5];
// The landmarks' sheets, each "tiles<name>" with four cells laid out as a world's: the places the
// levels' ideas name (the table's saucers and runners, the city's roads and park, the lawn's
// furrows, hedges and pond, the leaf's webs and pebbles), laid under the entities.
extern const char* const kLandmarkSheets[8];

// A storm's streaks of rain, kRainPieces pieces, each within kRainWide x kRainHigh px, drawn into
// the pictures of the levels' lights; the ways' pieces on a fine grid, kAntTrailPiece px for the
// ants' trails ("anttrail", and "anttrailwet" in a storm) and kFilamentPiece px for the filaments
// ("filament"), by the strengths at their corners and more looks of the full piece.
const int kRainPieces = 8, kRainWide = 12, kRainHigh = 48;
const int kAntTrailPiece = 16;
const int kFilamentPiece = 24;

// Draws every world's sheet and hands each to save(canvas, name); then the sheets that `recipes`
// asks for (the lines tools/levelgen/levelgen.py writes to sheets.txt), the lights' drawn from
// sheets drawn before:
//   way <sheet> <style> <width> <height> <piece>...
//   source <sheet> <style> <width> <height> <piece>...
//   cell <sheet> <width> <height> <cell> <from sheet> <from cell> <x|y> <r g b> <r g b>
//        <air r g b> <air alpha> [rain <r g b> <alpha> <streaks> <seed> <flip x> <flip y> <angle>]
//   sheet <sheet> <from sheet> <r g b> <air r g b> <air alpha>
// A way's sheet holds the pieces named (a number by the piece's corners, a letter after it for the
// full piece's other looks: "624b"), in that order in cells of the padded grid, row by row; a
// source is drawn the same way but only for the lights' sheets drawn from it, not saved. A cell is
// one 254 px tile of a sheet laid out as a world's (cells 0 to 3, two to a row) put in a cell of
// the light's sheet, as many to a row as its width holds, in a light that runs evenly from the
// first colour at its west (top) edge to the second at its east (bottom) edge, and in the rain
// with the streaks that fall on it (scattered alike over every tile of the level's grid by the
// seed, so that where the tile is laid so mirrored and turned they fall upright and in step with
// its neighbours'); a sheet is a whole sheet of small pieces in one light. Each pixel is its
// colour times the light's there, with the air laid over it (its colour at its alpha) and the
// streak over that; the alpha stays as it was. False, with the reason, for a line not understood
// or a sheet drawn from one that was not drawn.
bool makeTileSheets(const std::function<void(const Canvas&, const std::string&)>& save,
                    const std::vector<std::string>& recipes, std::string* error);

// One world's ground tile (kGroundTile px square, seamless), for pictures that show a world.
Canvas groundTile(int world);
const int kGroundTile = 254;

}  // namespace art
