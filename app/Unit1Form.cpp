/*
 * Builds the description of the main window as data: Describe() sets the form's own properties,
 * then adds two chains of controls, the guide panel docked right and the preview panel that takes
 * the space left over. Each control names its parent by string, and its rectangle counts from that
 * parent's corner, so Panel2's children start near 0 although Panel2 itself begins at 480.
 * Form1Description() runs Describe() on its first call and hands out the same object from then on.
 * The names are the link between controls, parents and the tab order, so a renamed control must be
 * renamed in all of them.
 */
#include "app/Unit1Form.h"

namespace varnelio {

namespace {

using C = TControlDescription;

// These constants are constructed at start-up, and Describe() reads them, so Form1Description()
// must not be called from another file's static initialisers, where they may not exist yet.
const TFontDescription Plain{"MS Sans Serif", 8};
const TFontDescription Link{"MS Sans Serif", 8, false, true};
const TFontDescription StepNumber{"Arial", 16, true};
// Used twice below, as the target of UrlLabel1 and as the hint of Image3. UrlLabel1's visible text
// spells the host out by itself, so a new address has to be changed there too.
const std::string Site = "https://varnelio.example.org";

// In both chains a parent is added before the controls that name it: Panel2 before its labels,
// ScrollBox1 before Image1. The widths have to add up: Panel1 covers 0 to 480 and Panel2 480 to
// 792, the form's full width.
TFormDescription Describe() {
    TFormDescription form("Form1", {0, 0, 792, 573});
    form.Font = Plain;
    form.Position = poScreenCenter;
    // The window opens maximised, so the 792 by 573 size and the centring describe its restored
    // state.
    form.WindowState = wsMaximized;
    form.AcceptFiles = true;

    // The guide, on the right.
    form.Add(C("TPanel", "Panel2", "Form1", {480, 0, 312, 573}).Align(alRight).Bevels(bvLowered, bvLowered))
        .Add(C("TLabel", "Label2", "Panel2", {10, 552, 37, 13}).Text("Auteur :"))
        .Add(C("TUrlLabel", "UrlLabel1", "Panel2", {54, 552, 251, 13})
                 .Text("L'équipe Varnelio (varnelio.example.org)")
                 .Font(Link)
                 .URL(Site))
        .Add(C("TButton", "Button1", "Panel2", {32, 296, 265, 25}).Text("Prévisualiser"))
        .Add(C("TLabel", "Label1", "Panel2", {8, 128, 12, 24}).Text("1").Font(StepNumber))
        .Add(C("TLabel", "Label3", "Panel2", {32, 134, 85, 13}).Text("Ouvrir une photo :"))
        .Add(C("TButton", "Button2", "Panel2", {128, 128, 169, 25}).Text("Parcourir..."))
        .Add(C("TLabel", "Label4", "Panel2", {8, 168, 12, 24}).Text("2").Font(StepNumber))
        .Add(C("TLabel", "Label5", "Panel2", {32, 174, 99, 13}).Text("Réglages facultatifs :"))
        .Add(C("TLabel", "Label6", "Panel2", {8, 344, 12, 24}).Text("3").Font(StepNumber))
        .Add(C("TLabel", "Label7", "Panel2", {32, 350, 114, 13}).Text("Enregistrer pour le web :"))
        .Add(C("TButton", "Button3", "Panel2", {8, 512, 289, 25}).Text("Quitter"))
        .Add(C("TButton", "Button4", "Panel2", {152, 344, 145, 25}).Text("Enregistrer..."))
        .Add(C("TLabel", "Label9", "Panel2", {32, 252, 39, 13}).Text("Qualité :"))
        .Add(C("TTrackBar", "TrackBar1", "Panel2", {80, 248, 185, 33})
                 .Range(0, 100, 25)
                 .Steps(1, 5, 5, tmBottomRight))
        .Add(C("TLabel", "Label10", "Panel2", {264, 252, 38, 13}).Text("Label10"))
        .Add(C("TOpenPictureDialog", "OpenPictureDialog1", "Panel2", {})
                 .Dialog("Choix d'une photo",
                         "Tout (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|Fichier image JPEG (*.jpg)|*.jpg|"
                         "Fichier image JPEG (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp",
                         "", ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing))
        .Add(C("TBevel", "Bevel1", "Panel2", {8, 368, 289, 18}).Shape(bsBottomLine))
        .Add(C("TSaveDialog", "SaveDialog1", "Panel2", {})
                 .Dialog("", "Image|*.jpg;*.jpeg", "jpg",
                         ofOverwritePrompt | ofHideReadOnly | ofPathMustExist | ofEnableSizing))
        .Add(C("TImage", "Image3", "Panel2", {106, 396, 100, 89})
                 .HandPoint()
                 .Hint(Site)
                 .AutoSize(true)
                 .Transparent()
                 .Picture("logo.bmp"))
        .Add(C("TLabel", "Label8", "Panel2", {32, 212, 31, 13}).Text("Taille :"))
        .Add(C("TTrackBar", "TrackBar2", "Panel2", {80, 208, 185, 33})
                 .Range(50, 800, 600)
                 .Steps(1, 10, 50, tmBottomRight))
        .Add(C("TLabel", "Label11", "Panel2", {264, 212, 38, 13}).Text("Label11"))
        .Add(
            C("TLabel", "Label12", "Panel2", {16, 16, 281, 81})
                .Text("Ce logiciel permet d'enregistrer en 3 clics une photo à un format de petite taille "
                      "compatible avec Internet (pour envoyer par mail ou mettre sur un site web).\n"
                      "En cliquant sur le bouton \"Prévisualiser\", vous pouvez prévisualiser dans la partie "
                      "gauche de l'écran la version qui sera enregistrée.")
                .AutoSize(false)
                .WordWrap())
        .Add(C("TBevel", "Bevel2", "Panel2", {8, 88, 289, 18}).Shape(bsBottomLine))
        .Add(C("TImage", "Image2", "Panel2", {178, 456, 87, 89}).Visible(false));

    // The preview side: the hidden box of the photo's working copy, and the preview's.
    form.Add(C("TPanel", "Panel1", "Form1", {0, 0, 480, 573}).Align(alClient).Bevels(bvLowered, bvNone))
        .Add(C("TScrollBox", "ScrollBox1", "Panel1", {1, 1, 478, 353}).Align(alTop).Visible(false))
        .Add(C("TImage", "Image1", "ScrollBox1", {0, 0, 100, 100}).AutoSize(true))
        .Add(C("TScrollBox", "ScrollBox2", "Panel1", {1, 1, 478, 571}).Align(alClient))
        .Add(C("TImage", "Image4", "ScrollBox2", {0, 0, 375, 217}).AutoSize(true));

    // Follows the numbered steps on the guide instead of the order of creation: open a photo,
    // size, quality, preview, save, quit. The strings must match the names given to the controls
    // above.
    form.TabOrder = {"Button2", "TrackBar2", "TrackBar1", "Button1", "Button4", "Button3"};
    return form;
}

} // namespace

// The local static is built once, even if several threads make the first call together, and the
// reference stays valid until the program's static objects are destroyed.
const TFormDescription& Form1Description() {
    static const TFormDescription form = Describe();
    return form;
}

} // namespace varnelio
