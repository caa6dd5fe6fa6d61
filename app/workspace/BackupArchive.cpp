/*
 * Packs the program's documents into a zip built wholly in memory, and reads such a zip back into
 * the same Contents. Packing throws on failure, while unpacking reports a Problem with its detail
 * and fills the contents only when everything passed. Both go through a LibZip table of functions
 * fetched at run time, which can be absent. Unpacking opens the archive, bounds and copies the
 * members it knows, then checks the manifest, the saved list and the draft in that order.
 */
#include "BackupArchive.h"

#include "core/JsonText.h"

#include "LibZip.h"

#include <ctime>
#include <memory>
#include <stdexcept>

namespace fennick {

namespace {
// Packing and unpacking share these exact names. Changing one would make existing backups read as
// lacking that member.
constexpr const char *manifestName = "manifest.json";
constexpr const char *draftName = "draft.json";
constexpr const char *historyName = "history.json";
constexpr const char *registerName = "register.sqlite";

using Problem = BackupArchive::Problem;
using Reading = BackupArchive::Reading;

// Leaves the contents unset, so a refused reading never carries part of a backup.
Reading refuse(Problem problem, std::string detail)
{
    Reading reading;
    reading.problem = problem;
    reading.detail = std::move(detail);
    return reading;
}

// Discarding closes the archive without writing anything back. The closer carries the function
// table because libzip is reached only through it.
struct ArchiveCloser
{
    const LibZip *z;
    void operator()(zip_t *archive) const { z->zip_discard(archive); }
};
struct FileCloser
{
    const LibZip *z;
    void operator()(zip_file_t *file) const { z->zip_fclose(file); }
};

// Names that would land outside a folder if anyone extracted them, or that no
// archive of ours holds.
bool isUnsafeName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos || (name.size() > 1 && name[1] == ':'))
        return true;
    // Compares whole pieces between slashes: "a/../b" gives "a", then "..", and is refused, while
    // "a..b" is one piece and passes. After a trailing slash, start equals the size and the last
    // piece is empty.
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

void addMember(const LibZip &z, zip_t *archive, const char *name, const std::string &bytes, std::time_t modified)
{
    // The final 0 leaves the buffer with the caller. Libzip reads it only when the archive is
    // closed, so the bytes must stay alive and unchanged until zip_close returns.
    zip_source_t *source = z.zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (!source)
        throw std::runtime_error(z.zip_strerror(archive));
    const zip_int64_t index = z.zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    // The archive takes over the source only when the add succeeds; after a failure it still has
    // to be freed here.
    if (index < 0) {
        z.zip_source_free(source);
        throw std::runtime_error(z.zip_strerror(archive));
    }
    z.zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    z.zip_file_set_mtime(archive, zip_uint64_t(index), modified, 0);
}
} // namespace

