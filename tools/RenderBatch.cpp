/*
 * Renders or checks a batch of documents on several threads while keeping names, messages and exit
 * status independent of which thread finishes first. RenderBatch::run() starts workers that draw
 * input indexes from one counter and pass each to a single shared Job. The Job reads, validates,
 * composes and writes one document and returns a RenderOutcome, which run() holds back until the
 * outcomes before it are printed. OutputNames gives out file names in input order, so with an
 * output folder an input must either claim its name or give it up, or later ones wait forever.
 */
#include "RenderBatch.h"
#include "Utf8Path.h"

#include "InputText.h"
#include "OutputFile.h"
#include "OutputNames.h"
#include "PendingFolderSyncs.h"
#include "core/DocumentJson.h"
#include "core/EInvoiceFields.h"
#include "core/EInvoiceValidation.h"
#include "core/SampleDocument.h"
#include "core/Validation.h"
#include "pdf/CiiWriter.h"
#include "pdf/PdfComposer.h"
#include "pdf/PdfFileName.h"
#include "pdf/UblWriter.h"
#include "pdf/WriterMemo.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>

namespace fennick {

// The numbers do not sort by severity, so they are ranked first: 1 ranks 2, 2 ranks 1, anything
// else 0. worseStatus(2, 1) compares 1 with 2 and gives 1. Equal ranks keep a.
int worseStatus(int a, int b)
{
    const auto rank = [](int status) { return status == 1 ? 2 : status == 2 ? 1 : 0; };
    return rank(a) >= rank(b) ? a : b;
}

namespace {
std::string displayName(const RenderOptions::Input &input)
{
    if (input.sample)
        return "sample";
    return input.path == "-" ? "standard input" : input.path;
}

// Rows the reader leaves out: item objects beyond the first 50.
std::size_t droppedRows(const Json &object)
{
    // Only objects count as rows, so 53 objects and 4 stray strings give 3 dropped with a limit of
    // 50. A missing or mistyped "items" drops nothing here.
    const auto items = object.find("items");
    if (items == object.end() || !items->is_array())
        return 0;
    const auto rows =
        std::size_t(std::count_if(items->begin(), items->end(), [](const Json &row) { return row.is_object(); }));
    return rows > maxItems ? rows - maxItems : 0;
}

class Job
{
public:
    Job(const RenderOptions &options, const FontSet &fonts, const Clock &clock, OutputNames &names)
        : m_options(options), m_fonts(fonts), m_clock(clock), m_names(names)
    {}

    RenderOutcome run(std::size_t index)
    {
        try {
            return runUnguarded(index);
        } catch (const std::exception &e) {
            // What reading, checking or composing a document may still throw:
            // ICU's data that cannot be loaded when a document first needs
            // it, or memory running out. Only this document fails, and its
            // name is given up, or the inputs after it would wait for it.
            RenderOutcome outcome;
            if (m_options.outDir)
                m_names.giveUp(index);
            outcome.status = 1;
            outcome.error = displayName(m_options.inputs[index]) + ": " + e.what();
            outcome.checkLine = outcome.error;
            return outcome;
        }
    }

