// Shared fixture of the services tests: a fresh scratch folder (scratchdir.h) behind "user:" for
// every test, helpers to write and read files in it, the framework core, and the GUI's and the
// services' contexts. A
// test writes the saved files it starts with, then starts up (StartUp: the GUI's own singletons and
// the services, in the start-up's order, reading those files, as the game's start-up does) before
// it looks anything up; the fixture shuts them down in the shut-down's order after it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/str.h"
#include "services/eatenentities.h"
#include "services/gamecontext.h"
#include "recordingcore.h"
#include "testgui.h"

namespace Game::servicestest
{

class ServicesTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The program's start on the files in the user folder now: the GUI's own singletons, then the
    // services (GameServices::startUp, without a GUI manager).
    void StartUp();
    // The services' shut-down, then the GUI's own with the sound groups at their point, in the
    // order the GUI manager deletes them. What was not made is only noted.
    void ShutDown();
    // Shut down and started again on the files in place now: the next run of the game.
    void Restart();

    // Host path of a file in the temporary user folder.
    std::string UserPath(const std::string& name) const;
    void WriteUserFile(const std::string& name, const std::string& text) const;
    // The file's bytes; empty when it does not exist.
    std::string ReadUserFile(const std::string& name) const;
    bool UserFileExists(const std::string& name) const;

    std::string mUserDir;
    // The framework core as the program's platform makes it before the game (a renderer on the
    // recording display handler, then the text layer, which the GUI's fonts stand on), then the
    // GUI's and the game services' singletons of this test.
    qftest::TRecordingCore core{640, 480};
    wguitest::TestGui guiContext;
    GameContext servicesContext;
};

// Two edible kinds without pictures, "apple" and "bug": what the saved eaten totals are kept for.
class NamedKind : public EntityKind
{
public:
    explicit NamedKind(const char* name) : name(name) {}
    str getKindName() const override { return name; }
    bool isEdibleByGoo() const override { return true; }
    WGUI::ImageMap* getKindImageMap() const override { return nullptr; }
    int getKindCell() const override { return -1; }
    WGUI::AnimationDef* getKindAnimationDef() const override { return nullptr; }
    str name;
};

class AppleAndBug : public EntityKinds
{
public:
    void getKinds(std::vector<EntityKind*>& out) const override
    {
        out.push_back(const_cast<NamedKind*>(&apple));
        out.push_back(const_cast<NamedKind*>(&bug));
    }
    NamedKind apple{"apple"}, bug{"bug"};
};

// Points "user:" at a host folder ("" for none), forgetting where user names led before.
void UseUserDir(const std::string& path);

}  // namespace Game::servicestest
