/*
 * Checks the main window against its design: the place of each control, the sliders, keyboard use,
 * texts and fonts, and what its buttons start. Each test gets a new window that is made but not
 * yet shown, and shows it when it needs to, since the first showing itself changes things such as
 * the value labels. Places are measured in the parent's coordinates, so the guide's controls can
 * be compared with fixed numbers at any window width. Key presses go to real window handles, and
 * focus is set first.
 */
#include "tests/app/win32/WindowFixture.h"

#include <commctrl.h>

namespace varnelio::test {
namespace {

class Layout : public WindowFixture {
protected:
    // A reference has to be bound here rather than in a later set-up step. The fixture's own
    // members are built before this runs, so StartWindow can use them.
    Layout() : form_(StartWindow()) {}

    void ShowAt(int width, int height) {
        form_.Show();
        // The window opens maximised, so it is restored before it is given a size of its own.
        ShowWindow(form_.Handle(), SW_RESTORE);
        form_.setClientSize(width, height);
        // Lets pending resize messages run, so that the panels are in their new places before they
        // are measured.
        ProcessMessages();
    }

    TForm1& form_;
};

TEST_F(Layout, EveryControlOfTheGuideStandsAtItsPlace) {
    struct Place {
        const char* name;
        RECT bounds; // left, top, right, bottom; an empty one: the control sizes itself to its text
    };
    // A right edge of 0 marks a label whose size depends on its text and font. Just its left and
    // top are fixed.
    const Place places[] = {
        {"Label12", {16, 16, 297, 97}},     {"Bevel2", {8, 88, 297, 106}},
        {"Label1", {8, 128, 0, 0}},         {"Label3", {32, 134, 0, 0}},
        {"Button2", {128, 128, 297, 153}},  {"Label4", {8, 168, 0, 0}},
        {"Label5", {32, 174, 0, 0}},        {"Label8", {32, 212, 0, 0}},
        {"TrackBar2", {80, 208, 265, 241}}, {"Label11", {264, 212, 0, 0}},
        {"Label9", {32, 252, 0, 0}},        {"TrackBar1", {80, 248, 265, 281}},
        {"Label10", {264, 252, 0, 0}},      {"Button1", {32, 296, 297, 321}},
        {"Label6", {8, 344, 0, 0}},         {"Label7", {32, 350, 0, 0}},
        {"Button4", {152, 344, 297, 369}},  {"Bevel1", {8, 368, 297, 386}},
        {"Image3", {106, 396, 206, 485}},   {"Image2", {178, 456, 265, 545}},
        {"Button3", {8, 512, 297, 537}},    {"Label2", {10, 552, 0, 0}},
        {"UrlLabel1", {54, 552, 0, 0}},
    };
    // The design size, a larger one, and one too low to show the lower controls: at 300 pixels
    // high, Button3 at 512 must still keep its place.
    for (const SIZE client : {SIZE{792, 573}, SIZE{960, 700}, SIZE{500, 300}}) {
        ShowAt(client.cx, client.cy);
        for (const Place& place : places) {
            TControl* control = form_.Find(place.name);
            ASSERT_NE(control, nullptr) << place.name;
            EXPECT_EQ(control->Parent(), form_.Panel2) << place.name;
            const RECT at = PlaceInParent(control->Handle());
            EXPECT_EQ(at.left, place.bounds.left) << place.name << " at " << client.cx;
            EXPECT_EQ(at.top, place.bounds.top) << place.name << " at " << client.cx;
            if (place.bounds.right != 0) {
                EXPECT_EQ(at.right, place.bounds.right) << place.name;
                EXPECT_EQ(at.bottom, place.bounds.bottom) << place.name;
            } else {
                // The width of a self-sizing label varies with the font, so it is enough that it
                // is not empty.
                EXPECT_GT(at.right - at.left, 0) << place.name;
            }
        }
    }
}

TEST_F(Layout, TheGuideKeeps312PixelsAtTheRightAndThePreviewTakesTheRest) {
    // The odd height 601 checks the rounding of the half, which is 300. A width of 400 leaves the
    // preview 88 pixels.
    for (const SIZE client : {SIZE{792, 573}, SIZE{960, 700}, SIZE{1000, 601}, SIZE{400, 200}}) {
        ShowAt(client.cx, client.cy);
        ASSERT_EQ(form_.ClientWidth(), client.cx);
        const RECT guide = PlaceInParent(form_.Panel2->Handle());
        EXPECT_EQ(guide.left, client.cx - 312);
        EXPECT_EQ(guide.right, client.cx);
        EXPECT_EQ(guide.bottom - guide.top, client.cy);
        const RECT preview = PlaceInParent(form_.Panel1->Handle());
        EXPECT_EQ(preview.right - preview.left, client.cx - 312);
        EXPECT_EQ(preview.bottom - preview.top, client.cy);
        // The hidden upper box takes no room: the preview box fills the panel inside its bevel.
        EXPECT_FALSE(IsWindowVisible(form_.ScrollBox1->Handle()));
        const RECT box = PlaceInParent(form_.ScrollBox2->Handle());
        EXPECT_EQ(box.left, 1);
        EXPECT_EQ(box.top, 1);
        // The panel is 312 narrower than the window and its bevel takes one more pixel: 792 - 313
        // = 479.
        EXPECT_EQ(box.right, client.cx - 313);
        EXPECT_EQ(box.bottom, client.cy - 1);
        // The hidden box is still given half the height, rounded down: 573 / 2 = 286.
        EXPECT_EQ(form_.ScrollBox1->Height(), client.cy / 2) << "FormResize at " << client.cy;
    }
}

TEST_F(Layout, TheSlidersHaveTheirRangesStepsAndTicks) {
    struct Slider {
        TTrackBar* bar;
        int min, max, position, page, ticks;
    };
    // Tick counts include both ends: 50 to 800 in steps of 50 makes 16, and 0 to 100 in steps of 5
    // makes 21.
    for (const Slider& s :
         {Slider{form_.TrackBar2, 50, 800, 600, 10, 16}, Slider{form_.TrackBar1, 0, 100, 25, 5, 21}}) {
        const HWND bar = s.bar->Handle();
        EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMIN, 0, 0), s.min);
        EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMAX, 0, 0), s.max);
        EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), s.position);
        EXPECT_EQ(SendMessageW(bar, TBM_GETPAGESIZE, 0, 0), s.page);
        EXPECT_EQ(SendMessageW(bar, TBM_GETLINESIZE, 0, 0), 1);
        EXPECT_EQ(SendMessageW(bar, TBM_GETNUMTICS, 0, 0), s.ticks);
        // Horizontal and ticks below are the styles with value 0, so they show as the absence of
        // the other three.
        const LONG_PTR style = GetWindowLongPtrW(bar, GWL_STYLE);
        EXPECT_EQ(style & (TBS_VERT | TBS_TOP | TBS_BOTH), 0) << "horizontal, ticks below";
    }
}

