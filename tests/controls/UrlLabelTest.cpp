/*
 * Drives a TUrlLabel under Qt with made-up mouse events and checks what it opens, which colour it
 * shows and what its menu copies. The fixture's recording shell notes each address the label asks
 * to open, and its OnOpen hook lets a test look at the label, or fail, in the middle of an
 * opening. A click is a press followed by a release inside the label: the press shows the active
 * colour, and the release opens the address and brings the font colour back. Blank texts, which
 * decide between address and caption, are also tested on their own through IsBlank.
 */
#include "controls/UrlLabel.h"
#include "platform/core/Exceptions.h"
#include "tests/platform/qt/FakeSeams.h"
#include "tests/platform/qt/TempHome.h"
#include "tests/platform/qt/TestApplication.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace varnelio {
namespace {

class UrlLabel : public ::testing::Test {
protected:
    // The caption differs from the address, so a test can tell which of the two was opened or
    // copied. The size matters too: 251 by 13 puts the default point (10, 5) inside.
    UrlLabel() {
        label_.setGeometry(54, 552, 251, 13);
        label_.setText(QStringLiteral("L'équipe Varnelio (varnelio.example.org)"));
        label_.setURL("https://varnelio.example.org");
        label_.setFontColor(clBlue);
    }

    // Mouse events as the window system delivers them, straight to the label.
    void Send(QEvent::Type type, Qt::MouseButton button, QPoint at = {10, 5}) {
        // Qt reports the buttons still held after the event, so a release no longer counts its own
        // button while a press does.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, label_.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&label_, &event);
    }
    // The press is at (10, 5) inside the label whatever the argument; only the place of the
    // release varies.
    void ClickAt(QPoint releasedAt) {
        Send(QEvent::MouseButtonPress, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, Qt::LeftButton, releasedAt);
    }

