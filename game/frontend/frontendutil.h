// Small helpers shared by the front end's screens: looking texts up in the string table, and
// placing widgets in pixels. (Screens and transitions: services/navigation.h.)
#pragma once

#include <functional>

#include "foundation/str.h"

namespace WGUI
{
class Window;
}

namespace Game::Frontend
{

// Puts the widget at (x, y) pixels from the sides its alignment h, v names; a width or height
// given (not negative) sets that size in pixels too.
void place(WGUI::Window* w, int x, int y, int h, int v, int width = -1, int height = -1);

// The start of a full-screen screen: its name, laid out in pixels at width x height centred on
// the display, and neither active nor raised by the mouse until it is shown.
void setUpScreen(WGUI::Window* w, const str& name, int width, int height);

// The string-table text of the key with up to two arguments.
str text(const str& key, const str& a1 = str(), const str& a2 = str());

// The game's version, as the platform read it from the program at start ("1.2.0.0").
str gameVersion();

// A player's name as the screens show it (welcome line, player list, delete question and its
// tooltip): markup that shows the characters the name holds, never markup of its own (a name
// read from a file may hold "<", "\" or a line feed: a line feed shows as a blank). Names may
// be of any length (a damaged or hand-made file can hold megabytes), and laying out and drawing
// such a text takes many frames: a name longer than kShownNameBytes shows the whole characters
// of its first bytes and "...". It never begins with "%", so it can be an argument of a
// string-table text. What is stored and compared is the whole name.
constexpr unsigned int kShownNameBytes = 64;
str shownName(const str& name);
// The shown name cut until the text made with it fits where it is drawn: fits is asked of the
// shown name, then of ever shorter starts of it (whole characters, each with "..."), and the
// longest start it takes is shown; the start of one character when it takes none.
str fittedName(const str& name, const std::function<bool(const str& shown)>& fits);

}  // namespace Game::Frontend
