/*
 * Checks the window against the fixed values of its design: places and sizes, sliders, keyboard,
 * fonts, texts and icon. The fixture creates the form without showing it, so a test can also look
 * at the state before the first showing. Geometry is read after ShowAt, which shows the form,
 * resizes it and lets the events run. Tests that follow the focus have to show the form and make
 * it the active window first.
 */
#include "tests/app/WindowFixture.h"

#include <QApplication>
#include <QFontInfo>
#include <QScreen>
#include <QTest>

namespace varnelio::test {
namespace {

class Layout : public WindowFixture {
protected:
    // The base class is built before this runs, so CreateWindow can be called here; it gives a
    // reference, and the test does not delete the form.
    Layout() : form_(CreateWindow()) {}

    void ShowAt(QSize clientSize) {
        form_.show();
        form_.resize(clientSize);
        // Layout work may still be waiting as events after the resize; without this, the geometry
        // read next could be the former one.
        QApplication::processEvents();
    }

    TForm1& form_;
};

TEST_F(Layout, EveryControlOfTheGuideStandsAtItsPlace) {
    struct Place {
        const char* name;
        QRect bounds; // an empty size: the control sizes itself to its text
    };
    const Place places[] = {
        {"Label12", {16, 16, 281, 81}},  {"Bevel2", {8, 88, 289, 18}},     {"Label1", {8, 128, 0, 0}},
        {"Label3", {32, 134, 0, 0}},     {"Button2", {128, 128, 169, 25}}, {"Label4", {8, 168, 0, 0}},
        {"Label5", {32, 174, 0, 0}},     {"Label8", {32, 212, 0, 0}},      {"TrackBar2", {80, 208, 185, 33}},
        {"Label11", {264, 212, 0, 0}},   {"Label9", {32, 252, 0, 0}},      {"TrackBar1", {80, 248, 185, 33}},
        {"Label10", {264, 252, 0, 0}},   {"Button1", {32, 296, 265, 25}},  {"Label6", {8, 344, 0, 0}},
        {"Label7", {32, 350, 0, 0}},     {"Button4", {152, 344, 145, 25}}, {"Bevel1", {8, 368, 289, 18}},
        {"Image3", {106, 396, 100, 89}}, {"Image2", {178, 456, 87, 89}},   {"Button3", {8, 512, 289, 25}},
        {"Label2", {10, 552, 0, 0}},     {"UrlLabel1", {54, 552, 0, 0}},
    };
    // The design size, a larger one, and one too small to show the whole guide: at a height of
    // 300, controls placed at 552 are out of sight but must keep their places.
    for (QSize client : {QSize(792, 573), QSize(1280, 760), QSize(500, 300)}) {
        ShowAt(client);
        for (const Place& place : places) {
            const auto* control = form_.findChild<QWidget*>(QString::fromLatin1(place.name));
            ASSERT_NE(control, nullptr) << place.name;
            EXPECT_EQ(control->parentWidget(), form_.Panel2) << place.name;
            EXPECT_EQ(control->pos(), place.bounds.topLeft()) << place.name << " at " << client.width();
            // The places given as 0 x 0 come here as empty. Those controls take the size of their
            // text, which depends on the font, so their width is merely checked to be above zero.
            if (!place.bounds.size().isEmpty()) {
                EXPECT_EQ(control->size(), place.bounds.size()) << place.name;
            } else {
                EXPECT_GT(control->width(), 0) << place.name;
            }
        }
    }
}

TEST_F(Layout, TheGuideKeeps312PixelsAtTheRightAndThePreviewTakesTheRest) {
    // The heights 573 and 601 are odd on purpose for the halving below, and a width of 400 leaves
    // the preview just 88 pixels.
    for (QSize client : {QSize(792, 573), QSize(1280, 760), QSize(1000, 601), QSize(400, 200)}) {
        ShowAt(client);
        EXPECT_EQ(form_.Panel2->geometry(), QRect(client.width() - 312, 0, 312, client.height()));
        EXPECT_EQ(form_.Panel1->geometry(), QRect(0, 0, client.width() - 312, client.height()));
        // The hidden upper box takes no room: the preview box fills the panel inside its bevel.
        EXPECT_FALSE(form_.ScrollBox1->isVisible());
        // One pixel of bevel on each side: at 792 x 573 the panel is 480 wide and the box 792 -
        // 314 = 478, with a height of 571.
        EXPECT_EQ(form_.ScrollBox2->geometry(), QRect(1, 1, client.width() - 314, client.height() - 2));
        // The hidden box is still resized, to half the height rounded down: 286 for 573 and 300
        // for 601.
        EXPECT_EQ(form_.ScrollBox1->height(), client.height() / 2) << "FormResize at " << client.height();
    }
}

TEST_F(Layout, ThePreviewSitsAtTheTopLeftOfItsScrollingBox) {
    EXPECT_EQ(form_.ScrollBox2->widget(), form_.Image4);
    EXPECT_EQ(form_.ScrollBox1->widget(), form_.Image1);
    EXPECT_TRUE(form_.Image4->AutoSize());
    // Without focus, the scrolling boxes stay out of the Tab order, which the test of the six
    // stops relies on.
    EXPECT_EQ(form_.ScrollBox2->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(form_.ScrollBox1->focusPolicy(), Qt::NoFocus);
    // isHidden and not isVisible: the form is not shown in this test, so isVisible would be false
    // for any control on it, hidden by itself or not.
    EXPECT_TRUE(form_.Image2->isHidden());
}

TEST_F(Layout, TheSlidersHaveTheirRangesStepsAndTicks) {
    struct Slider {
        QSlider* slider;
        // The position is the value before anything moves the slider; the page is the step of the
        // Page Up and Page Down keys.
        int min, max, position, page, ticks;
    };
    for (const Slider& s :
         {Slider{form_.TrackBar2, 50, 800, 600, 10, 50}, Slider{form_.TrackBar1, 0, 100, 25, 5, 5}}) {
        EXPECT_EQ(s.slider->minimum(), s.min);
        EXPECT_EQ(s.slider->maximum(), s.max);
        EXPECT_EQ(s.slider->value(), s.position);
        EXPECT_EQ(s.slider->pageStep(), s.page);
        EXPECT_EQ(s.slider->singleStep(), 1);
        EXPECT_EQ(s.slider->tickInterval(), s.ticks);
        EXPECT_EQ(s.slider->tickPosition(), QSlider::TicksBelow);
        EXPECT_EQ(s.slider->orientation(), Qt::Horizontal);
    }
}

TEST_F(Layout, TheValueLabelsShowTheSlidersFromTheFirstShowingOn) {
    // Until the form is shown the label holds its own name as text; the showing is what writes the
    // slider's value into it.
    EXPECT_EQ(form_.Label11->Caption(), "Label11");
    form_.show();
    EXPECT_EQ(form_.Label11->Caption(), "600");
    EXPECT_EQ(form_.Label10->Caption(), "25");

    QApplication::setActiveWindow(&form_);
    struct Step {
        QSlider* slider;
        Qt::Key key;
        TLabel* label;
        std::string shown;
    };
    // The steps form a sequence and cannot be reordered, since each starts from the value the one
    // before left: 600, 601, 600, 610, 600, 800, 50 for the first slider, then from 25 to 20, 21,
    // 0 and 100 for the second.
    const Step steps[] = {
        {form_.TrackBar2, Qt::Key_Right, form_.Label11, "601"},
        {form_.TrackBar2, Qt::Key_Left, form_.Label11, "600"},
        {form_.TrackBar2, Qt::Key_PageUp, form_.Label11, "610"},
        {form_.TrackBar2, Qt::Key_PageDown, form_.Label11, "600"},
        {form_.TrackBar2, Qt::Key_End, form_.Label11, "800"},
        {form_.TrackBar2, Qt::Key_Home, form_.Label11, "50"},
        {form_.TrackBar1, Qt::Key_PageDown, form_.Label10, "20"},
        {form_.TrackBar1, Qt::Key_Right, form_.Label10, "21"},
        {form_.TrackBar1, Qt::Key_Home, form_.Label10, "0"},
        {form_.TrackBar1, Qt::Key_End, form_.Label10, "100"},
    };
    for (const Step& step : steps) {
        QTest::keyClick(step.slider, step.key);
        EXPECT_EQ(step.label->Caption(), step.shown);
    }
}

TEST_F(Layout, TabVisitsTheSixStopsInOrderAndWrapsAround) {
    form_.show();
    // QApplication::focusWidget is null while the application has no active window, and the keys
    // below are sent to the widget it returns.
    QApplication::setActiveWindow(&form_);
    form_.Button2->setFocus();
    std::vector<std::string> visited;
    for (int i = 0; i < 6; ++i) {
        // The focused widget is asked for again at every turn, so the key goes to the control
        // reached by the previous one. Six presses from Button2 have to come back to it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"TrackBar2", "TrackBar1", "Button1", "Button4", "Button3",
                                                 "Button2"}));
}

TEST_F(Layout, ReturnEnterAndSpacePressTheFocusedButtonAndNothingElse) {
    form_.show();
    QApplication::setActiveWindow(&form_);
    form_.Button2->setFocus();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        // A cancelled dialog opens no photo, so the press is seen in the count of requests and
        // nothing else changes.
        dialogs_.Answers.push_back(std::nullopt);
        const std::size_t asked = dialogs_.Requests.size();
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(dialogs_.Requests.size(), asked + 1) << "key " << key;
    }
    form_.TrackBar2->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Still the three requests of the loop: Return on a slider did not press a button in its
    // place.
    EXPECT_EQ(dialogs_.Requests.size(), 3u);
    EXPECT_EQ(form_.TrackBar2->value(), 600);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Layout, TheWindowOpensMaximisedOverItsRestoredPlaceCentredAtItsDesignSize) {
    EXPECT_EQ(form_.Caption(), "Varnelio");
    // Show, with its capital, is how the program opens the form, and gives the maximised window;
    // the other tests call Qt's show and choose their own size.
    form_.Show();
    EXPECT_TRUE(form_.isMaximized());
    // Where the window manager puts it back when it is restored.
    const QRect restored = form_.normalGeometry();
    const QRect screen = form_.screen()->availableGeometry();
    EXPECT_EQ(restored.size(), QSize(792, 573));
    // A difference of one pixel is allowed because centres are whole numbers: a height of 573 has
    // no exact middle in a screen of even height.
    EXPECT_LE(std::abs(restored.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(restored.center().y() - screen.center().y()), 1);
}

TEST_F(Layout, TextsFontsAndTheLogoAreThoseOfTheDesign) {
    EXPECT_EQ(
        form_.Label12->text().toStdString(),
        "Ce logiciel permet d'enregistrer en 3 clics une photo à un format de petite taille compatible avec "
        "Internet (pour envoyer par mail ou mettre sur un site web).\n"
        "En cliquant sur le bouton \"Prévisualiser\", vous pouvez prévisualiser dans la partie gauche de "
        "l'écran la version qui sera enregistrée.");
    EXPECT_EQ(form_.font().pixelSize(), 11);
    EXPECT_EQ(form_.Button2->font().pixelSize(), 11);
    for (TLabel* step : {form_.Label1, form_.Label4, form_.Label6}) {
        EXPECT_EQ(step->font().pixelSize(), 21);
        EXPECT_TRUE(step->font().bold());
    }
    EXPECT_EQ(form_.UrlLabel1->URL(), "https://varnelio.example.org");
    EXPECT_TRUE(form_.UrlLabel1->font().underline());
    EXPECT_EQ(form_.UrlLabel1->font().pixelSize(), 11);
    EXPECT_EQ(form_.Image3->toolTip().toStdString(), form_.UrlLabel1->URL());
    EXPECT_EQ(form_.Image3->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(form_.Image3->Picture().Width(), 100);
    EXPECT_EQ(form_.Image3->Picture().Height(), 89);
    // Row 88 is the last of the picture's 89, so this is the bottom left corner of the logo; an
    // alpha of 0 means fully transparent.
    EXPECT_EQ(qAlpha(form_.Image3->Shown().pixel(0, 88)), 0) << "the logo's white lets the panel through";
    // The icon in every size a desktop asks for, none scaled from another.
    const QList<QSize> sizes = form_.windowIcon().availableSizes();
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    }
}

TEST_F(Layout, TheButtonsRunTheirHandlers) {
    form_.show();
    QTest::mouseClick(form_.Button1, Qt::LeftButton);
    // No photo is loaded, so the handler of Button1 makes itself known by its warning, and that of
    // Button3 by closing the window.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Text, "Vous n'avez chargé aucune image !");
    QTest::mouseClick(form_.Button3, Qt::LeftButton);
    EXPECT_FALSE(form_.isVisible());
}

} // namespace
} // namespace varnelio::test
