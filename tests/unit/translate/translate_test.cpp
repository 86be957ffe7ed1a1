// Translation files on the synthetic form: the texts a catalog takes and their
// contexts, PO and XLIFF written and read back alike (gettext's msgfmt accepts the PO),
// the hint for texts only a program reads, and import-texts: what it applies, and every
// kind of bad entry or bad file refused with nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "EditFixture.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "translate/TextCatalog.h"
#include "translate/TranslationFile.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

using Texts = std::map<std::string, std::string>;  // context -> text

// Maps each entry's context to its source text, so comparisons ignore entry order; a repeated
// context keeps the last entry's source.
Texts Sources(const std::vector<TranslationEntry>& entries) {
    Texts texts;
    for (const TranslationEntry& e : entries) texts[e.context] = e.source;
    return texts;
}

void WriteText(const fs::path& path, const std::string& text) {
    // Binary mode writes the text byte for byte, with no newline translation.
    std::ofstream(path, std::ios::binary) << text;
}

// The msgfmt checks run only where the gettext tool is installed; std::system returns 0 when it
// ran and succeeded.
bool HaveMsgfmt() { return std::system("msgfmt --version >/dev/null 2>&1") == 0; }

// PO header entry: an empty msgid whose msgstr declares UTF-8, the charset the import cases expect
// to be accepted.
const std::string kHeader =
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

// Builds one PO entry with a context and an optional flags comment line. The strings are pasted in
// unescaped, so callers write PO escapes themselves, as in "He\\001llo".
std::string Entry(const std::string& context, const std::string& id, const std::string& str,
                  const std::string& flags = "") {
    return (flags.empty() ? "" : "#, " + flags + "\n") + "msgctxt \"" + context + "\"\nmsgid \"" + id +
           "\"\nmsgstr \"" + str + "\"\n\n";
}

struct Synthetic {
    TempDir dir;
    fs::path file;
    // Writes the fixture form as a.exe in the object's own temporary directory, so each test works
    // on a fresh program.
    Synthetic() {
        SyntheticVb vb;
        vb.AddForm(FixtureBody());
        file = dir.Write("a.exe", vb.Build());
    }
};

