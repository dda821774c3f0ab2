// The program's own switches: which arguments ask for help or the version (the rest belong to
// the platform's command-line reading), and the answer written whole or reported as failed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/platformdata.h"
#include "commandline.h"

using namespace Game::Frontend;

namespace
{

// One row of the table: the arguments that follow the program name, and the request they must
// produce.
struct ArgsCase
{
    std::vector<const char*> args;  // after the program name
    InfoRequest want;
};

class InfoRequests : public ::testing::TestWithParam<ArgsCase>
{
};

// The program name is put in front so that the first argument is never read as a switch, and the
// count passed includes it: the case {"-h"} becomes an argc of 2.
TEST_P(InfoRequests, OnlyTheExactSwitchesAnswer)
{
    std::vector<const char*> argv{"wombixomnivora"};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    EXPECT_EQ(FindInfoRequest(int(argv.size()), argv.data()), GetParam().want);
}

// Only "--help", "-h" and "--version", matched exactly, are requests. Near misses, a change of
// case and a value that merely contains "--help" all leave kNone. A platform switch placed before
// a real request does not hide it. When two requests appear, the earlier one wins.
INSTANTIATE_TEST_SUITE_P(
    Arguments, InfoRequests,
    ::testing::Values(ArgsCase{{}, InfoRequest::kNone}, ArgsCase{{"--help"}, InfoRequest::kHelp},
                      ArgsCase{{"-h"}, InfoRequest::kHelp}, ArgsCase{{"--version"}, InfoRequest::kVersion},
                      // the platform's switches and anything else start the game
                      ArgsCase{{"--stringtest"}, InfoRequest::kNone},
                      ArgsCase{{"-url=http://example.org/"}, InfoRequest::kNone},
                      ArgsCase{{"-url=--help"}, InfoRequest::kNone},
                      ArgsCase{{"--helpme", "-help", "--Version", "-v", "-hh"}, InfoRequest::kNone},
                      ArgsCase{{"--stringtest", "--help"}, InfoRequest::kHelp},
                      ArgsCase{{"-url=", "--version"}, InfoRequest::kVersion},
                      // the first one decides
                      ArgsCase{{"--version", "--help"}, InfoRequest::kVersion},
                      ArgsCase{{"-h", "--version"}, InfoRequest::kHelp}));

// An argc of 0 with a null argv must give kNone, so argv is read only as far as argc allows. An
// argc of 1 holds just the program name.
TEST(InfoRequestAnswer, NoArgumentsAtAllStartTheGame)
{
    EXPECT_EQ(FindInfoRequest(0, nullptr), InfoRequest::kNone);
    const char* onlyName[] = {"wombixomnivora", nullptr};
    EXPECT_EQ(FindInfoRequest(1, onlyName), InfoRequest::kNone);
}

TEST(InfoRequestAnswer, VersionIsTheProgramsOwn)
{
    EXPECT_EQ(VersionText(),
              std::string(TPlatformData::kProductName) + " " + TPlatformData::kProductVersion + "\n");
}

// Only the last part of the started path may appear in the usage line, and a null name still
// yields the same name. rfind(text, 0) == 0 is a starts-with test.
TEST(InfoRequestAnswer, HelpNamesTheProgramAsStartedWithoutItsFolder)
{
    const std::string help = HelpText("/usr/games/wombixomnivora");
    EXPECT_EQ(help.rfind("Usage: wombixomnivora [-url=ADDRESS] [--stringtest]\n", 0), 0u) << help;
    EXPECT_EQ(HelpText(nullptr).rfind("Usage: wombixomnivora ", 0), 0u);
    EXPECT_EQ(help.back(), '\n');
}

// Both answers go to one temporary file, and the position after them must equal the sum of both
// texts' lengths, so each text is written exactly once and whole. /dev/full opens but fails every
// write, which must give 1. kNone is no request and gives -1.
TEST(InfoRequestAnswer, WrittenWholeIsZeroAndAFullOutputIsOne)
{
    std::FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(AnswerInfoRequest(InfoRequest::kVersion, "wombixomnivora", sink), 0);
    EXPECT_EQ(AnswerInfoRequest(InfoRequest::kHelp, "wombixomnivora", sink), 0);
    const long size = std::ftell(sink);
    EXPECT_EQ(size_t(size), VersionText().size() + HelpText("wombixomnivora").size());
    std::fclose(sink);

    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(AnswerInfoRequest(InfoRequest::kHelp, "wombixomnivora", full), 1);
    std::fclose(full);

    EXPECT_EQ(AnswerInfoRequest(InfoRequest::kNone, "wombixomnivora", stdout), -1);
}

}  // namespace
