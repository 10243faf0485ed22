#pragma once
// The places where the program meets the user or the desktop (message boxes, file dialogs, the
// shell) each go through one presenter interface. The default presenter talks to the toolkit; a test puts
// its own in place for a scope.
//
//   Presenter<TShellOpener>().Open(url);

namespace varnelio {

template <class Interface> Interface& DefaultPresenter();

template <class Interface> Interface*& InstalledPresenter() {
    static Interface* installed = nullptr;
    return installed;
}

template <class Interface> Interface& Presenter() {
    Interface* installed = InstalledPresenter<Interface>();
    return installed != nullptr ? *installed : DefaultPresenter<Interface>();
}

// Puts a presenter in place for the life of the scope, then restores the one before.
template <class Interface> class TPresenterScope {
public:
    explicit TPresenterScope(Interface& presenter) : previous_(InstalledPresenter<Interface>()) {
        InstalledPresenter<Interface>() = &presenter;
    }
    ~TPresenterScope() { InstalledPresenter<Interface>() = previous_; }
    TPresenterScope(const TPresenterScope&) = delete;
    TPresenterScope& operator=(const TPresenterScope&) = delete;

private:
    Interface* previous_;
};

} // namespace varnelio
