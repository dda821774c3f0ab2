#include "pipewatch.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>

bool FinishesWithoutBlocking(const std::function<void()>& step, const std::vector<std::string>& pipes)
{
    std::future<void> done = std::async(std::launch::async, step);
    if (done.wait_for(std::chrono::seconds(30)) == std::future_status::ready)
    {
        done.get();
        return true;
    }
    // Opening a pipe for reading and writing at once never blocks, and it gives a reader that
    // waits for a writer (or a writer that waits for a reader) its partner.
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        for (const std::string& pipe : pipes)
        {
            const int fd = open(pipe.c_str(), O_RDWR | O_NONBLOCK);
            if (fd >= 0)
                close(fd);
        }
    done.get();
    return false;
}
