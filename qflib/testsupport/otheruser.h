// Steps run as the player of a save folder that holds another user's files, for every module's
// tests (it needs nothing of the framework). Permissions only stop a user who is not root, and
// tests run as root in CI: there the player is user and group 65534 (nobody), and the files the
// player must not read are root's; a test run by anyone else is the player itself, and such a
// file is its own with no permissions at all. Steps run in a child process of their own, with
// mounts of their own where the test may make them, come with it.
#pragma once

#include <functional>
#include <string>

// Hands the paths to the player (to 65534 when the tests run as root; nothing to do otherwise).
void HandToPlayer(const std::string& path);
// Makes a file the player cannot open: root's and 0600 when the tests run as root, else mode 000.
void ShutFromPlayer(const std::string& path);
// The numeric user id the player runs as.
unsigned int PlayerUserId();
// Runs the steps in a child process and waits for it; the child's exit status is the steps'
// result, and -1 when the child did not end by itself. Output is flushed before the child ends.
int RunInChild(const std::function<int()>& steps);
// What RunWithOwnMounts returns where this process may not make mounts of its own.
constexpr int kNoMounts = 77;
// Runs the steps in a child process with mounts of its own (a mount namespace whose mounts
// reach no other process), which go with it; its exit status is the steps' result, kNoMounts
// where this process may not make mounts (it needs CAP_SYS_ADMIN, as root has), -1 when it did
// not end by itself.
int RunWithOwnMounts(const std::function<int()>& steps);
// Runs the steps in a child process as the player and waits for it; the child's exit status
// is the steps' result (0 when they went well), and -1 when the child did not end by itself.
// Output is flushed before the child ends.
int RunAsPlayer(const std::function<int()>& steps);
// The folder to make the scratch folders handed to the player in: null (the usual $TMPDIR, or
// /tmp) where the player can reach it, else /tmp. A tree checked out where only its owner may
// enter (a private temporary folder) holds the tests' $TMPDIR out of the player's reach.
const char* PlayerScratchBase();
