// PO through gettext's own library (libgettextpo). The library reads and writes only
// named files, so both go through an anonymous in-memory file; it reports problems to
// a handler that has no argument of ours, hence one handler state per thread, and
// expects a fatal problem never to return, which the handler honours by jumping back to
// the call that started it (only C frames lie in between).
#include "translate/TranslationFile.h"

#include <dlfcn.h>
#include <gettext-po.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>

namespace qm {

namespace {

// gettext's library, loaded the first time a PO file is read or written: linked in, it
// and the Unicode library it needs were loaded at every start of the tool. Its entry
// points by their real names (gettext-po.h maps some to versioned ones).
#define QM_PO_STRINGIFY(name) #name
// The two steps let a name that gettext-po.h defines as a macro expand first, so the string is the
// versioned symbol the library exports and dlsym must look up.
#define QM_PO_NAME(name) QM_PO_STRINGIFY(name)
// Declares a member without the po_ prefix, typed as a pointer to the header's own declaration, so
// every call is checked against gettext-po.h; QM_PO_ENTRY(file_read) gives
// decltype(&::po_file_read) file_read = nullptr.
#define QM_PO_ENTRY(name) decltype(&::po_##name) name = nullptr
constexpr const char* kGettextPoLibrary = "libgettextpo.so.0";  // its SONAME since gettext 0.14

// Callers must test error before using any pointer: binding stops at the first missing symbol, so
// when error is set some pointers are still null.
struct GettextPo {
    QM_PO_ENTRY(file_create);
    QM_PO_ENTRY(file_domain_header);
    QM_PO_ENTRY(file_domains);
    QM_PO_ENTRY(file_free);
    QM_PO_ENTRY(file_read);
    QM_PO_ENTRY(file_write);
    QM_PO_ENTRY(header_field);
    QM_PO_ENTRY(message_add_filepos);
    QM_PO_ENTRY(message_create);
    QM_PO_ENTRY(message_insert);
    QM_PO_ENTRY(message_is_fuzzy);
    QM_PO_ENTRY(message_is_obsolete);
    QM_PO_ENTRY(message_iterator);
    QM_PO_ENTRY(message_iterator_free);
    QM_PO_ENTRY(message_msgctxt);
    QM_PO_ENTRY(message_msgid);
    QM_PO_ENTRY(message_msgid_plural);
    QM_PO_ENTRY(message_msgstr);
    QM_PO_ENTRY(message_msgstr_plural);
    QM_PO_ENTRY(message_set_extracted_comments);
    QM_PO_ENTRY(message_set_msgctxt);
    QM_PO_ENTRY(message_set_msgid);
    QM_PO_ENTRY(message_set_msgstr);
    QM_PO_ENTRY(next_message);
    std::string error;  // why it is not there; empty when loaded

