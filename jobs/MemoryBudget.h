#pragma once
// The memory that photos converted side by side share: one conversion's own limit, or less when
// the process's control groups grant less than that beyond what it already holds (a container, a
// scheduler's job). A photo that could never fit in what is granted fails alone with a French
// message instead of having the system kill the whole run.
//
//   const MemoryBudget budget = ConversionMemoryBudget();   // read once, before any conversion
//   MemoryGate gate(budget.bytes);
//   if (budget.Refuses(estimate)) { result.message = budget.RefusalText(estimate); }

#include <cstdint>
#include <optional>
#include <string>

namespace varnelio {

struct MemoryBudget {
    std::int64_t bytes = 0;
    // The control groups' limit, when it lowered the budget.
    std::optional<std::int64_t> grantedLimit;

    // Whether a photo of this estimate cannot be converted within what is granted.
    bool Refuses(std::int64_t estimate) const { return grantedLimit && estimate > bytes; }
    std::string RefusalText(std::int64_t estimate) const;
};

// From the limit and the process's resident memory when first called; the same afterwards, since
// the memory a run keeps for reuse is no memory lost.
MemoryBudget ConversionMemoryBudget();

// The budget for a limit and what the process holds (for tests).
MemoryBudget MemoryBudgetWithin(std::optional<std::int64_t> grantedLimit, std::int64_t resident);

} // namespace varnelio
