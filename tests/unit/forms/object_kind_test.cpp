// The one rule for an object's kind, on the keys where earlier copies of it disagreed:
// classes past the catalog that are not 255, and keys with a number or index above the class.
#include <gtest/gtest.h>

#include "forms/FormDecoder.h"

namespace qm::test {
namespace {

TEST(ObjectKind, TheClassByteOfTheFirstRecordDecides) {
    struct Case {
        uint32_t key;
        FormKind kind;
    } cases[] = {
        {13, FormKind::Form},
        {20, FormKind::MdiForm},
        {40, FormKind::UserControl},
        {41, FormKind::PropertyPage},
        {255, FormKind::Designer},
        {0x0001000D, FormKind::Form},       // a number above the class
        {0x80070114, FormKind::MdiForm},    // an array member's flag and index
        {0x000200FF, FormKind::Designer},
        {43, FormKind::Unknown},            // past the catalog, but no external class
        {254, FormKind::Unknown},
        {0x1FF, FormKind::Designer},        // bit 8 belongs to the index
        {0, FormKind::Unknown},
        {4, FormKind::Unknown},             // a CommandButton is no form-like object
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.key);
        EXPECT_EQ(ObjectKindOf(ControlList{ControlRecord{PropertyValue{c.key, 0, nullptr, nullptr}}}), c.kind);
    }
    EXPECT_EQ(ObjectKindOf(ControlList{}), FormKind::Unknown);
    EXPECT_EQ(ObjectKindOf(ControlList{ControlRecord{}}), FormKind::Unknown);
}

}  // namespace
}  // namespace qm::test
