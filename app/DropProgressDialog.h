#pragma once
// The progress of a drop's conversion: "Recherche des photos..." until the photos are counted, then
// how many are done out of how many, and "Annuler". It stays until the work ends: "Annuler",
// Escape and the close box only ask the work to stop, which then takes the moment the photos
// under way need.
//
//   DropProgress progress(*Form1, stop);          // window-modal over the window
//   progress.Dialog().Run([&] { progress.SetTotal(12); progress.SetDone(3); ... });

#include "platform/Framework.h"

#include <atomic>

namespace varnelio {

// The framework's progress dialog, as the drop shows it.
using DropProgressDialog = TProgressDialog;

class DropProgress {
public:
    // "Annuler" sets stop.
    DropProgress(TForm& window, std::atomic<bool>& stop);

    TProgressDialog& Dialog() { return dialog_; }
    // From the work's thread: shown on the window's, in order. Until a total is known, the photos
    // are being looked for.
    void SetTotal(int total);
    void SetDone(int done);

private:
    void ShowCount();

    TProgressDialog dialog_;
    // The window's thread's alone.
    int total_ = -1;
    int done_ = 0;
    bool cancelling_ = false;
};

} // namespace varnelio
