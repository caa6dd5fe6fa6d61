/*
 * Lists the files embedded in a PDF by walking its object structure with qpdf, whose functions are
 * looked up in a shared library at run time. readPdfAttachments opens the bytes, finds the name
 * tree below the catalogue and gives it to a Reader, which descends the tree and adds an entry for
 * each embedded stream it meets, up to the limit. A library that does not load or a PDF that does
 * not open is reported as the result's problem, while a stream that cannot be decoded only marks
 * its own entry as unreadable.
 */
#include "PdfAttachments.h"

#if FENNICK_PDF_ATTACHMENTS
#include "Deflate.h"
#include "SharedLibrary.h"

#include <qpdf/qpdf-c.h>

#include <cstdlib>
#include <memory>
#include <optional>
#endif

namespace fennick {

#if FENNICK_PDF_ATTACHMENTS
namespace {

// One list serves both the fields of LibQpdf and their loading, so the two cannot drift apart. A
// qpdf function must be added here before the code below can call it.
#define FENNICK_QPDF_FUNCTIONS(X)                                                                                      \
    X(qpdf_init)                                                                                                       \
    X(qpdf_cleanup)                                                                                                    \
    X(qpdf_silence_errors)                                                                                             \
    X(qpdf_set_suppress_warnings)                                                                                      \
    X(qpdf_read_memory)                                                                                                \
    X(qpdf_get_error)                                                                                                  \
    X(qpdf_get_error_full_text)                                                                                        \
    X(qpdf_get_root)                                                                                                   \
    X(qpdf_oh_get_key)                                                                                                 \
    X(qpdf_oh_is_array)                                                                                                \
    X(qpdf_oh_is_dictionary)                                                                                           \
    X(qpdf_oh_is_stream)                                                                                               \
    X(qpdf_oh_is_string)                                                                                               \
    X(qpdf_oh_is_name)                                                                                                 \
    X(qpdf_oh_is_null)                                                                                                 \
    X(qpdf_oh_get_name)                                                                                                \
    X(qpdf_oh_get_utf8_value)                                                                                          \
    X(qpdf_oh_get_array_n_items)                                                                                       \
    X(qpdf_oh_get_array_item)                                                                                          \
    X(qpdf_oh_get_dict)                                                                                                \
    X(qpdf_oh_get_stream_data)                                                                                         \
    X(qpdf_oh_release)

// Holds one member for each function in the list, named like the function, so that a call through
// it reads like an ordinary qpdf call.
struct LibQpdf
{
    FENNICK_QPDF_FUNCTIONS(FENNICK_LIBRARY_FUNCTION)
};

// The first call loads the library and the outcome is kept, failure included: a library installed
// later is found only after a restart. The pointer refers to static storage, so callers don't own
// it; it is null when loading failed.
const LibQpdf *libQpdf()
{
    static const std::optional<LibQpdf> loaded =
        FENNICK_LOAD_FUNCTIONS(LibQpdf, FENNICK_QPDF_SONAME, FENNICK_QPDF_FUNCTIONS);
    return loaded ? &*loaded : nullptr;
}

// Name trees nest through /Kids; real ones are two or three levels deep.
constexpr int maxNameTreeDepth = 16;

// Borrows the function table and the qpdf object, so it must not be used after that object's
// cleanup. The object handles it obtains are not released one by one; they go with the qpdf
// object.
class Reader
{
public:
    Reader(const LibQpdf &q, qpdf_data data) : m_q(q), m_data(data) {}

