/*
 * Lowers the conversion memory limit to what the control groups leave beyond the resident memory.
 * The granted limit is kept only when it lowers the budget, and its presence is what lets a budget
 * refuse.
 */
#include "jobs/MemoryBudget.h"

#include "pipeline/ConversionMemory.h"
#include "platform/core/MemoryGrant.h"

#include <algorithm>

namespace varnelio {

namespace {

constexpr std::int64_t kMegabyte = 1 << 20;

std::string Megabytes(std::int64_t bytes) {
    // Rounded up, while the refusal rounds what is left down: a refused estimate always reads as
    // the larger number.
    return std::to_string((bytes + kMegabyte - 1) / kMegabyte);
}

} // namespace

std::string MemoryBudget::RefusalText(std::int64_t estimate) const {
    // Reads grantedLimit unchecked: call it only once Refuses has said yes.
    return "Photo trop grande pour la mémoire accordée au processus : sa conversion demanderait environ " +
           Megabytes(estimate) + " Mo, il en reste " + std::to_string(bytes / kMegabyte) +
           " (limite de son groupe de contrôle : " + std::to_string(*grantedLimit / kMegabyte) + " Mo)";
}

MemoryBudget MemoryBudgetWithin(std::optional<std::int64_t> grantedLimit, std::int64_t resident) {
    MemoryBudget budget;
    budget.bytes = kConversionMemoryLimit;
    if (grantedLimit && *grantedLimit - resident < kConversionMemoryLimit) {
        // A process already past its limit gets 0, not a negative budget.
        budget.bytes = std::max<std::int64_t>(*grantedLimit - resident, 0);
        budget.grantedLimit = grantedLimit;
    }
    return budget;
}

MemoryBudget ConversionMemoryBudget() {
    static const MemoryBudget budget = MemoryBudgetWithin(ControlGroupMemoryLimit(), ResidentMemoryBytes());
    return budget;
}

} // namespace varnelio
