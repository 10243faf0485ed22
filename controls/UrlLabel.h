#pragma once
// A label that behaves like a link: blue, underlined, with the hand cursor (number 5 of the
// screen's cursor list, loaded from the program's "HAND" cursor). It shows ActiveColor while the
// left button is held on it; a click opens URL or, when URL is blank, the caption through the
// desktop's "open" action; its pop-up menu's "Copy" puts the caption on the clipboard.
//
//   auto* link = new TUrlLabel(panel);
//   link->setText("L'équipe Varnelio");
//   link->setURL("https://varnelio.example.org");

#ifdef _WIN32
#include "controls/UrlLabelWin32.h"
#else

#include "platform/qt/Colors.h"
#include "platform/qt/TLabel.h"

#include <string>

class QAction;
class QMenu;

namespace varnelio {

class TUrlLabel : public TLabel {
    Q_OBJECT
public:
    explicit TUrlLabel(QWidget* owner = nullptr);
    ~TUrlLabel() override;

    const std::string& URL() const { return url_; }
    void setURL(const QString& url) { url_ = url.toStdString(); }
    TColor ActiveColor() const { return activeColor_; }
    void setActiveColor(TColor color) { activeColor_ = color; }

    QMenu* CopyPopupMenu() const { return copyPopupMenu_; }
    QAction* CopyMenuItem() const { return copyMenuItem_; }

protected:
    void Click() override;
    void MouseDown(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(TMouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;

private:
    void CopyClick();

    std::string url_;
    TColor savedColor_;
    TColor activeColor_;
    QMenu* copyPopupMenu_ = nullptr;
    QAction* copyMenuItem_ = nullptr;
};

// Lets window descriptions name the class "TUrlLabel" (its URL among its settings).
void RegisterUrlLabel();

// Blank text: nothing left once characters of code 32 and below are taken off both ends.
bool IsBlank(const std::string& text);

} // namespace varnelio

#endif
