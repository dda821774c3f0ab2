// The saved files' words: the paragraphs of the notice and the lines on the standard error, from
// the string table and the keys of the causes' rows (savedstatecauses.h).
#include <algorithm>
#include <cstring>
#include <iterator>

#include "foundation/debug.h"
#include "foundation/file.h"
#include "foundation/savedstatecauses.h"
#include "foundation/savedstaterun.h"
#include "foundation/stringtable.h"

namespace
{
// The keys of the kinds' own sentences: what happened to a damaged file, and what the files of
// an unreadable or unwritable cause are left as.
const char* const kKindKeys[] = {
    "savedrestored",
    "savedtoolargerestored",
    "savedrestorednotreplaced",
    "savedrestorednotputback",
    "savedlost",
    "savedtoolarge",
    "savedbackupkept",
    "savedbackuplost",
    "savednotkeptrestored",
    "savednotkept",
    "savedbackupnotkept",
    "savedunreadablekept",
    "savedheldforbackup",
    "savedunwritablelost",
    "savedunwritablenotyet",
    "savedunwritablesome",
};
}  // namespace

std::vector<const char*> SavedStateWordKeys()
{
    std::vector<const char*> keys(std::begin(kKindKeys), std::end(kKindKeys));
    for (const TSavedStateCause& row : SavedStateCauses())
        for (const char* key : {row.words, row.mend})
            if (key && std::find_if(keys.begin(), keys.end(),
                                    [key](const char* k) { return std::strcmp(k, key) == 0; }) == keys.end())
                keys.push_back(key);
    return keys;
}

namespace
{
// The words of a key with the arguments every key takes (savedstatecauses.h).
class TWords
{
public:
    TWords(TStringTable& table, const TSavedStateReport& r, const str& names, const str& label)
        : mTable(table)
    {
        const std::string copy = r.mKind == kNewsLost || r.mKind == kNewsRestored ? r.mDamagedCopy : r.mPath;
        mArgs = {str(FolderOf(r.mPath).c_str()),
                 names,
                 str(r.mOwner.c_str()),
                 str(r.mUser.c_str()),
                 str(r.mError ? std::strerror(r.mError) : ""),
                 label,
                 str(FileNameOf(copy).c_str()),
                 str(FileNameOf(r.mBackupCopy).c_str())};
    }
    str operator()(const char* key)
    {
        return mTable.GetString(str(key), static_cast<unsigned>(mArgs.size()), mArgs.data());
    }
    // The same key of another file as the player knows it.
    str Of(const char* key, const str& label)
    {
        std::vector<str> args = mArgs;
        args[5] = label;
        return mTable.GetString(str(key), static_cast<unsigned>(args.size()), args.data());
    }

private:
    TStringTable& mTable;
    std::vector<str> mArgs;
};

// The files of one cause (in one folder, by one owner, met with one errno) told together.
struct TGroup
{
    const TSavedStateReport* first = nullptr;
    std::vector<const TSavedStateReport*> reports;
    std::vector<std::string> names;
    std::vector<str> heldForTheirBackup;  // files not saved for their unreadable backup's sake
};

bool Alike(const TSavedStateReport& a, const TSavedStateReport& b)
{
    const TSavedStateCause& rowA = SavedStateCauseOf(a.mCause);
    const TSavedStateCause& rowB = SavedStateCauseOf(b.mCause);
    return a.mKind == b.mKind && !rowA.perFile && std::strcmp(rowA.words, rowB.words) == 0 &&
           a.mOwner == b.mOwner && a.mError == b.mError && FolderOf(a.mPath) == FolderOf(b.mPath);
}

str Listed(const std::vector<std::string>& names)
{
    std::string listed;
    for (const std::string& name : names)
        listed += (listed.empty() ? "" : ", ") + name;
    return str(listed.c_str());
}

str Joined(std::initializer_list<str> sentences)
{
    str text;
    for (const str& s : sentences)
        if (!s.empty())
            text += (text.empty() ? str() : str(" ")) + s;
    return text;
}

// A damaged file's paragraph: restored, lost, or not kept aside.
str DamagedParagraph(TWords& words, const TSavedStateReport& r)
{
    const TSavedStateCause& row = SavedStateCauseOf(r.mCause);
    switch (r.mKind)
    {
    case kNewsRestored:
        if (r.mNotReplaced)
            return words(r.mDamagedCopy.empty() ? "savedrestorednotputback" : "savedrestorednotreplaced");
        return words(r.mTooLarge ? "savedtoolargerestored" : "savedrestored");
    case kNewsLost:
        if (r.mMissingBesideDamagedBackup)
            return words("savedbackuplost");
        return Joined({words(r.mTooLarge ? "savedtoolarge" : "savedlost"),
                       r.mBackupCopy.empty() ? str() : words("savedbackupkept")});
    case kNewsNotKept:
        return Joined({words(r.mMissingBesideDamagedBackup ? "savedbackupnotkept"
                             : r.mRestored                 ? "savednotkeptrestored"
                                                           : "savednotkept"),
                       words(row.words), row.mend ? words(row.mend) : str()});
    default: break;
    }
    // A cause told a file at a time (a folder in its place): its words say it all.
    return Joined({words(row.words), row.mend ? words(row.mend) : str()});
}

// The paragraph of the files of one unreadable or unwritable cause.
str GroupParagraph(TStringTable& table, const TGroup& group, const str& label)
{
    const TSavedStateReport& r = *group.first;
    const TSavedStateCause& row = SavedStateCauseOf(r.mCause);
    TWords words(table, r, Listed(group.names), label);
    str text = words(row.words);
    if (r.mKind == kNewsUnreadable)
    {
        text = Joined({text, words("savedunreadablekept")});
        for (const str& held : group.heldForTheirBackup)
            text = Joined({text, words.Of("savedheldforbackup", held)});
    }
    else
    {
        // What stays as it was: the last saved versions, of the files saved before.
        const size_t never = std::count_if(group.reports.begin(), group.reports.end(),
                                           [](const TSavedStateReport* g) { return g->mNeverSaved; });
        text = Joined({text, words(never == 0                      ? "savedunwritablelost"
                                   : never == group.reports.size() ? "savedunwritablenotyet"
                                                                   : "savedunwritablesome")});
    }
    return Joined({text, row.mend ? words(row.mend) : str()});
}
}  // namespace