    // Declared before the label, so the shell is in place when the label is built and outlives it.
    test::RecordingShell shell_;
    TUrlLabel label_;
};

TEST_F(UrlLabel, ANewLabelIsABlueUnderlinedLinkWithTheHandAndACopyMenu) {
    TUrlLabel fresh;
    EXPECT_EQ(fresh.FontColor(), clBlue);
    EXPECT_TRUE(fresh.font().underline());
    EXPECT_EQ(fresh.ActiveColor(), clPurple);
    EXPECT_EQ(fresh.URL(), "");
    // A bitmap shape means the cursor is drawn from a picture and is not one of Qt's stock hands.
    EXPECT_EQ(fresh.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(fresh.cursor().hotSpot(), QPoint(5, 0));
    ASSERT_EQ(fresh.PopupMenu(), fresh.CopyPopupMenu());
    // Asserted and not just expected, because the next line reads the first action.
    ASSERT_EQ(fresh.CopyPopupMenu()->actions().size(), 1);
    EXPECT_EQ(fresh.CopyPopupMenu()->actions()[0]->text(), QStringLiteral("Copy"));
}

TEST_F(UrlLabel, AClickOpensTheAddressOrElseTheCaptionUntrimmed) {
    struct Case {
        QString url;
        QString caption;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"https://varnelio.example.org", "L'équipe Varnelio", {"https://varnelio.example.org"}},
        {"", "https://varnelio.example.org", {"https://varnelio.example.org"}},
        {"   ", "https://varnelio.example.org", {"https://varnelio.example.org"}},
        {"\t\r\n", " www.example.org ", {" www.example.org "}},
        {"  https://varnelio.example.org ", "L'équipe", {"  https://varnelio.example.org "}},
        {"", "  ", {}},
        {" ", "", {}},
    };
    for (const Case& c : cases) {
        // The record is shared by all the cases, so each one starts from an empty list.
        shell_.Opened.clear();
        label_.setURL(c.url.toStdString());
        label_.setText(c.caption);
        ClickAt({10, 5});
        EXPECT_EQ(shell_.Opened, c.opened)
            << "URL \"" << c.url.toStdString() << "\", caption \"" << c.caption.toStdString() << "\"";
    }
}

TEST_F(UrlLabel, TheActiveColourShowsFromPressToReleaseAndDuringTheOpening) {
    label_.setActiveColor(QColor(200, 0, 0));
    std::vector<QColor> whileOpening;
    // The colour is back to blue once the release has been handled, so the hook is where the
    // colour during the opening can be caught.
    shell_.OnOpen = [&](const std::string&) { whileOpening.push_back(label_.FontColor()); };
    bool clickedFirst = false;
    // Starts false and turns true only if the handler runs while nothing has been opened, which
    // proves both that it ran and that it came first.
    QObject::connect(&label_, &TLabel::OnClick, [&] { clickedFirst = shell_.Opened.empty(); });

    Send(QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(label_.FontColor(), QColor(200, 0, 0));
    Send(QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(label_.FontColor(), clBlue);
    EXPECT_EQ(whileOpening, std::vector<QColor>{QColor(200, 0, 0)});
    EXPECT_TRUE(clickedFirst) << "the label's own OnClick comes before the opening";
}

TEST_F(UrlLabel, AnOpeningThatFailsIsShownInTheErrorBoxAndTheColourComesBack) {
    test::TempHome home;
    test::TestApplication app(home.Path() / "bin");
    test::RecordingMessageBoxes boxes;
    // Thrown from inside the opening, as a missing program would be. ClickAt must still return
    // normally, with the message in a box and the colour restored.
    shell_.OnOpen = [](const std::string&) {
        throw Exception(
            "Impossible d'ouvrir https://varnelio.example.org : le programme xdg-open est introuvable "
            "(paquet xdg-utils)");
    };
    ClickAt({10, 5});
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Kind, mtError);
    EXPECT_EQ(boxes.Shown[0].Text,
              "Impossible d'ouvrir https://varnelio.example.org : le programme xdg-open est introuvable "
              "(paquet xdg-utils)");
    EXPECT_EQ(label_.FontColor(), clBlue);
}

TEST_F(UrlLabel, ReleasingOutsideIsNoClickButRestoresTheColour) {
    bool clicked = false;
    QObject::connect(&label_, &TLabel::OnClick, [&] { clicked = true; });
    // With a label 251 wide, x = 400 is past its right edge; y = -3 in the next click is above its
    // top.
    ClickAt({400, 5});
    ClickAt({10, -3});
    EXPECT_TRUE(shell_.Opened.empty());
    EXPECT_FALSE(clicked);
    EXPECT_EQ(label_.FontColor(), clBlue);
}

TEST_F(UrlLabel, ADoubleClickOpensOnceAndShowsTheActiveColourOnEachPress) {
    int doubleClicks = 0;
    QObject::connect(&label_, &TLabel::OnDblClick, [&] { ++doubleClicks; });
    Send(QEvent::MouseButtonPress, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(label_.FontColor(), clBlue);
    // Qt sends this event in place of the second press, so the whole gesture is press, release,
    // double click, release. Only the first release may open the address.
    Send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    EXPECT_EQ(label_.FontColor(), clPurple);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(label_.FontColor(), clBlue);
    EXPECT_EQ(shell_.Opened.size(), 1u);
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(UrlLabel, TheRightButtonNeitherColoursNorOpens) {
    Send(QEvent::MouseButtonPress, Qt::RightButton);
    // Checked while the button is down, the moment when a left press would show the active colour.
    EXPECT_EQ(label_.FontColor(), clBlue);
    Send(QEvent::MouseButtonRelease, Qt::RightButton);
    EXPECT_TRUE(shell_.Opened.empty());
}

TEST_F(UrlLabel, CopyPutsTheCaptionNotTheAddressOnTheClipboard) {
    // A known text goes in first, so that a copy that did nothing could not pass on what the
    // clipboard held before.
    QApplication::clipboard()->setText(QStringLiteral("avant"));
    label_.CopyMenuItem()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("L'équipe Varnelio (varnelio.example.org)"));
}

TEST(IsBlank, OnlyCharactersUpToSpaceAreBlank) {
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank(" \t\r\n\x01 "));
    EXPECT_FALSE(IsBlank(" x "));
    // The UTF-8 bytes of é are 0xC3 0xA9, negative where char is signed, so comparing plain chars
    // with the space would wrongly count them as blank.
    EXPECT_FALSE(IsBlank("é"));
}

} // namespace
} // namespace varnelio
