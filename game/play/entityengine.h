// The entities of one level: owns them, steps them once a frame (update, re-partition, pair
// tests with both reactions, deletion of the marked ones), answers the controllers' spatial
// queries and draws them with the goo on top.
#pragma once

#include <vector>

#include "partition.h"
#include "wgui_vector2d.h"

namespace WGUI
{
class Window;
}

namespace Game
{

class Entity;
class EntityControllerBase;
class GameWindowBase;
class PlayWindowBase;

class EntityEngine
{
public:
    static constexpr int kNumLayers = 6;

    // The play screen makes its engine with its window and its two interfaces, which the engine
    // hands to every entity it takes; without them (a bare window) its entities reach no level.
    explicit EntityEngine(WGUI::Window* window, GameWindowBase* game = nullptr, PlayWindowBase* play = nullptr);
    ~EntityEngine();
    EntityEngine(const EntityEngine&) = delete;
    EntityEngine& operator=(const EntityEngine&) = delete;

    // Six layers over a level centred on the origin. Sizes that are not positive finite
    // numbers, or that would make a layer too large, make no layers (logged); false then.
    bool createPartionLayers(double width, double height);
    // The engine owns the entity from now on and gives it the play screen; null is ignored.
    void addEntity(Entity* e);
    void update();
    void draw();

    int getNumEntities() const { return static_cast<int>(entities.size()); }
    // Counts the steps, the additions and the layer set-ups. While it stays the same, nothing a
    // search reads has changed: the entities only move, grow, get eaten or go within a step.
    unsigned long long getChangeCount() const { return changeCount; }
    bool smallerEqualEntityExists(Entity* e);
    Entity* getClosestEntity(EntityControllerBase* controller, double distance);
    // minArea takes no part in the selection.
    Entity* getClosestEntityWithArea(EntityControllerBase* controller, double distance, double minArea,
                                     double maxArea);
    Entity* intersectFuture(EntityControllerBase* controller, double time);
    WGUI::Window* getWindow() { return window; }
    GameWindowBase* getGameWindow() { return game; }

    const std::vector<Entity*>& getEntities() const { return entities; }
    const std::vector<PartitionLayer*>& getLayers() const { return layers; }

    // Most probes intersectFuture makes per call.
    static constexpr int kMaxFutureProbes = 1000;

private:
    Entity* getGoo();

    WGUI::Window* window;
    GameWindowBase* game;
    PlayWindowBase* play;
    std::vector<Entity*> entities;        // owned, in the order of adding
    std::vector<PartitionLayer*> layers;  // owned, coarsest first
    PartitionKinds kinds;                 // the kind numbers of all the layers
    std::vector<Entity*> marked;          // the entities the layers let go in this update
    std::vector<Entity*> gone;            // the entities this update deletes, in the list's order
    // What the partition reads of the entities of this update's walk, in its order.
    std::vector<PartitionPlacement> walked;
    unsigned long long changeCount = 0;
};

}  // namespace Game
