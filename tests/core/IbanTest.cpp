#include "core/Iban.h"
#include "core/Bic.h"

#include <gtest/gtest.h>

using namespace fennick;

TEST(Iban, ValidAccountsFromSeveralCountries)
{
    const char *valid[] = {
        "DE89 3704 0044 0532 0130 00",
        "DE89370400440532013000",
        "de89 3704 0044 0532 0130 00",
        "GB29 NWBK 6016 1331 9268 19",
        "gb29nwbk60161331926819",
        "FR14 2004 1010 0505 0001 3M02 606",
        "NL91 ABNA 0417 1643 00",
        "BE68 5390 0754 7034",
        "AT61 1904 3002 3457 3201",
        "CH93 0076 2011 6238 5295 7",
        "ES91 2100 0418 4502 0005 1332",
        "IT60 X054 2811 1010 0000 0123 456",
        "NO93 8601 1117 947",
        "PL61 1090 1014 0000 0712 1981 2874",
        "MT84 MALT 0110 0001 2345 MTLC AST0 01S",
        "LC55 HEMM 0001 0001 0012 0012 0002 3015",
        "\tDE89\u00a03704 0044 0532 0130 00 ", // a no-break space and a tab, as copied from a web page
    };
    for (const char *iban : valid)
        EXPECT_EQ(Iban::check(iban), Iban::Problem::none) << iban;
}

TEST(Iban, InvalidAccountsSayWhatIsWrong)
{
    using P = Iban::Problem;
    const struct
    {
        const char *iban;
        Iban::Problem problem;
    } cases[] = {
        {"DE88 3704 0044 0532 0130 00", P::checkDigits},    // one check digit off
        {"DE89 3704 0044 0532 0130 01", P::checkDigits},    // one account digit off
        {"GB29 NWBK 6016 1331 9268 91", P::checkDigits},    // two digits swapped
        {"DE89 3704 0044 0532 0130 0", P::wrongLength},     // 21 of 22
        {"DE89 3704 0044 0532 0130 000", P::wrongLength},   // 23 of 22
        {"NO93 8601 1117 9471", P::wrongLength},            // 16 of Norway's 15
        {"XX89 3704 0044 0532 0130 00", P::unknownCountry}, // no such country
        {"US12 3456 7890 1234 5678 90", P::unknownCountry}, // a country without IBANs
        {"1289 3704 0044 0532 0130 00", P::unknownCountry}, // digits for the country
        {"D", P::unknownCountry},
        {"DE89 3704 0044 0532 0130 0O", P::badCharacters}, // the letter O for a zero
        {"DE8A 3704 0044 0532 0130 00", P::badCharacters}, // a letter among the check digits
        {"GB29 NWB1 6016 1331 9268 19", P::badCharacters}, // a digit where the bank code has letters
        {"GB29 NWBK 6016 1331 9268 1-", P::badCharacters}, // a symbol
        {"DE89-3704-0044-0532-0130-00", P::wrongLength},   // hyphens are not blanks
    };
    for (const auto &c : cases)
        EXPECT_EQ(Iban::check(c.iban), c.problem) << c.iban;
}

TEST(Iban, StoredPrintedAndElectronicForms)
{
    EXPECT_EQ(Iban::compact(" de89 3704\u00a00044 0532 0130 00 "), "de89370400440532013000");
    EXPECT_EQ(Iban::electronic("de89 3704 0044 0532 0130 00"), "DE89370400440532013000");
    EXPECT_EQ(Iban::grouped("de89370400440532013000"), "DE89 3704 0044 0532 0130 00");
    EXPECT_EQ(Iban::grouped("NO9386011117947"), "NO93 8601 1117 947");
}

TEST(Bic, EightOrElevenCharactersOfTheStandardForm)
{
    for (const char *bic : {"COBADEFFXXX", "DEUTDEFF", "deutdeff500", "NWBKGB2L", "DEUT DE FF"})
        EXPECT_TRUE(Bic::isValid(bic)) << bic;
    for (const char *bic :
         {"DEUTDEF", "DEUTDEFF5", "DEUTDEFF50", "DEUTDEFF5000", "DEUT1EFF", "DEUT-DEFF", "DEUTDÉFF", ""})
        EXPECT_FALSE(Bic::isValid(bic)) << bic;
    EXPECT_EQ(Bic::electronic(" cobadeff xxx"), "COBADEFFXXX");
}
