// Helpers the front end's dialogs share: texts, the play screen's totals, the overlay, markup escapes.
#include "screenlinks.h"

#include "playscreenaccess.h"
#include "services/eatenentities.h"
#include "services/navigation.h"
#include "text/plaintext.h"
#include "wgui_animation.h"
#include "wgui_button.h"
#include "wgui_font.h"
#include "wgui_imagemap.h"
#include "wgui_manager.h"
#include "wgui_shapes.h"
#include "wgui_transition.h"
#include "wgui_window.h"

namespace Game::screens
{

// Fetches key from the GUI string table, passing a1 and a2 to getString as its two arguments.
str text(const char* key, str a1, str a2)
{
    return WGUI::StringTable::instance()->getString(str(key), a1, a2);
}

TotalEntitiesEaten* totals(PlayScreenAccess& play)
{
    return play.getTotalEntitiesEaten();
}

// Covers the whole screen in the manager's overlay colour; the alpha is three quarters of opacity,
// so 1 gives 0.75 and 0.5 gives 0.375.
void drawOverlay(double opacity)
{
    WGUI::Manager* m = WGUI::Manager::instance();
    WGUI::Shapes::drawFillRect(0, 0, m->getWidth(), m->getHeight(), WGUI::Manager::defaultOverlayR,
                               WGUI::Manager::defaultOverlayG, WGUI::Manager::defaultOverlayB,
                               0.75 * opacity);
}

// Uses PlainTextMarkup with kLineFeedsKept, so the line feeds in s stay in the result.
str escapeMarkup(const str& s)
{
    return PlainTextMarkup(s, TPlainControls::kLineFeedsKept);
}

}  // namespace Game::screens
