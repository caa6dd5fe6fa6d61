#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fennick {

// One zip file with all of the program's documents: "manifest.json" (what
// made it, when, how many documents), "draft.json" and "history.json", the
// last two exactly as the document store holds them, and "register.sqlite",
// a consistent copy of the register, when there is one.
//
// Reading treats the file as hostile: it never extracts anything to the
// disk, refuses member names that climb out of a folder or are absolute,
// checks every member's size before it reads it and again while it reads,
// reads only the members it knows, and lets libzip check the
// consistency of the archive and each member's checksum.
class BackupArchive
{
public:
    static constexpr std::string_view format = "fennick-backup";
    static constexpr int version = 1;
    // Each member is at most what the document store reads for one file.
    static constexpr std::size_t maxMemberBytes = 8388608;
    static constexpr std::size_t maxManifestBytes = 65536;
    // The register holds every issued PDF: it may be far larger.
    static constexpr std::size_t maxRegisterBytes = std::size_t(512) * 1024 * 1024;
    static constexpr long maxMembers = 64;

    struct Contents
    {
        std::string createdAt;                    // local ISO 8601 time of the backup
        std::optional<std::string> draftText;     // one JSON object
        std::string historyText;                  // one JSON array
        std::optional<std::string> registerBytes; // an SQLite file, checked when it is opened
    };

    enum class Problem
    {
        none,
        notBackup,   // not a zip, or a zip without our manifest
        damaged,     // truncated, inconsistent, a checksum that does not match
        unsafe,      // a member name with "..", an absolute name, too many members
        tooLarge,    // a member that claims or turns out to be larger than allowed
        unavailable, // libzip cannot be loaded on this system
    };

    struct Reading
    {
        std::optional<Contents> contents;
        Problem problem = Problem::none;
        std::string detail; // for tests and debugging; not shown
    };

    // The zip bytes; `program` names what made it ("Fennick 1.0.4"),
    // `documents` how many documents it holds. Throws std::runtime_error.
    static std::string pack(const Contents &contents, std::string_view program, int documents);
    static Reading unpack(std::string_view bytes);
};

} // namespace fennick
