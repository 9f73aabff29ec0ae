// A companion the world draws with a run but that takes no part in it: the ghost of the planet's
// best run (replay/GhostRunner.h). It is a child of the world, beneath the ladder and the models,
// placed in map coordinates (the world hands it every camera move), and it hears when a run has
// been set up and when each of its steps has been simulated. Nothing of the run reads it back:
// it draws no random number, touches no model and records nothing.
#pragma once

#include "engine/nodes/Node.h"

class GameWorld;

class RunGhost : public eng::Node {
public:
    // A new run is set up (its dog at the start, the camera placed); no step has run yet.
    virtual void ghostRunStarted(GameWorld& world) = 0;
    // A step of the run has been simulated (GameWorld::getRunStep() counts it already).
    virtual void ghostStepped(GameWorld& world) = 0;
    // The camera now shows map height y at the bottom of the screen.
    virtual void ghostCameraMoved(float y) { setPositionY(-y); }
};
