// NoticeWindow ("noticewindow"): a titled message with one OK button, over whatever screen shows.
// It tells the player what they must know but need not decide: saved games that were restored
// from their backup or started afresh, a level that could not be loaded.
#pragma once

#include <memory>

#include "screenlinks.h"
#include "services/navigation.h"
#include "wgui_button.h"
#include "wgui_fancywindow.h"
#include "wgui_scroll.h"

namespace Game
{

class NoticeWindow : public WGUI::FancyWindow, public WGUI::Listener, public Destination
{
public:
    static constexpr Screen kScreen = Screen::kNotice;
    NoticeWindow();
    ~NoticeWindow() override;

    DIALOG_CLAIMS_MOUSE(WGUI::FancyWindow)
    void draw() override;
    void buttonReleased(WGUI::Button* b) override;

    // Shows the texts (plain text: markup characters are escaped) above every other screen.
    void showNotice(const str& titleText, const str& messageText);
    // While it shows and has not been put away (isOpen), a new message for it, under its title.
    bool isOpen() const { return isAlwaysActive(); }
    void setMessage(const str& messageText);
    // Gone to with a level's file (tellLevelNotLoaded): that level could not be loaded.
    void arrive(const Arrival& arrival) override;
    void okAction();

    str getMessage() const { return plainMessage; }
    WGUI::TextButton* getOkButton() const { return ok.get(); }

private:
    void setTexts(const str& titleText, const str& messageText);

    // Child widgets, deleted last declared first.
    std::unique_ptr<WGUI::TextBox> message;
    std::unique_ptr<WGUI::TextButton> ok;
    str plainMessage;
};

}  // namespace Game
