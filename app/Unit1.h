#pragma once
// The main window: a guide panel on the right with the three steps (open a photo, optional
// settings, save for the web) and the preview of the web version on the left.
//
// Its controls are made from the window description (Unit1Form.cpp) by the framework layer, and
// each event is given to the handler of its name, which the framework runs inside the
// application's guard. Handlers that other actions reuse are called directly with the window as
// sender.
//
// The controls keep the fixed names of the window description. What each one is:
//   Button1 "Prévisualiser" (the preview)    Button2 "Parcourir..." (browse for a photo)
//   Button3 "Quitter"                        Button4 "Enregistrer..." (save the web version)
//   TrackBar2 the longer side, 50 to 800 ("Taille :", Label8); its value shows in Label11
//   TrackBar1 the quality, 0 to 100 ("Qualité :", Label9); its value shows in Label10
//   Image1 hidden: its picture's bitmap is WorkBitmap, the 24-bit copy of the photo
//   Image2 hidden: the photo as loaded from its file
//   Image3 the logo          Image4 the preview of the web version
//   Label1, Label4, Label6 the step numbers "1", "2", "3", each before its step's caption:
//   Label3 "Ouvrir une photo :", Label5 "Réglages facultatifs :", Label7 "Enregistrer pour le web :"
//   Label12 the introduction; Label2 "Auteur :" before UrlLabel1, the author credit
//   Panel2 the guide on the right; Panel1 the preview side, holding ScrollBox1 (never shown, holds
//   Image1) and ScrollBox2 (holds Image4); Bevel2, Bevel1 the rules above and below the steps
//   OpenPictureDialog1 the open dialog, SaveDialog1 the save dialog

#include "controls/UrlLabel.h"
#include "pipeline/PhotoReader.h"
#include "platform/Framework.h"

#include <string>
#include <vector>

namespace varnelio {

class TForm1 : public TForm {
public:
    TForm1();

    TPanel* Panel2 = nullptr;
    TLabel* Label2 = nullptr;
    TUrlLabel* UrlLabel1 = nullptr;
    TButton* Button1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label3 = nullptr;
    TButton* Button2 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TButton* Button3 = nullptr;
    TButton* Button4 = nullptr;
    TLabel* Label9 = nullptr;
    TTrackBar* TrackBar1 = nullptr;
    TLabel* Label10 = nullptr;
    TOpenPictureDialog* OpenPictureDialog1 = nullptr;
    TBevel* Bevel1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    TImage* Image3 = nullptr;
    TLabel* Label8 = nullptr;
    TTrackBar* TrackBar2 = nullptr;
    TLabel* Label11 = nullptr;
    TLabel* Label12 = nullptr;
    TBevel* Bevel2 = nullptr;
    TImage* Image2 = nullptr;
    TPanel* Panel1 = nullptr;
    TScrollBox* ScrollBox1 = nullptr;
    TImage* Image1 = nullptr;
    TScrollBox* ScrollBox2 = nullptr;
    TImage* Image4 = nullptr;

    // The 24-bit copy of the loaded photo, the bitmap of Image1's picture; width 0 means no photo.
    TBitmap& WorkBitmap();
    // The slider values of the moment: the web version's longer side in pixels, its JPEG quality.
    int LongSide() const { return TrackBar2->Position(); }
    int Quality() const { return TrackBar1->Position(); }

    // Folder of the last photo chosen with "Parcourir...", kept between runs under SettingsKey.
    std::string PhotoFolder;
    std::string SettingsKey;
    // Full path of the photo now loaded; empty until one is.
    std::string PhotoFileName;
    // What the photo's file says beside its pixels (its camera's orientation tag, its colour
    // profile), taken with WorkBitmap: the web version is turned and converted by it, while
    // WorkBitmap stays as stored.
    PhotoMetadata WorkMetadata;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormClose(TObject* Sender);
    // "Prévisualiser", the preview: the web version written to the preview file, shown, then the
    // size report.
    void Button1Click(TObject* Sender);
    // "Parcourir...": browse for a photo, then preview it.
    void Button2Click(TObject* Sender);
    // Files dropped on the window: a single JPEG or BMP (by its name and its first bytes) opens as
    // if "Parcourir..." had chosen it; photos of the batch's other formats, two or more photos, or
    // folders, are each saved for the web beside themselves (SaveDroppedPhotos). Other files among
    // them are left out.
    void FormDropFiles(TObject* Sender, const std::vector<std::string>& files);
    // "Quitter", as the close box does.
    void Button3Click(TObject* Sender);
    // "Enregistrer...": save the web version under a chosen name, after a preview.
    void Button4Click(TObject* Sender);
    // The quality slider moved: its value label follows.
    void TrackBar1Change(TObject* Sender);
    // The size slider moved: its value label follows.
    void TrackBar2Change(TObject* Sender);

    void ShowSizeReport();

protected:
    void DropFiles(const std::vector<std::string>& files) override;
    // A drag is taken when it brings a photo or a folder.
    bool TakesFiles(const std::vector<std::string>& files) const override;

private:
    // The photos, and those found in the folders and their subfolders, converted at the current
    // size and quality, each written as "<photo>_web.jpg" beside it as "Enregistrer..." would save
    // it (upright, in sRGB), an existing one never written over; a progress dialog with "Annuler"
    // meanwhile, then one box with the counts and the total sizes before and after.
    void SaveDroppedPhotos(const std::vector<std::string>& photosAndFolders);
    // A photo the user chose: its folder is remembered, then it opens.
    void OpenChosenPhoto(const std::string& path);
    // Every way of opening a photo ends here: load it into Image2, flatten it into WorkBitmap,
    // empty the former preview, take its name, then preview it. A failing step throws and leaves
    // the name and the preview as they were.
    void OpenPhoto(const std::string& path);
    // Draws Image2's picture into WorkBitmap under the wait cursor; empties it when that fails.
    void FlattenPhoto();
    // True when a photo is loaded; otherwise says that none is and gives false.
    bool PhotoLoadedOrWarn();
    // The command-line photo cannot be used: say so and end the program.
    void RefuseCommandLinePhoto();
};

extern TForm1* Form1;

// Puts the program's launcher, named name, into the file manager's "Send To" menu and among the
// user's programs ("Open With"), replacing the one a former start left there, with the program's
// icon.
void InstallSendToShortcut(const std::string& name, const std::string& target);

// Where previews are written: beside the program when its folder can be written and no install
// made it, otherwise in the user's cache folder ($XDG_CACHE_HOME/<title>/temp.jpg). Formed anew
// at each use.
std::string PreviewFileName();

} // namespace varnelio
