#pragma once
// Message boxes. Every box goes through the presenter in use: the default shows the toolkit's
// modal box centred on the screen; a test installs its own to record or answer the boxes.
//
//   MessageDlg("Vous n'avez chargé aucune image !", mtWarning, {mbOK}, 0);
//
//   class Recorder : public TMessageBoxPresenter { ... };
//   Recorder recorder;
//   TPresenterScope<TMessageBoxPresenter> scope(recorder);    // back to the default at scope end

#include "platform/core/Seams.h"

#include <initializer_list>
#include <string>

namespace varnelio {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbOK };
enum TModalResult { mrNone = 0, mrOk = 1 };

struct TMessageBox {
    TMsgDlgType Kind = mtInformation;
    std::string Caption;
    // As the program wrote it: a carriage return, alone or before a line feed, starts a new line.
    std::string Text;
};

class TMessageBoxPresenter {
public:
    virtual ~TMessageBoxPresenter() = default;
    // Returns when the box is closed.
    virtual TModalResult Show(const TMessageBox& box) = 0;
};

template <> TMessageBoxPresenter& DefaultPresenter<TMessageBoxPresenter>();

// The caption of a kind of box: "Avertissement", "Erreur", "Information", "Confirmation".
std::string MessageDlgCaption(TMsgDlgType kind);

// A box of the kind with its caption, the text and the one button OK, centred on the screen.
TModalResult MessageDlg(const std::string& text, TMsgDlgType kind, std::initializer_list<TMsgDlgBtn> buttons,
                        int helpContext);

// The text with every line break the program may write ("\r", "\r\n", "\n") as "\n".
std::string DisplayLines(const std::string& text);

} // namespace varnelio
