// A row of the profile list: a button showing one profile name as plain centred text, with a
// thin frame for the pointer-over and pressed states instead of a skinned picture.
#pragma once

#include "foundation/str.h"
#include "wgui_button.h"

namespace Game
{

class PlayerNameButton : public WGUI::Button
{
public:
    PlayerNameButton() = default;
    ~PlayerNameButton() override = default;

    // The shown name (markup: the screen that makes the row shows a name through it).
    void setText(str t) { text = t; }
    str getText() const { return text; }
    // The width the name is drawn in at its full size: the row inside its frame.
    int getRoom() const { return getPixWidth() - 2 * kInset; }

    void draw() override;

private:
    static constexpr int kInset = 3;
    str text;
};

}  // namespace Game
