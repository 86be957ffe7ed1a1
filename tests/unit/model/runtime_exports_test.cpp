/*
 * Checks the runtime export table and its lookups. The table must hold ordinals from 100 to 2010,
 * with unique ordinals and names, names rising in byte order, and fixed counts for five name
 * prefixes. An ordinal lookup yields a name, or empty when the ordinal is absent, and an index, or
 * -1.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/RuntimeExports.h"

namespace qm {
namespace {

TEST(RuntimeExports, TableIsSortedUniqueAndInRange) {
    std::set<uint32_t> ordinals;
    std::set<std::string_view> names;
    for (size_t i = 0; i < kRuntimeExports.size(); ++i) {
        const RuntimeExport& e = kRuntimeExports[i];
        EXPECT_GE(e.ordinal, 100u);
        EXPECT_LE(e.ordinal, 2010u);
        EXPECT_TRUE(ordinals.insert(e.ordinal).second) << e.ordinal;
        EXPECT_TRUE(names.insert(e.name).second) << e.name;
        if (i > 0) {
            // std::string_view compares raw bytes, so uppercase names sort before '_' and
            // lowercase ones.
            EXPECT_LT(kRuntimeExports[i - 1].name, e.name);  // byte order
        }
    }
    auto family = [](std::string_view prefix) {
        size_t n = 0;
        for (const RuntimeExport& e : kRuntimeExports) n += e.name.substr(0, prefix.size()) == prefix;
        return n;
    };
    EXPECT_EQ(family("__vba"), 334u);
    EXPECT_EQ(family("rtc"), 189u);
    EXPECT_EQ(family("Eb"), 13u);
    EXPECT_EQ(family("Tip"), 8u);
    EXPECT_EQ(family("Zombie_"), 7u);
}

TEST(RuntimeExports, FindsOrdinals) {
    struct Case {
        uint32_t ordinal;
        const char* name;
    } cases[] = {
        {100, "ThunRTMain"}, {2010, "EbGetVBAObject"}, {595, "rtcMsgBox"}, {405, "__vbaStrCat"},
        {411, "BASIC_CLASS_AddRef"}, {728, "_allmul"}, {99, ""}, {2011, ""}, {0, ""}, {0x7FFFFFFF, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(RuntimeOrdinalName(c.ordinal), c.name) << c.ordinal;
    // Ordinal 411 sits at index 0, so BASIC_CLASS_AddRef is the first entry in byte order. Ordinal
    // 99 lies below the range and gives -1.
    EXPECT_EQ(FindRuntimeOrdinal(411), 0);
    EXPECT_EQ(FindRuntimeOrdinal(99), -1);
}

}  // namespace
}  // namespace qm
