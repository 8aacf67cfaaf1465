#include "net/share_resolver.h"

#include "base/codepage.h"
#include "base/failures.h"
#include "base/text_between.h"
#include "net/deployment.h"
#include "net/downloader_answer.h"
#include "net/http_request.h"
#include "net/script_text.h"

namespace pimsor {

Text textAfterLast(std::string_view text, std::string_view marker) {
  size_t at = text.rfind(marker);
  if (at == std::string_view::npos) return {};
  return Text(text.substr(at + marker.size()));
}

Text textBefore(std::string_view text, std::string_view marker) {
  size_t at = text.find(marker);
  if (at == std::string_view::npos) return {};
  return Text(text.substr(0, at));
}

Text utf8ToAnsi(std::string_view text) {
  return codepage::utf8ToGbk(text);
}

Text replaceMany(std::string_view text, In<int> count, In<int> start, bool caseSensitive,
                 std::initializer_list<Replacement> pairs) {
  Text result(text);
  int from = start.supplied() ? start.get() : 1;
  for (const Replacement& pair : pairs) {
    if (pair.find.empty()) continue;
    int left = count.supplied() ? count.get() : -1;
    int at = from;
    while (left != 0) {
      int found = findMarker(result, pair.find, at, caseSensitive);
      if (found == 0) break;
      result.replace(static_cast<size_t>(found) - 1, pair.find.size(), pair.with);
      at = found + static_cast<int>(pair.with.size());
      if (left > 0) --left;
    }
  }
  return result;
}

namespace net {

Text formEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  Text out;
  for (char ch : value) {
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
        c == '-' || c == '.' || c == '_') {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

Text shareBase() {
  return "http://" + deployment::shareHost() + "/";
}

}  // namespace net

namespace {

// "\u64cd\u4f5c\u6210\u529f" as the service writes it: escaped, not decoded.
constexpr std::string_view kUnlocked = "\\u64cd\\u4f5c\\u6210\\u529f";

Text serviceMessage(std::string_view answer) {
  return unescapeScriptText(textBetween(answer, "errmsg\":\"", "\""));
}

// A failed step for the failure log: which request, the answer's status.
void recordStep(const char* step, const Text& rawHeaders, const Text& what) {
  int status = net::answerStatus(rawHeaders);
  failures::record(Text("resolve: ") + step + ": " + what +
                   (status ? " (status " + std::to_string(status) + ")" : " (no answer)"));
}

}  // namespace

Text resolveShareLink(const Text& shareLink, const Text& accessCode, InOut<Text> fileName,
                      InOut<Text> fileSize, InOut<Text> sharer, InOut<Text> shareTime,
                      InOut<Text> downloadAddress, const std::function<bool()>& abandoned) {
  const Text failed = gbk("错误!");
  auto goOn = [&] { return !abandoned || !abandoned(); };
  Text head;  // each answer's raw header block, for the log

  // The first visit collects the cookies the service hands every visitor.
  Text jar;
  if (!goOn()) return failed;
  httpRequest(shareLink, {}, {}, jar, jar);
  Text shortCode = textAfterLast(shareLink, net::shareBase());

  // The second visit, with the transport's own cookies, reveals the node
  // that serves this share's interface.
  Text target;
  if (!goOn()) return failed;
  httpRequest(shareLink, {}, {}, {}, {}, {}, target, true, {}, {}, head);
  if (target.find("lk") == Text::npos) {
    recordStep("share link", head, "no redirect to the share's node");
    return failed;
  }
  Text nodeBase = textBefore(target, "lk");

  // Values are form-encoded so an access code holding "&" or "=" cannot
  // add fields of its own.
  if (!goOn()) return failed;
  Bytes answer = httpRequest(
      nodeBase + "share/verifyPassword", 1,
      "shorturl=" + net::formEncode(shortCode) + "&linkpassword=" + net::formEncode(accessCode), {},
      jar, {}, {}, {}, {}, {}, head);
  if (answer.find(kUnlocked) == Bytes::npos) {
    Text message = serviceMessage(answer);
    recordStep("unlock", head, "refused: " + message);
    return message;
  }
  if (jar.empty()) {
    recordStep("unlock", head, "no session cookie");
    return failed;
  }

  if (!goOn()) return failed;
  Text page = utf8ToAnsi(httpRequest(shareLink, {}, {}, jar));
  fileName.get() = textBetween(page, "name : '", "'");
  fileSize.get() = textBetween(page, "size: '", "'");
  sharer.get() = textBetween(page, "email : '", "'");
  shareTime.get() = textBetween(page, gbk("分享于<span class=\"time\">"), "</");
  Text nid = textBetween(page, "nid : '", "'");

  if (!goOn()) return failed;
  answer = httpRequest(nodeBase + "share/downloadfile/", 1,
                       "shorturl=" + net::formEncode(shortCode) + "&nid=" + net::formEncode(nid),
                       jar, {}, {}, {}, {}, {}, {}, head);
  // The address comes JSON-escaped; the first three backslashes are those
  // of "http:\/\/host\/".
  downloadAddress.get() =
      replaceMany(textBetween(answer, "downloadurl\":\"", "\""), 3, 1, false, {{"\\", ""}});
  Text message = serviceMessage(answer);
  if (downloadAddress.get().empty())
    recordStep(
        "download request", head,
        nid.empty() ? Text("no file id on the share page, no address") : "no address: " + message);
  return message;
}

}  // namespace pimsor
