/*
 * Checks message boxes first through a recorder, which shows what MessageDlg passes on, and then
 * through the real Qt box. ShowRealBox opens that box, measures it from inside its modal loop,
 * accepts it and returns the measurements. The tests use them to check captions, icons, line
 * breaks, wrapping and the scrolling of long texts.
 */
#include "platform/qt/Dialogs.h"
#include "tests/platform/qt/FakeSeams.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace varnelio {
namespace {

TEST(MessageDlg, EachKindHasItsCaptionAndTheTextGoesAsWritten) {
    const std::pair<TMsgDlgType, std::string> kinds[] = {
        {mtWarning, "Avertissement"}, {mtInformation, "Information"}, {mtError, "Erreur"}};
    for (const auto& [kind, caption] : kinds) {
        // A new recorder for each kind starts with an empty list, so the count of one below holds
        // on every turn.
        test::RecordingMessageBoxes boxes;
        EXPECT_EQ(MessageDlg("ligne 1\rligne 2", kind, {mbOK}, 0), mrOk);
        ASSERT_EQ(boxes.Shown.size(), 1u);
        EXPECT_EQ(boxes.Shown[0].Kind, kind);
        EXPECT_EQ(boxes.Shown[0].Caption, caption);
        // The carriage return reaches the recorder unchanged; the conversion to new lines is not
        // part of what MessageDlg passes on.
        EXPECT_EQ(boxes.Shown[0].Text, "ligne 1\rligne 2");
    }
}

TEST(DisplayLines, EveryLineBreakBecomesANewLine) {
    EXPECT_EQ(DisplayLines("AVANT\rAPRES"), "AVANT\nAPRES");
    // "\r\n" counts as one break, not two, and a break at the very end is kept.
    EXPECT_EQ(DisplayLines("un\r\ndeux\ntrois\r"), "un\ndeux\ntrois\n");
    EXPECT_EQ(DisplayLines("sans fin de ligne"), "sans fin de ligne");
}

// The real box, answered from inside its own modal loop by an event queued before it opens.
struct SeenBox {
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QStringList buttons;
    int labelWidth = 0;
    int widestLine = 0;
    int boxHeight = 0;
    bool scrolls = false;   // the text is in a frame that scrolls
    int scrolledHeight = 0; // what the frame lets scroll through: the whole text
};

// MessageDlg blocks until the box closes, so the zero timer is queued first and fires once the
// box's own event loop runs. The lambda fills seen by reference, which is complete when MessageDlg
// returns.
SeenBox ShowRealBox(const std::string& text, TMsgDlgType kind) {
    SeenBox seen;
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            ADD_FAILURE() << "no message box is open";
            return;
        }
        seen.title = box->windowTitle();
        seen.icon = box->icon();
        seen.text = box->text();
        for (QAbstractButton* button : box->buttons()) {
            // Qt marks a keyboard shortcut with '&' in the button text, so "&OK" is compared as
            // "OK".
            seen.buttons << button->text().remove(QLatin1Char('&'));
        }
        // Settles the layout first, so that the label and frame sizes read below are final ones.
        box->adjustSize();
        seen.boxHeight = box->sizeHint().height();
        if (auto* frame = box->findChild<QScrollArea*>(QStringLiteral("varnelio_scrolling_text"))) {
            seen.scrolls = true;
            // A scroll bar's maximum is the content height less the visible part, so adding the
            // viewport gives the whole. With 3000 pixels of text in a 500 pixel viewport, 2500 +
            // 500 = 3000.
            seen.scrolledHeight = frame->verticalScrollBar()->maximum() + frame->viewport()->height();
        }
        // This is the object name Qt itself gives to the text label of a QMessageBox.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            seen.labelWidth = label->width();
            for (const QString& line : label->text().split(QLatin1Char('\n'))) {
                // Each line is measured alone in the label's own font. A label at least as wide as
                // the longest one has no need to wrap.
                seen.widestLine = std::max(seen.widestLine, label->fontMetrics().horizontalAdvance(line));
            }
        }
        // Ends the modal loop; without it MessageDlg below would keep waiting for a click.
        box->accept();
    });
    MessageDlg(text, kind, {mbOK}, 0);
    return seen;
}

TEST(QtMessageBox, ShowsTheReportAsTwoWholeLinesUnderItsCaptionWithOneOk) {
    const std::string report =
        "AVANT : Largeur = 4000, Hauteur = 3000, Poids = 2,50 Mo (370 sec à 56,6 Kbps)\r"
        "APRES : Largeur = 600, Hauteur = 450, Poids = 35 Ko (5 sec à 56,6 Kbps)";
    const SeenBox seen = ShowRealBox(report, mtInformation);
    EXPECT_EQ(seen.title, QStringLiteral("Information"));
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    // The report holds a single '\r', so two lines here show that the real box received it as a
    // new line.
    EXPECT_EQ(seen.text.split(QLatin1Char('\n')).size(), 2);
    EXPECT_TRUE(seen.text.startsWith(QStringLiteral("AVANT : Largeur = 4000")));
    EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_GE(seen.labelWidth, seen.widestLine) << "a line of the report would wrap";
}

// A text of many lines (a drop's failures, each with its reason) scrolls in a box that fits the
// screen, every line of it there to be read.
TEST(QtMessageBox, ATextTallerThanTheScreenScrollsWhole) {
    std::string text = "3 photos enregistrées pour le web.\r200 photos en échec :";
    for (int i = 0; i < 200; ++i) {
        // The break goes before each entry, so the text does not end with an empty line.
        text += "\r/photos/p" + std::to_string(i) + ".png : Image PNG incorrecte : données endommagées";
    }
    const SeenBox seen = ShowRealBox(text, mtInformation);
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().height();
    EXPECT_TRUE(seen.scrolls);
    EXPECT_LE(seen.boxHeight, screen);
    // Two heading lines and 200 failures make 202.
    EXPECT_EQ(seen.text.split(QLatin1Char('\n')).size(), 202);
    EXPECT_GT(seen.scrolledHeight, screen) << "the frame scrolls through every line";
    // A short text must get no scrolling frame, which shows that the frame depends on the length
    // of the text.
    EXPECT_FALSE(ShowRealBox("une ligne", mtInformation).scrolls);
}

TEST(QtMessageBox, AWarningHasTheWarningIcon) {
    const SeenBox seen = ShowRealBox("Vous n'avez chargé aucune image !", mtWarning);
    EXPECT_EQ(seen.title, QStringLiteral("Avertissement"));
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.text, QStringLiteral("Vous n'avez chargé aucune image !"));
}

} // namespace
} // namespace varnelio
