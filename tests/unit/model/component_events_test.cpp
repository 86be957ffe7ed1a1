// The table of the common components' events: every row reads back as the header text
// it was written from, and the texts of other forms are refused.
#include <gtest/gtest.h>

#include "model/ComponentEvents.h"

namespace qm::test {
namespace {

TEST(ComponentEvents, EveryRowOfTheTableReadsBackAsWritten) {
    ASSERT_FALSE(kComponentEventRows.empty());
    for (const ComponentEventRow& row : kComponentEventRows) {
        const std::vector<ComponentEvent>* events = KnownComponentEvents(row.libraryClass);
        ASSERT_NE(events, nullptr) << row.libraryClass;
        ASSERT_EQ(events->size(), row.events.size()) << row.libraryClass;
        for (size_t i = 0; i < row.events.size(); ++i)
            EXPECT_EQ((*events)[i].name + "(" + ParameterList((*events)[i].params) + ")", row.events[i])
                << row.libraryClass;
    }
    EXPECT_EQ(KnownComponentEvents("MSWinsockLib.Nothing"), nullptr);
}

TEST(ComponentEvents, SignaturesAreReadParameterByParameter) {
    ComponentEvent e;
    ASSERT_TRUE(ParseEventSignature("Error(ByVal Number As Integer, Description As String)", e));
    EXPECT_EQ(e.name, "Error");
    ASSERT_EQ(e.params.size(), 2u);
    EXPECT_TRUE(e.params[0].byVal);
    EXPECT_EQ(e.params[0].name, "Number");
    EXPECT_EQ(e.params[0].type, "Integer");
    EXPECT_FALSE(e.params[1].byVal);
    EXPECT_EQ(e.params[1].type, "String");
    // An event whose name its library did not give still holds its slot.
    ASSERT_TRUE(ParseEventSignature("()", e));
    EXPECT_TRUE(e.name.empty() && e.params.empty());
    for (const char* bad : {"Click", "Click(", "Click(x)", "Click(ByVal x)"})
        EXPECT_FALSE(ParseEventSignature(bad, e)) << bad;
}

}  // namespace
}  // namespace qm::test
