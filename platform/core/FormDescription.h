#pragma once
// A window as data: its controls, each with its class, its parent, its place and size in the
// parent's client area, how it docks, its texts and its settings. Each toolkit's form builds its
// controls from it, so the window is described once for every platform.
//
//   TFormDescription form("Form1", {0, 0, 792, 573});
//   form.Add(TControlDescription("TButton", "Button1", "Panel2", {32, 296, 265, 25}).Text("Prévisualiser"));
//
// Controls come in the order they are created (which is also the order they are stacked in, the
// first lowest). Setters return the description, so that a control reads as one expression.

#include <optional>
#include <string>
#include <vector>

namespace varnelio {

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TBevelCut { bvNone, bvLowered, bvRaised };
enum TBevelShape { bsBox, bsTopLine, bsBottomLine };
enum TPosition { poDesigned, poScreenCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TTickMarks { tmBottomRight, tmTopLeft, tmBoth };

// The options of the open and save dialogs, as flags.
enum TOpenOption {
    ofOverwritePrompt = 0x1,
    ofHideReadOnly = 0x2,
    ofPathMustExist = 0x4,
    ofFileMustExist = 0x8,
    ofEnableSizing = 0x10,
};

struct TBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// A font by its family and its size in points, as the window was designed at 96 pixels per inch.
struct TFontDescription {
    std::string Name;
    int Size = 8;
    bool Bold = false;
    bool Underline = false;
};

struct TControlDescription {
    TControlDescription(std::string className, std::string name, std::string parent, TBounds bounds)
        : ClassName(std::move(className)), Name(std::move(name)), Parent(std::move(parent)), Bounds(bounds) {}

    std::string ClassName;
    std::string Name;
    std::string Parent; // the form's own controls name the form
    TBounds Bounds;     // a dialog has none

    TAlign AlignTo = alNone;
    bool IsVisible = true;
    std::optional<TFontDescription> OwnFont; // otherwise the parent's
    std::string Caption;                     // a label's or a button's text
    std::string HintText;                    // shown when the mouse rests on the control
    bool HandCursor = false;
    std::optional<bool> SizesItself; // a label's and an image's AutoSize
    bool Wraps = false;
    // Images
    std::string PictureResource; // a picture of the program's own resources, by file name
    bool IsTransparent = false;
    // Labels that are links
    std::string Address;
    // Panels
    TBevelCut Outer = bvRaised;
    TBevelCut Inner = bvNone;
    // Bevels
    TBevelShape BevelShape = bsBox;
    // Track bars
    int Min = 0;
    int Max = 10;
    int Position = 0;
    int LineSize = 1;
    int PageSize = 2;
    int Frequency = 1;
    TTickMarks TickMarks = tmBottomRight;
    // Dialogs
    std::string Title;
    std::string Filter; // "description|patterns|description|patterns", patterns split by ";"
    int FilterIndex = 1;
    std::string DefaultExt;
    unsigned Options = ofHideReadOnly | ofEnableSizing;

    TControlDescription& Align(TAlign align) { return Set(AlignTo, align); }
    TControlDescription& Visible(bool visible) { return Set(IsVisible, visible); }
    TControlDescription& Font(TFontDescription font) { return Set(OwnFont, std::optional(std::move(font))); }
    TControlDescription& Text(std::string text) { return Set(Caption, std::move(text)); }
    TControlDescription& Hint(std::string hint) { return Set(HintText, std::move(hint)); }
    TControlDescription& HandPoint() { return Set(HandCursor, true); }
    TControlDescription& AutoSize(bool autoSize) { return Set(SizesItself, std::optional(autoSize)); }
    TControlDescription& WordWrap() { return Set(Wraps, true); }
    TControlDescription& Picture(std::string resource) { return Set(PictureResource, std::move(resource)); }
    TControlDescription& Transparent() { return Set(IsTransparent, true); }
    TControlDescription& URL(std::string address) { return Set(Address, std::move(address)); }
    TControlDescription& Bevels(TBevelCut outer, TBevelCut inner) {
        Outer = outer;
        return Set(Inner, inner);
    }
    TControlDescription& Shape(TBevelShape shape) { return Set(BevelShape, shape); }
    TControlDescription& Range(int min, int max, int position) {
        Min = min;
        Max = max;
        return Set(Position, position);
    }
    TControlDescription& Steps(int line, int page, int frequency, TTickMarks marks) {
        LineSize = line;
        PageSize = page;
        Frequency = frequency;
        return Set(TickMarks, marks);
    }
    TControlDescription& Dialog(std::string title, std::string filter, std::string defaultExt,
                                unsigned options) {
        Title = std::move(title);
        Filter = std::move(filter);
        DefaultExt = std::move(defaultExt);
        return Set(Options, options);
    }

private:
    template <class T, class V> TControlDescription& Set(T& field, V&& value) {
        field = std::forward<V>(value);
        return *this;
    }
};

struct TFormDescription {
    TFormDescription(std::string name, TBounds bounds) : Name(std::move(name)), ClientBounds(bounds) {}

    std::string Name;
    TBounds ClientBounds; // the client area's size at design time
    TFontDescription Font{"MS Sans Serif", 8};
    TPosition Position = poDesigned;
    TWindowState WindowState = wsNormal;
    bool AcceptFiles = false;
    std::vector<TControlDescription> Controls;
    // The controls Tab visits, in order; the others are no tab stops.
    std::vector<std::string> TabOrder;

    TFormDescription& Add(TControlDescription control) {
        Controls.push_back(std::move(control));
        return *this;
    }
    // The control of the name; nullptr when the form has none.
    const TControlDescription* Find(const std::string& name) const {
        for (const TControlDescription& control : Controls) {
            if (control.Name == name) {
                return &control;
            }
        }
        return nullptr;
    }
};

} // namespace varnelio
