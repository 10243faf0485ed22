#include "app/Unit1.h"

#include "app/DropConversion.h"
#include "app/Unit1Form.h"
#include "app/WindowExport.h"
#include "formats/BatchPhotoFormats.h"
#include "pipeline/ConversionMemory.h"
#include "pipeline/PhotoImport.h"
#include "pipeline/SizeReport.h"
#include "pipeline/WebExport.h"
#include "platform/core/FilePaths.h"
#include "platform/core/TPicture.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace varnelio {

TForm1* Form1 = nullptr;

namespace {

constexpr int CommandLinePhotoRefused = 1;
const std::string OptionsSection = "Options";
const std::string PhotoFolderValue = "CheminImagesPerso";

// The window's own photos: those of its picture table (JPEG and BMP), by name.
bool IsPhotoExtension(const std::string& path) {
    return TPicture::HasFormatFor(path);
}

// What a drop may bring: photos of any format the batch reads, and folders to look for them in.
bool IsPhotoOrFolder(const std::string& path) {
    return FindBatchPhotoFormat(path) != nullptr || DirectoryExists(path);
}

// A dropped photo that "Parcourir..." could open: one of the picture table's by its name, and by
// its first bytes too. Any other goes through the drop's conversion, which reads a photo by what
// it is.
bool OpensAsBrowsed(const std::string& path) {
    return TPicture::Admits(path);
}

} // namespace

std::string PreviewFileName() {
    const std::string programFolder = ExtractFilePath(Application->ExeName());
    // An installed program's folder is the system's, even for a user who may write there.
    if (!IsInstalledProgramFolder(programFolder, Application->DesktopFileName()) &&
        FolderIsWritable(programFolder)) {
        return programFolder + "temp.jpg";
    }
    const std::string cacheFolder = JoinPath(UserCacheFolder(), Application->Title());
    std::error_code ignored;
    std::filesystem::create_directories(PathOf(cacheFolder), ignored);
    return JoinPath(cacheFolder, "temp.jpg");
}

TForm1::TForm1() {
    RegisterUrlLabel();
    Build(Form1Description());
    Bind(Panel2, "Panel2");
    Bind(Label2, "Label2");
    Bind(UrlLabel1, "UrlLabel1");
    Bind(Button1, "Button1");
    Bind(Label1, "Label1");
    Bind(Label3, "Label3");
    Bind(Button2, "Button2");
    Bind(Label4, "Label4");
    Bind(Label5, "Label5");
    Bind(Label6, "Label6");
    Bind(Label7, "Label7");
    Bind(Button3, "Button3");
    Bind(Button4, "Button4");
    Bind(Label9, "Label9");
    Bind(TrackBar1, "TrackBar1");
    Bind(Label10, "Label10");
    Bind(OpenPictureDialog1, "OpenPictureDialog1");
    Bind(Bevel1, "Bevel1");
    Bind(SaveDialog1, "SaveDialog1");
    Bind(Image3, "Image3");
    Bind(Label8, "Label8");
    Bind(TrackBar2, "TrackBar2");
    Bind(Label11, "Label11");
    Bind(Label12, "Label12");
    Bind(Bevel2, "Bevel2");
    Bind(Image2, "Image2");
    Bind(Panel1, "Panel1");
    Bind(ScrollBox1, "ScrollBox1");
    Bind(Image1, "Image1");
    Bind(ScrollBox2, "ScrollBox2");
    Bind(Image4, "Image4");

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnResize = [this](TObject* Sender) { FormResize(Sender); };
    OnClose = [this](TObject* Sender) { FormClose(Sender); };
    Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };
    Button2->OnClick = [this](TObject* Sender) { Button2Click(Sender); };
    Button4->OnClick = [this](TObject* Sender) { Button4Click(Sender); };
    Button3->OnClick = [this](TObject* Sender) { Button3Click(Sender); };
    TrackBar2->OnChange = [this](TObject* Sender) { TrackBar2Change(Sender); };
    TrackBar1->OnChange = [this](TObject* Sender) { TrackBar1Change(Sender); };
    DoCreate();
}

TBitmap& TForm1::WorkBitmap() {
    return Image1->Picture().Bitmap();
}

void TForm1::FormCreate(TObject*) {
    setCaption(Application->Title());
    SettingsKey = "Software\\QUINTRA\\" + Application->Title();
    PhotoFolder = TRegIniFile(SettingsKey).ReadString(OptionsSection, PhotoFolderValue, DefaultPhotoFolder());
    InstallSendToShortcut(Application->Title(), "\"" + Application->ExeName() + "\"");

    // Absolute, so that the save proposal keeps the photo's folder whatever the dialogs' folder.
    const std::string photo = ExpandFileName(Application->ParamStr(1));
    if (photo.empty()) {
        return;
    }
    if (!IsPhotoExtension(photo)) {
        RefuseCommandLinePhoto();
        return;
    }
    try {
        OpenPhoto(photo);
    } catch (...) {
        Screen->setCursor(crDefault);
        RefuseCommandLinePhoto();
    }
}

void TForm1::OpenPhoto(const std::string& path) {
    Screen->setCursor(crHourGlass);
    Image2->Picture().LoadFromFile(path); // the photo as loaded
    FlattenPhoto();                       // into WorkBitmap
    Image4->Picture().Clear();            // the former preview goes
    Image4->PictureChanged();
    Screen->setCursor(crDefault);
    PhotoFileName = path;
    Button1Click(this); // the preview
}

