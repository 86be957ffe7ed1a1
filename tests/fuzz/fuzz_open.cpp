// The whole open sequence on an arbitrary file, as the workbench runs it, the project's
// objects and summary, the decompiled source of every object's procedures, then the
// project and picture exports into a private folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "analysis/OpenSequence.h"
#include "analysis/ProjectObjects.h"
#include "decompile/Decompiler.h"
#include "export/EmbeddedPicture.h"
#include "export/ProjectWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path out = qm::fuzz::ScratchPath("out");
    std::string path = qm::fuzz::WriteInput(data, size);
    if (path.empty()) return 0;
    qm::NullMessageSink sink;
    qm::OpenOptions options;
    options.mode = qm::MappedFile::Mode::ReadOnly;
    auto opened = qm::OpenProgram(path, options, sink);
    if (!opened) return 0;
    qm::CVBProgram& program = *opened;
    qm::SummariseProject(program, qm::ProjectObjects(program));
    if (program.m_bPCode) {
        const auto project = qm::MakeProjectObjectTable(program);
        for (const qm::ProcList& list : program.m_codeLists) qm::DecompileList(program, list, {}, project);
    }

    std::error_code ec;
    std::filesystem::remove_all(out, ec);
    std::filesystem::create_directories(out, ec);
    qm::NullExportProgress progress;
    std::string text;
    qm::WriteProject(program, out.string(), qm::TypeLibLoader(), sink, progress, text);
    qm::HeaderPictureDecoder decoder;
    int count = 0;
    qm::ExportPictures(program, out.string(), decoder, sink, progress, count, text);
    return 0;
}
