#include "base/text.h"

#include "base/codepage.h"

namespace pimsor {

Text gbk(std::string_view utf8) { return codepage::utf8ToGbk(utf8); }
std::string utf8(std::string_view gbkText) { return codepage::gbkToUtf8(gbkText); }

}  // namespace pimsor
