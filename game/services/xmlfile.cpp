// Reading the game's own XML files and their small helpers.
#include "services/xmlfile.h"

#include "wgui_misc.h"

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

XmlFile::XmlFile(const str& path, SavedState)
{
    if (path.empty())
        return;
    TSavedStateRead read = ReadSavedState(path, TXmlNode::IsWholeDocument);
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
    if (!doc.isEncrypted())
        whole = TXmlNode::IsWholeDocument;
    return doc.saveFileThrough(file, [&whole](const str& path, const char* bytes, unsigned long n)
                               { return WriteSavedState(path, bytes, n, whole); });
}

}  // namespace Game::services
