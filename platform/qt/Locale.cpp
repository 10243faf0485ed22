#include "platform/qt/Locale.h"

#include <QLocale>

namespace varnelio {

std::string DecimalSeparator() {
    return QLocale().decimalPoint().toStdString();
}

} // namespace varnelio
