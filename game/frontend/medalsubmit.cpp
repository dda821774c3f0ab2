// The medal submission dialogs: the account form, the medal rows sent, and the polled reply.
#include "medalsubmit.h"

#include <string>

#include "frontendutil.h"
#include "online/hiscores.h"
#include "services/levelprogress.h"
#include "services/navigation.h"
#include "text/plaintext.h"
#include "wgui_input.h"
#include "wgui_manager.h"
#include "wgui_timer.h"
#include "wgui_transition.h"

namespace Game
{

using Frontend::place;
using WGUI::Transition;
using WGUI::Window;

namespace
{

// Both cancel on the form and OK on the result dialog go back to the options dialog through this.
void backToOptions()
{
    returnToScreen(Screen::kOptions);
}

}  // namespace

// The hiscore client is owned by this window for its whole life, and the result dialog later polls
// through it.
MedalSubmitWindow::MedalSubmitWindow()
    : WGUI::FancyWindow(true, screens::text("submitmedals")), hiscores(std::make_unique<TQfHiscores>(true))
{
    setName(screenName(kScreen));
    setUseVirtCoordPos(false, false);
    setUseVirtCoordDim(false, false);
    setPixWidth(350);
    setPixHeight(370);
    setAlign(kAlignCenter, kAlignCenter);
    setAlwaysActive(false);
    setMouseMoveToTop(false);

    // Submit sits 140 pixels from the right and cancel 30, both 100 wide. Cancel therefore spans
    // 30..130 from the right edge and submit 140..240, leaving a 10 pixel gap.
    submitButton = std::make_unique<WGUI::TextButton>();
    submitButton->setText(screens::text("submit"));
    place(submitButton.get(), 140, 30, kAlignRight, kAlignBottom, 100, 30);
    submitButton->setListener(this);
    addWindow(submitButton.get());

    cancel = std::make_unique<WGUI::TextButton>();
    cancel->setText(screens::text("cancel"));
    place(cancel.get(), 30, 30, kAlignRight, kAlignBottom, 100, 30);
    cancel->setListener(this);
    addWindow(cancel.get());

    description = std::make_unique<WGUI::TextBox>();
    description->setText(screens::text("medalsdescription"));
    description->setBackColour(1, 1, 1, 0);
    place(description.get(), 30, 40, kAlignLeft, kAlignTop, 300, 140);
    addWindow(description.get());

    nameCaption = std::make_unique<WGUI::Label>();
    nameCaption->setText(screens::text("medalsname"));
    place(nameCaption.get(), 30, 180, kAlignLeft, kAlignTop);
    addWindow(nameCaption.get());

    // Both inputs are capped at kNameLimit characters, and the password input masks what is typed.
    nameInput = std::make_unique<WGUI::TextInput>();
    nameInput->setQuillfireNameOnly(true);
    nameInput->setCharacterLimit(kNameLimit);
    place(nameInput.get(), 110, 180, kAlignLeft, kAlignTop, 150, 30);
    addWindow(nameInput.get());

    passwordCaption = std::make_unique<WGUI::Label>();
    passwordCaption->setText(screens::text("medalspassword"));
    place(passwordCaption.get(), 30, 220, kAlignLeft, kAlignTop);
    addWindow(passwordCaption.get());

    passwordInput = std::make_unique<WGUI::TextInput>();
    passwordInput->setQuillfirePasswordOnly(true);
    passwordInput->setPasswordBox(true);
    passwordInput->setCharacterLimit(kNameLimit);
    place(passwordInput.get(), 110, 220, kAlignLeft, kAlignTop, 150, 30);
    addWindow(passwordInput.get());

    remember = std::make_unique<WGUI::CheckBox>();
    remember->setText(screens::text("medalsremember"));
    place(remember.get(), 30, 260, kAlignLeft, kAlignTop);
    remember->setListener(this);
    addWindow(remember.get());
}

MedalSubmitWindow::~MedalSubmitWindow() = default;

void MedalSubmitWindow::initFields()
{
    str name, password;
    // When remembered user info exists, it fills both inputs and ticks the box. Otherwise the form
    // starts empty and unticked, so nothing typed on an earlier visit remains.
    if (hiscores->GetRememberedUserInfo(&name, &password))
    {
        nameInput->setText(name);
        passwordInput->setText(password);
        remember->setSelected(true);
    }
    else
    {
        nameInput->setText(str(""));
        passwordInput->setText(str(""));
        remember->setSelected(false);
    }
}

str MedalSubmitWindow::getMedalString(str name)
{
    // For "completedgame" this gives a medal row whose name is the fixed prefix followed by
    // completedgame, with per set to game. The name is inserted as it is.
    return str::getFormatted("<medal name=\"omnivora_%s\" per=\"game\"/>", name.c_str());
}

str MedalSubmitWindow::getFinalMedalString()
{
    LevelProgress* progress = LevelProgress::instance();
    // The stats are recalculated before the flags are read, so the rows reflect the current
    // progress.
    progress->calcLevelCompletionStats();
    const struct
    {
        bool holds;
        const char* name;
    } medals[] = {
        {progress->allTimeAttackBeaten(), "completedgame"},
        {progress->allTimeAttackBronze(), "completedgamebronze"},
        {progress->allTimeAttackSilver(), "completedgamesilver"},
        {progress->allTimeAttackGold(), "completedgamegold"},
        {progress->allNormalModeBeaten(), "completedcasual"},
        {progress->allEnduranceModeBeaten(), "completedendurance"},
    };
    std::string rows;
    // Rows are joined in the table's order with no separator; when no medal is held, the result is
    // empty.
    for (const auto& m : medals)
        if (m.holds)
            rows += getMedalString(str(m.name)).c_str();
    return str(rows.c_str());
}

void MedalSubmitWindow::updateSelf()
{
    // Submit shows only while both name and password are non-empty. messageCallback uses the same
    // visibility to decide whether Enter submits.
    submitButton->setVisible(!nameInput->getText().empty() && !passwordInput->getText().empty());
    WGUI::FancyWindow::updateSelf();
}

void MedalSubmitWindow::messageCallback(WGUI::WEvent& e)
{
    if (e.type == WGUI::WEvent::kKeyDown)
    {
        // Tab swaps focus between the two inputs only when one of them has it, and the event still
        // goes on to the base class.
        if (e.key == WGUI::Input::kTab)
        {
            if (nameInput->isActive())
            {
                nameInput->setActive(false);
                passwordInput->setActive(true);
            }
            else if (passwordInput->isActive())
            {
                passwordInput->setActive(false);
                nameInput->setActive(true);
            }
        }
        else if (e.key == WGUI::Input::kEnter && submitButton->isVisible())
        {
            // Enter is consumed here and not passed on.
            submit();
            return;
        }
    }
    WGUI::FancyWindow::messageCallback(e);
}

void MedalSubmitWindow::buttonReleased(WGUI::Button* b)
{
    if (b == submitButton.get())
        submit();
    else if (b == cancel.get())
    {
        leaveScreen(this, makeTransition(Transition::kOpacityOut, Transition::kSlideOut, 90, 0.3));
        backToOptions();
    }
}

void MedalSubmitWindow::submit()
{
    const str rows = getFinalMedalString();
    const bool keep = remember->getSelected();
    const str password = passwordInput->getText();
    const str name = nameInput->getText();
    // The value SubmitMedals returns decides whether the result dialog starts polling or shows the
    // failure text at once.
    const bool accepted = hiscores->SubmitMedals(rows.c_str(), name, password, keep);

    leaveScreen(this, makeTransition(Transition::kOpacityOut, Transition::kSlideOut, 90, 0.3));
    // The result dialog opens with no sender and receives the same client, which stays owned by
    // this window.
    openDialog(Screen::kMedalSubmitResult,
               makeTransition(Transition::kOpacityIn, Transition::kSlideIn, 90, 0.3), nullptr);
    if (MedalSubmitResult* result = screenOf<MedalSubmitResult>())
        result->initFields(hiscores.get(), accepted);
}

// ---- MedalSubmitResult -------------------------------------------------------------------------

MedalSubmitResult::MedalSubmitResult() : WGUI::FancyWindow(true, screens::text("submitmedalsresult"))
{
    setName(screenName(kScreen));
    setUseVirtCoordPos(false, false);
    setUseVirtCoordDim(false, false);
    setPixWidth(250);
    setPixHeight(230);
    setAlign(kAlignCenter, kAlignCenter);
    setAlwaysActive(false);
    setMouseMoveToTop(false);

    ok = std::make_unique<WGUI::TextButton>();
    ok->setText(screens::text("ok"));
    place(ok.get(), 140, 30, kAlignCenter, kAlignBottom, 100, 30);
    ok->setListener(this);
    addWindow(ok.get());

    message = std::make_unique<WGUI::TextBox>();
    message->setBackColour(1, 1, 1, 0);
    place(message.get(), 30, 40, kAlignCenter, kAlignTop, 220, 100);
    addWindow(message.get());
}

MedalSubmitResult::~MedalSubmitResult() = default;

void MedalSubmitResult::initFields(TQfHiscores* c, bool accepted)
{
    // OK stays hidden while the reply is awaited; setMedalsSubmitted gives it a fade-in transition
    // once the result is known.
    ok->setVisible(false);
    submitting = true;
    client = c;
    dotTimer = 0;
    dotCount = 0;
    // A rejected submission shows the failure text and stops polling at once.
    if (accepted)
        message->setText(screens::text("submittingmedals"));
    else
    {
        message->setText(screens::text("medalsubmitfailed"));
        setMedalsSubmitted();
    }
}

void MedalSubmitResult::setMedalsSubmitted()
{
    // Clearing submitting stops the polling and the dot animation in updateSelf.
    submitting = false;
    ok->setTransition(makeTransition(Transition::kOpacityIn, 0, 0, 0.3));
}

void MedalSubmitResult::updateSelf()
{
    WGUI::FancyWindow::updateSelf();
    if (!submitting)
        return;
    dotTimer += WGUI::Timer::instance()->getDeltaT();
    // Each time more than 0.2 seconds have built up, one more dot is shown, cycling through 0 to 5
    // dots: the sixth tick wraps back to none.
    if (dotTimer > 0.2)
    {
        dotCount = (dotCount + 1) % 6;
        dotTimer = 0;
        message->setText(str((std::string(screens::text("submittingmedals").c_str()) +
                              std::string(static_cast<size_t>(dotCount), '.'))
                                 .c_str()));
    }
    // Without a client there is nothing to poll, so the failure text is shown.
    if (!client)
    {
        message->setText(screens::text("medalsubmitfailed"));
        setMedalsSubmitted();
        return;
    }
    // The reply is the server's text: bounded, terminated here, and shown as the client wrote it,
    // without markup (its control characters as they are: a line feed ends a line, the others
    // draw nothing).
    char text[kMessageSize];
    text[0] = 0;
    // At most kMessageSize - 1 bytes are requested, and the last byte is zeroed afterwards, so the
    // buffer is terminated whatever the client wrote.
    const int status = client->GetServerRequestStatus(text, kMessageSize - 1, nullptr);
    text[kMessageSize - 1] = 0;
    // A status of 2 shows the reply text and 0 shows the success text. Any other value leaves
    // polling to continue on the next update.
    if (status == 2)
    {
        message->setText(PlainTextMarkup(str(text), TPlainControls::kKept));
        setMedalsSubmitted();
    }
    else if (status == 0)
    {
        message->setText(screens::text("medalssubmitsuccess"));
        setMedalsSubmitted();
    }
}

void MedalSubmitResult::buttonReleased(WGUI::Button* b)
{
    if (b != ok.get())
        return;
    leaveScreen(this, makeTransition(Transition::kOpacityOut, Transition::kSlideOut, 90, 0.3));
    backToOptions();
}

}  // namespace Game
