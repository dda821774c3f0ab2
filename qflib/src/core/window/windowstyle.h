// TWindowStyle: a read-only view of the description a window is built from (the script table
// of the window, then its default style chain). The window core reads it through these typed
// getters only; the script bridge provides the implementation.
#pragma once

#include <memory>

#include "foundation/color.h"
#include "foundation/str.h"

class TLuaFunction;  // a script function handle of the bridge; the window core only passes it on

// A list held under a key of a style (a button's images, a text's font). Entries count from 1;
// each getter gives the default for a missing entry.
class TStyleList
{
public:
    virtual ~TStyleList() {}
    // The entry as text ("" for an entry that is neither text nor a number).
    virtual str GetString(int index, const str& defaultValue) const = 0;
    // The entry as a number (0 for an entry that is not one).
    virtual double GetNumber(int index, double defaultValue) const = 0;
    // The entry as a colour {r, g, b, a}, each missing channel the default's; an entry that is
    // not a list gives the default.
    virtual TColor GetColor(int index, const TColor& defaultValue) const = 0;
};

class TWindowStyle
{
public:
    virtual ~TWindowStyle() {}
    // The value under the key, or the default when the key is absent.
    virtual double GetNumber(const str& key, double defaultValue) const = 0;
    virtual bool GetBool(const str& key, bool defaultValue) const = 0;
    virtual str GetString(const str& key, const str& defaultValue) const = 0;
    // The list under the key; null when the key holds no list.
    virtual std::unique_ptr<TStyleList> GetList(const str& /*key*/) const { return nullptr; }
    // A new handle, owned by the caller, on the value under the key (the caller checks that it
    // is a function); null when the key is absent or the style has no script behind it.
    virtual TLuaFunction* GetFunction(const str& /*key*/) const { return nullptr; }
};
