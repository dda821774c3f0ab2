// Reading the game's own XML files and their small helpers.
#include "services/xmlfile.h"

#include "wgui_paths.h"

namespace Game::services
{

XmlFile::XmlFile(const str& path)
{
    if (path.empty())
        return;
    document.ParseFile(path.c_str());
}

namespace
{

// The first element of a document node: declarations, doctypes and comments are childless
// nodes named "?...", "!...".
WGUI::XmlElement firstElement(TXmlNode& document)
{
    for (size_t i = 0; i < document.GetChildCount(); ++i)
    {
        TXmlNode* child = document.GetChildAt(i);
        const str name = child->GetName();
        if (name.empty() || name[0] == '?' || name[0] == '!')
            continue;
        WGUI::XmlElement root(child);
        root.resetIterateChildren();
        return root;
    }
    return WGUI::XmlElement();
}

}  // namespace

bool isWholeSavedFile(const char* data, size_t size, const char* root)
{
    if (!data || !root)
        return false;
    TXmlNode parsed;
    parsed.ParseString(data, size);
    if (!parsed.GetParseVerdict().IsWholeDocument())
        return false;
    WGUI::XmlElement first = firstElement(parsed);
    return first.isValid() && first.getName() == root;
}

XmlFile::XmlFile(const str& path, SavedState, const char* root)
{
    if (path.empty())
        return;
    TSavedStateRead read = ReadSavedState(path, [root](const char* data, size_t size)
                                          { return isWholeSavedFile(data, size, root); });
    if (!read.mBytes.empty())
        document.ParseString(read.mBytes.data(), read.mBytes.size());
}

WGUI::XmlElement XmlFile::getRoot()
{
    return firstElement(document);
}

bool hasChild(WGUI::XmlElement& element, const char* name)
{
    if (!element.isValid())
        return false;
    element.resetIterateChildren();
    const bool found = element.iterateChildren(name).isValid();
    element.resetIterateChildren();
    return found;
}

str preferencesPath(const str& fileName)
{
    return WGUI::Pathnames::instance()->getPreferences() + fileName;
}

TSaveResult saveStateFile(WGUI::XmlDocument& doc, const str& file)
{
    // An encrypted document is checked as text only after decryption, which the backup keeping
    // cannot do: any non-empty version counts as whole there.
    TSavedStateCheck whole;
    WGUI::XmlElement root = doc.getRoot();
    if (!doc.isEncrypted() && root.isValid())
    {
        const str name = root.getName();
        whole = [name](const char* data, size_t size) { return isWholeSavedFile(data, size, name.c_str()); };
    }
    return doc.saveFileThrough(file, [&whole](const str& path, const char* bytes, unsigned long n)
                               { return WriteSavedState(path, bytes, n, whole); });
}

}  // namespace Game::services
