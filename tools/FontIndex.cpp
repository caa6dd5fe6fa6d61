// fennick-font-index: writes the index of the fallback faces that the build
// copies beside the program. For each family, in the order the composer tries
// them: its faces (file, index in a collection, weight, language) and the
// characters it covers, so the composer finds the face for a character
// without opening a font file.
//
//   fennick-font-index FOLDER OUT FAMILY=FILE[:INDEX[:LANG]][,...]...
#include <hb-ot.h>
#include <hb.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {
// One face as it appears in a "face" line of the index. The defaults for index and language stay
// when the argument leaves them out; the weight is read from the font.
struct Face
{
    std::string file;
    unsigned index = 0;
    int weight = 400;
    std::string language = "*";
};

// Empty parts in the middle are kept and a trailing one is dropped: "a,,b" gives three parts, "a,"
// gives one, and empty text gives none.
std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}
} // namespace

// Builds the whole index in memory and writes it at the end, so a bad argument or font leaves an
// existing output file untouched.
int main(int argc, char **argv)
{
    if (argc < 4) {
        std::cerr << "usage: fennick-font-index FOLDER OUT FAMILY=FILE[:INDEX[:LANG]][,...]...\n";
        return 64;
    }
    const std::filesystem::path folder = argv[1];
    std::ostringstream out;
    out << "fennick-fallback-fonts 1\n";
    for (int a = 3; a < argc; ++a) {
        const std::string argument = argv[a];
        const auto equals = argument.find('=');
        if (equals == std::string::npos) {
            std::cerr << "fennick-font-index: bad family " << argument << '\n';
            return 64;
        }
        out << "family " << argument.substr(0, equals) << '\n';
        hb_set_t *covered = nullptr;
        // For example, "Sans=a.ttc:2:ja,b.ttf" gives face 2 of a.ttc for ja, then face 0 of b.ttf
        // for any language, written as "*".
        for (const std::string &spec : split(argument.substr(equals + 1), ',')) {
            const auto parts = split(spec, ':');
            Face face;
            face.file = parts.at(0);
            if (parts.size() > 1)
                face.index = unsigned(std::stoul(parts[1]));
            if (parts.size() > 2)
                face.language = parts[2];
            const std::string path = (folder / face.file).string();
            hb_blob_t *blob = hb_blob_create_from_file_or_fail(path.c_str());
            if (!blob) {
                std::cerr << "fennick-font-index: cannot read " << path << '\n';
                return 1;
            }
            hb_face_t *hbFace = hb_face_create(blob, face.index);
            // The face holds its own reference to the blob, so the data stays until the face is
            // destroyed.
            hb_blob_destroy(blob);
            // HarfBuzz returns an empty face, not null, for data it cannot use or an index that
            // does not exist, so the glyph count is what tells.
            if (hb_face_get_glyph_count(hbFace) == 0) {
                std::cerr << "fennick-font-index: " << path << " is not a usable font\n";
                return 1;
            }
            hb_font_t *font = hb_font_create(hbFace);
            // Adding a half before the cut rounds to the nearest whole weight: 399.7 becomes 400.
            face.weight = int(hb_style_get_value(font, HB_STYLE_TAG_WEIGHT) + 0.5f);
            hb_font_destroy(font);
            out << "face " << face.file << ' ' << face.index << ' ' << face.weight << ' ' << face.language << '\n';
            if (!covered) {
                // The family's first face stands for its coverage.
                covered = hb_set_create();
                hb_face_collect_unicodes(hbFace, covered);
            }
            hb_face_destroy(hbFace);
        }
        out << "covers";
        // The invalid value tells hb_set_next_range to start before the first character; each call
        // then moves both ends to the next range.
        hb_codepoint_t first = HB_SET_VALUE_INVALID;
        hb_codepoint_t last = HB_SET_VALUE_INVALID;
        char range[32];
        while (covered && hb_set_next_range(covered, &first, &last)) {
            // Hexadecimal without a prefix: a lone character gives " 41", a run gives " 41-5a".
            std::snprintf(range, sizeof range, first == last ? " %x" : " %x-%x", first, last);
            out << range;
        }
        out << '\n';
        hb_set_destroy(covered);
    }
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, is still
    // caught by the check below.
    file.close();
    if (!file) {
        std::cerr << "fennick-font-index: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
