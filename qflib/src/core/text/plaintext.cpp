// Plain text in the styled text's markup.
#include "plaintext.h"

#include <string>

namespace
{

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length the lead byte announces (the layout reads that many bytes as one character), or
// 0 for a byte that starts no sequence: a continuation byte, the overlong leads 0xC0 and 0xC1,
// and leads above the last code point (0xF5 up).
unsigned AnnouncedLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead < 0xC2)
        return 0;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF5)
        return 4;
    return 0;
}

}  // namespace

unsigned PlainCharLength(const char* text, unsigned i, unsigned n)
{
    const unsigned len = AnnouncedLength(static_cast<unsigned char>(text[i]));
    if (len == 0 || n - i < len)
        return 1;
    for (unsigned k = 1; k < len; ++k)
        if (!IsContinuation(static_cast<unsigned char>(text[i + k])))
            return 1;
    return len;
}

str PlainTextMarkup(const str& text, TPlainControls controls, std::vector<TPlainCharEnd>* ends)
{
    const char* p = text.c_str();
    const unsigned n = text.length();
    std::string out;
    out.reserve(n + n / 8 + 1);
    for (unsigned i = 0; i < n;)
    {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        const unsigned len = PlainCharLength(p, i, n);
        if (len == 1 && c >= 0x80)
            out += '?';  // no whole character: shown, not read as the start of one
        else if (c < 32 || c == 127 || (c == 0xC2 && static_cast<unsigned char>(p[i + 1]) < 0xA0))
        {
            if (controls == TPlainControls::kKept ||
                (c == '\n' && controls == TPlainControls::kLineFeedsKept))
                out.append(p + i, len);
            else
                out += ' ';  // a control character has no glyph; a blank keeps the words apart
        }
        else
        {
            if (c == '<' || c == '\\')
                out += '\\';
            out.append(p + i, len);
        }
        i += len;
        if (ends)
            ends->push_back(TPlainCharEnd{i, static_cast<unsigned>(out.size())});
    }
    return str(out.data(), static_cast<unsigned long>(out.size()));
}
