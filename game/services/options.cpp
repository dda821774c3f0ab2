// Options: the game's settings and "options.xml".
#include "services/options.h"

#include <cmath>

#include "foundation/singletons.h"
#include "services/gamecontext.h"
#include "services/xmlfile.h"
#include "wgui_font.h"
#include "wgui_numbertext.h"
#include "wgui_xmldocument.h"

namespace Game
{

// The body is empty: every default comes from the member initialisers.
Options::Options()
{
}

QF_HELD_SINGLETON_FORWARDS(Options, GameContext, options)

str Options::getFilePath() const
{
    // The file name is resolved inside the preferences folder by services::preferencesPath.
    return services::preferencesPath(fileName);
}

bool Options::validDisplayResolution(int w, int h)
{
    // For example, 1024 x 768 and 1280 x 1024 pass, while 640 x 480 and 1281 x 1024 fail.
    return w >= 800 && w <= 1280 && h >= 600 && h <= 1024;
}

str Options::getWindowTitle() const
{
    return WGUI::StringTable::instance()->getString("windowtitle");
}

namespace
{

// A value with no number in it ("nan", "abc") keeps the field as it was instead of reading as 0.
// A number too large for a double reads as infinity, which would be written back as "inf" and
// read as 0 at the next start: such a value keeps the field as it was too.
void queryFiniteDouble(WGUI::XmlElement& element, const char* name, double& field)
{
    str text;
    // The raw text is checked first, so a value with no leading number is rejected before any
    // numeric parse.
    if (element.queryStringAttribute(name, text) != 0 || !WGUI::hasLeadingNumber(text, true))
        return;
    // The value starts as the field, so a parse that does not write leaves it unchanged.
    double value = field;
    // Only a successful and finite parse replaces the field.
    if (element.queryDoubleAttribute(name, value) == 0 && std::isfinite(value))
        field = value;
}

void queryNumberInt(WGUI::XmlElement& element, const char* name, int& field)
{
    str text;
    // The same leading-number guard for integers. queryIntAttribute then writes straight into the
    // field.
    if (element.queryStringAttribute(name, text) == 0 && WGUI::hasLeadingNumber(text, false))
        element.queryIntAttribute(name, field);
}

}  // namespace

void Options::readXML()
{
    // A missing or unreadable file gives an invalid root, and the early return keeps every
    // default.
    services::XmlFile file(getFilePath(), services::XmlFile::kSavedState, "options");
    WGUI::XmlElement root = file.getRoot();
    if (!root.isValid())
        return;

    // Each section is optional: an absent one keeps the fields it would have set.
    WGUI::XmlElement display = root.iterateChildren("display");
    if (display.isValid())
    {
        queryNumberInt(display, "width", width);
        queryNumberInt(display, "height", height);
        queryNumberInt(display, "depth", depth);
        display.queryBoolAttribute("windowed", windowed);
        // Runs after `windowed` is read, so windowed mode always wins. For example, windowed with
        // a stored 1024 x 768 becomes 800 x 600, and full screen with 640 x 480 also becomes 800 x
        // 600. The depth is not affected.
        if (windowed || !validDisplayResolution(width, height))
        {
            width = 800;
            height = 600;
        }
    }

    // The child iteration is reset before each look-up, so each section is found whatever order
    // the sections have in the file.
    root.resetIterateChildren();
    WGUI::XmlElement control = root.iterateChildren("control");
    if (control.isValid())
    {
        queryFiniteDouble(control, "sensitivity", mouseSensitivity);
        control.queryBoolAttribute("joystickon", joystickOn);
    }

    root.resetIterateChildren();
    WGUI::XmlElement sound = root.iterateChildren("sound");
    if (sound.isValid())
    {
        // The volumes are only checked for being finite here, not clamped to a range.
        queryFiniteDouble(sound, "musicvolume", musicVolume);
        queryFiniteDouble(sound, "effectvolume", soundEffectVolume);
    }
}

TSaveResult Options::writeXML()
{
    WGUI::XmlDocument doc(false);
    WGUI::XmlElement root("options");

    WGUI::XmlElement display("display");
    // The sections and attribute names are the same ones readXML looks for.
    display.setAttribute("width", width);
    display.setAttribute("height", height);
    display.setAttribute("depth", depth);
    display.setBoolAttribute("windowed", windowed);
    root.insertEndChild(display);

    WGUI::XmlElement control("control");
    control.setDoubleAttribute("sensitivity", mouseSensitivity);
    control.setBoolAttribute("joystickon", joystickOn);
    root.insertEndChild(control);

    WGUI::XmlElement sound("sound");
    sound.setDoubleAttribute("musicvolume", musicVolume);
    sound.setDoubleAttribute("effectvolume", soundEffectVolume);
    root.insertEndChild(sound);

    doc.setRoot(root);
    // The save result is returned to the caller unchanged.
    return services::saveStateFile(doc, getFilePath());
}

}  // namespace Game
