// The GUI library's singletons, held in one place: the paths, the string table, the fonts, the
// shapes, the frame timer, the egg timers, the input, the image maps, the animations and the
// manager; and the host the library's windows ask (wgui_host.h). The program's composition root
// owns one (a test owns its own); while it lives every accessor of those classes
// (Timer::instance() and the others) forwards to it. The owner makes them in the start-up's order
// and deletes them in the shut-down's order (the manager's destructor deletes the GUI's own). The
// debug file's deletion, the one step left of it, is a step of that order.
#pragma once

#include <functional>

#include "foundation/singletons.h"

namespace WGUI
{

class Pathnames;
class StringTable;
class Fonts;
class Shapes;
class Timer;
class EggTimers;
class Input;
class ImageMaps;
class AnimationDefs;
class Manager;
class Host;

class Context
{
public:
    Context();
    // Deletes what its owner left, the manager first (unnoted).
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The GUI's own, in the start-up's order: the paths, the string table, the fonts, the shapes,
    // the frame timer, the egg timers, the input, the image maps and the animations.
    void makeOwn();
    // In the manager's order: the frame timer (unless afterTimer), the fonts, the image maps, the
    // animations, the egg timers, the string table, the shapes, the input, then between (the
    // game's sound groups, when given), the debug file and the paths.
    void deleteOwn(bool afterTimer, const std::function<void()>& between);

    // First: the others' destructors may still look up through this context.
    TCurrentContext<Context> current;
    TSingletonSlot<Pathnames> pathnames;
    TSingletonSlot<StringTable> strings;
    TSingletonSlot<Fonts> fonts;
    TSingletonSlot<Shapes> shapes;
    TSingletonSlot<Timer> timer;
    TSingletonSlot<EggTimers> eggTimers;
    TSingletonSlot<Input> input;
    TSingletonSlot<ImageMaps> imageMaps;
    TSingletonSlot<AnimationDefs> animations;
    THandedSlot<Manager> manager;
    // What host() answers: the manager while it lives (it puts back the one it found when it
    // goes), or a test's plain host. The program has none before its manager.
    Host* host = nullptr;
};

// Only deletion remains of the debug file: a step of Context::deleteOwn, noted in the shut-down's
// order.
class DebugFile
{
public:
    static void deleteInstance();
};

}  // namespace WGUI
