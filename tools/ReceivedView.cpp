/*
 * Turns a received e-invoice into a PDF page and reports the check's findings. The input is read,
 * parsed into a ReceivedFile, composed and written in that order, and a failure at a step prints
 * one line to standard error and returns 1.
 */
#include "ReceivedView.h"

#include "InputText.h"
#include "OutputFile.h"
#include "core/LocaleFormat.h"
#include "pdf/ComposeError.h"
#include "pdf/ReceivedInvoicePage.h"

#include <iostream>
#include <variant>

namespace fennick {

int viewReceivedInvoice(const std::string &input, const std::string &output, const FontSet &fonts, const Clock &clock)
{
    const auto bytes = readInputText(input, maxReceivedFileBytes);
    if (const auto *error = std::get_if<InputError>(&bytes)) {
        std::cerr << "fennick-render: " << input << ": " << error->message << '\n';
        return 1;
    }
    const ReceivedFile file = readReceivedFile(std::get<std::string>(bytes));
    const ReceivedTexts texts; // English, in the program's own formats
    // Without an invoice there is nothing to compose; with one, findings do not stop the page from
    // being made.
    if (!file.invoice) {
        std::cerr << "fennick-render: " << input << ": " << texts.problem(file) << '\n';
        return 1;
    }
    std::string pdf;
    try {
        pdf = composeReceivedInvoice(file, fonts, texts, clock).pdf;
    } catch (const ComposeError &error) {
        std::cerr << "fennick-render: " << input << ": " << error.what() << '\n';
        return 1;
    }
    if (const std::string error = writeOutputFile(output, pdf); !error.empty()) {
        std::cerr << "fennick-render: " << output << ": " << error << '\n';
        return 1;
    }
    LocaleFormat format("");
    for (const CheckFinding &finding : file.findings)
        std::cerr << input << ": " << finding.rule << ": " << texts.finding(finding, format, file.invoice->currency)
                  << '\n';
    // Status 2 still means the PDF was written: findings are printed only after writeOutputFile
    // succeeded.
    return file.findings.empty() ? 0 : 2;
}

} // namespace fennick
