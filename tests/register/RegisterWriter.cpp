// Saves, issues and records payments in the register at argv[1] until it is
// killed, and after each commit prints what it committed: "saved ID",
// "issued ID" or "paid ID RECORDED AMOUNT". Issued bytes follow from the id,
// so a reader can tell whole bytes from torn ones.
#include "RegisterTestSupport.h"
#include "register/RegisterDatabase.h"

#include <cstdio>
#include <random>
#include <string>

using namespace fennick;

std::string issuedBytes(const std::string &id)
{
    const std::size_t n = std::hash<std::string>{}(id);
    return "%PDF-" + std::string(200 + n % 1800, char('a' + n % 26));
}

int main(int argc, char **argv)
{
    if (argc < 3)
        return 64;
    RegisterDatabase db;
    if (!db.open(argv[1]).ok)
        return 2;
    std::vector<std::string> drafts;
    std::vector<std::string> issued;
    int next = 0;
    for (const RegisterRow &row : db.rows()) {
        (row.state == RegisterState::issued ? issued : drafts).push_back(row.id);
        ++next;
    }
    std::mt19937 random(unsigned(std::stoul(argv[2])));
    std::puts("ready");
    std::fflush(stdout);
    for (long step = 0;; ++step) {
        const int op = int(random() % 3);
        if (op == 1 && !drafts.empty()) {
            const std::string id = drafts.back();
            db.issue(test::invoiceRecord(id, id, 100), "2025-03-01T10:00:00.000", step, issuedBytes(id), std::nullopt);
            drafts.pop_back();
            issued.push_back(id);
            std::printf("issued %s\n", id.c_str());
        } else if (op == 2 && !issued.empty()) {
            const std::string &id = issued[random() % issued.size()];
            const std::string recorded = std::string(argv[2]) + "-" + std::to_string(step);
            const long amount = 1 + long(random() % 100);
            db.addPayment(id, "2025-03-02", amount, recorded);
            std::printf("paid %s %s %ld\n", id.c_str(), recorded.c_str(), amount);
        } else {
            const std::string id = "invoice-" + std::to_string(next++);
            db.record(test::invoiceRecord(id, id, 100));
            drafts.push_back(id);
            std::printf("saved %s\n", id.c_str());
        }
        std::fflush(stdout);
    }
}