    void nameTree(qpdf_oh node, int depth, std::vector<PdfAttachment> &files)
    {
        // The root has depth 0, so levels 0 to 16 are read. A /Kids entry that points back to an
        // ancestor ends here too, instead of recursing without end.
        if (depth > maxNameTreeDepth || !m_q.qpdf_oh_is_dictionary(m_data, node))
            return;
        const qpdf_oh names = m_q.qpdf_oh_get_key(m_data, node, "/Names");
        if (m_q.qpdf_oh_is_array(m_data, names)) {
            const int count = m_q.qpdf_oh_get_array_n_items(m_data, names);
            // The array alternates keys and values, so the file specifications sit at odd places:
            // with four items, 1 and 3 are read. A last key without a value is skipped: with three
            // items, only 1 is read. The keys aren't needed, as the name comes from the
            // specification.
            for (int i = 1; i < count && files.size() < maxPdfAttachments; i += 2)
                fileSpec(m_q.qpdf_oh_get_array_item(m_data, names, i), files);
        }
        const qpdf_oh kids = m_q.qpdf_oh_get_key(m_data, node, "/Kids");
        if (m_q.qpdf_oh_is_array(m_data, kids)) {
            const int count = m_q.qpdf_oh_get_array_n_items(m_data, kids);
            for (int i = 0; i < count && files.size() < maxPdfAttachments; ++i)
                nameTree(m_q.qpdf_oh_get_array_item(m_data, kids, i), depth + 1, files);
        }
    }

private:
    std::string text(qpdf_oh dictionary, const char *key)
    {
        // A missing key yields a null object, which fails the type test like a value of the wrong
        // type does; both give an empty text. The result is a std::string because qpdf's own
        // buffer may be reused by a later call.
        const qpdf_oh value = m_q.qpdf_oh_get_key(m_data, dictionary, key);
        return m_q.qpdf_oh_is_string(m_data, value) ? m_q.qpdf_oh_get_utf8_value(m_data, value) : "";
    }
    std::string name(qpdf_oh dictionary, const char *key)
    {
        const qpdf_oh value = m_q.qpdf_oh_get_key(m_data, dictionary, key);
        return m_q.qpdf_oh_is_name(m_data, value) ? m_q.qpdf_oh_get_name(m_data, value) : "";
    }

    void fileSpec(qpdf_oh spec, std::vector<PdfAttachment> &files)
    {
        if (!m_q.qpdf_oh_is_dictionary(m_data, spec))
            return;
        // A specification that merely refers to a file elsewhere has no /EF, so no stream is found
        // and it isn't listed.
        const qpdf_oh stream = m_q.qpdf_oh_get_key(m_data, m_q.qpdf_oh_get_key(m_data, spec, "/EF"), "/F");
        if (!m_q.qpdf_oh_is_stream(m_data, stream))
            return;
        PdfAttachment file;
        file.fileName = text(spec, "/UF");
        if (file.fileName.empty())
            file.fileName = text(spec, "/F");
        file.description = text(spec, "/Desc");
        const qpdf_oh dictionary = m_q.qpdf_oh_get_dict(m_data, stream);
        file.mimeType = name(dictionary, "/Subtype");
        if (!file.mimeType.empty())
            file.mimeType.erase(0, 1); // the name's slash
        // The entry is added even when its content could not be read, so the caller still learns
        // the file's name. The flag tells such a file from one that is really empty, since both
        // have empty content.
        const std::optional<std::string> content = streamContent(stream, dictionary);
        file.unreadable = !content;
        file.content = content.value_or(std::string());
        files.push_back(std::move(file));
    }