// Does not check that the draft and history texts are JSON of the right shape; unpack would refuse
// a backup in which they are not.
std::string BackupArchive::pack(const Contents &contents, std::string_view program, int documents)
{
    Json manifest = Json::object();
    manifest["format"] = format;
    manifest["version"] = version;
    manifest["program"] = program;
    manifest["createdAt"] = contents.createdAt;
    manifest["documents"] = documents;
    const std::string manifestText = toJsonText(manifest);

    const LibZip *library = LibZip::get();
    if (!library)
        throw std::runtime_error("backups cannot be made: " + LibZip::loadError());
    const LibZip &z = *library;

    zip_error_t error;
    z.zip_error_init(&error);
    zip_source_t *output = z.zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!output)
        throw std::runtime_error(z.zip_error_strerror(&error));
    // ZIP_TRUNCATE starts an empty archive on the growing memory buffer.
    zip_t *archive = z.zip_open_from_source(output, ZIP_TRUNCATE, &error);
    if (!archive) {
        z.zip_source_free(output);
        throw std::runtime_error(z.zip_error_strerror(&error));
    }
    // The archive frees its source when it closes; the bytes are read from
    // it afterwards.
    z.zip_source_keep(output);
    const std::time_t now = std::time(nullptr);
    try {
        addMember(z, archive, manifestName, manifestText, now);
        if (contents.draftText)
            addMember(z, archive, draftName, *contents.draftText, now);
        // The history is written even when it is an empty list, because unpack refuses a backup
        // without it. A missing draft or register simply gets no member.
        addMember(z, archive, historyName, contents.historyText, now);
        if (contents.registerBytes)
            addMember(z, archive, registerName, *contents.registerBytes, now);
    } catch (...) {
        // Two references to the output exist by now: discarding drops the archive's, and the free
        // below drops the one kept above.
        z.zip_discard(archive);
        z.zip_source_free(output);
        throw;
    }
    // A failed close leaves the archive open, so it must still be discarded. The message is copied
    // first because its text belongs to the archive.
    if (z.zip_close(archive) != 0) {
        const std::string message = z.zip_strerror(archive);
        z.zip_discard(archive);
        z.zip_source_free(output);
        throw std::runtime_error(message);
    }
    // Staying empty marks failure: an output that cannot be opened, has no size or reads short
    // ends in the throw below.
    std::string bytes;
    if (z.zip_source_open(output) == 0) {
        z.zip_source_seek(output, 0, SEEK_END);
        const zip_int64_t size = z.zip_source_tell(output);
        z.zip_source_seek(output, 0, SEEK_SET);
        if (size > 0) {
            bytes.resize(std::size_t(size));
            if (z.zip_source_read(output, bytes.data(), zip_uint64_t(size)) != size)
                bytes.clear();
        }
        z.zip_source_close(output);
    }
    z.zip_source_free(output);
    if (bytes.empty())
        throw std::runtime_error("the backup could not be assembled");
    return bytes;
}

