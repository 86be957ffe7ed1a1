// Translation files as a translator's tool could leave them: the first byte chooses PO
// (gettext's reader) or XLIFF (pugixml), the rest is the file; whatever reads is imported
// into the synthetic form program, every entry or none and then with --partial.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "EditFixture.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "forms/FormDecoder.h"
#include "translate/TranslationFile.h"
#include "translate/TranslationImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qm;
    using namespace qm::test;
    if (size == 0) return 0;
    static const TempDir dir;
    static const std::vector<uint8_t> program = [] {
        SyntheticVb vb;
        vb.AddForm(FixtureBody());
        return vb.Build();
    }();
    const std::string path =
        (dir.path() / (std::to_string(getpid()) + (data[0] & 1 ? ".xlf" : ".po"))).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data + 1),
                                                                   static_cast<std::streamsize>(size - 1));
    std::vector<TranslationEntry> entries;
    std::string error;
    if (!ReadTranslationFile(path, entries, error)) return 0;
    for (bool partial : {false, true}) {
        RecordingSink sink;
        auto loaded = LoadBytes(dir, program, sink);
        if (!loaded) return 0;
        ParseForms(*loaded, true, sink);
        NullExportProgress progress;
        ImportTranslations(*loaded, entries, partial, nullptr, progress);
    }
    return 0;
}
