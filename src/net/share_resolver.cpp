#include "net/share_resolver.h"

#include "base/failures.h"
#include "base/text_between.h"
#include "net/deployment.h"
#include "net/downloader_answer.h"
#include "net/http_request.h"
#include "net/http_transport.h"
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

Text replaceMany(std::string_view text, int count, int start, bool caseSensitive,
                 std::initializer_list<Replacement> pairs) {
  Text result(text);
  for (const Replacement& pair : pairs) {
    if (pair.find.empty()) continue;
    int left = count;
    int at = start;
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
void recordStep(const char* step, const std::optional<Text>& rawHeaders, const Text& what) {
  int status = rawHeaders ? net::answerStatus(*rawHeaders) : 0;
  failures::record(Text("resolve: ") + step + ": " + what +
                   (status ? " (status " + std::to_string(status) + ")" : " (no answer)"));
}

// The host name of an address, without scheme, port or path.
Text hostOf(const Text& url) {
  size_t from = url.find("://");
  from = from == Text::npos ? 0 : from + 3;
  size_t end = url.find_first_of(":/?#", from);
  return url.substr(from, end == Text::npos ? Text::npos : end - from);
}

}  // namespace

const char* describe(ShareFailure failure) {
  switch (failure) {
    case ShareFailure::none:
      return "resolved";
    case ShareFailure::abandoned:
      return "given up";
    case ShareFailure::noRedirect:
      return "the link leads to no share";
    case ShareFailure::refused:
      return "the share refused the access code";
    case ShareFailure::noSession:
      return "the share set no session";
    case ShareFailure::noAddress:
      return "no download address";
  }
  return "?";
}

ResolvedShare resolveShareLink(const Text& shareLink, const Text& accessCode,
                               const std::function<bool()>& abandoned) {
  ResolvedShare result;
  auto failed = [&result](ShareFailure why) {
    result.failure = why;
    return result;
  };
  auto goOn = [&] { return !abandoned || !abandoned(); };
  // Every request is cut short when the caller gives up, and a stop is not
  // read as the service's answer.
  auto ask = [&abandoned](HttpRequest request) {
    request.abandoned = abandoned;
    return httpRequest(request);
  };

  // A resolution stands on its own: the cookies an earlier one left in the
  // transport's store (an unlocked session above all, whose share link
  // answers with the share page instead of the redirect) are forgotten.
  net::forgetCookies(hostOf(shareLink));

  // The first visit collects the cookies the service hands every visitor.
  if (!goOn()) return failed(ShareFailure::abandoned);
  Text jar = ask({.url = shareLink, .cookieJar = Text()}).cookieJar;
  Text shortCode = textAfterLast(shareLink, net::shareBase());

  // The second visit, with the transport's own cookies, reveals the node
  // that serves this share's interface. Without a Location line the whole
  // header block is searched.
  if (!goOn()) return failed(ShareFailure::abandoned);
  HttpAnswer visit = ask({.url = shareLink, .followRedirects = false});
  if (!goOn()) return failed(ShareFailure::abandoned);
  Text target = visit.location.empty() ? visit.rawHeaders.value_or("") : visit.location;
  if (target.find("lk") == Text::npos) {
    recordStep("share link", visit.rawHeaders, "no redirect to the share's node");
    return failed(ShareFailure::noRedirect);
  }
  Text nodeBase = textBefore(target, "lk");

  // Values are form-encoded so an access code holding "&" or "=" cannot
  // add fields of its own. The unlock's cookies replace the first visit's.
  if (!goOn()) return failed(ShareFailure::abandoned);
  HttpAnswer unlock = ask({.url = nodeBase + "share/verifyPassword",
                           .post = true,
                           .body = "shorturl=" + net::formEncode(shortCode) +
                                   "&linkpassword=" + net::formEncode(accessCode)});
  if (!goOn()) return failed(ShareFailure::abandoned);
  if (unlock.opened) jar = unlock.newCookies;
  if (unlock.body.find(kUnlocked) == Bytes::npos) {
    result.serviceMessage = serviceMessage(unlock.body);
    recordStep("unlock", unlock.rawHeaders, "refused: " + result.serviceMessage);
    return failed(ShareFailure::refused);
  }
  if (jar.empty()) {
    recordStep("unlock", unlock.rawHeaders, "no session cookie");
    return failed(ShareFailure::noSession);
  }

  if (!goOn()) return failed(ShareFailure::abandoned);
  HttpAnswer share = ask({.url = shareLink, .cookieJar = jar});
  if (!goOn()) return failed(ShareFailure::abandoned);
  jar = share.cookieJar;
  Text page = gbk(share.body);
  result.file.name = textBetween(page, "name : '", "'");
  result.file.size = textBetween(page, "size: '", "'");
  result.file.sharer = textBetween(page, "email : '", "'");
  result.file.time = textBetween(page, gbk("分享于<span class=\"time\">"), "</");
  Text nid = textBetween(page, "nid : '", "'");

  if (!goOn()) return failed(ShareFailure::abandoned);
  HttpAnswer download =
      ask({.url = nodeBase + "share/downloadfile/",
           .post = true,
           .body = "shorturl=" + net::formEncode(shortCode) + "&nid=" + net::formEncode(nid),
           .cookieJar = jar});
  if (!goOn()) return failed(ShareFailure::abandoned);
  // The address comes JSON-escaped; the first three backslashes are those
  // of "http:\/\/host\/".
  result.downloadAddress =
      replaceMany(textBetween(download.body, "downloadurl\":\"", "\""), 3, 1, false, {{"\\", ""}});
  result.serviceMessage = serviceMessage(download.body);
  if (!result.downloadAddress.empty()) return result;
  recordStep("download request", download.rawHeaders,
             nid.empty() ? Text("no file id on the share page, no address")
                         : "no address: " + result.serviceMessage);
  return failed(ShareFailure::noAddress);
}

}  // namespace pimsor
