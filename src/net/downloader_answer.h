#pragma once
// Reading the heads of the downloader's HTTP answers: plain functions over
// text, so every rule is checked byte for byte without a server.
#include <cstdint>
#include <optional>
#include <string_view>

namespace pimsor::net {

// The file size announced by the probe's answer: its status is 200 (whatever
// the reason phrase) and it has a Content-Length of plain decimal digits.
// Nothing otherwise, for example for a chunked answer without a length.
std::optional<int64_t> probedSize(std::string_view head);

// The status of the final answer in a head; 0 when it has none.
int answerStatus(std::string_view head);

// Whether a ranged answer carries exactly the range asked for: status 206
// with a Content-Range of that range (total unknown or `totalSize`), or
// status 200 when the range is the whole file. Anything else, an error page
// of the right length included, must never reach the file.
bool answersBlock(std::string_view head, int64_t first, int64_t last, int64_t totalSize);

}  // namespace pimsor::net