TEST(TranslationFiles, ExportTakesEveryTranslatedTextUnderItsContextInBothFormats) {
    Synthetic s;
    // The fixture form's seven texts, keyed by context: two captions, the combo's list items and
    // text, and a tooltip.
    const Texts expected = {
        {"Form1.Caption", "Hello"},          {"Form1.Command1(3).Caption", "OK"}, {"Form1.Combo1.List[0]", "abc"},
        {"Form1.Combo1.List[1]", "defg"},    {"Form1.Combo1.List[2]", "hijkl"},   {"Form1.Combo1.Text", "x"},
        {"Form1.pic.ToolTipText", "tip"},
    };
    std::map<std::string, std::string> files;
    // The same command writes PO or XLIFF according to the output's extension, and each format
    // reads back to the same sources with empty targets.
    for (const char* name : {"t.po", "t.xlf"}) {
        const fs::path out = s.dir.path() / name;
        const CliResult r = RunTool({"export-texts", s.file.string(), out.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "7 texts written to " + out.string() + "\n");
        std::vector<TranslationEntry> entries;
        std::string error;
        ASSERT_TRUE(ReadTranslationFile(out.string(), entries, error)) << error;
        EXPECT_EQ(Sources(entries), expected) << name;
        for (const TranslationEntry& e : entries) EXPECT_EQ(e.target, "") << e.context;
        std::ifstream in(out, std::ios::binary);
        files[name].assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string& po = files["t.po"];
    // The PO header names the generator and the program's code page, 1252 for the fixture.
    EXPECT_NE(po.find("X-Generator: Quillmarsh "), std::string::npos) << po;
    EXPECT_NE(po.find("X-Quillmarsh-Code-Page: 1252"), std::string::npos) << po;
    EXPECT_EQ(po.find("#, no-translate?"), std::string::npos) << "every fixture text is a word";
    if (HaveMsgfmt()) {
        const std::string command = "msgfmt --check -o /dev/null " + (s.dir.path() / "t.po").string();
        EXPECT_EQ(std::system(command.c_str()), 0) << po;
    }
}

TEST(TranslationFiles, ControlCharactersAndCjkSurviveBothFormats) {
    TextCatalog catalog;
    // A program name holding a newline must not start a new header line; as the expected header
    // shows, the newline becomes a space.
    catalog.programName = "工程1\nX-Evil: 1";
    catalog.codePage = 936;
    const std::vector<std::string> texts = {"第一行\r\n第二行", "tab\there", "bell\x07", "\"quoted\" \\ back",
                                            "C:\\Windows\\win.ini"};
    for (size_t i = 0; i < texts.size(); ++i) {
        CatalogText t;
        // Contexts run from string 0x00001000 to 0x00001004; the last text, a Windows path, is the
        // one expected to carry the no-translate? flag.
        t.context = "string 0x0000100" + std::to_string(i);
        t.text = texts[i];
        t.noTranslateReason = NoTranslateReason(t.text);
        t.references = {"Form1.Command1_Click", "Module1.Main"};
        catalog.texts.push_back(t);
    }
    TempDir dir;
    for (TranslationFormat format : {TranslationFormat::Po, TranslationFormat::Xliff}) {
        const fs::path path = dir.path() / (format == TranslationFormat::Po ? "c.po" : "c.xlf");
        std::string bytes, error;
        ASSERT_TRUE(WriteTranslationFile(catalog, {"Quillmarsh test", "a.exe"}, format, bytes, error)) << error;
        if (format == TranslationFormat::Po) {
            EXPECT_EQ(bytes.find("\"X-Evil"), std::string::npos) << "a name cannot add a header line";
            EXPECT_NE(bytes.find("Project-Id-Version: 工程1 X-Evil: 1\\n"), std::string::npos) << bytes;
        }
        WriteText(path, bytes);
        std::vector<TranslationEntry> entries;
        ASSERT_TRUE(ReadTranslationFile(path.string(), entries, error)) << error << "\n" << bytes;
        ASSERT_EQ(entries.size(), texts.size()) << bytes;
        for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(entries[i].source, texts[i]) << bytes;
        if (format == TranslationFormat::Po) {
            // References come as one #: line separated by spaces, and the flag line sits directly
            // before the msgctxt of the text it marks.
            EXPECT_NE(bytes.find("#: Form1.Command1_Click Module1.Main"), std::string::npos) << bytes;
            EXPECT_NE(bytes.find("#, no-translate?\nmsgctxt \"string 0x00001004\""), std::string::npos) << bytes;
            if (HaveMsgfmt()) {
                EXPECT_EQ(std::system(("msgfmt --check -o /dev/null " + path.string()).c_str()), 0);
            }
        }
    }
}

TEST(TranslationFiles, NoTranslateHintMarksWhatOnlyAProgramReads) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"OK", false},
        {"Open file...", false},
        {"&Save As", false},
        {"打开文件", false},
        {"Are you sure?", false},
        {"Form1", true},
        {"txtName", true},
        {"cmd_OK", true},
        {"Scripting.FileSystemObject", true},
        {"C:\\temp", true},
        {"setup.ini", true},
        {"HKEY_LOCAL_MACHINE\\Software", true},
        {"Software\\Microsoft\\Windows", true},
        {"%s bytes", true},
        {"yyyy-mm-dd", true},
        {"#,##0.00", true},
        {"select * from users", true},
        {"12:30", true},
        {"Version 1.0", false},
    };
    // flagged is true when NoTranslateReason gives any reason. Identifiers, paths, registry keys,
    // format patterns, times and SQL are flagged, while ordinary phrases, CJK text and Version 1.0
    // are not.
    for (const auto& [text, flagged] : cases) EXPECT_EQ(!NoTranslateReason(text).empty(), flagged) << text;
}

// One import-texts run: its file, options and expected exit status, whether OUT is written, a
// fragment the report must contain, and the contexts whose text should change.
struct ImportCase {
    std::string name;
    std::string file;      // the translation file's text
    std::string fileName;  // "in.po" unless given
    std::vector<std::string> options;
    int status;
    bool written;          // OUT exists
    std::string outPart;   // in the report (stdout) or, for a refused file, on stderr
    Texts after;           // texts of the written program that changed
};

