// Writing a PDF on Windows: UTF-16 paths; a device (NUL, a console, a pipe)
// is written as it is; a file is written beside its target, flushed to disk
// and put in its place with ReplaceFileW, which keeps an existing file's
// attributes and access rights, or moved there when there was none.
#include "OutputFile.h"
#include "Utf16.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace fennick {

namespace {
namespace fs = std::filesystem;

bool writeAll(HANDLE file, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD n = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &n, nullptr) || n == 0)
            return false;
        done += n;
    }
    return true;
}

std::string writeHandle(HANDLE file, std::string_view bytes)
{
    const bool ok = writeAll(file, bytes);
    return ok ? "" : lastErrorText();
}

// The file a chain of symbolic links ends at, even when it does not exist yet.
bool resolveLinks(fs::path &path, std::string &error)
{
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code status;
        if (!fs::is_symlink(fs::symlink_status(path, status)))
            return true;
        const fs::path target = fs::read_symlink(path, status);
        if (status) {
            error = status.message();
            return false;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    error = "too many levels of symbolic links";
    return false;
}
} // namespace

// Windows has no fsync of a folder: nothing is left for `deferred`.
std::string writeOutputFile(const std::string &path, std::string_view bytes, PendingFolderSyncs *, bool inFolder)
{
    if (path == "-")
        return writeHandle(GetStdHandle(STD_OUTPUT_HANDLE), bytes);
    fs::path target(utf16(path));
    std::string error;
    if (!inFolder && !resolveLinks(target, error))
        return error;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "is a folder";
    // In a folder, a link at the name is replaced itself, never written through.
    const bool link = inFolder && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);

    // What is there already: a device or pipe is opened as it is, never replaced.
    HANDLE existing = link ? INVALID_HANDLE_VALUE
                           : CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool exists = existing != INVALID_HANDLE_VALUE;
    if (exists && GetFileType(existing) != FILE_TYPE_DISK && inFolder) {
        CloseHandle(existing);
        return "is not a regular file";
    }
    if (exists && GetFileType(existing) != FILE_TYPE_DISK) {
        error = writeHandle(existing, bytes);
        CloseHandle(existing);
        return error;
    }
    if (exists)
        CloseHandle(existing);
    else if (!link && GetLastError() != ERROR_FILE_NOT_FOUND)
        return lastErrorText();

    const fs::path temporary =
        target.parent_path() / (L"." + target.filename().wstring() + L"." + std::to_wstring(GetCurrentProcessId()) +
                                L"." + std::to_wstring(GetCurrentThreadId()) + L".tmp");
    HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return lastErrorText();
    bool ok = writeAll(file, bytes) && FlushFileBuffers(file);
    if (!ok)
        error = lastErrorText();
    CloseHandle(file);
    if (ok) {
        ok = exists ? ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                   nullptr)
                    : MoveFileExW(temporary.c_str(), target.c_str(),
                                  MOVEFILE_WRITE_THROUGH | (link ? MOVEFILE_REPLACE_EXISTING : 0));
        if (!ok)
            error = lastErrorText();
    }
    if (!ok)
        DeleteFileW(temporary.c_str());
    return ok ? "" : error;
}

} // namespace fennick
