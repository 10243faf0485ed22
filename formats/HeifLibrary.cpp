#include "HeifLibrary.h"

namespace varnelio {

const HeifLibrary& Heif() {
    static const HeifLibrary library;
    return library;
}

} // namespace varnelio
