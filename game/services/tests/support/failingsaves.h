// Saves that fail as on a full disk, for as long as the object lives: every disk write puts
// nothing and sets ENOSPC. It also keeps the debug log of that time, from which the lines that
// reported the lost saves, and the files they name (in order), can be read.
#pragma once

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/debug.h"
#include "foundation/file.h"

namespace Game::servicestest
{

class FailingSaves
{
public:
    FailingSaves()
    {
        // Kept as written: the debug writer ends each line itself, so a line end inside a
        // message would show as a blank line after it.
        qfSetDbgSink([this](const char* line) { log.push_back(line); });
        TDiskFileData::SetWriteFunction(
            [](const void*, size_t, FILE*) -> size_t
            {
                errno = ENOSPC;
                return 0;
            });
    }
    ~FailingSaves()
    {
        TDiskFileData::SetWriteFunction(nullptr);
        qfSetDbgSink(TDbgSink());
    }
    FailingSaves(const FailingSaves&) = delete;
    FailingSaves& operator=(const FailingSaves&) = delete;

    // The file names (without folder) whose saves failed, in the order they were tried, read
    // from the lines that reported them ("... could not be saved: <cause> (<step> <path>)").
    std::vector<std::string> files() const
    {
        std::vector<std::string> out;
        for (const std::string& line : reports())
        {
            const size_t open = line.rfind(" (");
            if (open == std::string::npos || line.back() != ')')
                continue;
            const std::string where = line.substr(open + 2, line.size() - open - 3);
            out.push_back(where.substr(where.find_last_of("/:") + 1));
        }
        return out;
    }
    // The lines that told of a lost save ("The ... could not be saved: <cause>"), in order.
    std::vector<std::string> reports() const
    {
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.find("could not be saved") != std::string::npos)
                out.push_back(line);
        return out;
    }

    std::vector<std::string> log;  // each line as the program wrote it
};

}  // namespace Game::servicestest
