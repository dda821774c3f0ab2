// The program's own switches: --help (or -h) and --version answer on the standard output and
// end the program before anything starts (no window, no sound, no data, no save folder). Every
// other argument is left to the platform's command-line reading, which picks out its own
// switches and ignores the rest.
#pragma once

#include <cstdio>
#include <string>

namespace Game
{
namespace Frontend
{

enum class InfoRequest
{
    kNone,     // start the game
    kHelp,     // "--help" or "-h"
    kVersion,  // "--version"
};

// The first argument after the program name that is exactly one of the switches above decides.
InfoRequest FindInfoRequest(int argc, const char* const* argv);

// The usage text (the switches the game reads and the environment it reads), ending in a line
// feed; `program` is the name it was started as.
std::string HelpText(const char* program);

// "wombixomnivora 1.2.0.0" and a line feed.
std::string VersionText();

// Answers the request on `out`: 0 when the whole text was written, else 1 (a closed or full
// output). Nothing for kNone (returns -1: start the game).
int AnswerInfoRequest(InfoRequest request, const char* program, std::FILE* out);

}  // namespace Frontend
}  // namespace Game
