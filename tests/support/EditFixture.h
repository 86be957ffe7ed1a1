// The synthetic form the property-edit tests work on; the form fuzzers start from it too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "FormDataWriter.h"

namespace qm::test {

using W = FormDataWriter;

inline constexpr uint8_t kPictureBox = 0, kLabel = 1, kCommandButton = 4, kComboBox = 7, kForm = 13, kMenu = 19;
enum Control : size_t { kFormRecord, kCommand, kCombo, kLabelRecord, kPic };

// Form1 with an icon before its LinkTopic, a CommandButton of control-array index 3, a
// ComboBox with a list, a Label with a wide-text Tag and a PictureBox whose picture lies
// before its ToolTipText.
inline W::Bytes FixtureBody() {
    W w;
    w.Begin("Form1", kForm)
        .Property(1, W::Text("Hello"))
        .Property(35, W::Picture(W::Bytes(40, 0x11)))
        .Property(36, W::Text("Form1"))
        .Property(38, W::U8(0xFF))
        .Property(53, {0x10, 0, 0, 0, 0x20, 0, 0, 0, 0x30, 0, 0, 0, 0x40, 0, 0, 0})
        .End()
        .Raw({0x01});
    w.Begin("Command1", kCommandButton, 2, 3)
        .Property(1, W::Text("OK"))
        .Property(3, W::I32(static_cast<int32_t>(0x8000000F)))
        .Property(4, W::Position(100, 200, 300, 400))
        .Property(8, W::U8(0xFF))
        .Property(10, W::U8(99))
        .Property(29, W::Font("Arial", 82500, 400, 0x01, 0))
        .Property(31, W::U8(1))
        .Property(41, W::U8(0))
        .End();
    w.Begin("Combo1", kComboBox, 3).Property(22, W::TextList({"abc", "defg", "hijkl"})).Property(12, W::Text("x")).End();
    w.Begin("Label1", kLabel, 4).Property(29, {4, 0, 'a', 0, 'b', 0, 'c', 0, 'd', 0}).End();
    w.Begin("pic", kPictureBox, 5)
        .Property(3, W::Picture(W::Bytes(30, 0x22)))
        .Property(32, W::U8(13))
        .Property(62, W::Text("tip"))
        .End()
        .Raw({0x02, 0x04});
    return w.Body();
}

// Form1 with one menu, mnuFileGame: disabled, not checked, Ctrl+S, in the window list, on
// the left when negotiated.
inline W::Bytes MenuFormBody() {
    W w;
    w.Begin("Form1", kForm).Property(1, W::Text("Menus")).End().Raw({0x01});
    w.Begin("mnuFileGame", kMenu)
        .Property(3, W::Text("&Game"))
        .Property(4, W::U8(0))
        .Property(5, W::U8(0))
        .Property(8, W::I16(19))
        .Property(11, W::U8(0xFF))
        .Property(13, W::U8(1))
        .End()
        .Raw({0x03, 0x04, 0x00});
    return w.Body();
}

}  // namespace qm::test
