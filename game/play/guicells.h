// The cells of the image map "gui" that the play screen's panels show (the map is drawn by
// tools/guiart, which lists every cell).
#pragma once

namespace Game::GuiCells
{

constexpr int kSizePanel = 35;  // the level status while the goal is a size
// The progress bar's fill and back, each a left end, a middle that is stretched, a right end.
constexpr int kProgressFillLeft = 36, kProgressFillMiddle = 37, kProgressFillRight = 38;
constexpr int kProgressBackLeft = 39, kProgressBackMiddle = 40, kProgressBackRight = 41;
constexpr int kEatenFrame = 42;      // the frame of the eaten display
constexpr int kSpecialsPanel = 44;   // the level status while the goal is special entities
constexpr int kTimerPanel = 45;      // the timer display showing the time left
constexpr int kNameOnlyPanel = 46;   // the timer display of a level without a time limit

}  // namespace Game::GuiCells
