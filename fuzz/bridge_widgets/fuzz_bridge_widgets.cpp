// Replays its input as operations on two text edits (one 8-bit with a password, one UTF-8 with
// ignored characters) and on the particle machine. The text edits must keep their cursor on a
// character boundary within the text and within their length limits; the particle operations
// must never read or write outside the stack or the particle.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bridge/particlefuncs.h"
#include "bridge/texteditwindow.h"
#include "recordingcore.h"
#include "window/windowstyle.h"

namespace
{

// Reads the fuzz input one byte at a time. Past the end, every read yields 0, so callers only
// check More to decide whether to go on.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool More() const { return mPos < mSize; }
    uint8_t Byte() { return mPos < mSize ? mData[mPos++] : 0; }
    std::string Bytes(size_t n)
    {
        std::string out;
        while (n-- > 0 && More())
            out += char(Byte());
        return out;
    }
    float Float()
    {
        // Float maps a byte onto these fourteen values by remainder. For example, byte 16 gives 16
        // % 14 = 2, which is -1. This includes extremes, NaN and infinity.
        static const float kValues[] = {0,  1,  -1,    0.5f,   2,      3,   4,
                                        10, -7, 1e30f, -1e30f, 1e-30f, NAN, INFINITY};
        return kValues[Byte() % (sizeof kValues / sizeof kValues[0])];
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// Answers a fixed set of keys and falls back to the caller's default for any other key. The
// constructor arguments set the mode, password and ignored characters.
class Style : public TWindowStyle
{
public:
    Style(bool utf8, bool password, const char* ignore, double length)
        : mUtf8(utf8), mPassword(password), mIgnore(ignore), mLength(length)
    {
    }
    double GetNumber(const str& key, double d) const override
    {
        if (key == str("w"))
            return 120;
        if (key == str("h"))
            return 20;
        if (key == str("length"))
            return mLength;
        return d;
    }
    bool GetBool(const str& key, bool d) const override
    {
        if (key == str("utf8"))
            return mUtf8;
        if (key == str("password"))
            return mPassword;
        return d;
    }
    str GetString(const str& key, const str& d) const override
    {
        if (key == str("ignore"))
            return str(mIgnore);
        if (key == str("label"))
            return str("start");
        return d;
    }

private:
    bool mUtf8, mPassword;
    const char* mIgnore;
    double mLength;
};

// Holds the clipboard bytes for the paste step. Clip passes the explicit size, so zero bytes
// inside the text are kept.
std::string gClip;
str Clip()
{
    return str(gClip.data(), (unsigned long)gClip.size());
}

// Well-formed UTF-8 by lead and continuation bytes.
bool WellFormed(const str& text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.c_str());
    const unsigned length = text.length();
    for (unsigned i = 0; i < length;)
    {
        // The length is taken from the lead byte only. For "q\xC3\xA9": 'q' gives 1, 0xC3 gives 2
        // and 0xA9 passes as a continuation, so i reaches 3 and the text is well formed. A bare
        // continuation byte gives 0.
        const unsigned n = p[i] >= 0xF0            ? 4
                           : p[i] >= 0xE0          ? 3
                           : p[i] >= 0xC0          ? 2
                           : (p[i] & 0xC0) == 0x80 ? 0
                                                   : 1;
        // A sequence that runs past the end of the text fails, as does a stray continuation byte.
        if (n == 0 || i + n > length)
            return false;
        for (unsigned k = 1; k < n; k++)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

// The cursor stays within the text, and on a character boundary while the text is well formed
// (a text set from outside may be anything; typing keeps well-formed text well formed).
void Check(TTextEdit& e)
{
    const str text = e.GetText();
    const unsigned cursor = e.GetCursor();
    if (cursor > text.length())
        abort();
    // A cursor equal to the length, at the end of the text, is allowed. Only a cursor that points
    // at a continuation byte inside well-formed text aborts.
    if (WellFormed(text) && cursor < text.length() &&
        (static_cast<unsigned char>(text.c_str()[cursor]) & 0xC0) == 0x80)
        abort();
}

void RunEdits(Input& in)
{
    // The reader is set for all text edits together, so it is installed before any paste and
    // removed again at the end.
    TTextEdit::SetClipboardReader(&Clip);
    // plain is 8-bit with a password and a length of 8. wide is UTF-8, ignores q and é, and has a
    // length of 12.
    Style plainStyle(false, true, "", 8);
    Style wideStyle(true, false, "q\xC3\xA9", 12);
    TTextEdit plain, wide;
    plain.Init(plainStyle);
    wide.Init(wideStyle);
    for (int step = 0; step < 400 && in.More(); step++)
    {
        const uint8_t op = in.Byte();
        // The low bit picks the edit and the rest picks the operation. For example, op 0x0B is
        // odd, so it goes to wide, and (11 >> 1) % 6 = 5 makes it a paste. Cases 0 and 1 both
        // type, so typing is twice as likely as any other operation.
        TTextEdit& e = (op & 1) ? wide : plain;
        switch ((op >> 1) % 6)
        {
        case 0:
        case 1:
        {
            // One to four raw bytes are typed as one character, and they need not be well-formed
            // UTF-8.
            const std::string ch = in.Bytes(1 + in.Byte() % 4);
            e.OnUTF8Char(str(ch.data(), (unsigned long)ch.size()));
            break;
        }
        case 2: e.OnChar(char(in.Byte())); break;
        case 3: e.OnKeyDown(char(in.Byte()), in.Byte() & 15); break;
        case 4:
        {
            // Up to 23 arbitrary bytes; text set this way may be malformed, which Check tolerates.
            const std::string t = in.Bytes(in.Byte() % 24);
            e.SetText(str(t.data(), (unsigned long)t.size()));
            break;
        }
        case 5:
            // gClip is set before the key, so anything that reads the clipboard during this key
            // sees these bytes.
            gClip = in.Bytes(in.Byte() % 40);
            e.OnKeyDown('V', 2);
            break;
        }
        // Both edits are checked after every step, not only the one that was acted on.
        Check(plain);
        Check(wide);
    }
    TTextEdit::SetClipboardReader(nullptr);
}

struct Source : TParticleDataSource
{
    str GetName() const override { return str("src"); }
    unsigned GetWidth() const override { return 3; }
    void GetValue(const TParticleState&, float* out) const override { out[0] = out[1] = out[2] = 1; }
};

struct Quiet : TFailure
{
    void Failure(const char*, int, const char*) override {}
    void Status(const char*) override {}
};

void RunParticles(Input& in)
{
    Quiet quiet;
    TLuaParticleSystem::SetErrorHandler(&quiet);
    TLuaParticleSystem system;
    system.Allocate(2);
    system.Allocate(4);
    system.AddDataSource(new Source());
    // Six zeroed floats back the particle's members and outlive every Process call below.
    std::vector<float> members(6, 0);
    TParticleState particle;
    particle.mMembers = members.data();
    particle.mMemberCount = unsigned(members.size());
    particle.mAge = 1234;
    TParticleMachineState machine;
    machine.mSystem = &system;
    machine.Reset();

    std::vector<std::unique_ptr<TParticleFunction>> functions;
    // One function of each kind is made once per run and owned by the vector.
    for (TParticleFunction::TFactory f : {FAssignDynamicCreate,      FAgeDynamicCreate,
                                          FTimeScaleDynamicCreate,   FExpireDynamicCreate,
                                          FVecDynamicCreate,         FAddDynamicCreate,
                                          FSubDynamicCreate,         FMulDynamicCreate,
                                          FDivDynamicCreate,         FUnmDynamicCreate,
                                          FDistanceDynamicCreate,    FLtDynamicCreate,
                                          FLeDynamicCreate,          FVIndexDynamicCreate,
                                          FIndexDynamicCreate,       FNewIndexDynamicCreate,
                                          FRangeDynamicCreate,       FPickDynamicCreate,
                                          F2dRadiusDynamicCreate,    F2dRotationDynamicCreate,
                                          FAlphaDynamicCreate,       FFadeDynamicCreate,
                                          FDebugDynamicCreate,       FOpenCycleDynamicCreate,
                                          FClosedCycleDynamicCreate, FGetParticleParamDynamicCreate})
        functions.emplace_back(f());

    for (int step = 0; step < 600 && in.More(); step++)
    {
        const uint8_t op = in.Byte();
        // Bytes 0 to 95 push one to four values, with width 1 + op % 4 (op 7 pushes 4). Bytes 96
        // to 103 reset the machine. Any larger byte runs a function chosen by the next byte, with
        // an instruction argument from 0 to 6.
        if (op < 96)
        {
            float v[4];
            const int w = 1 + op % 4;
            for (int i = 0; i < w; i++)
                v[i] = in.Float();
            machine.Push(v, w);
        }
        else if (op < 104)
        {
            machine.Reset();
        }
        else
        {
            TParticleFunction& f = *functions[in.Byte() % functions.size()];
            machine.BeginInstruction(in.Byte() % 7);
            f.Process(particle, machine);
        }
        // The slots in use must never exceed the machine's fixed slot count.
        if (machine.mSlotsInUse > unsigned(TParticleMachineState::kSlots))
            abort();
    }
    // The handler is cleared before quiet goes out of scope.
    TLuaParticleSystem::SetErrorHandler(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The framework core as the start-up makes it: the text edits lay their text out.
    static qftest::TRecordingCore core(640, 480);
    Input in(data, size);
    // The low bit of the first byte chooses which harness consumes the rest of the input.
    if (in.Byte() & 1)
        RunParticles(in);
    else
        RunEdits(in);
    return 0;
}