TEST_F(Layout, TheValueLabelsShowTheSlidersFromTheFirstShowingOn) {
    // Until the window is first shown, the label still holds its own name; showing it writes the
    // slider's value.
    EXPECT_EQ(form_.Label11->Caption(), "Label11");
    form_.Show();
    EXPECT_EQ(form_.Label11->Caption(), "600");
    EXPECT_EQ(form_.Label10->Caption(), "25");

    struct Step {
        TTrackBar* bar;
        UINT key;
        TLabel* label;
        std::string shown;
    };
    // The system's track bar: Page Down and the right arrow go up, Page Up and the left arrow down.
    const Step steps[] = {
        {form_.TrackBar2, VK_RIGHT, form_.Label11, "601"}, {form_.TrackBar2, VK_LEFT, form_.Label11, "600"},
        {form_.TrackBar2, VK_NEXT, form_.Label11, "610"},  {form_.TrackBar2, VK_PRIOR, form_.Label11, "600"},
        {form_.TrackBar2, VK_END, form_.Label11, "800"},   {form_.TrackBar2, VK_HOME, form_.Label11, "50"},
        {form_.TrackBar1, VK_PRIOR, form_.Label10, "20"},  {form_.TrackBar1, VK_RIGHT, form_.Label10, "21"},
        {form_.TrackBar1, VK_HOME, form_.Label10, "0"},    {form_.TrackBar1, VK_END, form_.Label10, "100"},
    };
    for (const Step& step : steps) {
        SetFocus(step.bar->Handle());
        PressKey(step.bar->Handle(), step.key);
        EXPECT_EQ(step.label->Caption(), step.shown);
    }
    // The values the rest of the program reads must agree with the last label shown for each
    // slider.
    EXPECT_EQ(form_.LongSide(), 50);
    EXPECT_EQ(form_.Quality(), 100);
}

TEST_F(Layout, TabVisitsTheSixStopsInOrderAndWrapsAround) {
    form_.Show();
    SetActiveWindow(form_.Handle());
    SetFocus(form_.Button2->Handle());
    std::vector<std::string> visited;
    // Six presses from Button2 pass the five other stops and come back to it, which proves the
    // wrap.
    for (int i = 0; i < 6; ++i) {
        PressKey(GetFocus(), VK_TAB);
        TControl* focused = TControl::OfHandle(GetFocus());
        // Focus on something that is not one of the form's controls is recorded as "?", so the
        // list comparison fails instead of a null pointer being read.
        visited.push_back(focused != nullptr ? focused->Name() : "?");
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"TrackBar2", "TrackBar1", "Button1", "Button4", "Button3",
                                                 "Button2"}));
}