TEST(TranslationFiles, ImportAppliesEveryEntryOrNoneAndRefusesBadInput) {
    const std::string good = Entry("Form1.Caption", "Hello", "Hallo") + Entry("Form1.Combo1.List[1]", "defg", "DEFG") +
                             Entry("Form1.pic.ToolTipText", "tip", "tap");
    // Without --partial, one refused entry makes the whole import fail with status 2 and no
    // output, even when the other three entries are good. Unchanged, untranslated and fuzzy
    // entries are counted but never refused, and an XLIFF needs-review-translation target counts
    // as fuzzy.
    const std::vector<ImportCase> cases = {
        {"applied", kHeader + good, "", {}, 0, true, "applied 3, unchanged 0, untranslated 0, fuzzy 0, refused 0",
         {{"Form1.Caption", "Hallo"}, {"Form1.Combo1.List[1]", "DEFG"}, {"Form1.pic.ToolTipText", "tap"}}},
        {"unchanged, untranslated and fuzzy entries write nothing new",
         kHeader + Entry("Form1.Caption", "Hello", "Hello") + Entry("Form1.Combo1.Text", "x", "") +
             Entry("Form1.pic.ToolTipText", "tip", "tap", "fuzzy"),
         "", {}, 0, true, "applied 0, unchanged 1, untranslated 1, fuzzy 1, refused 0\nskipped (fuzzy) Form1.pic.ToolTipText",
         {}},
        {"a stale source", kHeader + good + Entry("Form1.Command1(3).Caption", "Cancel", "Abbrechen"), "", {}, 2, false,
         "refused Form1.Command1(3).Caption: the program's text is not the entry's source", {}},
        {"another program's context", kHeader + good + Entry("frmMain.cmdGo.Caption", "Go", "Los"), "", {}, 2, false,
         "refused frmMain.cmdGo.Caption: names no text of this program", {}},
        {"a character code page 1252 cannot hold", kHeader + Entry("Form1.Caption", "Hello", "\xE4\xBD\xA0\xE5\xA5\xBD"),
         "", {}, 2, false, "refused Form1.Caption: a character the program's code page cannot hold", {}},
        {"a control character", kHeader + Entry("Form1.Caption", "Hello", "He\\001llo"), "", {}, 2, false,
         "refused Form1.Caption: a control character", {}},
        {"plural forms",
         kHeader + "msgctxt \"Form1.Caption\"\nmsgid \"Hello\"\nmsgid_plural \"Hellos\"\nmsgstr[0] \"A\"\nmsgstr[1] \"B\"\n",
         "", {}, 2, false, "refused Form1.Caption: plural forms", {}},
        {"partial applies the rest", kHeader + good + Entry("frmMain.cmdGo.Caption", "Go", "Los"), "", {"--partial"}, 0, true,
         "applied 3, unchanged 0, untranslated 0, fuzzy 0, refused 1",
         {{"Form1.Caption", "Hallo"}, {"Form1.Combo1.List[1]", "DEFG"}, {"Form1.pic.ToolTipText", "tap"}}},
        {"a syntax error", kHeader + "msgctxt \"Form1.Caption\"\nmsgid \"Hello\nmsgstr \"x\"\n", "", {}, 2, false, "line ", {}},
        {"another charset", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n" + good, "", {},
         2, false, "ISO-8859-1; save it as UTF-8", {}},
        {"XLIFF applied",
         "<?xml version=\"1.0\"?><xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\"><file "
         "original=\"a.exe\" source-language=\"en\" datatype=\"plaintext\"><body><trans-unit id=\"Form1.Caption\">"
         "<source>Hello</source><target>Hallo</target></trans-unit><trans-unit id=\"Form1.Combo1.List[1]\">"
         "<source>defg</source><target state=\"needs-review-translation\">DEFG</target></trans-unit></body></file>"
         "</xliff>",
         "in.xlf", {}, 0, true, "applied 1, unchanged 0, untranslated 0, fuzzy 1, refused 0",
         {Texts::value_type{"Form1.Caption", "Hallo"}}},
        {"XLIFF markup that is no text",
         "<?xml version=\"1.0\"?><xliff version=\"1.2\"><file original=\"a\" source-language=\"en\" "
         "datatype=\"plaintext\"><body><trans-unit id=\"Form1.Caption\"><source>Hello</source><target>Hal<ph id=\"1\">"
         "{b}</ph>lo</target></trans-unit></body></file></xliff>",
         "in.xlf", {}, 2, false, "refused Form1.Caption: markup", {}},
        {"XLIFF not well-formed", "<xliff version=\"1.2\"><file>", "in.xlf", {}, 2, false, "in.xlf: byte ", {}},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        Synthetic s;
        // The input's extension picks the format: in.po by default, in.xlf for the XLIFF cases.
        const fs::path in = s.dir.path() / (c.fileName.empty() ? "in.po" : c.fileName);
        WriteText(in, c.file);
        const fs::path out = s.dir.path() / "out.exe";
        std::vector<std::string> args = {"import-texts", s.file.string(), in.string(), "-o", out.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliResult r = RunTool(args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        // The expected fragment may be in the report on stdout or in the refusal on stderr, so
        // both streams are searched together.
        EXPECT_NE((r.out + r.err).find(c.outPart), std::string::npos) << r.out << r.err;
        ASSERT_EQ(fs::exists(out), c.written) << r.out << r.err;
        if (!c.written) continue;
        // The written program's texts: those of the original but for the applied ones.
        const fs::path check = s.dir.path() / "check.po";
        // Exporting the original gives the baseline. With the applied texts laid over it, it must
        // equal what the written program exports.
        ASSERT_EQ(RunTool({"export-texts", s.file.string(), check.string()}).status, 0);
        std::vector<TranslationEntry> entries;
        std::string error;
        ASSERT_TRUE(ReadPo(check.string(), entries, error)) << error;
        Texts expected = Sources(entries);
        for (const auto& [context, text] : c.after) expected[context] = text;
        ASSERT_EQ(RunTool({"export-texts", out.string(), check.string()}).status, 0);
        ASSERT_TRUE(ReadPo(check.string(), entries, error)) << error;
        EXPECT_EQ(Sources(entries), expected);
    }
}

TEST(TranslationFiles, InPlaceSavesOverTheProgramOnlyWhenSomethingIsApplied) {
    Synthetic s;
    const fs::path in = s.dir.path() / "in.po";
    // Returns the program file's inode number, used to see whether the file was replaced.
    const auto inode = [&] {
        struct stat st {};
        EXPECT_EQ(stat(s.file.c_str(), &st), 0);
        return st.st_ino;
    };
    const auto before = inode();
    // Only an unchanged entry and an untranslated one, so nothing applies and the program file
    // must keep its inode.
    WriteText(in, kHeader + Entry("Form1.Caption", "Hello", "Hello") + Entry("Form1.pic.ToolTipText", "tip", ""));
    CliResult r = RunTool({"import-texts", s.file.string(), in.string(), "--in-place"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(inode(), before) << "nothing to apply: the program is not written again";

    WriteText(in, kHeader + Entry("Form1.Caption", "Hello", "Hallo"));
    r = RunTool({"import-texts", s.file.string(), in.string(), "--in-place", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The JSON report says the program was written, counts the one applied entry, and has an empty
    // entries array.
    EXPECT_EQ(r.out, R"({"written":true,"applied":1,"unchanged":0,"untranslated":0,"fuzzy":0,"refused":0,"entries":[]})"
                     "\n");
    const fs::path check = s.dir.path() / "check.po";
    ASSERT_EQ(RunTool({"export-texts", s.file.string(), check.string()}).status, 0);
    std::vector<TranslationEntry> entries;
    std::string error;
    ASSERT_TRUE(ReadPo(check.string(), entries, error)) << error;
    EXPECT_EQ(Sources(entries).at("Form1.Caption"), "Hallo");
}

TEST(TranslationFiles, FilesThatAreTooLargeOrNotRegularAreRefusedUnread) {
    Synthetic s;
    const fs::path big = s.dir.path() / "big.po";
    {
        std::ofstream out(big, std::ios::binary);
        const std::string entry = Entry("Form1.Caption", "Hello", "Hallo");
        // Writes whole entries until the total passes kMaxTranslationFileBytes, so the file ends
        // up just over the limit.
        for (size_t written = 0; written <= kMaxTranslationFileBytes; written += entry.size()) out << entry;
    }
    const fs::path fifo = s.dir.path() / "fifo.po";
    // A named pipe is not a regular file, and opening it for reading would wait for a writer, so
    // it must be refused before any read.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& [path, message] : std::vector<std::pair<fs::path, std::string>>{
             {big, "MB is more than any program's texts take"},
             {fifo, "not a regular file"},
             {s.dir.path() / "missing.po", "No such file"}}) {
        const fs::path out = s.dir.path() / "out.exe";
        // Each of the three inputs fails with status 2, its reason on stderr, and no output
        // program.
        const CliResult r = RunTool({"import-texts", s.file.string(), path.string(), "-o", out.string()});
        EXPECT_EQ(r.status, 2) << path;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

}  // namespace
}  // namespace qm::test
