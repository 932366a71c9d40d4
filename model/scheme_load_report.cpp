// The words naming the block record that failed a load (see scheme_load_report.h).
#include "model/scheme_load_report.h"

#include "model/format.h"

std::u16string FailedBlockWords(const SchemeLoadReport& report, const char16_t* outermost) {
  const std::vector<BlockRecordPlace>& path = report.failedBlock;
  if (path.empty()) return u"";
  std::u16string place;
  for (size_t i = 0; i < path.size(); ++i) {
    if (i > 0) place += u", ";
    place += FormatString(u"%lld-й блок ", static_cast<long long>(path[i].number));
    if (i + 1 == path.size()) {
      place += outermost;
    } else {
      const std::u16string& caption = path[i + 1].macroCaption;
      place += caption.empty() ? u"макроблока" : FormatString(u"макроблока \"%s\"", caption.c_str());
    }
  }
  return FormatString(u"Не удалось прочитать запись блока \"%s\" (%s).", path[0].name.c_str(), place.c_str());
}
