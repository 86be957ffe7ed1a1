// replace-picture on a copy of a real program: export-pictures then gives the new
// bytes with zero padding for that picture and every other picture unchanged.
#include <gtest/gtest.h>

#include <filesystem>

#include "CliRunner.h"
#include "Corpus.h"
#include "TestFiles.h"

namespace qm::test {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ReplacePictureCommand, CorpusExportShowsOnlyTheNewPicture) {
    const auto sample = CorpusDir() / "n-vb3bin2text" / "prjVBBinaryToText.exe";
    if (!std::filesystem::exists(sample)) GTEST_SKIP() << "corpus sample missing";
    TempDir dir;
    const auto copy = dir.path() / "program.exe";
    std::filesystem::copy_file(sample, copy);
    std::filesystem::create_directories(dir.path() / "before");
    std::filesystem::create_directories(dir.path() / "after");
    ASSERT_EQ(RunTool({"export-pictures", copy.string(), (dir.path() / "before").string()}).status, 0);
    const Bytes image = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};
    const auto file = dir.Write("new.gif", image);
    const CliResult r =
        RunTool({"replace-picture", copy.string(), "frmAbout", "picIcon", "Picture", file.string(), "--in-place"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(RunTool({"export-pictures", copy.string(), (dir.path() / "after").string()}).status, 0);

    const std::string replaced = "frmAbout.picIcon.Picture";
    size_t compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "before")) {
        const std::string name = entry.path().filename().string();
        const Bytes old = ReadFileBytes(entry.path());
        if (name.rfind(replaced, 0) == 0) {
            Bytes expected = image;
            expected.resize(old.size(), 0);
            EXPECT_EQ(ReadFileBytes(dir.path() / "after" / (replaced + ".gif")), expected);
        } else {
            EXPECT_EQ(ReadFileBytes(dir.path() / "after" / name), old) << name;
        }
        ++compared;
    }
    EXPECT_EQ(compared, 4u);
}

}  // namespace
}  // namespace qm::test
