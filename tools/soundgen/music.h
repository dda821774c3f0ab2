// The game's music: the menu loop (alwaysloop) and the three level songs (a, b, c).
#pragma once

#include <string>

namespace soundgen
{

// Writes the pieces to the output folder, and each one's score (its form and the notes of its
// tune, see music.cpp) to <scores>/<name>.txt when `scores` is not empty.
void music(const std::string& scores);

}  // namespace soundgen
