// Where the content tests find the game's files: the source assets folder ($QF_SOURCE_DIR/assets/)
// and the built one ($QF_BINARY_DIR/assets/), reading a file whole, and the two records the
// level generator keeps beside the levels: the campaign plan and the autopilot's recorded runs.
// Shared by the content checks and the content play tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace contenttest
{

inline std::string SourceAssets()
{
    const char* dir = std::getenv("QF_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/assets/";
}

inline std::string BuiltAssets()
{
    const char* dir = std::getenv("QF_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/assets/";
}

// The tile a level's own light sheet draws one of its tiles from: the name before its "@" (the
// tile "road@city5" is the road, drawn in the light of city5).
inline std::string BaseTile(const std::string& tile)
{
    return tile.substr(0, tile.find('@'));
}

// The file's bytes; false when it cannot be opened.
inline bool ReadFile(const std::filesystem::path& path, std::string* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    *out = ss.str();
    return true;
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path)
{
    std::string text;
    ReadFile(path, &text);
    return text;
}

// What the campaign plan (assets/tests/campaign.txt, written by tools/levelgen from its design
// table) says of a level: its world, and the fewest edible things that may be on screen through
// its first 30 s (six, or fewer where scarcity is the level's idea).
struct PlanRow
{
    std::string world;
    int foodFloor = 6;
    int order = 0;  // the line's place in the plan: the order of play
    // The kinds that carry the level's idea: they are to be on screen within its first 10 s.
    std::vector<std::string> idea;
    // The level's idea is one kind of food (it may make most of what is on screen).
    bool oneKind = false;
    // The level's idea lays still food out over the field (a laid table, a patch to clear).
    bool laid = false;
};

// The name=value words left on a line of the plan (words without "=" are skipped).
inline std::vector<std::pair<std::string, std::string>> NameValues(std::istream& words)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::string word;
    while (words >> word)
    {
        const size_t eq = word.find('=');
        if (eq != std::string::npos)
            out.emplace_back(word.substr(0, eq), word.substr(eq + 1));
    }
    return out;
}

inline std::map<std::string, PlanRow> ReadPlan()
{
    std::map<std::string, PlanRow> plan;
    std::istringstream in(ReadText(SourceAssets() + "tests/campaign.txt"));
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string tag, file;
        if (!(words >> tag >> file) || tag != "level")
            continue;
        PlanRow row;
        row.order = static_cast<int>(plan.size());
        for (const auto& [name, value] : NameValues(words))
        {
            if (name == "world")
                row.world = value;
            else if (name == "food")
                row.foodFloor = std::atoi(value.c_str());
            else if (name == "idea")
            {
                std::istringstream kinds(value);
                std::string kind;
                while (std::getline(kinds, kind, ','))
                    if (!kind.empty())
                        row.idea.push_back(kind);
            }
            else if (name == "onekind")
                row.oneKind = value == "1";
            else if (name == "laid")
                row.laid = value == "1";
        }
        plan[file] = row;
    }
    return plan;
}

// The plan's families: each other look of a kind (a wood pigeon, a blue car) to the kind it is a
// look of. What a player is offered is measured by family, so that a flock of pigeons in three
// plumages still counts as one kind of food.
inline std::map<std::string, std::string> ReadFamilies()
{
    std::map<std::string, std::string> family;
    std::istringstream in(ReadText(SourceAssets() + "tests/campaign.txt"));
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string tag;
        if (!(words >> tag) || tag != "family")
            continue;
        for (const auto& [look, kind] : NameValues(words))
            if (!look.empty() && !kind.empty())
                family[look] = kind;
    }
    return family;
}

// The kind a measure counts: the family of an other look, else the kind itself.
inline std::string FamilyOf(const std::map<std::string, std::string>& families, const std::string& kind)
{
    const auto f = families.find(kind);
    return f == families.end() ? kind : f->second;
}

// The recorded runs of each timed level (assets/tests/autopilot_runs.txt, the lines the content
// play test prints with QF_MEDAL_RUNS set), one figure a run for the lines of one tag: "runs"
// run i's time in seconds, negative for a run that was lost; "tally" the kinds in its victory
// tally; "mix" the share of the most common edible kind on screen through its first 20 s, "peak"
// the largest such share in one 5 s quarter of them, "at20" the share on the frame at 20 s;
// "first" the edible things on screen one second in;
// "idea" 1 when the kinds of the level's idea were all on screen by 10 s. The profiles that play
// as people keep their runs' times in lines of their own: "newcomer" in
// assets/tests/newcomer_runs.txt, "practised" in assets/tests/practised_runs.txt.
inline std::map<std::string, std::vector<double>>
ReadRecordedFigures(const std::string& wanted, const std::string& file = "tests/autopilot_runs.txt")
{
    std::map<std::string, std::vector<double>> runs;
    std::istringstream in(ReadText(SourceAssets() + file));
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string tag, file, t;
        if (!(words >> tag >> file) || tag != wanted)
            continue;
        std::vector<double>& times = runs[file];
        while (words >> t)
            times.push_back(t == "-" ? -1.0 : std::strtod(t.c_str(), nullptr));
    }
    return runs;
}

inline std::map<std::string, std::vector<double>> ReadRecordedRuns()
{
    return ReadRecordedFigures("runs");
}

// A person's recorded runs: tag "newcomer" or "practised".
inline std::map<std::string, std::vector<double>> ReadPersonRuns(const std::string& tag)
{
    return ReadRecordedFigures(tag, "tests/" + tag + "_runs.txt");
}

inline std::map<std::string, std::vector<double>> ReadNewcomerRuns()
{
    return ReadPersonRuns("newcomer");
}

inline std::map<std::string, std::vector<double>> ReadPractisedRuns()
{
    return ReadPersonRuns("practised");
}

// The run that is the median of the won runs (the upper middle), or -1 when none was won.
inline int MedianRun(const std::vector<double>& runs)
{
    std::vector<std::pair<double, int>> won;
    for (size_t i = 0; i < runs.size(); ++i)
        if (runs[i] >= 0)
            won.push_back({runs[i], static_cast<int>(i)});
    if (won.empty())
        return -1;
    std::sort(won.begin(), won.end());
    return won[won.size() / 2].second;
}

// The run at the nearest-rank q-quantile of the runs (q = 0.25: the 8th of 32, q = 0.5: the
// 16th), a lost run counting as slower than any finished one; -1 when that run was lost. With
// finishedOnly, of the finished runs alone.
inline int RankRun(const std::vector<double>& runs, double q, bool finishedOnly = false)
{
    std::vector<std::pair<double, int>> order;
    for (size_t i = 0; i < runs.size(); ++i)
        if (runs[i] >= 0 || !finishedOnly)
            order.push_back({runs[i] >= 0 ? runs[i] : 1e300, static_cast<int>(i)});
    if (order.empty())
        return -1;
    std::sort(order.begin(), order.end());
    const size_t k = static_cast<size_t>(std::ceil(q * static_cast<double>(order.size())));
    const auto& at = order[k > 0 ? k - 1 : 0];
    return at.first < 1e300 ? at.second : -1;
}

}  // namespace contenttest