    // The function-local static opens the library once, on first use, and C++ makes that
    // initialisation thread-safe. The handle is never closed, so the bound pointers stay valid for
    // the rest of the run.
    static const GettextPo& Get() {
        static const GettextPo library;
        return library;
    }

private:
    GettextPo() {
        // RTLD_NOW resolves all the library's symbols at load, so a missing dependency fails here
        // rather than at some later call; RTLD_LOCAL keeps its symbols out of the global
        // namespace.
        void* handle = ::dlopen(kGettextPoLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // dlerror can return null; the library's name then stands in as the reason.
            const char* reason = ::dlerror();
            error = std::string("gettext's library could not be loaded: ") + (reason ? reason : kGettextPoLibrary);
            return;
        }
        // The cast takes its target type from the member passed in, so each dlsym result becomes
        // exactly that member's pointer type; the result says whether the symbol was found.
        auto Bind = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
            return function != nullptr;
        };
        // && stops at the first symbol that is missing, so the members after it keep their
        // nullptr.
        if (!(Bind(file_create, QM_PO_NAME(po_file_create)) &&
               Bind(file_domain_header, QM_PO_NAME(po_file_domain_header)) &&
               Bind(file_domains, QM_PO_NAME(po_file_domains)) &&
               Bind(file_free, QM_PO_NAME(po_file_free)) &&
               Bind(file_read, QM_PO_NAME(po_file_read)) &&
               Bind(file_write, QM_PO_NAME(po_file_write)) &&
               Bind(header_field, QM_PO_NAME(po_header_field)) &&
               Bind(message_add_filepos, QM_PO_NAME(po_message_add_filepos)) &&
               Bind(message_create, QM_PO_NAME(po_message_create)) &&
               Bind(message_insert, QM_PO_NAME(po_message_insert)) &&
               Bind(message_is_fuzzy, QM_PO_NAME(po_message_is_fuzzy)) &&
               Bind(message_is_obsolete, QM_PO_NAME(po_message_is_obsolete)) &&
               Bind(message_iterator, QM_PO_NAME(po_message_iterator)) &&
               Bind(message_iterator_free, QM_PO_NAME(po_message_iterator_free)) &&
               Bind(message_msgctxt, QM_PO_NAME(po_message_msgctxt)) &&
               Bind(message_msgid, QM_PO_NAME(po_message_msgid)) &&
               Bind(message_msgid_plural, QM_PO_NAME(po_message_msgid_plural)) &&
               Bind(message_msgstr, QM_PO_NAME(po_message_msgstr)) &&
               Bind(message_msgstr_plural, QM_PO_NAME(po_message_msgstr_plural)) &&
               Bind(message_set_extracted_comments, QM_PO_NAME(po_message_set_extracted_comments)) &&
               Bind(message_set_msgctxt, QM_PO_NAME(po_message_set_msgctxt)) &&
               Bind(message_set_msgid, QM_PO_NAME(po_message_set_msgid)) &&
               Bind(message_set_msgstr, QM_PO_NAME(po_message_set_msgstr)) &&
               Bind(next_message, QM_PO_NAME(po_next_message))))
            error = std::string(kGettextPoLibrary) + " lacks a function this program uses";
    }
};
#undef QM_PO_ENTRY
#undef QM_PO_NAME
#undef QM_PO_STRINGIFY

const GettextPo& Po() { return GettextPo::Get(); }

// An anonymous file that gettext's library opens by name.
class MemoryFile {
public:
    // On failure memfd_create gives -1, which ok() reports; MFD_CLOEXEC keeps the descriptor out
    // of any child process.
    MemoryFile() : m_fd(memfd_create("quillmarsh-po", MFD_CLOEXEC)) {}
    ~MemoryFile() {
        if (m_fd >= 0) close(m_fd);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    bool ok() const { return m_fd >= 0; }
    // The library opens this path itself; /proc/self/fd/N reopens the same anonymous file, so it
    // sees the bytes written here, and what it writes can be read back through m_fd.
    std::string Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }
    // Writes from offset 0 with pwrite and loops over short writes; a zero count is taken as
    // failure so the loop cannot spin forever.
    bool Write(std::string_view bytes) {
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = pwrite(m_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // pread from offset 0 up to end of file, whatever offset the library's own open left behind;
    // the 64 KiB buffer lives on the stack.
    bool ReadAll(std::string& bytes) const {
        bytes.clear();
        char buffer[65536];
        for (off_t at = 0;;) {
            const ssize_t n = pread(m_fd, buffer, sizeof buffer, at);
            if (n < 0) return false;
            if (n == 0) return true;
            bytes.append(buffer, static_cast<size_t>(n));
            at += n;
        }
    }

private:
    int m_fd;
};

// Per-call state: the first non-warning message, how many errors came in, and where a fatal error
// jumps to.
struct HandlerState {
    std::string firstError;
    size_t errors = 0;
    std::jmp_buf* fatal = nullptr;
};
// The library's handler gets no argument of ours, so the state is found through this per-thread
// pointer; it is null outside a guarded call, and errors reported then are dropped.
thread_local HandlerState* t_state = nullptr;

void Record(int severity, size_t lineno, const char* text) {
    if (severity == PO_SEVERITY_WARNING || !t_state) return;
    if (t_state->errors++ == 0) {
        std::string message = text ? text : "error";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        if (lineno != static_cast<size_t>(-1) && lineno != 0) message = "line " + std::to_string(lineno) + ": " + message;
        t_state->firstError = std::move(message);
    }
}

void OnError(int severity, po_message_t, const char*, size_t lineno, size_t, int, const char* text) {
    Record(severity, lineno, text);
    // The library expects a fatal handler never to return, so control jumps back to the setjmp in
    // GuardedRead or GuardedWrite, which then reports failure.
    if (severity == PO_SEVERITY_FATAL_ERROR && t_state && t_state->fatal) std::longjmp(*t_state->fatal, 1);
}

// For problems that involve two messages, only the first location and text are recorded.
void OnError2(int severity, po_message_t, const char*, size_t lineno1, size_t, int, const char* text1, po_message_t,
              const char*, size_t, size_t, int, const char*) {
    Record(severity, lineno1, text1);
    if (severity == PO_SEVERITY_FATAL_ERROR && t_state && t_state->fatal) std::longjmp(*t_state->fatal, 1);
}

const po_xerror_handler kHandler = {OnError, OnError2};

// Installs the state for one call into the library.
class ScopedHandler {
public:
    // Saves the previous pointer and puts it back on destruction, so t_state is restored on every
    // return path of the call that set it.
    explicit ScopedHandler(HandlerState& state) : m_previous(t_state) { t_state = &state; }
    ~ScopedHandler() { t_state = m_previous; }

private:
    HandlerState* m_previous;
};

// No automatic object of C++ lives in these frames, so the jump skips no destructor.
po_file_t GuardedRead(const char* path, std::jmp_buf& fatal) {
    // setjmp gives 0 on the direct call and nonzero when OnError jumps back. The jump can only
    // come while file_read runs inside this frame, so the frame is still live; null then signals
    // failure.
    if (setjmp(fatal) != 0) return nullptr;
    return Po().file_read(path, &kHandler);
}

bool GuardedWrite(po_file_t file, const char* path, std::jmp_buf& fatal) {
    // Same pattern as GuardedRead; success means file_write returned non-null.
    if (setjmp(fatal) != 0) return false;
    return Po().file_write(file, path, &kHandler) != nullptr;
}

// A header value on one line: a project name may hold anything.
std::string HeaderValue(std::string_view text) {
    // Every control byte below 0x20, newline included, becomes a space, so a value cannot split
    // the header into extra fields; "A\nB" becomes "A B".
    std::string value(text);
    std::replace_if(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
    return value;
}

// Project-Id-Version uses the program's name and falls back to the program file when the name is
// empty. The code page is written in decimal.
std::string HeaderText(const TextCatalog& catalog, const TranslationFileInfo& info) {
    return "Project-Id-Version: " + HeaderValue(catalog.programName.empty() ? info.programFile : catalog.programName) +
           "\n"
           "PO-Revision-Date: 1970-01-01 00:00+0000\n"
           "Last-Translator: \n"
           "Language-Team: \n"
           "Language: \n"
           "MIME-Version: 1.0\n"
           "Content-Type: text/plain; charset=UTF-8\n"
           "Content-Transfer-Encoding: 8bit\n"
           "X-Generator: " +
           HeaderValue(info.generator) +
           "\n"
           "X-Quillmarsh-Program: " +
           HeaderValue(info.programFile) +
           "\n"
           "X-Quillmarsh-Code-Page: " +
           std::to_string(catalog.codePage) + "\n";
}

// gettext's writer writes only the flags it knows, so the hint that a text looks like
// one only a program reads is put in as "#, no-translate?" before the entry's msgctxt
// line: entry k of the catalog is the k-th line that starts with "msgctxt " (string
// lines start with a quote, and the header has no context).
std::string AddNoTranslateFlags(const TextCatalog& catalog, std::string_view written) {
    std::string out;
    // Reserves an extra eighth of the text for the inserted flag lines.
    out.reserve(written.size() + written.size() / 8);
    size_t entry = 0;
    // Goes line by line, keeping each line's newline; a last line without one is copied as it is.
    for (size_t at = 0; at < written.size();) {
        size_t end = written.find('\n', at);
        end = end == std::string_view::npos ? written.size() : end + 1;
        const std::string_view line = written.substr(at, end - at);
        if (line.starts_with("msgctxt ")) {
            if (entry < catalog.texts.size() && !catalog.texts[entry].noTranslateReason.empty())
                out += "#, no-translate?\n";
            // Counts every msgctxt line, flagged or not, so positions stay aligned with
            // catalog.texts; lines past the catalog's end get no flag.
            ++entry;
        }
        out += line;
        at = end;
    }
    return out;
}

// The charset the header of a domain names; empty when none. The library hands the
// header out as a copy of its own (declared const), which is freed here.
std::string CharsetOf(po_file_t file, const char* domain) {
    char* header = const_cast<char*>(Po().file_domain_header(file, domain));
    if (!header) return {};
    // header_field returns a malloc'd copy, or null when the header has no such field.
    char* contentType = Po().header_field(header, "Content-Type");
    free(header);
    if (!contentType) return {};
    std::string value = contentType;
    free(contentType);
    // Takes the text after "charset=" (8 characters) up to ';' or a space, in upper case;
    // "text/plain; charset=utf-8" gives "UTF-8".
    const size_t at = value.find("charset=");
    if (at == std::string::npos) return {};
    std::string charset = value.substr(at + 8);
    charset.erase(std::find_if(charset.begin(), charset.end(), [](char c) { return c == ';' || c == ' '; }),
                  charset.end());
    std::transform(charset.begin(), charset.end(), charset.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return charset;
}

struct PoFileCloser {
    // po_file_t is a pointer type, so the unique_ptrs below use its pointee as the element type
    // and free the file through the library on every return.
    void operator()(po_file_t f) const { Po().file_free(f); }
};

}  // namespace

// Builds the file in memory: a header message, then one message per catalog text in catalog order
// with an empty msgstr. The library writes it into an anonymous file, the text is read back, and
// the no-translate flags are spliced in. Returns false, with error set, when the library is
// absent, the temporary file fails, or the library reports any error.
bool WritePo(const TextCatalog& catalog, const TranslationFileInfo& info, std::string& bytes, std::string& error) {
    if (!Po().error.empty()) {
        error = Po().error;
        return false;
    }
    std::unique_ptr<std::remove_pointer_t<po_file_t>, PoFileCloser> file(Po().file_create());
    // A null domain selects the default domain. Inserting every message through this one iterator
    // keeps catalog order, which AddNoTranslateFlags depends on when it counts msgctxt lines.
    po_message_iterator_t iterator = Po().message_iterator(file.get(), nullptr);
    po_message_t header = Po().message_create();
    // An empty msgid with no context is what marks the header entry.
    Po().message_set_msgid(header, "");
    Po().message_set_msgstr(header, HeaderText(catalog, info).c_str());
    Po().message_insert(iterator, header);
    for (const CatalogText& t : catalog.texts) {
        po_message_t m = Po().message_create();
        Po().message_set_msgctxt(m, t.context.c_str());
        Po().message_set_msgid(m, t.text.c_str());
        Po().message_set_msgstr(m, "");
        // The reason is a string_view, so it is copied into a std::string to get a zero-terminated
        // pointer; it is written as an extracted comment.
        if (!t.noTranslateReason.empty())
            Po().message_set_extracted_comments(m, std::string(t.noTranslateReason).c_str());
        for (const std::string& where : t.references)
            Po().message_add_filepos(m, where.c_str(), static_cast<size_t>(-1));
        Po().message_insert(iterator, m);
    }
    Po().message_iterator_free(iterator);

    MemoryFile out;
    if (!out.ok()) {
        error = "cannot make a temporary file";
        return false;
    }
    // state must outlive scope, and scope is declared after it, so t_state is restored before
    // state is destroyed.
    HandlerState state;
    ScopedHandler scope(state);
    std::jmp_buf fatal;
    state.fatal = &fatal;
    // The temporary path string lives until the end of this statement, which covers the whole
    // write.
    const bool written = GuardedWrite(file.get(), out.Path().c_str(), fatal);
    std::string text;
    // Any reported error makes the write fail, even when the writer returned a result.
    if (!written || state.errors > 0 || !out.ReadAll(text)) {
        error = state.firstError.empty() ? "gettext could not write the file" : state.firstError;
        return false;
    }
    bytes = AddNoTranslateFlags(catalog, text);
    return true;
}

// Copies the file's bytes into an anonymous file and parses them. Any domain whose charset is not
// UTF-8 or ASCII fails the read. Otherwise it collects every message that is neither obsolete nor
// the header. entries is cleared first, so it stays empty on every failure.
bool ReadPo(const std::string& path, std::vector<TranslationEntry>& entries, std::string& error) {
    entries.clear();
    if (!Po().error.empty()) {
        error = Po().error;
        return false;
    }
    std::string bytes;
    if (!ReadTranslationBytes(path, bytes, error)) return false;
    MemoryFile in;
    if (!in.ok() || !in.Write(bytes)) {
        error = "cannot make a temporary file";
        return false;
    }
    HandlerState state;
    ScopedHandler scope(state);
    std::jmp_buf fatal;
    state.fatal = &fatal;
    std::unique_ptr<std::remove_pointer_t<po_file_t>, PoFileCloser> file(GuardedRead(in.Path().c_str(), fatal));
    // A reported error fails the read even when the library still returned a file.
    if (!file || state.errors > 0) {
        error = path + ": " + (state.firstError.empty() ? "not a PO file" : state.firstError);
        return false;
    }
    // A null-terminated array of domain names.
    const char* const* domains = Po().file_domains(file.get());
    for (size_t d = 0; domains && domains[d]; ++d) {
        const std::string charset = CharsetOf(file.get(), domains[d]);
        // Besides the UTF-8 and ASCII spellings it accepts "CHARSET", the placeholder of an
        // unfilled template header, and a header with no charset at all. All domains are checked
        // before any entry is taken.
        if (!charset.empty() && charset != "UTF-8" && charset != "UTF8" && charset != "ASCII" &&
            charset != "US-ASCII" && charset != "CHARSET") {
            error = path + ": the file's texts are in " + charset + "; save it as UTF-8";
            return false;
        }
    }
    for (size_t d = 0; domains && domains[d]; ++d) {
        po_message_iterator_t iterator = Po().message_iterator(file.get(), domains[d]);
        while (po_message_t m = Po().next_message(iterator)) {
            const char* context = Po().message_msgctxt(m);
            const char* id = Po().message_msgid(m);
            // Skips obsolete messages and the header (no context, empty msgid).
            if (Po().message_is_obsolete(m) || (!context && id && *id == '\0')) continue;
            TranslationEntry e;
            e.context = context ? context : "";
            e.source = id ? id : "";
            e.plural = Po().message_msgid_plural(m) != nullptr;
            // For a plural message only the first form, index 0, is kept as the target.
            const char* target = e.plural ? Po().message_msgstr_plural(m, 0) : Po().message_msgstr(m);
            e.target = target ? target : "";
            e.fuzzy = Po().message_is_fuzzy(m) != 0;
            entries.push_back(std::move(e));
        }
        Po().message_iterator_free(iterator);
    }
    return true;
}

}  // namespace qm
