// The workbench's pictures, drawn in code so that they are sharp at every device
// pixel ratio: each icon is painted on a 16-unit canvas and rendered at 1x and 2x.
#pragma once

#include <QIcon>
#include <initializer_list>

namespace qm {

enum class IconId {
    App,
    Open,
    Save,
    Cut,
    Copy,
    Paste,
    Start,
    Stop,
    About,
    ProjectBar,
    PropertyBar,
    Categorized,
    Alphabetic,
    PropertiesMode,
    EventsMode,
    Exit,
    Contact,
    StringUnedited,  // a string row whose current-string cell is empty
    StringEdited,    // a string row the user has written a text into
    PictureView,     // the tabs of the view windows, one per kind
    CodeView,
    StringView,
    Undo,
    Redo,
};

QIcon Icon(IconId id);

// The pixel sizes the application icon is drawn at (the hicolor theme's sizes up to 256).
inline constexpr std::initializer_list<int> kAppIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// The project tree's images by their index: 0 project, 1 open folder, 2 form,
// 3 closed folder, 4 user control, 5 property page, 6 MDI form, 9 designer, 10 module,
// 11 class module.
QIcon TreeImage(int index);

}  // namespace qm