void TForm1::RefuseCommandLinePhoto() {
    MessageDlg("Ce type de fichier n'est pas pris en charge par " + Application->Title() + ".", mtInformation,
               {mbOK}, 0);
    Application->Terminate(CommandLinePhotoRefused);
}

void TForm1::FlattenPhoto() {
    Screen->setCursor(crHourGlass);
    try {
        // A photo whose web version could not be made within a conversion's memory is refused before
        // its bitmap is allocated: it could not be previewed.
        const TSize photo{Image2->Picture().Width(), Image2->Picture().Height()};
        RequireConversionMemory(BitmapExportBytes(photo, OutputSize(photo.Width, photo.Height, LongSide()),
                                                  DefaultKernel().Radius));
        varnelio::FlattenPhoto(Image2->Picture(), WorkBitmap());
        WorkMetadata = PhotoMetadataOf(Image2->Picture());
    } catch (...) {
        // Half a photo is no photo: a preview now says that none is loaded rather than showing
        // black pixels under the former photo's name.
        WorkBitmap().SetSize(0, 0);
        WorkMetadata = {};
        throw;
    }
    Screen->setCursor(crDefault);
}

// The two slider value labels.
void TForm1::FormShow(TObject*) {
    Label10->setCaption(std::to_string(Quality()));
    Label11->setCaption(std::to_string(LongSide()));
}

// The hidden upper box of the preview side keeps half the window's height.
void TForm1::FormResize(TObject*) {
    ScrollBox1->setHeight(ClientHeight() / 2);
}

void TForm1::FormClose(TObject*) {
    TRegIniFile(SettingsKey).WriteString(OptionsSection, PhotoFolderValue, PhotoFolder);
}

bool TForm1::PhotoLoadedOrWarn() {
    if (WorkBitmap().Width() != 0) {
        return true;
    }
    MessageDlg("Vous n'avez chargé aucune image !", mtWarning, {mbOK}, 0);
    return false;
}

void TForm1::Button1Click(TObject*) {
    if (!PhotoLoadedOrWarn()) {
        return;
    }
    Screen->setCursor(crHourGlass);
    const std::string preview = PreviewFileName();
    ExportUprightWebJpeg(WorkBitmap(), WorkMetadata, LongSide(), Quality(), preview);
    Image4->Picture().LoadFromFile(preview); // the preview view shows it
    Image4->PictureChanged();
    Screen->setCursor(crDefault);
    ShowSizeReport();
}

// The photo as the web version shows it: upright.
void TForm1::ShowSizeReport() {
    const TSize before = UprightSize(WorkBitmap().Width(), WorkBitmap().Height(), WorkMetadata);
    MessageDlg(SizeReportText(before.Width, before.Height, LongSide(), PhotoFileName, PreviewFileName(),
                              DecimalSeparator()),
               mtInformation, {mbOK}, 0);
}

void TForm1::Button2Click(TObject*) {
    OpenPictureDialog1->setInitialDir(DirectoryExists(PhotoFolder) ? PhotoFolder : DefaultPhotoFolder());
    if (!OpenPictureDialog1->Execute()) {
        return;
    }
    OpenChosenPhoto(OpenPictureDialog1->FileName());
}

void TForm1::FormDropFiles(TObject*, const std::vector<std::string>& files) {
    std::vector<std::string> photosAndFolders;
    std::ranges::copy_if(files, std::back_inserter(photosAndFolders), IsPhotoOrFolder);
    if (photosAndFolders.size() == 1 && OpensAsBrowsed(photosAndFolders.front())) {
        OpenChosenPhoto(photosAndFolders.front());
    } else if (!photosAndFolders.empty()) {
        SaveDroppedPhotos(photosAndFolders);
    }
}

bool TForm1::TakesFiles(const std::vector<std::string>& files) const {
    return std::ranges::any_of(files, IsPhotoOrFolder);
}

void TForm1::SaveDroppedPhotos(const std::vector<std::string>& photosAndFolders) {
    DropConversion conversion(photosAndFolders, LongSide(), Quality());
    const DropSummary summary = conversion.Run(*this);
    MessageDlg(DropSummaryText(summary, DecimalSeparator()), mtInformation, {mbOK}, 0);
}

void TForm1::OpenChosenPhoto(const std::string& path) {
    // Remembered before loading: a photo that then fails still names the folder the user uses.
    PhotoFolder = ExtractFilePath(path);
    OpenPhoto(path);
}

void TForm1::Button3Click(TObject*) {
    Close();
}

void TForm1::Button4Click(TObject*) {
    if (!PhotoLoadedOrWarn()) {
        return;
    }
    SaveDialog1->setFileName(WebVersionName(PhotoFileName));
    if (!SaveDialog1->Execute()) {
        return;
    }
    // The preview, so that the user sees the report of what is about to be saved first; the save
    // then writes the same bytes as the preview file.
    Button1Click(this);
    Screen->setCursor(crHourGlass);
    ExportUprightWebJpeg(WorkBitmap(), WorkMetadata, LongSide(), Quality(), SaveDialog1->FileName());
    Screen->setCursor(crDefault);
}

// The quality slider's value label.
void TForm1::TrackBar1Change(TObject*) {
    Label10->setCaption(std::to_string(Quality()));
}

// The size slider's value label.
void TForm1::TrackBar2Change(TObject*) {
    Label11->setCaption(std::to_string(LongSide()));
}

void TForm1::DropFiles(const std::vector<std::string>& files) {
    FormDropFiles(this, files);
}

} // namespace varnelio
