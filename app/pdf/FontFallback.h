#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace fennick {

class FontFace;
class MappedFile;

// The fixed chain of faces the composer falls back to for characters Public
// Sans lacks: the files the build copies into a folder with their index
// (index.txt: per family its faces and the characters it covers). Nothing is
// read until a character needs it: the index on the first lookup, a family's
// coverage when a lookup gets past the families before it, each font file
// when one of its faces is first asked for. Thread-safe.
class FontFallback
{
public:
    explicit FontFallback(std::filesystem::path folder);
    ~FontFallback();
    FontFallback(const FontFallback &) = delete;
    FontFallback &operator=(const FontFallback &) = delete;

    // The chain of a folder, shared by every composition of the run.
    static std::shared_ptr<const FontFallback> forFolder(const std::filesystem::path &folder);
    // Forgets every chain with its index and the faces it opened (for
    // measuring the first composition of a process).
    static void clearCaches();

    // The first family of the chain that covers the character, or -1 (also
    // when the index cannot be read).
    int familyOf(char32_t codePoint) const;
    // The family's face nearest to the weight (100..900), preferring faces for
    // the language (a BCP 47 tag such as "ja") where the family has several.
    // Nothing when the font file cannot be read.
    std::shared_ptr<const FontFace> face(int family, int weight, std::string_view language) const;
    const std::filesystem::path &folder() const { return m_folder; }
    // What has been read so far: whether the index, and how many font files.
    bool indexRead() const;
    std::size_t filesOpened() const;

private:
    struct Face
    {
        std::string file;
        unsigned index = 0;
        int weight = 400;
        std::string language;
        mutable std::shared_ptr<const FontFace> loaded;
        mutable bool failed = false;
    };
    struct Family
    {
        std::string name;
        std::vector<Face> faces;
        std::string coverage; // its "covers" ranges, as the index gives them
    };

    void loadIndex() const;
    // Adds the family's ranges to the table where no earlier family has them.
    void readCoverage(std::size_t family) const;
    std::shared_ptr<const MappedFile> mapped(const std::string &file) const;

    std::filesystem::path m_folder;
    mutable std::once_flag m_indexOnce;
    mutable std::atomic<bool> m_indexRead{false};
    mutable std::vector<Family> m_families;
    // The family of each code point, 0xFF where none covers it, in blocks
    // of 256 code points; blocks no family touches share block 0. Holds the
    // first m_familiesRead families, under m_coverageMutex.
    mutable std::mutex m_coverageMutex;
    mutable std::size_t m_familiesRead = 0;
    mutable std::vector<unsigned short> m_blockOf;
    mutable std::vector<std::array<unsigned char, 256>> m_blocks;
    mutable std::mutex m_mutex;
    mutable std::vector<std::pair<std::string, std::shared_ptr<const MappedFile>>> m_files;
};

} // namespace fennick