TEST_F(Layout, ReturnPressesTheFocusedButtonAndNothingElse) {
    form_.Show();
    SetActiveWindow(form_.Handle());
    SetFocus(form_.Button2->Handle());
    // One cancelled dialog is all this test expects; Return on the slider afterwards must ask for
    // no second one.
    dialogs_.Answers.push_back(std::nullopt);
    PressKey(GetFocus(), VK_RETURN);
    EXPECT_EQ(dialogs_.Requests.size(), 1u);
    SetFocus(form_.TrackBar2->Handle());
    PressKey(GetFocus(), VK_RETURN);
    EXPECT_EQ(dialogs_.Requests.size(), 1u);
    EXPECT_EQ(form_.LongSide(), 600);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Layout, TheWindowOpensMaximisedOverItsRestoredPlaceCentredAtItsDesignSize) {
    EXPECT_EQ(form_.Caption(), "Varnelio");
    form_.Show();
    EXPECT_TRUE(IsZoomed(form_.Handle()));
    // Restoring shows the place kept underneath the maximised window, which has to be the design
    // size.
    ShowWindow(form_.Handle(), SW_RESTORE);
    EXPECT_EQ(form_.ClientWidth(), 792);
    EXPECT_EQ(form_.ClientHeight(), 573);
    RECT restored;
    GetWindowRect(form_.Handle(), &restored);
    RECT room;
    // The work area leaves out the taskbar, so the window is centred in the room that is really
    // free.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &room, 0);
    // The sum of two opposite edges is twice the centre, so a difference of 2 allows the centres
    // to be one pixel apart without rounding a half.
    EXPECT_LE(std::abs((restored.left + restored.right) - (room.left + room.right)), 2);
    EXPECT_LE(std::abs((restored.top + restored.bottom) - (room.top + room.bottom)), 2);
}

TEST_F(Layout, TextsFontsTheLogoAndTheIconAreThoseOfTheDesign) {
    EXPECT_EQ(
        form_.Label12->Caption(),
        "Ce logiciel permet d'enregistrer en 3 clics une photo à un format de petite taille compatible avec "
        "Internet (pour envoyer par mail ou mettre sur un site web).\n"
        "En cliquant sur le bouton \"Prévisualiser\", vous pouvez prévisualiser dans la partie gauche de "
        "l'écran la version qui sera enregistrée.");
    EXPECT_EQ(form_.Button2->Caption(), "Parcourir...");
    EXPECT_EQ(form_.Font().Name, "MS Sans Serif");
    EXPECT_EQ(form_.Button2->Font().Size, 8);
    for (TLabel* step : {form_.Label1, form_.Label4, form_.Label6}) {
        EXPECT_EQ(step->Font().Name, "Arial");
        EXPECT_EQ(step->Font().Size, 16);
        EXPECT_TRUE(step->Font().Bold);
    }
    EXPECT_EQ(form_.UrlLabel1->URL(), "https://varnelio.example.org");
    EXPECT_TRUE(form_.UrlLabel1->Font().Underline);
    EXPECT_EQ(form_.UrlLabel1->FontColor(), clBlue);
    // The logo carries the same address as the link below it, so the two have to be changed
    // together.
    EXPECT_EQ(form_.Image3->Hint(), form_.UrlLabel1->URL());
    EXPECT_EQ(form_.Image3->Cursor(), Screen->Cursors(crHandPoint));
    EXPECT_EQ(form_.Image3->Picture().Width(), 100);
    EXPECT_EQ(form_.Image3->Picture().Height(), 89);
    EXPECT_EQ(form_.Image3->Width(), 100);
    EXPECT_TRUE(form_.Image3->Transparent());
    EXPECT_FALSE(IsWindowVisible(form_.Image2->Handle()));
    // The program's icon from its resources, in the window's title bar.
    EXPECT_NE(GetClassLongPtrW(form_.Handle(), GCLP_HICON), 0);
}

TEST_F(Layout, TheButtonsRunTheirHandlers) {
    form_.Show();
    // With no photo loaded, the preview button answers with a warning, which is enough to show
    // that its handler runs.
    Press(*form_.Button1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Kind, mtWarning);
    EXPECT_EQ(Boxes()[0].Caption, "Avertissement");
    EXPECT_EQ(Boxes()[0].Text, "Vous n'avez chargé aucune image !");
    // Closing comes last because it hides the window and writes the registry value checked below.
    Press(*form_.Button3);
    EXPECT_FALSE(form_.Showing());
    EXPECT_TRUE(ReadRegistryValue("Software\\QUINTRA\\Varnelio\\Options", "CheminImagesPerso").Found)
        << "closing writes the remembered folder";
}

} // namespace
} // namespace varnelio::test
