#pragma once

#include "EmbeddedFonts.h"
#include "PageContent.h"
#include "PdfInfo.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace fennick {

// What one composition wrote that the next one, a keystroke later, mostly
// writes again: each font's glyphs and maps, and the text operators of each
// drawn segment, in drawing order. Only the last composition's record is
// kept, so this holds as much as one document draws. Whoever composes one
// document again and again holds one (the workspace, a batch of files) and
// hands it to each composition; a composition without one starts afresh and
// leaves nothing behind. The bytes are the same either way.
//
// Compositions running at once each take the record or find it taken and
// start afresh; the one to finish last leaves its own.
class WriterMemo
{
public:
    struct Record
    {
        struct Font
        {
            std::shared_ptr<const FontGlyphs> glyphs;
            std::shared_ptr<const FontProgram> program; // its subset, once made
            // Its objects as written (outside e-invoices), numbered from firstId
            // on, in a file whose text streams had streamLevel.
            std::string objects;
            std::vector<std::size_t> starts;
            int firstId = 0;
            int streamLevel = -1;
        };
        std::unordered_map<const FontFace *, Font> fonts;
        std::vector<TextOpEntry> ops;
        std::vector<std::size_t> contentSizes; // of each page
        // Of each page, when the file's streams are deflated: its contents and
        // what they deflated to.
        struct DeflatedPage
        {
            std::string content;
            int level = 0;
            std::string deflated;
        };
        std::vector<DeflatedPage> deflatedPages;
        PdfInfo info;
        std::string infoObject; // as written for `info`
        std::size_t fileSize = 0;
    };

    Record take();
    void keep(Record record);

private:
    std::mutex m_mutex;
    Record m_record;
};

} // namespace fennick
