/*
 * Checks whether a "|"-terminated list holds a name by walking its entries in turn, matching each
 * on length first and then without regard to case.
 */
#include "installer/product/NameList.h"

#include <cstring>

bool ListHolds(const Vantu::CString& list, const char* name) {
  const size_t length = std::strlen(name);
  for (const char* entry = list.GetText(); *entry != '\0';) {
    const char* end = std::strchr(entry, '|');
    // Text after the last "|" ends no entry, so it is never matched.
    if (end == nullptr) break;
    if (static_cast<size_t>(end - entry) == length &&
        Vantu::StrCompareNoCaseN(entry, name, static_cast<int32_t>(length)) == 0) {
      return true;
    }
    entry = end + 1;
  }
  return false;
}
