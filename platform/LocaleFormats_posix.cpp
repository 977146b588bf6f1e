/*
 * Reads the environment's locale and copies its radix character and its strftime date format,
 * turned into a picture, into TLocaleFormats; whatever is unusable keeps the defaults.
 */
#include "LocaleFormats.h"

#include <langinfo.h>
#include <locale.h>

namespace {

// Turns a strftime date format such as "%d.%m.%Y" into a Delphi-style picture "dd.mm.yyyy".
std::string PictureFromStrftime(const std::string& fmt, char& separator) {
  std::string out;
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    // Literal characters, and a '%' that ends the format, are copied, and the last literal becomes
    // the separator: "%m/%d/%Y" gives "mm/dd/yyyy" and '/'.
    if (fmt[i] != '%' || i + 1 >= fmt.size()) {
      out += fmt[i];
      if (fmt[i] != '%') separator = fmt[i];
      continue;
    }
    switch (fmt[++i]) {
      case 'd': case 'e': out += "dd"; break;
      case 'm': out += "mm"; break;
      case 'Y': out += "yyyy"; break;
      case 'y': out += "yy"; break;
      // Any other conversion empties the whole picture, so the caller keeps its defaults.
      default: return {};
    }
  }
  return out;
}

}  // namespace

TLocaleFormats SystemLocaleFormats() {
  TLocaleFormats f;
  locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return f;
  const char* dec = nl_langinfo_l(RADIXCHAR, loc);
  if (dec && dec[0] && !dec[1]) f.DecimalSeparator = dec[0];
  char sep = f.DateSeparator;
  const std::string picture = PictureFromStrftime(nl_langinfo_l(D_FMT, loc), sep);
  if (!picture.empty()) {
    f.ShortDateFormat = picture;
    f.DateSeparator = sep;
  }
  freelocale(loc);
  return f;
}
