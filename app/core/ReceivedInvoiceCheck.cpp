/*
 * Checks a received e-invoice against EN 16931 rules and returns what it finds as a list. A Check
 * object runs four passes over the invoice: mandatory terms, code lists, document totals and tax
 * groups. The passes share only the invoice and the growing list, and a finding does not stop the
 * later ones. Absent terms are reported by the first pass; the later passes skip them or count
 * them as zero. Amounts are compared as Decimal, and each finding carries the rule and the term it
 * concerns.
 */
#include "ReceivedInvoiceCheck.h"

#include "CountryCodes.h"
#include "CurrencyInfo.h"
#include "UnitCode.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace fennick {

namespace {
// UNCL 1001 as EN 16931 restricts it (BR-CL-01).
constexpr std::array<std::string_view, 55> documentTypes = {
    "71",  "80",  "81",  "82",  "83",  "84",  "102", "130", "202", "203", "204", "211", "218", "219",
    "261", "262", "295", "296", "308", "325", "326", "331", "380", "381", "382", "383", "384", "385",
    "386", "387", "388", "389", "390", "393", "394", "395", "396", "420", "456", "457", "458", "527",
    "532", "553", "575", "623", "633", "751", "780", "817", "870", "875", "876", "877", "935"};
// UNCL 5305 as EN 16931 restricts it (BR-CL-17, BR-CL-18).
constexpr std::array<std::string_view, 10> taxCategories = {"AE", "E", "S", "Z", "G", "O", "K", "L", "M", "B"};

template<std::size_t N>
bool listed(const std::array<std::string_view, N> &list, std::string_view code)
{
    // An exact match, so case counts: "s" is not "S".
    return std::find(list.begin(), list.end(), code) != list.end();
}

// UNCL 4461 (BR-CL-16): 1 to 98 but 69, 71 to 73, 79 to 90, and ZZZ.
bool isPaymentMeans(std::string_view code)
{
    if (code == "ZZZ")
        return true;
    // Limits the code to one or two ASCII digits before the arithmetic below reads them.
    if (code.empty() || code.size() > 2 ||
        !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // "7" gives 7 and "30" gives 3 * 10 + 0. A code such as "07" would also give 7, which is why
    // the first character is tested separately below.
    const int value = code.size() == 1 ? code[0] - '0' : (code[0] - '0') * 10 + (code[1] - '0');
    return value >= 1 && value <= 98 && !(value >= 71 && value <= 73) && !(value >= 79 && value <= 90) &&
           code[0] != '0';
}

// The categories whose tax is stated as a rate of the base; the others owe
// none (BR-Z-09, BR-E-09, BR-AE-09, BR-IC-09, BR-G-09, BR-O-09).
bool isRated(std::string_view category)
{
    // taxGroups relies on this twice: rated categories are grouped by rate as well and get a
    // tolerance, the others are grouped by category alone and compared exactly.
    return category == "S" || category == "L" || category == "M";
}

// Made for a single run: it refers to the invoice without copying it, and gives its findings away
// at the end.
class Check
{
public:
    explicit Check(const ReceivedInvoice &invoice) : m_invoice(invoice) {}

    std::vector<CheckFinding> run()
    {
        // The order of the passes is the order of the findings in the result.
        mandatoryTerms();
        codeLists();
        totals();
        taxGroups();
        // A member is not moved implicitly on return, hence std::move. It leaves m_findings moved
        // from, so run is to be called once per object.
        return std::move(m_findings);
    }

private:
    void missing(const char *rule, const char *term)
    {
        CheckFinding finding;
        finding.kind = CheckFinding::Kind::missing;
        finding.rule = rule;
        finding.term = term;
        m_findings.push_back(std::move(finding));
    }
    void require(bool present, const char *rule, const char *term)
    {
        if (!present)
            missing(rule, term);
    }
    void unknown(const char *rule, const char *term, const std::string &code)
    {
        CheckFinding finding;
        finding.kind = CheckFinding::Kind::unknownCode;
        finding.rule = rule;
        finding.term = term;
        finding.code = code;
        m_findings.push_back(std::move(finding));
    }
    void compare(const char *rule, const char *term, const std::optional<Decimal> &stated, const Decimal &computed,
                 const ReceivedTaxGroup *group = nullptr)
    {
        // An absent figure is no mismatch; where the term is mandatory, mandatoryTerms has
        // reported it already.
        if (!stated || *stated == computed)
            return;
        mismatch(rule, term, *stated, computed, group);
    }
    void mismatch(const char *rule, const char *term, const Decimal &stated, const Decimal &computed,
                  const ReceivedTaxGroup *group)
    {
        CheckFinding finding;
        finding.kind = CheckFinding::Kind::mismatch;
        finding.rule = rule;
        finding.term = term;
        finding.stated = stated;
        finding.computed = computed;
        // Document totals pass no group. For a tax group the category and rate tell which of
        // several groups is meant, since the rule and term can be the same for each.
        if (group) {
            finding.taxCategory = group->category;
            finding.taxRate = group->rate;
        }
        m_findings.push_back(std::move(finding));
    }

    void mandatoryTerms()
    {
        // Texts count as absent when empty, amounts only when they hold no value, so a stated 0 is
        // present.
        const ReceivedInvoice &in = m_invoice;
        require(!in.customization.empty(), "BR-01", "BT-24");
        require(!in.number.empty(), "BR-02", "BT-1");
        require(!in.issueDate.empty(), "BR-03", "BT-2");
        require(!in.typeCode.empty(), "BR-04", "BT-3");
        require(!in.currency.empty(), "BR-05", "BT-5");
        require(!in.seller.name.empty(), "BR-06", "BT-27");
        require(!in.buyer.name.empty(), "BR-07", "BT-44");
        require(!in.seller.address.country.empty(), "BR-09", "BT-40");
        require(!in.buyer.address.country.empty(), "BR-11", "BT-55");
        require(in.totals.lineTotal.has_value(), "BR-12", "BT-106");
        require(in.totals.taxExclusive.has_value(), "BR-13", "BT-109");
        require(in.totals.taxInclusive.has_value(), "BR-14", "BT-112");
        require(in.totals.payable.has_value(), "BR-15", "BT-115");
        require(!in.lines.empty(), "BR-16", "BG-25");
        require(!in.taxGroups.empty(), "BR-CO-18", "BG-23");
        // Reported once for the first line lacking each, not once a line.
        const auto everyLine = [&](auto has, const char *rule, const char *term) {
            // all_of is true for an empty list, so an invoice without lines gets the one BR-16
            // finding and none of the per-line ones.
            require(std::all_of(in.lines.begin(), in.lines.end(), has), rule, term);
        };
        everyLine([](const ReceivedLine &l) { return !l.id.empty(); }, "BR-21", "BT-126");
        everyLine([](const ReceivedLine &l) { return l.quantity.has_value(); }, "BR-22", "BT-129");
        everyLine([](const ReceivedLine &l) { return !l.unitCode.empty(); }, "BR-23", "BT-130");
        everyLine([](const ReceivedLine &l) { return l.netAmount.has_value(); }, "BR-24", "BT-131");
        everyLine([](const ReceivedLine &l) { return !l.name.empty(); }, "BR-25", "BT-153");
        everyLine([](const ReceivedLine &l) { return l.netPrice.has_value(); }, "BR-26", "BT-146");
        everyLine([](const ReceivedLine &l) { return !l.taxCategory.empty(); }, "BR-CO-04", "BT-151");
        // Unlike the lines, each group reports its own gaps, so two groups without a rate give two
        // findings.
        for (const ReceivedTaxGroup &group : in.taxGroups) {
            require(group.taxableAmount.has_value(), "BR-45", "BT-116");
            require(group.taxAmount.has_value(), "BR-46", "BT-117");
            require(!group.category.empty(), "BR-47", "BT-118");
            // Category "O" is outside the scope of VAT and so has no rate to state.
            require(group.rate.has_value() || group.category == "O", "BR-48", "BT-119");
        }
    }

    void codeLists()
    {
        const ReceivedInvoice &in = m_invoice;
        // Empty codes are passed over throughout this method; the mandatory ones among them are
        // reported as missing, and one gap should not count as an unknown code too.
        if (!in.typeCode.empty() && !listed(documentTypes, in.typeCode))
            unknown("BR-CL-01", "BT-3", in.typeCode);
        if (!in.currency.empty() && !CurrencyInfo::isKnown(in.currency))
            unknown("BR-CL-04", "BT-5", in.currency);
        if (!in.taxCurrency.empty() && !CurrencyInfo::isKnown(in.taxCurrency))
            unknown("BR-CL-05", "BT-6", in.taxCurrency);
        // The pairs hold pointers so that the country texts are not copied. One rule covers all
        // three addresses, and the term tells them apart.
        for (const auto &[country, term] :
             {std::pair{&in.seller.address.country, "BT-40"}, std::pair{&in.buyer.address.country, "BT-55"},
              std::pair{&in.deliveryAddress.country, "BT-80"}}) {
            if (!country->empty() && !isCountryCode(*country))
                unknown("BR-CL-14", term, *country);
        }
        if (!in.payment.meansCode.empty() && !isPaymentMeans(in.payment.meansCode))
            unknown("BR-CL-16", "BT-81", in.payment.meansCode);
        // Reports at each place that carries the code, so a wrong category on three lines gives
        // three findings; units below are reported once per code.
        const auto category = [&](const std::string &code, const char *term) {
            if (!code.empty() && !listed(taxCategories, code))
                unknown("BR-CL-17", term, code);
        };
        for (const ReceivedTaxGroup &group : in.taxGroups)
            category(group.category, "BT-118");
        std::vector<std::string> units; // each unknown unit once
        for (const ReceivedLine &line : in.lines) {
            category(line.taxCategory, "BT-151");
            // UN/ECE Recommendations 20 and 21 (BR-CL-23): a code as it
            // stands, not a name the form would turn into one ("h").
            if (line.unitCode.empty() || std::find(units.begin(), units.end(), line.unitCode) != units.end())
                continue;
            // Known codes are remembered as well, so each distinct code is looked up once.
            units.push_back(line.unitCode);
            if (unitCode(line.unitCode) != line.unitCode)
                unknown("BR-CL-23", "BT-130", line.unitCode);
        }
        // These are the allowances and charges of the whole document; those inside a line are not
        // looked at here.
        for (const ReceivedAllowanceCharge &entry : in.allowancesCharges)
            category(entry.taxCategory, entry.charge ? "BT-102" : "BT-95");
    }

    void totals()
    {
        const ReceivedInvoice &in = m_invoice;
        // Each total is recomputed from the stated figures it builds on, not from the recomputed
        // ones, so one wrong figure does not run through all that follow. With lines of 100 and a
        // stated line total of 90, BR-CO-10 reports, and BR-CO-13 then goes on from 90.
        const ReceivedTotals &t = in.totals;
        Decimal lines;
        // A line without a net amount adds nothing; BR-24 reports the gap.
        for (const ReceivedLine &line : in.lines)
            lines += line.netAmount.value_or(Decimal());
        compare("BR-CO-10", "BT-106", t.lineTotal, lines.round());

        Decimal allowances;
        Decimal charges;
        // The flags tell entries that add up to zero from no entries at all, which the sums
        // cannot.
        bool anyAllowance = false;
        bool anyCharge = false;
        for (const ReceivedAllowanceCharge &entry : in.allowancesCharges) {
            (entry.charge ? charges : allowances) += entry.amount.value_or(Decimal());
            (entry.charge ? anyCharge : anyAllowance) = true;
        }
        // Skipped only when there is neither an entry nor a stated total. An allowance of 5
        // without a stated total is compared as 0 against 5 and reported.
        if (anyAllowance || t.allowanceTotal)
            compare("BR-CO-11", "BT-107", t.allowanceTotal.value_or(Decimal()), allowances.round());
        if (anyCharge || t.chargeTotal)
            compare("BR-CO-12", "BT-108", t.chargeTotal.value_or(Decimal()), charges.round());

        // For example 100 less allowances of 10 plus charges of 5 gives 95. Absent allowance and
        // charge totals count as zero, but without a line total there is nothing to start from.
        if (t.lineTotal)
            compare("BR-CO-13", "BT-109", t.taxExclusive,
                    (*t.lineTotal - t.allowanceTotal.value_or(Decimal()) + t.chargeTotal.value_or(Decimal())).round());
        // Without groups the sum would be zero and contradict any stated tax; BR-CO-18 reports
        // their absence instead.
        if (!in.taxGroups.empty()) {
            Decimal tax;
            for (const ReceivedTaxGroup &group : in.taxGroups)
                tax += group.taxAmount.value_or(Decimal());
            compare("BR-CO-14", "BT-110", t.taxTotal, tax.round());
        }
        // An absent tax total counts as zero, so the total with tax must then equal the one
        // without.
        if (t.taxExclusive)
            compare("BR-CO-15", "BT-112", t.taxInclusive, (*t.taxExclusive + t.taxTotal.value_or(Decimal())).round());
        // BR-CO-16: the amount due less its rounding is the total less what
        // was paid before.
        if (t.taxInclusive && t.payable) {
            const Decimal rounding = t.rounding.value_or(Decimal());
            // The rounding amount is added after round(), as stated: 119.00 with 19.00 prepaid and
            // 0.02 rounding gives 100.02.
            const Decimal computed = (*t.taxInclusive - t.prepaid.value_or(Decimal())).round() + rounding;
            compare("BR-CO-16", "BT-115", t.payable, computed);
        }
    }

    // BR-S-08 and its kin: a group's base is the sum of its lines and of the
    // document allowances and charges in its category and rate; BR-S-09: its
    // tax is the base at the rate. For the rated categories the rules allow
    // a difference of less than one unit either way.
    void taxGroups()
    {
        for (const ReceivedTaxGroup &group : m_invoice.taxGroups) {
            const auto sameGroup = [&](const std::string &category, const std::optional<Decimal> &rate) {
                if (category != group.category)
                    return false;
                if (!isRated(category))
                    return true; // the exempt categories group by category alone
                // Both rates must be stated and equal. A rated line without a rate therefore joins
                // no group, and its amount is lacking from each base.
                return rate && group.rate && *rate == *group.rate;
            };
            Decimal base;
            for (const ReceivedLine &line : m_invoice.lines) {
                if (sameGroup(line.taxCategory, line.taxRate))
                    base += line.netAmount.value_or(Decimal());
            }
            for (const ReceivedAllowanceCharge &entry : m_invoice.allowancesCharges) {
                if (!sameGroup(entry.taxCategory, entry.taxRate))
                    continue;
                const Decimal amount = entry.amount.value_or(Decimal());
                // Lines of 200 with an allowance of 20 and a charge of 5 give a base of 185.
                base += entry.charge ? amount : -amount;
            }
            // The rule names follow the category code except for "K", whose rules are named "IC":
            // "BR-S-08" but "BR-IC-08".
            const std::string rule = "BR-" + (group.category == "K" ? std::string("IC") : group.category);
            // Every comparison below needs the stated base; BR-45 reports it when absent.
            if (!group.taxableAmount)
                continue;
            // BR-CO-17: whatever the category, the tax is the base at the
            // rate, within a unit; at 0 % it rounds to nothing.
            if (group.taxAmount && group.rate) {
                // The rate is rounded to a whole number for this test, and so is the tax, so a
                // stated tax of 0.30 at 0 % passes here.
                if (group.rate->round(0).isZero()) {
                    if (!group.taxAmount->round(0).isZero())
                        mismatch("BR-CO-17", "BT-117", *group.taxAmount, Decimal(), &group);
                } else {
                    // Absolute values let negative groups be compared like positive ones; the sign
                    // of the tax is not checked. A base of 200 at 19 % gives 38.
                    withinOneUnit("BR-CO-17", "BT-117", group.taxAmount->abs(),
                                  (group.taxableAmount->abs() * group.rate->percent()).round(), group);
                }
            }
            // An unknown category has no rules of its own to name, and codeLists reports the code.
            if (!listed(taxCategories, group.category))
                continue;
            if (isRated(group.category)) {
                withinOneUnit((rule + "-08").c_str(), "BT-116", *group.taxableAmount, base.round(), group);
                // The same figures as for BR-CO-17 above, so a wrong tax in a rated group is
                // usually reported under both rules.
                if (group.taxAmount && group.rate)
                    withinOneUnit((rule + "-09").c_str(), "BT-117", group.taxAmount->abs(),
                                  (group.taxableAmount->abs() * group.rate->percent()).round(), group);
            } else {
                // No tolerance here: the stated base must equal the rounded sum exactly.
                compare((rule + "-08").c_str(), "BT-116", group.taxableAmount, base.round(), &group);
                // The tax is not rounded first, so even 0.01 is reported, though BR-CO-17 lets it
                // pass.
                if (group.taxAmount && !group.taxAmount->isZero())
                    mismatch((rule + "-09").c_str(), "BT-117", *group.taxAmount, Decimal(), &group);
            }
        }
    }
    void withinOneUnit(const char *rule, const char *term, const Decimal &stated, const Decimal &computed,
                       const ReceivedTaxGroup &group)
    {
        const Decimal one = Decimal::fromInteger(1);
        // Both bounds are exclusive: a stated 38.00 accepts a computed 37.01 or 38.99, but neither
        // 37.00 nor 39.00.
        if (stated - one < computed && computed < stated + one)
            return;
        mismatch(rule, term, stated, computed, &group);
    }

    // A reference, so the invoice must outlive the Check.
    const ReceivedInvoice &m_invoice;
    std::vector<CheckFinding> m_findings;
};
} // namespace

std::vector<CheckFinding> checkReceivedInvoice(const ReceivedInvoice &invoice)
{
    // The Check lives only for this expression, and its findings are moved out before it ends. An
    // empty result means that none of the rules tested here was broken, not that the invoice meets
    // the whole standard.
    return Check(invoice).run();
}

} // namespace fennick
