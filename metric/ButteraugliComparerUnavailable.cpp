#include "metric/ButteraugliComparer.h"

#include "platform/core/Exceptions.h"

// A build without libjxl's source (the Windows one, so far): --target-quality is refused photo by
// photo, with the reason, by the first comparer made.
namespace jxl {
class ButteraugliComparator {};
} // namespace jxl

namespace varnelio {

ButteraugliComparer::ButteraugliComparer(const TBitmap&) : width_(0), height_(0) {
    throw Exception("cette version de varnelio-batch pour Windows n'a pas encore --target-quality");
}

ButteraugliComparer::~ButteraugliComparer() = default;

double ButteraugliComparer::To(const TBitmap&) const {
    return 0;
}

} // namespace varnelio
