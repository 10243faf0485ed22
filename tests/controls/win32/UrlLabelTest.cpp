/*
 * Runs the label on a real Win32 window and drives it with mouse messages sent to its handle. The
 * form owns the label, the recording shell notes what would be opened, and the tests read colours,
 * menu and clipboard back between messages. As each message is handled before the call returns,
 * the state after a press can be checked before the release is sent. The clipboard is read both
 * through the program's own class and straight from the system, so the two must agree.
 */
#include "controls/UrlLabel.h"
#include "platform/core/Exceptions.h"
#include "platform/core/windows/WideText.h"
#include "tests/platform/win32/TestApplication.h"
#include "tests/platform/win32/WindowMessages.h"
#include "tests/support/FakeSeams.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace varnelio {
namespace {

// The label on a window of its own, its mouse messages sent as the system sends them.
class UrlLabel : public ::testing::Test {
protected:
    UrlLabel() {
        label_->SetBounds(54, 552, 251, 13);
        label_->setCaption("L'équipe Varnelio (varnelio.example.org)");
        label_->setURL("https://varnelio.example.org");
    }

    // Only the release point varies; the press is inside the label, as a click has to begin there.
    void ClickAt(int x, int y) {
        test::LeftPress(label_->Handle(), 10, 5);
        test::LeftRelease(label_->Handle(), x, y);
    }

    // The order of these members matters: the application takes its folder from dir_, the label
    // needs window_, and destruction runs the other way round.
    test::TempDir dir_;
    test::TestApplication app_{dir_.Path() / "bin"};
    test::RecordingShell shell_;
    TForm window_;
    // A plain pointer that is not deleted here, since the window it is built on owns it.
    TUrlLabel* label_ = new TUrlLabel(&window_);
};

// Reads the clipboard through the system calls, as another program would, and gives UTF-8. The
// result is empty when the clipboard cannot be opened or holds no Unicode text.
std::string ClipboardText() {
    std::string text;
    if (OpenClipboard(nullptr)) {
        // The handle stays the clipboard's property, so it is unlocked but not freed, and the text
        // is copied out before the clipboard closes.
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            text = Utf8(static_cast<const wchar_t*>(GlobalLock(data)));
            GlobalUnlock(data);
        }
        CloseClipboard();
    }
    return text;
}

TEST_F(UrlLabel, ANewLabelIsABlueUnderlinedLinkWithTheHandAndACopyMenu) {
    TUrlLabel& fresh = *new TUrlLabel(&window_); // the window owns it
    EXPECT_EQ(fresh.FontColor(), clBlue);
    EXPECT_TRUE(fresh.Font().Underline);
    EXPECT_EQ(fresh.ActiveColor(), clPurple);
    EXPECT_EQ(fresh.URL(), "");
    ASSERT_NE(LoadCursorResource("HAND"), nullptr) << "the program's own cursor";
    EXPECT_EQ(fresh.Cursor(), Screen->Cursors(5));
    // Rules out that slot 5 merely holds the arrow, which the comparison above would accept.
    EXPECT_NE(fresh.Cursor(), Screen->Cursors(crArrow));
    ASSERT_EQ(fresh.PopupMenu(), fresh.CopyPopupMenu());
    ASSERT_EQ(fresh.CopyPopupMenu()->Count(), 1);
    EXPECT_EQ(fresh.CopyPopupMenu()->Items(0), fresh.CopyMenuItem());
    EXPECT_EQ(fresh.CopyMenuItem()->Caption(), "Copy");
}

TEST_F(UrlLabel, AClickOpensTheAddressOrElseTheCaptionUntrimmed) {
    struct Case {
        std::string url;
        std::string caption;
        std::vector<std::string> opened;
    };
    // The first three cases open the same address, from the URL or from the caption when the URL
    // is blank. The next two keep their outer spaces, and the last two have nothing but blanks, so
    // nothing opens.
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
        shell_.Opened.clear();
        label_->setURL(c.url);
        label_->setCaption(c.caption);
        // Fixes the size again after each caption, so that (10, 5) stays inside the label even
        // when the caption is empty.
        label_->setAutoSize(false);
        label_->SetBounds(54, 552, 251, 13);
        ClickAt(10, 5);
        EXPECT_EQ(shell_.Opened, c.opened) << "URL \"" << c.url << "\", caption \"" << c.caption << "\"";
    }
}

