// pimsor-cli scramble: makes the stored form of a catalogue share's link or
// access code. pimsor-cli catalogue: fetches the skin catalogue as start-up
// does, with the same deployment.ini.
#include <cstdio>
#include <string>

#include "base/files.h"
#include "base/text.h"
#include "cli/command.h"
#include "remote/catalogue.h"
#include "remote/codec.h"

namespace pimsor::cli {

using namespace remote;

namespace {

// True only for a non-empty key whose every byte lies from space (0x20) to tilde (0x7E); an empty
// key is refused.
bool printableAscii(const std::string& key) {
  if (key.empty()) return false;
  for (unsigned char c : key)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

}  // namespace

// Takes two forms: TEXT KEY prints one scrambled text, and --deployment prints four settings
// lines. The text is converted to GBK before scrambling, while the key is used as given. Any other
// argument count, or a key that fails the check, exits 2.
int runScramble(const Args& args) {
  if (args.size() == 2) {
    if (!printableAscii(args[1])) {
      std::fprintf(stderr, "scramble: the key must be printable ASCII\n");
      return 2;
    }
    std::printf("%s\n", scrambleText(gbk(args[0]), args[1]).c_str());
    return 0;
  }
  if (args.size() == 5 && args[0] == "--deployment") {
    if (!printableAscii(args[2]) || !printableAscii(args[4])) {
      std::fprintf(stderr, "scramble: keys must be printable ASCII\n");
      return 2;
    }
    // Each key is printed as given next to its scrambled text, so the output reads as key=value
    // settings lines.
    std::printf(
        "catalogue_link=%s\ncatalogue_link_key=%s\ncatalogue_code=%s\ncatalogue_code_key=%s\n",
        scrambleText(gbk(args[1]), args[2]).c_str(), args[2].c_str(),
        scrambleText(gbk(args[3]), args[4]).c_str(), args[4].c_str());
    return 0;
  }
  std::fprintf(stderr,
               "usage: pimsor-cli scramble TEXT KEY\n"
               "       pimsor-cli scramble --deployment LINK LINK_KEY CODE CODE_KEY\n");
  return 2;
}

// Options may come in any order. A --out with no value after it, or any other argument, ends in
// the usage message and exit 2. A failed fetch or a failed write exits 1.
int runCatalogue(const Args& args) {
  std::string outPath;
  bool showShare = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size()) {
      outPath = args[++i];
    } else if (args[i] == "--share") {
      showShare = true;
    } else {
      std::fprintf(stderr, "usage: pimsor-cli catalogue [--share] [--out FILE]\n");
      return 2;
    }
  }
  CatalogueShare settings = catalogueShareSettings();
  // The unscrambled link and code go to standard error, so standard output carries only the
  // catalogue.
  if (showShare) {
    ShareAccess access = unscrambleShare(settings);
    std::fprintf(stderr, "link: %s\ncode: %s\n", utf8(access.link).c_str(),
                 utf8(access.code).c_str());
  }
  Text catalogue = fetchSkinCatalogue(settings);
  // An empty result counts as a failed fetch, not as an empty catalogue.
  if (catalogue.empty()) {
    std::fprintf(stderr, "catalogue: nothing fetched\n");
    return 1;
  }
  // The catalogue is GBK: --out keeps its exact bytes, the console gets UTF-8.
  if (!outPath.empty()) {
    if (!files::writeAll(gbk(outPath), catalogue)) {
      std::fprintf(stderr, "catalogue: cannot write %s\n", outPath.c_str());
      return 1;
    }
    return 0;
  }
  // Without --out, the GBK catalogue is converted to UTF-8 for the console, so its bytes differ
  // from the file form.
  const std::string text = utf8(catalogue);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

}  // namespace pimsor::cli
