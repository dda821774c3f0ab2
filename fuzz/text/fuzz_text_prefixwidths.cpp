// The widths of all prefixes of styled-text markup from one walk (ForEachPrefixWidth), against
// each prefix laid out on its own, in a box whose width comes from the input (0 included); a
// walk with a limit may leave out or report as wider only prefixes wider than the limit. Any
// difference stops the run. Texts are cut to 300 bytes (the check lays every prefix out) and at
// a NUL.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/rect.h"
#include "recordingcore.h"
#include "text/textgraphic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The framework core as the start-up makes it: the text layer lays the texts out.
    static qftest::TRecordingCore core(640, 480);
    if (size < 4)
        return 0;
    // Widths 0..1023, sizes 0..63, flags 0..15, the legacy wrap; the limit from the width bytes.
    const unsigned width = (unsigned(data[0]) << 8 | data[1]) & 1023;
    const unsigned fontSize = data[2] & 63;
    const unsigned flags = data[3] & 15;
    TTextGraphic::mLegacyLineWrap = (data[3] & 16) != 0;
    const int limit = int(data[1]) - 8;
    std::string text(reinterpret_cast<const char*>(data + 4), std::min<size_t>(size - 4, 300));
    // A text ends at its first NUL, as the game's strings do.
    text = text.substr(0, text.find('\0'));

    TTextGraphic* block =
        TTextGraphic::Create(str(""), width, 200, flags, "__DEFAULT", fontSize, TColor(1, 1, 1, 1));
    std::vector<int> want;
    for (size_t k = 0; k <= text.size(); ++k)
    {
        block->SetText(str(text.c_str(), static_cast<unsigned>(k)));
        TRect r;
        block->GetTextBounds(&r, 1.0f);
        want.push_back(r.right - r.left);
    }
    const str whole(text.c_str(), static_cast<unsigned>(text.size()));
    size_t next = 0;
    block->ForEachPrefixWidth(whole, INT_MAX,
                              [&](unsigned length, int w)
                              {
                                  if (length != next || w != want[length])
                                      abort();
                                  ++next;
                                  return true;
                              });
    if (next != want.size())
        abort();
    next = 0;
    block->ForEachPrefixWidth(whole, limit,
                              [&](unsigned length, int w)
                              {
                                  if (length != next ||
                                      (w <= limit ? w != want[length] : want[length] <= limit))
                                      abort();
                                  ++next;
                                  return true;
                              });
    for (size_t k = next; k < want.size(); ++k)
        if (want[k] <= limit)
            abort();
    TTextGraphic::Destroy(block);
    TTextGraphic::mLegacyLineWrap = false;
    return 0;
}