    void syncFolders() { m_folders.syncAll(); }

private:
    // Steps run from cheap to costly, and the file name is claimed only after composing has
    // succeeded. A document that fails earlier therefore uses up no name, and "-2" is not given
    // because of a PDF that was never made.
    RenderOutcome runUnguarded(std::size_t index)
    {
        const RenderOptions::Input &input = m_options.inputs[index];
        const std::string name = displayName(input);
        RenderOutcome outcome;
        // Ends an input that will write no PDF. It must run before a name is claimed, because it
        // gives the name up; warnings gathered so far stay in the outcome.
        const auto failWith = [&](int status, const std::string &message) {
            if (m_options.outDir)
                m_names.giveUp(index);
            outcome.status = status;
            outcome.error = name + ": " + message;
            outcome.checkLine = outcome.error;
            return outcome;
        };

        InvoiceDocument document;
        if (input.sample) {
            document = sampleDocument(m_clock);
        } else {
            const auto text = readInputText(input.path);
            if (const auto *error = std::get_if<InputError>(&text))
                return failWith(1, "cannot be read: " + error->message);
            std::string parseError;
            const auto json = parseJsonText(std::get<std::string>(text), &parseError);
            if (!json)
                return failWith(1, "is not JSON: " + parseError);
            if (!json->is_object())
                return failWith(1, "is not a document (the JSON text is not an object)");
            if (const std::size_t dropped = droppedRows(*json)) {
                outcome.warnings.push_back(name + ": has " + std::to_string(maxItems + dropped) +
                                           " item rows; only the first " + std::to_string(maxItems) + " are read, " +
                                           std::to_string(dropped) + " left out");
            }
            document = documentFromJson(*json, m_clock);
        }
        if (m_options.ciiOutput) {
            // The XML is an e-invoice whatever the switch says, checked as one.
            if (isEstimate(document))
                return failWith(2, "an estimate cannot be an e-invoice");
            // Set before the validation below, so that the e-invoice rules apply to this document
            // and --no-validate cannot skip them.
            document.eInvoice = true;
            if (m_options.xrechnung)
                document.eInvoiceProfile = EInvoiceProfile::xrechnung;
        }
        // An e-invoice is checked whatever --no-validate says: the rules of
        // its receivers reject what the checks would have caught.
        if (m_options.validate || isEInvoice(document)) {
            if (const auto issue = validateDocument(document))
                return failWith(2, issue->message + " (" + issue->field + ")");
        }
        if (m_options.ubl) {
            if (const auto issue = validatePeppol(document))
                return failWith(2, issue->message + " (" + issue->field + ")");
        }
        if (m_options.ciiOutput) {
            const std::string &target = *m_options.ciiOutput;
            // The XML goes out before the PDF is composed, so a PDF that fails afterwards leaves
            // the XML in place although the status is 1.
            if (const std::string error =
                    writeOutputFile(target, m_options.ubl ? writeUbl(normalisedCopy(document, m_clock))
                                                          : writeCii(normalisedCopy(document, m_clock)));
                !error.empty())
                return failWith(1, (target == "-" ? std::string("standard output") : target) +
                                       ": cannot be written: " + error);
            if (!m_options.output)
                return outcome;
        }

        std::string pdf;
        try {
            pdf = compose(normalisedCopy(document, m_clock), m_fonts, m_clock, ComposePurpose::exportFile, &m_memo);
        } catch (const std::exception &e) {
            // ComposeError, or a font or image library running out of memory.
            return failWith(1, std::string("cannot be composed: ") + e.what());
        }
        // Checking stops only after composing, since a document can pass validation and still fail
        // to compose.
        if (m_options.check) {
            outcome.checkLine = name + ": ok";
            return outcome;
        }

        std::string target;
        if (m_options.outDir) {
            const std::string wanted = pdfFileName(document);
            // Blocks until every earlier input has claimed or given up its name. Composing is
            // already done by then, so the slow work stays parallel and only the naming is serial.
            // If inputs 0 and 1 both want "INV-0001.pdf", input 1 gets "INV-0001-2.pdf" even when
            // it was composed first.
            const std::string given = m_names.claim(index, wanted);
            if (given != wanted)
                outcome.warnings.push_back(name + ": " + wanted +
                                           " is already the name of an earlier input's PDF; written as " + given);
            target = utf8Text(utf8Path(*m_options.outDir) / utf8Path(given));
        } else {
            // Reading the option without a test relies on parseRenderOptions, which lets a call
            // through to here only with an output file when there is no folder.
            target = *m_options.output;
        }
        // A batch's renames into the folder are made durable once, at its end.
        if (const std::string error =
                writeOutputFile(target, pdf, m_options.outDir ? &m_folders : nullptr, m_options.outDir.has_value());
            !error.empty()) {
            // Set by hand rather than through failWith, which would give up a name that has
            // already been claimed. The message names the target, as that is what failed.
            outcome.status = 1;
            outcome.error = (target == "-" ? std::string("standard output") : target) + ": cannot be written: " + error;
        }
        return outcome;
    }

    const RenderOptions &m_options;
    const FontSet &m_fonts;
    const Clock &m_clock;
    OutputNames &m_names;
    // Shared by the workers, like m_memo and m_names; folders added here wait for syncFolders().
    PendingFolderSyncs m_folders;
    // The documents of a batch share a template and fonts: each composition
    // takes on from one before it.
    WriterMemo m_memo;
};
} // namespace

int RenderBatch::run()
{
    const std::size_t count = m_options.inputs.size();
    OutputNames names(count);
    Job job(m_options, m_fonts, m_clock, names);

    std::vector<RenderOutcome> outcomes(count);
    std::vector<bool> done(count, false);
    std::size_t reported = 0;
    int status = 0;
    std::mutex reporting;
    // Called by whichever worker finishes: prints every outcome whose
    // predecessors are all printed, so the lines keep the inputs' order.
    const auto finished = [&](std::size_t index, RenderOutcome outcome) {
        // The lock covers the whole body: workers share the outcomes, the flags (vector<bool>
        // packs several into one word), the status and the output streams. If input 2 finishes
        // first nothing is printed; input 0 then prints itself, and input 1 prints itself and 2.
        std::lock_guard lock(reporting);
        outcomes[index] = std::move(outcome);
        done[index] = true;
        for (; reported < count && done[reported]; ++reported) {
            RenderOutcome &next = outcomes[reported];
            for (const std::string &warning : next.warnings)
                std::cerr << "fennick-render: warning: " << warning << '\n';
            if (m_options.check)
                std::cout << next.checkLine << '\n';
            else if (!next.error.empty())
                std::cerr << "fennick-render: " << next.error << '\n';
            status = worseStatus(status, next.status);
            // Frees the printed texts at once, so a long batch does not hold them to its end.
            next = {};
        }
    };

    std::atomic<std::size_t> nextInput{0};
    const auto work = [&] {
        // The atomic increment gives each index to one worker only, in rising order. That order
        // matters to OutputNames: whichever input a worker waits for has already been taken by
        // another.
        for (std::size_t index; (index = nextInput++) < count;)
            finished(index, job.run(index));
    };
    // hardware_concurrency() may return 0 when the number is unknown, hence at least 1. The
    // calling thread is a worker too, so 3 inputs on 8 cores make 3 workers and start 2 threads.
    const std::size_t workers = std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::jthread> threads;
    for (std::size_t i = 1; i < workers; ++i)
        threads.emplace_back(work);
    work();
    // Destroying a jthread joins it. This has to come before the folder sync, or a PDF renamed
    // later would miss it, and before reading status, which the workers write.
    threads.clear();
    job.syncFolders();
    std::cout.flush();
    return status;
}

} // namespace fennick
