// Plain text in the styled text's markup: the markup that TTextGraphic lays out as exactly the
// characters of a text that is not markup (a player's name, a server's message, what was typed).
#pragma once

#include <vector>

#include "foundation/str.h"

// Where one character of the plain text ends, in the text and in its markup (bytes).
struct TPlainCharEnd
{
    unsigned text;
    unsigned markup;
};

// What the markup makes of a control character (below 32, 127, U+0080 to U+009F).
enum class TPlainControls
{
    kBlanks,         // each shows as a blank, a line feed too: the text stays on one line
    kLineFeedsKept,  // a line feed still ends its line; the others show as blanks
    kKept,           // each stays as written: a line feed ends its line, the others have no glyph
};

// The markup that shows text as the characters it holds: "<" and "\" are escaped; a byte that
// begins no whole UTF-8 sequence shows as "?"; a control character as controls says. The layout
// reads the result one character for each character of the text, so no broken sequence can
// swallow the escape after it. With ends, the end of every character is added there in order.
str PlainTextMarkup(const str& text, TPlainControls controls = TPlainControls::kBlanks,
                    std::vector<TPlainCharEnd>* ends = nullptr);

// The length of the character that starts at text[i] (i below n) as PlainTextMarkup reads it:
// a whole UTF-8 sequence, or 1 for a byte that begins none.
unsigned PlainCharLength(const char* text, unsigned i, unsigned n);