    // The raw bytes, inflated here with a limit rather than by qpdf, which
    // would unpack any size.
    std::optional<std::string> streamContent(qpdf_oh stream, qpdf_oh dictionary)
    {
        // /Filter may be absent, a name or an array of names. An array of one counts as the name
        // it holds; a longer one means several decoding steps, which are not done here.
        qpdf_oh filter = m_q.qpdf_oh_get_key(m_data, dictionary, "/Filter");
        if (m_q.qpdf_oh_is_array(m_data, filter)) {
            if (m_q.qpdf_oh_get_array_n_items(m_data, filter) > 1)
                return std::nullopt;
            filter = m_q.qpdf_oh_get_array_item(m_data, filter, 0);
        }
        // Two cases go on: FlateDecode, and no filter at all, where the bytes are stored as they
        // are.
        const bool flate = m_q.qpdf_oh_is_name(m_data, filter) &&
                           std::string_view(m_q.qpdf_oh_get_name(m_data, filter)) == "/FlateDecode";
        if (!flate && !m_q.qpdf_oh_is_null(m_data, filter))
            return std::nullopt;
        // A predictor would need decoding of its own; embedded files have none.
        if (!m_q.qpdf_oh_is_null(m_data, m_q.qpdf_oh_get_key(m_data, dictionary, "/DecodeParms")))
            return std::nullopt;
        // With qpdf_dl_none qpdf hands over the stream undecoded, so the length is the one stored
        // in the file. The buffer comes from malloc and belongs to the caller, hence the pointer
        // below that frees it.
        unsigned char *buffer = nullptr;
        std::size_t length = 0;
        if (m_q.qpdf_oh_get_stream_data(m_data, stream, qpdf_dl_none, nullptr, &buffer, &length) != QPDF_SUCCESS)
            return std::nullopt;
        const std::unique_ptr<unsigned char, decltype(&std::free)> owned(buffer, &std::free);
        const std::string_view raw(reinterpret_cast<const char *>(buffer), length);
        // Stored bytes are held to the same limit as inflated ones, and are copied into a string
        // only when within it.
        if (!flate)
            return raw.size() <= maxPdfAttachmentBytes ? std::optional<std::string>(raw) : std::nullopt;
        return inflateBytesAtMost(raw, maxPdfAttachmentBytes);
    }

    const LibQpdf &m_q;
    qpdf_data m_data;
};

} // namespace
#endif

// Answers for the build alone. Even when it is true, the library may be absent from the system,
// which readPdfAttachments reports as unavailable.
bool pdfAttachmentsSupported()
{
#if FENNICK_PDF_ATTACHMENTS
    return true;
#else
    return false;
#endif
}

PdfAttachments readPdfAttachments([[maybe_unused]] std::string_view pdf)
{
    PdfAttachments result;
#if FENNICK_PDF_ATTACHMENTS
    const LibQpdf *q = libQpdf();
    if (!q) {
        result.problem = PdfAttachments::Problem::unavailable;
        return result;
    }
    qpdf_data data = q->qpdf_init();
    // The pointer holds the address of the local handle, not heap memory; it is there so that its
    // deleter runs qpdf_cleanup on each return below. A lambda that converts to a function pointer
    // can't capture, so it gets the table from libQpdf() again.
    const std::unique_ptr<qpdf_data, void (*)(qpdf_data *)> cleanup(&data,
                                                                    [](qpdf_data *d) { libQpdf()->qpdf_cleanup(d); });
    // Set before reading, so that qpdf doesn't print its messages to stderr; errors can still be
    // fetched below.
    q->qpdf_silence_errors(data);
    q->qpdf_set_suppress_warnings(data, QPDF_TRUE);
    // The result is a set of flags, so a file that qpdf could open with mere warnings passes. qpdf
    // reads from the caller's buffer without copying it, so `pdf` must stay valid until the
    // cleanup. No password is given.
    if (q->qpdf_read_memory(data, "the PDF", pdf.data(), pdf.size(), nullptr) & QPDF_ERRORS) {
        result.problem = PdfAttachments::Problem::damaged;
        if (const qpdf_error error = q->qpdf_get_error(data))
            result.detail = q->qpdf_get_error_full_text(data, error);
        return result;
    }
    const qpdf_oh root = q->qpdf_get_root(data);
    // In a PDF without attachments one of these keys is missing and `tree` is a null object;
    // nameTree returns at once, leaving an empty list and no problem.
    const qpdf_oh tree = q->qpdf_oh_get_key(data, q->qpdf_oh_get_key(data, root, "/Names"), "/EmbeddedFiles");
    Reader(*q, data).nameTree(tree, 0, result.files);
#endif
    return result;
}

} // namespace fennick
