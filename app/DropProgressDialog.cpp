/*
 * Moves the work's counts onto the window's thread through the dialog's queue, while "Annuler"
 * sends stop the other way, to the work.
 */
#include "app/DropProgressDialog.h"

#include <algorithm>

namespace varnelio {

DropProgress::DropProgress(TForm& window, std::atomic<bool>& stop)
    : dialog_(window, "Recherche des photos...", "Annuler") {
    dialog_.OnCancel = [this, &stop](TObject*) {
        cancelling_ = true;
        dialog_.setText("Annulation : les photos commencées s'achèvent...");
        stop = true;
    };
}

void DropProgress::SetTotal(int total) {
    dialog_.Queue([this, total] {
        total_ = total;
        // A drop without photos gives a maximum of 1, not 0.
        dialog_.setMax(std::max(total, 1));
        ShowCount();
    });
}

void DropProgress::SetDone(int done) {
    dialog_.Queue([this, done] {
        done_ = done;
        ShowCount();
    });
}

void DropProgress::ShowCount() {
    dialog_.setPosition(done_);
    // After a cancel, late counts still move the bar but no longer replace the cancel text.
    if (!cancelling_ && total_ >= 0) {
        dialog_.setText("Enregistrement des versions web : " + std::to_string(done_) + " sur " +
                        std::to_string(total_));
    }
}

} // namespace varnelio
