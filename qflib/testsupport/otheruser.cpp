/*
 * Gives test files to a second user and runs test steps in forked children, as that user or with
 * private mounts. When the effective user is root, that user is 65534 and files are chowned to it
 * or back to root; otherwise the current user stands for it, and a file is shut by clearing its
 * mode. Each Run helper goes through RunInChild.
 */
#include "otheruser.h"

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace
{
const uid_t kPlayer = 65534;

bool RunByRoot()
{
    return geteuid() == 0;
}
}  // namespace

void HandToPlayer(const std::string& path)
{
    if (RunByRoot() && chown(path.c_str(), kPlayer, kPlayer) != 0)
        std::perror(path.c_str());
}

void ShutFromPlayer(const std::string& path)
{
    if (RunByRoot())
    {
        if (chown(path.c_str(), 0, 0) != 0 || chmod(path.c_str(), 0600) != 0)
            std::perror(path.c_str());
    }
    else if (chmod(path.c_str(), 0) != 0)
        std::perror(path.c_str());
}

unsigned int PlayerUserId()
{
    return RunByRoot() ? kPlayer : geteuid();
}

int RunInChild(const std::function<int()>& steps)
{
    // Flushing before the fork keeps buffered output from being written twice, once by each
    // process.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0)
    {
        const int result = steps();
        std::fflush(stdout);
        std::fflush(stderr);
        // _exit skips the atexit handlers and static destructors that belong to the parent's copy,
        // so the flush just above is what gets the child's output out.
        _exit(result);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunWithOwnMounts(const std::function<int()>& steps)
{
    return RunInChild(
        [&steps]
        {
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return kNoMounts;
            return steps();
        });
}

int RunAsPlayer(const std::function<int()>& steps)
{
    return RunInChild(
        [&steps]
        {
            // setgroups must come before setgid and setuid, because after setuid the child is no
            // longer root and may not change its groups; 125 tells the parent that the steps never
            // ran.
            if (RunByRoot() && (setgroups(0, nullptr) != 0 || setgid(kPlayer) != 0 || setuid(kPlayer) != 0))
            {
                std::perror("taking the player's user");
                return 125;
            }
            return steps();
        });
}

const char* PlayerScratchBase()
{
    // The lambda runs once per process, and its probe forks a child as the player.
    static const char* const base = []() -> const char*
    {
        if (!RunByRoot())
            return nullptr;
        const char* tmp = std::getenv("TMPDIR");
        const char* usual = tmp && *tmp ? tmp : "/tmp";
        // Searching a folder needs search permission on every folder on its way.
        const bool reached = RunAsPlayer([usual] { return access(usual, X_OK) == 0 ? 0 : 1; }) == 0;
        return reached ? nullptr : "/tmp";
    }();
    return base;
}