TEST_F(UrlLabel, TheActiveColourShowsFromPressToReleaseAndDuringTheOpening) {
    label_->setActiveColor(RGB(200, 0, 0));
    std::vector<TColor> whileOpening;
    // Runs within the handling of the release, before the label turns blue again.
    shell_.OnOpen = [&](const std::string&) { whileOpening.push_back(label_->FontColor()); };
    bool clickedFirst = false;
    // An empty record at this moment shows that the handler runs ahead of the opening.
    label_->OnClick = [&](TObject*) { clickedFirst = shell_.Opened.empty(); };

    test::LeftPress(label_->Handle(), 10, 5);
    EXPECT_EQ(label_->FontColor(), RGB(200, 0, 0));
    test::LeftRelease(label_->Handle(), 10, 5);
    EXPECT_EQ(label_->FontColor(), clBlue);
    EXPECT_EQ(whileOpening, std::vector<TColor>{RGB(200, 0, 0)});
    EXPECT_TRUE(clickedFirst) << "the label's own OnClick comes before the opening";
}

TEST_F(UrlLabel, AnOpeningThatFailsIsShownInTheErrorBoxAndTheColourComesBack) {
    test::RecordingMessageBoxes boxes;
    // The failure comes out of the shell while the label handles the release, so it has to end in
    // the message box and not in the test.
    shell_.OnOpen = [](const std::string&) {
        throw Exception("Impossible d'ouvrir https://varnelio.example.org : aucun programme associé");
    };
    ClickAt(10, 5);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Kind, mtError);
    EXPECT_EQ(boxes.Shown[0].Caption, "Varnelio");
    // The thrown message has no final full stop and the box's text has one, so it is added on the
    // way to the box.
    EXPECT_EQ(boxes.Shown[0].Text,
              "Impossible d'ouvrir https://varnelio.example.org : aucun programme associé.");
    EXPECT_EQ(label_->FontColor(), clBlue);
}

TEST_F(UrlLabel, ReleasingOutsideIsNoClickButRestoresTheColour) {
    bool clicked = false;
    label_->OnClick = [&](TObject*) { clicked = true; };
    // The first release is to the right of the 251 pixels of width, the second above the top edge;
    // both end the press without a click.
    ClickAt(400, 5);
    ClickAt(10, -3);
    EXPECT_TRUE(shell_.Opened.empty());
    EXPECT_FALSE(clicked);
    EXPECT_EQ(label_->FontColor(), clBlue);
}

TEST_F(UrlLabel, ADoubleClickOpensOnceAndShowsTheActiveColourOnEachPress) {
    test::LeftPress(label_->Handle(), 10, 5);
    test::LeftRelease(label_->Handle(), 10, 5);
    EXPECT_EQ(label_->FontColor(), clBlue);
    // Windows sends this message in place of a second button-down to windows that take double
    // clicks. Sending it directly makes the test independent of the system's double-click time;
    // the point is packed with x in the low word and y in the high one.
    SendMessageW(label_->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 5));
    EXPECT_EQ(label_->FontColor(), clPurple);
    test::LeftRelease(label_->Handle(), 10, 5);
    EXPECT_EQ(label_->FontColor(), clBlue);
    EXPECT_EQ(shell_.Opened.size(), 1u);
}

TEST_F(UrlLabel, CopyPutsTheCaptionNotTheAddressOnTheClipboard) {
    // Replaces whatever was there, so the caption found afterwards can only come from the menu
    // item.
    Clipboard()->setAsText("avant");
    label_->CopyMenuItem()->Click();
    EXPECT_EQ(ClipboardText(), "L'équipe Varnelio (varnelio.example.org)");
    EXPECT_EQ(Clipboard()->AsText(), ClipboardText());
}

} // namespace
} // namespace varnelio