Reading BackupArchive::unpack(std::string_view bytes)
{
    const LibZip *library = LibZip::get();
    if (!library)
        return refuse(Problem::unavailable, LibZip::loadError());
    const LibZip &z = *library;
    const bool looksLikeZip = bytes.size() >= 4 && bytes.substr(0, 2) == "PK";
    zip_error_t error;
    z.zip_error_init(&error);
    // The source reads straight from the caller's bytes, which must outlive the archive. The
    // returned Reading holds copies of its own.
    zip_source_t *source = z.zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source)
        return refuse(Problem::damaged, z.zip_error_strerror(&error));
    std::unique_ptr<zip_t, ArchiveCloser> archive(z.zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error),
                                                  ArchiveCloser{&z});
    if (!archive) {
        z.zip_source_free(source);
        // A zip cut short can also be reported as no zip at all. Starting with "PK" makes it
        // damaged, whereas a plain text file becomes notBackup.
        const bool notZip = z.zip_error_code_zip(&error) == ZIP_ER_NOZIP && !looksLikeZip;
        return refuse(notZip ? Problem::notBackup : Problem::damaged, z.zip_error_strerror(&error));
    }

    const zip_int64_t count = z.zip_get_num_entries(archive.get(), 0);
    // Unknown members count too: 64 entries pass, 65 are refused.
    if (count < 0 || count > maxMembers)
        return refuse(Problem::unsafe, "too many members");
    std::optional<std::string> manifestText, draftText, historyText, registerBytes;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        z.zip_stat_init(&stat);
        if (z.zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
            !(stat.valid & ZIP_STAT_SIZE))
            return refuse(Problem::damaged, "a member without a name or size");
        const std::string_view name = stat.name;
        // Checked before unknown members are skipped, so one bad name refuses the whole archive
        // even if that member would not be read.
        if (isUnsafeName(name))
            return refuse(Problem::unsafe, "member name " + std::string(name));
        std::optional<std::string> *slot = name == manifestName   ? &manifestText
                                           : name == draftName    ? &draftText
                                           : name == historyName  ? &historyText
                                           : name == registerName ? &registerBytes
                                                                  : nullptr;
        if (!slot)
            continue; // something a later version added
        // A second member of the same name would otherwise silently replace the first.
        if (*slot)
            return refuse(Problem::unsafe, "two members named " + std::string(name));
        const std::size_t limit = slot == &manifestText    ? maxManifestBytes
                                  : slot == &registerBytes ? maxRegisterBytes
                                                           : maxMemberBytes;
        // This is the unpacked size. Testing it here also bounds the memory reserved below.
        if (stat.size > limit)
            return refuse(Problem::tooLarge, std::string(name) + " claims " + std::to_string(stat.size) + " bytes");
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return refuse(Problem::damaged, std::string(name) + " is encrypted");
        if ((stat.valid & ZIP_STAT_COMP_METHOD) && !z.zip_compression_method_supported(stat.comp_method, 0))
            return refuse(Problem::damaged, std::string(name) + " uses an unknown compression");
        std::unique_ptr<zip_file_t, FileCloser> file(z.zip_fopen_index(archive.get(), zip_uint64_t(i), 0),
                                                     FileCloser{&z});
        if (!file)
            return refuse(Problem::damaged, z.zip_strerror(archive.get()));
        // Never more than the limit, whatever the member's header says: the
        // read stops one byte past it.
        std::string text;
        text.reserve(std::size_t(stat.size));
        char buffer[65536];
        // A member of exactly the limit gets one more read, which either returns 0 at its end or
        // takes the text over the limit. Reading on to that 0 also lets libzip compare the
        // checksum.
        while (text.size() <= limit) {
            const zip_int64_t n = z.zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0)
                return refuse(Problem::damaged, std::string(name) + ": " + z.zip_file_strerror(file.get()));
            if (n == 0)
                break;
            text.append(buffer, std::size_t(n));
        }
        if (text.size() > limit)
            return refuse(Problem::tooLarge, std::string(name) + " is larger than it claims");
        // A difference in either direction lands here: a member claiming 100 bytes must yield
        // exactly 100.
        if (text.size() != stat.size)
            return refuse(Problem::damaged, std::string(name) + " is shorter than it claims");
        *slot = std::move(text);
    }

    if (!manifestText)
        return refuse(Problem::notBackup, "no manifest");
    const auto manifest = parseJsonText(*manifestText);
    if (!manifest || !manifest->is_object())
        return refuse(Problem::notBackup, "the manifest is not a JSON object");
    // A missing key yields a null value, which fails the test below instead of throwing.
    const Json formatValue = manifest->value("format", Json());
    const Json versionValue = manifest->value("version", Json());
    if (formatValue != format || !versionValue.is_number_integer())
        return refuse(Problem::notBackup, "not our manifest");
    // Version 1 and lower integers pass; 2 is refused.
    if (versionValue.get<long long>() > version)
        return refuse(Problem::notBackup, "made by a newer version");
    if (!historyText)
        return refuse(Problem::damaged, "no saved list");
    // Parsed only to check its shape; the text itself is handed on.
    // DocumentFiles::readBackupDocuments parses it again and uses the result untested, so this
    // check must stay, as must the one on the draft.
    const auto history = parseJsonText(*historyText);
    if (!history || !history->is_array())
        return refuse(Problem::damaged, "the saved list is not a JSON array");
    if (draftText) {
        const auto draft = parseJsonText(*draftText);
        if (!draft || !draft->is_object())
            return refuse(Problem::damaged, "the draft is not a JSON object");
    }

    Contents contents;
    // A missing or non-text time does not spoil a backup: it becomes an empty string.
    const Json createdAt = manifest->value("createdAt", Json());
    contents.createdAt = createdAt.is_string() ? createdAt.get<std::string>() : std::string();
    contents.draftText = std::move(draftText);
    contents.historyText = std::move(*historyText);
    contents.registerBytes = std::move(registerBytes);
    Reading reading;
    reading.contents = std::move(contents);
    return reading;
}

} // namespace fennick