std::vector<str> SavedStateParagraphs(const std::vector<TSavedStateReport>& reports, TStringTable& table,
                                      const std::function<str(const std::string& file)>& label)
{
    std::vector<str> paragraphs;
    std::vector<TGroup> unreadable, unwritable;
    for (const TSavedStateReport& r : reports)
    {
        const bool grouped = (r.mKind == kNewsUnreadable || r.mKind == kNewsUnwritable) &&
                             !SavedStateCauseOf(r.mCause).perFile;
        if (!grouped)
        {
            TWords words(table, r, str(r.mFile.c_str()), label(r.mFile));
            paragraphs.push_back(DamagedParagraph(words, r));
            continue;
        }
        std::vector<TGroup>& groups = r.mKind == kNewsUnreadable ? unreadable : unwritable;
        auto group =
            std::find_if(groups.begin(), groups.end(), [&r](const TGroup& g) { return Alike(*g.first, r); });
        if (group == groups.end())
        {
            groups.push_back(TGroup());
            group = groups.end() - 1;
            group->first = &r;
        }
        const std::string name = FileNameOf(r.mPath);
        // A file that could not be read is named as often as it was met; one a save cannot
        // replace, once.
        if (r.mKind == kNewsUnreadable ||
            std::find(group->names.begin(), group->names.end(), name) == group->names.end())
        {
            group->names.push_back(name);
            group->reports.push_back(&r);
        }
        // The file is left alone for its backup's sake: it is not saved either.
        if (r.mKind == kNewsUnreadable && r.mFileLeftAlone && name != r.mFile)
            group->heldForTheirBackup.push_back(label(r.mFile));
    }
    for (const std::vector<TGroup>* groups : {&unreadable, &unwritable})
        for (const TGroup& g : *groups)
            paragraphs.push_back(GroupParagraph(table, g, label(g.first->mFile)));
    return paragraphs;
}

void SetSavedStateWords(TStringTable* words)
{
    TLockedRun run;
    run->mWords = words;
}

void TellSavedState(const std::string& head, const TSavedStateReport& report)
{
    TStringTable* words;
    {
        TLockedRun run;
        words = run->mWords;
    }
    std::string line = head + " (" + std::strerror(report.mError) + ")";
    // A table without the saved files' words (a tool's, a test's) leaves the line without them.
    if (words && words->HasLabel(str(SavedStateCauseOf(report.mCause).words)))
    {
        // The file as the line names it: its path.
        const std::string folder = FolderOf(report.mPath);
        const std::vector<str> told = SavedStateParagraphs({report}, *words,
                                                           [&folder](const std::string& file)
                                                           { return str((folder + "/" + file).c_str()); });
        if (!told.empty())
            line += std::string(": ") + told[0].c_str();
    }
    WriteDbg("%s", line.c_str());
}
